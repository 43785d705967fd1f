// The Windows test driver: runs in the same Wine prefix as the program and
// drives it from outside, as a user would, by control id rather than by
// keystrokes (without a window manager focus is unreliable). It reads
// commands on its standard input, one a line, and answers each with one line:
// "ok ..." or "error ...". Texts travel as hex of their Shift-JIS bytes, so no
// console code page stands between the test and the program.
//
//   windows                      visible top-level dialogs: hwnd, flags, caption
//   text HWND ID                 a control's text (ID 0: the window's own)
//   texts HWND                   the texts of all its controls, in tab order
//   settext HWND ID HEX          sets a control's text
//   click HWND ID                clicks a button (refused when disabled or hidden)
//   state HWND ID                enabled, visible and checked of a control
//   rows HWND ID                 rows of a list view
//   cell HWND ID ROW COL         a list view cell, read in the program's memory
//   select HWND ID ROW           selects one row of a list view
//   mouse HWND ID ROW MESSAGE    posts a mouse message at a list row's centre
//   heading HWND ID COL          clicks a list view's column heading
//   post HWND MESSAGE WPARAM LPARAM
//   postto HWND ID MESSAGE WPARAM LPARAM   the same, to a control
//   visible HWND                 whether the window is shown, and iconic
//   progress HWND ID             a progress bar's position
//   rect HWND ID                 a control's place on the screen: left top right bottom
//   credential NAME              the secret of the generic credential NAME ("-" when there is none)
//   setcredential NAME HEX [USER] stores the generic credential NAME with the secret HEX (and the user
//                                name USER); "-" deletes it
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <wincred.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

std::string Unhex(const std::string& hex) {
    std::string out;
    if (hex == "-") return out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

HWND ParseHwnd(const std::string& s) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(s, nullptr, 16)));
}

// A window's text through WM_GETTEXT, which the system carries across processes.
std::string TextOf(HWND hwnd) {
    if (hwnd == nullptr) return {};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    std::vector<char> buffer(length + 1);
    DWORD_PTR got = 0;
    SendMessageTimeoutA(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                        5000, &got);
    return std::string(buffer.data(), std::strlen(buffer.data()));
}

HWND Control(HWND dialog, int id) { return id == 0 ? dialog : GetDlgItem(dialog, id); }

BOOL CALLBACK ListDialog(HWND hwnd, LPARAM out) {
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
    auto& text = *reinterpret_cast<std::string*>(out);
    char line[128];
    // Which known controls it has: the item list (main window), the URL edit
    // (item dialog), static 0xFFFF (a message box's text, or the About box's).
    std::snprintf(
        line, sizeof line, " %llx:%d%d%d:", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)),
        GetDlgItem(hwnd, 1008) != nullptr, GetDlgItem(hwnd, 1012) != nullptr, GetDlgItem(hwnd, 0xFFFF) != nullptr);
    text += line + Hex(TextOf(hwnd));
    return TRUE;
}

// Memory in the program's process for the list view's messages that take a pointer.
class RemoteBlock {
public:
    RemoteBlock(HWND window, std::size_t size) : size_(size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteBlock() {
        if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    bool Ok() const { return address_ != nullptr; }
    char* At(std::size_t offset) const { return static_cast<char*>(address_) + offset; }
    bool Write(std::size_t offset, const void* data, std::size_t n) {
        return offset + n <= size_ && WriteProcessMemory(process_, At(offset), data, n, nullptr);
    }
    bool Read(std::size_t offset, void* data, std::size_t n) {
        return offset + n <= size_ && ReadProcessMemory(process_, At(offset), data, n, nullptr);
    }

private:
    std::size_t size_;
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
};

std::string Cell(HWND list, int row, int col) {
    constexpr std::size_t kText = 4096;
    RemoteBlock block(list, sizeof(LVITEMA) + kText);
    if (!block.Ok()) return "error remote memory";
    LVITEMA item{};
    item.iSubItem = col;
    item.pszText = block.At(sizeof item);
    item.cchTextMax = kText;
    block.Write(0, &item, sizeof item);
    const LRESULT n = SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(block.At(0)));
    std::string text(kText, '\0');
    block.Read(sizeof item, text.data(), kText);
    text.resize(static_cast<std::size_t>(n));
    return "ok " + Hex(text);
}

// The width of `text` in the font `control` uses (the window's own handle
// when the system shares it, else the main window's face at its size).
int TextWidthIn(HWND control, const std::string& text) {
    LOGFONTA face{};
    HFONT font = nullptr;
    if (GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof face, &face) == sizeof face)
        font = CreateFontIndirectA(&face);
    if (font == nullptr) {
        // A face the program made smaller to fit says its size in pixels.
        const auto pixels = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(control, "KovantisFontPixels")));
        HDC screen = GetDC(nullptr);
        const int height = pixels > 0 ? pixels : MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
        font =
            CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, 0, "MS UI Gothic");
        ReleaseDC(nullptr, screen);
    }
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return size.cx;
}

std::string HeaderText(HWND list, int col) {
    constexpr std::size_t kText = 1024;
    RemoteBlock block(list, sizeof(LVCOLUMNA) + kText);
    if (!block.Ok()) return {};
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = block.At(sizeof column);
    column.cchTextMax = kText;
    block.Write(0, &column, sizeof column);
    SendMessageA(list, LVM_GETCOLUMNA, col, reinterpret_cast<LPARAM>(block.At(0)));
    std::string text(kText, '\0');
    block.Read(sizeof column, text.data(), kText);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Every text of the window that its control cuts: check boxes, radio buttons
// and labels by their ids, a list's headings as h<column> and its figures as
// c<row>.<column> (the first rows).
std::string CutTexts(HWND window) {
    std::string out = "ok";
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = GetWindowLongA(child, GWL_STYLE);
        if (!(style & WS_VISIBLE)) continue;
        char cls[64] = {};
        GetClassNameA(child, cls, sizeof cls);
        RECT rc{};
        GetClientRect(child, &rc);
        const std::string name = cls;
        if (name == "Button" || name == "Static") {
            const LONG type = style & 0xF;
            const bool box = name == "Button" && (type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON);
            if (name == "Button" && !box) continue;
            if (name == "Static" && type != SS_LEFT) continue;
            std::string text = TextOf(child);
            if (text.empty() || text.find('\n') != std::string::npos) continue;
            const int need = (box ? GetSystemMetrics(SM_CXMENUCHECK) + 4 : 0) + TextWidthIn(child, text);
            if (need > rc.right) out += " " + std::to_string(GetDlgCtrlID(child));
        } else if (name == "SysListView32") {
            HWND header = reinterpret_cast<HWND>(SendMessageA(child, LVM_GETHEADER, 0, 0));
            const int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
            const int rows = std::min(5, static_cast<int>(SendMessageA(child, LVM_GETITEMCOUNT, 0, 0)));
            for (int col = 0; col < columns; ++col) {
                const int width = static_cast<int>(SendMessageA(child, LVM_GETCOLUMNWIDTH, col, 0));
                if (TextWidthIn(child, HeaderText(child, col)) + 12 > width) out += " h" + std::to_string(col);
                for (int row = 0; row < rows; ++row) {
                    const std::string cell = Unhex(Cell(child, row, col).substr(3));
                    const bool digits = !cell.empty() && cell.find_first_not_of("0123456789") == std::string::npos;
                    if (digits && TextWidthIn(child, cell) + 12 > width)
                        out += " c" + std::to_string(row) + "." + std::to_string(col);
                }
            }
        }
    }
    return out;
}

bool RowCentre(HWND list, int row, POINT* at) {
    RemoteBlock block(list, sizeof(RECT));
    RECT rect{};
    rect.left = LVIR_LABEL;
    if (!block.Ok() || !block.Write(0, &rect, sizeof rect)) return false;
    if (!SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block.At(0)))) return false;
    block.Read(0, &rect, sizeof rect);
    at->x = (rect.left + rect.right) / 2;
    at->y = (rect.top + rect.bottom) / 2;
    return true;
}

std::string Handle(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "windows") {
        std::string out = "ok";
        EnumWindows(ListDialog, reinterpret_cast<LPARAM>(&out));
        return out;
    }
    if (command == "menu") {
        // The popup menu on the screen, if one is open: its window and its frame.
        HWND menu = FindWindowA("#32768", nullptr);
        RECT r{};
        if (menu == nullptr || !IsWindowVisible(menu) || !GetWindowRect(menu, &r)) return "ok -";
        char out[128];
        std::snprintf(out, sizeof out, "ok %llx %ld %ld %ld %ld",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(menu)), r.left, r.top, r.right,
                      r.bottom);
        return out;
    }
    if (command == "credential") {
        std::string name;
        in >> name;
        PCREDENTIALA credential = nullptr;
        if (!CredReadA(name.c_str(), CRED_TYPE_GENERIC, 0, &credential))
            return GetLastError() == ERROR_NOT_FOUND ? "ok -" : "error credential";
        const std::string secret(reinterpret_cast<const char*>(credential->CredentialBlob),
                                 credential->CredentialBlobSize);
        CredFree(credential);
        return "ok " + Hex(secret);
    }
    if (command == "setcredential") {
        std::string name;
        std::string hex;
        std::string user;
        in >> name >> hex >> user;
        if (hex == "-")
            return CredDeleteA(name.c_str(), CRED_TYPE_GENERIC, 0) || GetLastError() == ERROR_NOT_FOUND
                       ? "ok"
                       : "error setcredential";
        std::string secret = Unhex(hex);
        CREDENTIALA credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = name.data();
        credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(secret.data());
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        if (!user.empty()) credential.UserName = user.data();
        return CredWriteA(&credential, 0) ? "ok" : "error setcredential";
    }
    std::string hwndText;
    in >> hwndText;
    if (hwndText.empty()) return "error no window";
    HWND hwnd = ParseHwnd(hwndText);
    if (!IsWindow(hwnd)) return "error gone";
    if (command == "cut") return CutTexts(hwnd);
    if (command == "texts") {
        std::string out = "ok";
        for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            out += " " + Hex(TextOf(child));
        return out;
    }
    if (command == "visible")
        return std::string("ok ") + (IsWindowVisible(hwnd) ? "1" : "0") + (IsIconic(hwnd) ? "1" : "0");
    if (command == "foreground") return std::string("ok ") + (GetForegroundWindow() == hwnd ? "1" : "0");
    if (command == "focused") {
        // The control of this window that the keyboard goes to, 0 for none.
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info) || info.hwndFocus == nullptr ||
            !IsChild(hwnd, info.hwndFocus))
            return "ok 0";
        HWND focus = info.hwndFocus;
        while (GetParent(focus) != hwnd) focus = GetParent(focus);
        return "ok " + std::to_string(GetDlgCtrlID(focus));
    }
    if (command == "post") {
        unsigned long long message = 0, wParam = 0;
        long long lParam = 0;
        in >> std::hex >> message >> wParam >> lParam;
        return PostMessageA(hwnd, static_cast<UINT>(message), wParam, lParam) ? "ok" : "error post";
    }
    int id = 0;
    in >> std::dec >> id;
    HWND control = Control(hwnd, id);
    if (control == nullptr) return "error no control";
    if (command == "text") return "ok " + Hex(TextOf(control));
    if (command == "postto") {
        unsigned long long message = 0, wParam = 0;
        long long lParam = 0;
        in >> std::hex >> message >> wParam >> lParam;
        return PostMessageA(control, static_cast<UINT>(message), wParam, lParam) ? "ok" : "error post";
    }
    if (command == "settext") {
        std::string hex;
        in >> hex;
        const std::string text = Unhex(hex);
        DWORD_PTR result = 0;
        SendMessageTimeoutA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000,
                            &result);
        return "ok";
    }
    if (command == "state") {
        const LRESULT check = SendMessageA(control, BM_GETCHECK, 0, 0);
        return std::string("ok ") + (IsWindowEnabled(control) ? "1" : "0") + (IsWindowVisible(control) ? "1" : "0") +
               static_cast<char>('0' + (check & 3));
    }
    if (command == "readonly")
        return std::string("ok ") + ((GetWindowLongA(control, GWL_STYLE) & ES_READONLY) != 0 ? "1" : "0");
    if (command == "click") {
        if (!IsWindowEnabled(control) || !IsWindowVisible(control)) return "error not clickable";
        // Posted, so that a click opening a modal window does not hold the driver.
        return PostMessageA(control, BM_CLICK, 0, 0) ? "ok" : "error post";
    }
    if (command == "rows") return "ok " + std::to_string(SendMessageA(control, LVM_GETITEMCOUNT, 0, 0));
    if (command == "selected")
        return "ok " + std::to_string(SendMessageA(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (command == "rect") {
        RECT r{};
        GetWindowRect(control, &r);
        return "ok " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
               std::to_string(r.bottom);
    }
    if (command == "progress") return "ok " + std::to_string(SendMessageA(control, PBM_GETPOS, 0, 0));
    int row = 0;
    in >> row;
    if (command == "cell") {
        int col = 0;
        in >> col;
        return Cell(control, row, col);
    }
    if (command == "select") {
        RemoteBlock block(control, sizeof(LVITEMA));
        LVITEMA item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = 0;
        block.Write(0, &item, sizeof item);
        SendMessageA(control, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(block.At(0)));
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        block.Write(0, &item, sizeof item);
        SendMessageA(control, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(block.At(0)));
        return "ok";
    }
    if (command == "heading") {
        // `row` read the column: a press and a release at the heading's centre.
        const HWND header = reinterpret_cast<HWND>(SendMessageA(control, LVM_GETHEADER, 0, 0));
        if (header == nullptr) return "error no header";
        RemoteBlock block(header, sizeof(RECT));
        RECT rect{};
        if (!block.Ok() || !SendMessageA(header, HDM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block.At(0))))
            return "error no heading";
        block.Read(0, &rect, sizeof rect);
        const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        if (!PostMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at)) return "error post";
        return PostMessageA(header, WM_LBUTTONUP, 0, at) ? "ok" : "error post";
    }
    if (command == "mouse") {
        unsigned message = 0;
        in >> std::hex >> message;
        POINT at{};
        if (!RowCentre(control, row, &at)) return "error no row";
        const WPARAM keys = message == WM_RBUTTONDOWN                                    ? MK_RBUTTON
                            : (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) ? MK_LBUTTON
                                                                                         : 0;
        return PostMessageA(control, message, keys, MAKELPARAM(at.x, at.y)) ? "ok" : "error post";
    }
    return "error unknown command";
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    char line[65536];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text == "quit") break;
        const std::string answer = Handle(text);
        std::fputs((answer + "\n").c_str(), stdout);
    }
    return 0;
}
