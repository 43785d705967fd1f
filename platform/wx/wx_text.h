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

}  // namespace platform::wx
