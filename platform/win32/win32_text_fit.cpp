// No text cut off on Windows: the dialog font's metrics are not those the
// templates were drawn with, so check boxes, radio buttons and labels are
// measured with the font in use and grow to their texts (or take a smaller
// face where the room is not there), as on the other build; a list's columns
// keep the width their headers and figures need.
#include <algorithm>
#include <string>

#include "platform/win32/win32_backend.h"

namespace platform::win32 {

namespace {

// Room a cell needs beside its text (its padding and the column's edge).
constexpr int kCellPadding = 12;
// The smallest face a text is set in to fit, in pixels.
constexpr int kSmallestFontPixels = 9;
constexpr char kFontPixelsProperty[] = "KovantisFontPixels";

bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

RECT DluRect(HWND dialog, const ControlTemplate& c) {
    RECT r{c.x, c.y, c.x + c.cx, c.y + c.cy};
    MapDialogRect(dialog, &r);
    return r;
}

int Width(HWND control, HFONT font, const std::string& sjis) {
    HDC dc = GetDC(control);
    if (dc == nullptr) return 0;
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, sjis.c_str(), static_cast<int>(sjis.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

std::string WithoutMnemonics(const std::string& sjis) {
    std::string out;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {  // a lead byte and its trail byte
            out += sjis[i];
            if (i + 1 < sjis.size()) out += sjis[++i];
            continue;
        }
        if (sjis[i] == '&' && i + 1 < sjis.size()) ++i;  // "&&" stays one
        out += sjis[i];
    }
    return out;
}

}  // namespace

int Win32Window::TextWidth(HWND control, const std::string& sjis) const {
    return Width(control, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sjis);
}

void Win32Window::FitControlsToTexts() {
    RECT client{};
    GetClientRect(hwnd_, &client);
    for (const ControlTemplate& c : tmpl_.controls) {
        const bool indicator = c.kind == ControlKind::AutoCheckBox || c.kind == ControlKind::RadioButton;
        if (!indicator && c.kind != ControlKind::Static) continue;
        if (c.id == IDC_STATIC || c.text.empty() || (c.style & StyleMultiLine)) continue;
        HWND item = Item(c.id);
        if (item == nullptr) continue;
        char buffer[512];
        GetWindowTextA(item, buffer, sizeof buffer);
        std::string text = buffer;
        if (text.find('\n') != std::string::npos) continue;
        if (!(c.style & StyleNoPrefix)) text = WithoutMnemonics(text);
        const RECT r = DluRect(hwnd_, c);
        const int width = r.right - r.left;
        const int box = indicator ? GetSystemMetrics(SM_CXMENUCHECK) + 4 : 0;
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(item, WM_GETFONT, 0, 0));
        int need = box + Width(item, font, text) + 2;
        if (need <= width) continue;
        // Up to the next control on its line or the edge of its group.
        int limit = client.right - 2;
        for (const ControlTemplate& t : tmpl_.controls) {
            if (&t == &c) continue;
            const RECT o = DluRect(hwnd_, t);
            const bool sameLine = o.top < r.bottom && o.bottom > r.top;
            if (t.kind == ControlKind::GroupBox) {
                if (o.left <= r.left && r.left < o.right && o.top <= r.top && r.top < o.bottom)
                    limit = std::min(limit, static_cast<int>(o.right) - 2);
            } else if (sameLine && o.left >= r.right) {
                limit = std::min(limit, static_cast<int>(o.left) - 2);
            }
        }
        const int room = std::max(width, limit - static_cast<int>(r.left));
        LOGFONTA face{};
        if (need > room && font != nullptr && GetObjectA(font, sizeof face, &face) == sizeof face) {
            // Where the room is not there, a slightly smaller face, as on the other build.
            HFONT smaller = nullptr;
            int height = face.lfHeight < 0 ? -face.lfHeight : face.lfHeight;
            while (need > room && height > kSmallestFontPixels) {
                --height;
                face.lfHeight = -height;
                if (smaller != nullptr) DeleteObject(smaller);
                smaller = CreateFontIndirectA(&face);
                if (smaller == nullptr) break;
                need = box + Width(item, smaller, text) + 2;
            }
            if (smaller != nullptr) {
                ownFonts_.push_back(smaller);
                SendMessageA(item, WM_SETFONT, reinterpret_cast<WPARAM>(smaller), FALSE);
                // Font handles belong to this process: a tool that reads the
                // window from outside learns the face's size here.
                SetPropA(item, kFontPixelsProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(height)));
                fontPixelsSet_.push_back(item);
            }
        }
        SetWindowPos(item, nullptr, 0, 0, std::clamp(need, width, room), r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Win32Window::ForgetFontProperties() {
    for (HWND item : fontPixelsSet_) RemovePropA(item, kFontPixelsProperty);
    fontPixelsSet_.clear();
}

int Win32Window::ColumnNeeds(int id, int col) const {
    auto it = columnNeeds_.find(id);
    if (it == columnNeeds_.end() || col < 0 || col >= static_cast<int>(it->second.size())) return 0;
    return it->second[static_cast<std::size_t>(col)];
}

void Win32Window::NoteCellNeeds(int id, int col, const std::string& sjis) {
    // Figures are never cut; other texts may end in an ellipsis, as a list's do.
    if (!IsDigits(sjis)) return;
    auto it = columnNeeds_.find(id);
    if (it == columnNeeds_.end() || col < 0 || col >= static_cast<int>(it->second.size())) return;
    HWND list = Item(id);
    if (list == nullptr) return;
    if (widestDigit_ == 0)
        for (char d = '0'; d <= '9'; ++d) widestDigit_ = std::max(widestDigit_, TextWidth(list, std::string(1, d)));
    const int need = static_cast<int>(sjis.size()) * widestDigit_ + kCellPadding;
    int& known = it->second[static_cast<std::size_t>(col)];
    if (need <= known) return;
    known = need;
    if (static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(col), 0)) < need)
        SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col), MAKELPARAM(need, 0));
}

}  // namespace platform::win32
