// Text at the widget boundary: the logic speaks Shift-JIS, wx speaks Unicode.
#pragma once
// clang-format off
#include "platform/base/codepage932.h"  // the platform's names before wx's
#include <wx/string.h>
// clang-format on

#include <string>

namespace platform::wx {

inline wxString ToWx(const std::string& sjis) { return wxString::FromUTF8(cp932::ToUtf8(sjis)); }

inline std::string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return cp932::FromUtf8(std::string_view(utf8.data(), utf8.length()));
}

// Labels and message texts break lines with CR LF; the toolkit wants LF.
inline wxString ToWxLines(const std::string& sjis) {
    wxString text = ToWx(sjis);
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    return text;
}

// Characters one by one, as the fields' undo counts them.
inline std::u32string ToU32(const wxString& text) {
    std::u32string out;
    out.reserve(text.length());
    for (wxUniChar ch : text) out.push_back(static_cast<char32_t>(ch.GetValue()));
    return out;
}

inline wxString FromU32(const std::u32string& text) {
    wxString out;
    for (char32_t ch : text) out.Append(wxUniChar(static_cast<wxUint32>(ch)));
    return out;
}

}  // namespace platform::wx
