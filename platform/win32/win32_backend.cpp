#include "platform/win32/win32_backend.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/ui/tab_order.h"
#include "platform/win32/win32_chart.h"

namespace platform::win32 {

namespace {

// Room a column header needs beside its text.
constexpr int kHeaderPadding = 12;

// The program's icon in its resources.
constexpr int kAppIconId = 128;

Win32Icon IconOf(HICON icon) { return reinterpret_cast<Win32Icon>(const_cast<void*>(icon)); }

Win32Window* WindowOf(WindowImpl* impl) { return dynamic_cast<Win32Window*>(impl); }

// The text of a window, in the system's ANSI code page (932 here).
std::string WindowText(HWND hwnd) {
    if (hwnd == nullptr) return {};
    const int length = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    const int got = GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

// A field's EN_KILLFOCUS comes while the focus is still moving: it is posted
// back to the window under this message and handed on once the focus has
// arrived, so the dialog can see where it went, and a message box it shows
// does not fight the move.
constexpr UINT kFocusLeftMessage = 0x8002;

bool IsKeyInput(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYDOWN;
}

}  // namespace

Win32Window::Win32Window(CDialog& dialog, const DialogTemplate& tmpl, HWND owner)
    : dialog_(dialog), tmpl_(tmpl), owner_(owner) {
    // The template's id is the resource's: the same numbers in res/ and in the
    // resource script generated from it. The dialog stays hidden until the
    // modal loop shows it, after OnInitDialog.
    hwnd_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(dialog.TemplateId()), owner, DialogProc,
                               reinterpret_cast<LPARAM>(this));
    if (hwnd_ != nullptr) FitControlsToTexts();
    if (hwnd_ != nullptr && !tmpl_.anchors.empty()) NoteLayout();
}

void Win32Window::NoteLayout() {
    RECT client{}, frame{};
    GetClientRect(hwnd_, &client);
    GetWindowRect(hwnd_, &frame);
    templateClient_ = {client.right, client.bottom};
    templateFrame_ = {frame.right - frame.left, frame.bottom - frame.top};
    for (HWND child = GetWindow(hwnd_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const ControlAnchor* anchor = FindAnchor(tmpl_, GetDlgCtrlID(child));
        if (anchor == nullptr) continue;
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
        laid_.push_back({child, anchor, {r.left, r.top, r.right - r.left, r.bottom - r.top}});
    }
}

void Win32Window::LayOutControls() {
    if (laid_.empty()) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int dx = client.right - templateClient_.cx, dy = client.bottom - templateClient_.cy;
    HDWP batch = BeginDeferWindowPos(static_cast<int>(laid_.size()));
    for (const Laid& l : laid_) {
        const PixelRect to = AnchoredRect(l.rect, l.anchor, dx, dy);
        if (batch != nullptr)
            batch = DeferWindowPos(batch, l.control, nullptr, to.x, to.y, to.cx, to.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (batch != nullptr) EndDeferWindowPos(batch);
    // Group boxes and the list's edges leave traces where they were.
    InvalidateRect(hwnd_, nullptr, TRUE);
}

Win32Window::~Win32Window() {
    for (HFONT font : ownFonts_) DeleteObject(font);
}

INT_PTR CALLBACK Win32Window::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Win32Window*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        self->hwnd_ = hwnd;
        // The dialog object sends its own WM_INITDIALOG once the window exists.
        return TRUE;
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (self == nullptr) return FALSE;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, DWLP_USER, 0);
        self->hwnd_ = nullptr;
        return FALSE;
    }
    // Rows added while a message is handled are drawn once it is done.
    ++self->handling_;
    const INT_PTR result = self->OnMessage(message, wParam, lParam);
    if (--self->handling_ == 0 && self->hwnd_ != nullptr) self->RedrawFrozenLists();
    return result;
}

void Win32Window::RedrawFrozenLists() {
    for (HWND list : frozenLists_) {
        SendMessageA(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    frozenLists_.clear();
}

INT_PTR Win32Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (static_cast<int>(HIWORD(wParam)) == EN_KILLFOCUS) {
                PostMessageA(hwnd_, kFocusLeftMessage, wParam, 0);
                return TRUE;
            }
            dialog_.SendMessage(WM_COMMAND, wParam, 0);
            return TRUE;
        case kFocusLeftMessage:
            dialog_.SendMessage(WM_COMMAND, wParam, 0);
            return TRUE;
        case WM_NOTIFY: {
            const auto* system = reinterpret_cast<const Win32Nmhdr*>(lParam);
            if (system->code == LVN_GETDISPINFOA &&
                FillDisplayInfo(reinterpret_cast<NMLVDISPINFOA*>(const_cast<Win32Nmhdr*>(system))))
                return TRUE;
            ::NMHDR hdr{static_cast<int>(system->idFrom), static_cast<int>(system->code)};
            if (hdr.code == static_cast<int>(LVN_COLUMNCLICK)) {
                // The heading's column goes with it; the list is sorted by the program.
                const auto* list = reinterpret_cast<const Win32Nmlistview*>(system);
                ::NMLISTVIEW note{hdr, list->iItem, list->iSubItem};
                dialog_.SendMessage(WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&note.hdr));
                return TRUE;
            }
            dialog_.SendMessage(WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&hdr));
            return FALSE;
        }
        case WM_SYSCOMMAND: {
            // The program's own entries (the About box) and the commands its
            // dialogs handle; moving, sizing and the keyboard menu stay the system's.
            const UINT command = static_cast<UINT>(wParam) & 0xFFF0;
            if (command < 0xF000 || command == SC_CLOSE || command == SC_MINIMIZE || command == SC_RESTORE) {
                dialog_.SendMessage(WM_SYSCOMMAND, wParam, lParam);
                return TRUE;
            }
            return FALSE;
        }
        case WM_PAINT: {
            if (!firstPictureSent_) {
                // Handled once this picture is painted: the message queue
                // takes it only after the paint.
                firstPictureSent_ = true;
                PostMessageA(hwnd_, WM_FIRSTPICTURE, 0, 0);
            }
            // Only the minimised window is the dialog's to paint; otherwise
            // the dialog manager paints its face and the controls their own.
            if (!::IsIconic(hwnd_)) return FALSE;
            PAINTSTRUCT ps;
            paintDc_ = BeginPaint(hwnd_, &ps);
            dialog_.SendMessage(WM_PAINT);
            EndPaint(hwnd_, &ps);
            paintDc_ = nullptr;
            return TRUE;
        }
        case WM_QUERYDRAGICON:
            return static_cast<INT_PTR>(dialog_.SendMessage(WM_QUERYDRAGICON));
        case WM_QUERYENDSESSION:
            SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT,
                              static_cast<LONG_PTR>(dialog_.SendMessage(message, wParam, lParam)));
            return TRUE;
        case WM_ENDSESSION:
            dialog_.SendMessage(message, wParam, lParam);
            // The system ends the process once this returns; a box or a
            // dialog still open inside the window would hold it till then.
            if (wParam != 0 && CDialog::OpenModalLoops() > 1) ExitProcess(0);
            return TRUE;
        case WM_TIMER:
        case WM_FIRSTPICTURE:
            dialog_.SendMessage(message, wParam, lParam);
            return TRUE;
        case WM_GETMINMAXINFO:
            if (!laid_.empty()) {
                auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
                info->ptMinTrackSize.x = templateFrame_.cx;
                info->ptMinTrackSize.y = templateFrame_.cy;
                return TRUE;
            }
            return FALSE;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) LayOutControls();
            dialog_.SendMessage(message, wParam, lParam);
            return FALSE;
        case WM_DESTROY:
            ForgetFontProperties();
            dialog_.SendMessage(message, wParam, lParam);
            return FALSE;
        case WM_MOUSEMOVE:
        case WM_INITMENU:
            dialog_.SendMessage(message, wParam, lParam);
            return FALSE;
        default:
            return FALSE;
    }
}

bool Win32Window::TranslateQueued(const Win32Msg& msg) {
    if (!IsKeyInput(msg.message) || hwnd_ == nullptr) return false;
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    ::MSG input{msg.message, msg.wParam, msg.lParam, msg.hwnd == hwnd_ ? 0 : GetDlgCtrlID(msg.hwnd),
                GetKeyState(VK_SHIFT) < 0};
    if (dialog_.TranslateInput(input)) return true;
    // Enter and Escape that the dialog left to the focused control go to it as
    // they are, without the dialog manager's own handling of them.
    if (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) {  // as keys, and as the characters they type
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        return true;
    }
    return false;
}

void Win32Window::RunModal() {
    if (hwnd_ == nullptr || ended_) return;
    if (owner_ != nullptr && IsWindowEnabled(owner_)) {
        EnableWindow(owner_, FALSE);
        ownerDisabled_ = true;
    }
    if (!shownByCode_) ::ShowWindow(hwnd_, showMaximized_ ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    Win32Msg msg;
    while (!ended_) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT ends every loop; the outer one sees it again.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1) break;
        if (TranslateQueued(msg)) continue;
        if (hwnd_ != nullptr && IsDialogMessageA(hwnd_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void Win32Window::EndModal(int) {
    ended_ = true;
    if (hwnd_ != nullptr) PostMessageA(hwnd_, WM_NULL, 0, 0);
}

void Win32Window::Destroy() {
    // The owner takes the activation back before this window goes.
    if (ownerDisabled_) EnableWindow(owner_, TRUE);
    if (hwnd_ != nullptr) {
        ::ShowWindow(hwnd_, SW_HIDE);
        DestroyWindow(hwnd_);
    } else {
        dialog_.SendMessage(WM_DESTROY);
    }
    delete this;
}

void Win32Window::SetCaption(const std::string& sjis) {
    if (hwnd_) SetWindowTextA(hwnd_, sjis.c_str());
}
std::string Win32Window::GetCaption() const { return WindowText(hwnd_); }

void Win32Window::SetText(int id, const std::string& sjis) {
    if (HWND item = Item(id)) SetWindowTextA(item, sjis.c_str());
}
std::string Win32Window::GetText(int id) const { return WindowText(Item(id)); }
void Win32Window::Enable(int id, bool enable) {
    if (HWND item = Item(id)) EnableWindow(item, enable);
}
bool Win32Window::IsEnabled(int id) const {
    HWND item = Item(id);
    return item != nullptr && IsWindowEnabled(item);
}
void Win32Window::Show(int id, bool show) {
    if (HWND item = Item(id)) ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}
bool Win32Window::IsVisible(int id) const {
    HWND item = Item(id);
    return item != nullptr && (GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE) != 0;
}
void Win32Window::SetCheck(int id, int state) {
    if (!hwnd_) return;
    CheckDlgButton(hwnd_, id, static_cast<UINT>(state));
    // A group of radio buttons is one stop of Tab, at the checked one: the
    // button takes the tab stop as it is checked; the others give theirs up.
    if (state == 0) return;
    const TabStopProbe any = [](int) { return TabStopState{true, false}; };
    for (int other = NextInRadioGroup(tmpl_, id, true, any); other != 0 && other != id;
         other = NextInRadioGroup(tmpl_, other, true, any)) {
        if (HWND item = Item(other))
            SetWindowLongA(item, GWL_STYLE, GetWindowLongA(item, GWL_STYLE) & ~static_cast<LONG>(WS_TABSTOP));
    }
}
int Win32Window::GetCheck(int id) const { return hwnd_ ? static_cast<int>(IsDlgButtonChecked(hwnd_, id)) : 0; }

int Win32Window::FocusedControl() const {
    HWND focus = GetFocus();
    if (hwnd_ == nullptr || focus == nullptr || !IsChild(hwnd_, focus)) return 0;
    // A control made of child windows (a combo box's field) counts as itself.
    while (GetParent(focus) != hwnd_) focus = GetParent(focus);
    return GetDlgCtrlID(focus);
}

void Win32Window::FocusControl(int id) {
    // As the dialog manager moves it: a field's text is selected on arrival.
    if (HWND item = Item(id)) SendMessageA(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
}

// The system menu, opened as Alt+Space opens it.
void Win32Window::ShowWindowMenu() {
    if (hwnd_ != nullptr) PostMessageA(hwnd_, WM_SYSCOMMAND, SC_KEYMENU, ' ');
}

// Shift-JIS is the ANSI code page's text: CF_TEXT carries it as it is.
bool Win32Window::CopyToClipboard(const std::string& sjis) {
    if (hwnd_ == nullptr || !OpenClipboard(hwnd_)) return false;
    bool done = false;
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sjis.size() + 1)) {
        if (void* bytes = GlobalLock(memory)) {
            std::memcpy(bytes, sjis.c_str(), sjis.size() + 1);
            GlobalUnlock(memory);
            done = EmptyClipboard() && SetClipboardData(CF_TEXT, memory) != nullptr;
        }
        if (!done) GlobalFree(memory);
    }
    CloseClipboard();
    return done;
}

// The same menu below a control, or at the pointer; its command arrives as
// the system menu's do.
void Win32Window::ShowWindowMenuAt(int id) {
    HMENU menu = hwnd_ ? GetSystemMenu(hwnd_, FALSE) : nullptr;
    if (menu == nullptr) return;
    POINT at{};
    RECT box{};
    HWND control = id != 0 ? Item(id) : nullptr;
    if (control != nullptr && GetWindowRect(control, &box)) {
        at = {box.left, box.bottom};
    } else {
        GetCursorPos(&at);
    }
    const UINT command = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr));
    if (command != 0) PostMessageA(hwnd_, WM_SYSCOMMAND, command, 0);
}

namespace {

// A list without rows draws its line of help under its header, once the
// list has painted itself.
LRESULT CALLBACK EmptyListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    if (message == WM_NCDESTROY) RemoveWindowSubclass(list, &EmptyListProc, 1);
    const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
    if (message != WM_PAINT || SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) != 0) return result;
    const auto* text = reinterpret_cast<const std::string*>(data);
    if (text->empty()) return result;
    RECT area{};
    GetClientRect(list, &area);
    RECT header{};
    if (HWND h = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)); h != nullptr && IsWindowVisible(h))
        GetWindowRect(h, &header);
    area.top += (header.bottom - header.top) + 4;
    area.left += 6;
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextA(dc, text->c_str(), static_cast<int>(text->size()), &area, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    return result;
}

}  // namespace

void Win32Window::ListSetEmptyText(int id, const std::string& sjis) {
    HWND list = Item(id);
    if (list == nullptr) return;
    const bool first = emptyTexts_.find(id) == emptyTexts_.end();
    std::string& kept = emptyTexts_[id];
    kept = sjis;
    if (first) SetWindowSubclass(list, &EmptyListProc, 1, reinterpret_cast<DWORD_PTR>(&kept));
    InvalidateRect(list, nullptr, TRUE);
}

void Win32Window::SetReadOnly(int id, bool readOnly) {
    if (HWND item = Item(id)) SendMessageA(item, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void Win32Window::ListSetExtendedStyle(int id, UINT style) {
    if (HWND list = Item(id)) SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, style, style);
}
void Win32Window::ListInsertColumn(int id, int col, int format, int width, const std::string& header) {
    HWND list = Item(id);
    if (list == nullptr) return;
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = format;
    std::vector<int>& needs = columnNeeds_[id];
    if (col >= 0 && col <= static_cast<int>(needs.size()))
        needs.insert(needs.begin() + col, TextWidth(list, header) + kHeaderPadding);
    column.cx = std::max(width, ColumnNeeds(id, col));
    column.pszText = const_cast<char*>(header.c_str());
    column.iSubItem = col;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&column));
}
void Win32Window::ListSetColumnWidth(int id, int col, int width) {
    if (HWND list = Item(id))
        SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col),
                     MAKELPARAM(std::max(width, ColumnNeeds(id, col)), 0));
}
void Win32Window::ListDeleteAllItems(int id) {
    sources_.erase(id);
    if (HWND list = Item(id)) SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
}
void Win32Window::ListSetRowSource(int id, const ListRowSource* source) {
    HWND list = Item(id);
    if (list == nullptr) return;
    sources_.erase(id);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    if (source == nullptr) return;
    if ((GetWindowLongA(list, GWL_STYLE) & LVS_OWNERDATA) == 0) {
        // A list of its own rows takes the cells once.
        std::vector<std::string> cells;
        std::vector<std::string_view> views;
        const auto header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
        const int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
        for (std::size_t row = 0; row < source->RowCount(); ++row) {
            cells.clear();
            for (int col = 0; col < std::max(columns, 1); ++col) cells.push_back(source->Cell(row, col));
            views.assign(cells.begin(), cells.end());
            ListAppendRow(id, views.data(), static_cast<int>(views.size()));
        }
        return;
    }
    sources_[id] = source;
    const std::size_t rows = std::min<std::size_t>(source->RowCount(), INT_MAX);
    SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), 0);
    InvalidateRect(list, nullptr, TRUE);
}
bool Win32Window::FillDisplayInfo(NMLVDISPINFOA* info) const {
    auto source = sources_.find(static_cast<int>(info->hdr.idFrom));
    if (source == sources_.end()) return false;
    if ((info->item.mask & LVIF_TEXT) != 0 && info->item.pszText != nullptr && info->item.cchTextMax > 0) {
        const std::string text = info->item.iItem < 0 ? std::string()
                                                      : source->second->Cell(static_cast<std::size_t>(info->item.iItem),
                                                                             info->item.iSubItem);
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(info->item.cchTextMax - 1));
        std::memcpy(info->item.pszText, text.data(), n);
        info->item.pszText[n] = '\0';
    }
    return true;
}
int Win32Window::ListAppendRow(int id, const std::string_view* cells, int count) {
    sources_.erase(id);
    HWND list = Item(id);
    if (list == nullptr || count < 1) return -1;
    // A list on the screen that takes many rows in one handler is not redrawn for each.
    if (handling_ > 0 && ::IsWindowVisible(list) && frozenLists_.insert(list).second)
        SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    std::string text(cells[0]);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = ListGetItemCount(id);
    item.pszText = text.data();
    const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0) return -1;
    NoteCellNeeds(id, 0, text);
    for (int col = 1; col < count; ++col) {
        text.assign(cells[col]);
        item.iSubItem = col;
        item.pszText = text.data();
        SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        NoteCellNeeds(id, col, text);
    }
    return row;
}
void Win32Window::ListSetItemText(int id, int row, int col, const std::string& sjis) {
    HWND list = Item(id);
    if (list == nullptr) return;
    LVITEMA item{};
    item.iSubItem = col;
    item.pszText = const_cast<char*>(sjis.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    NoteCellNeeds(id, col, sjis);
}
std::string Win32Window::ListGetItemText(int id, int row, int col) const {
    if (auto source = sources_.find(id); source != sources_.end())
        return row < 0 || col < 0 ? std::string() : source->second->Cell(static_cast<std::size_t>(row), col);
    HWND list = Item(id);
    if (list == nullptr) return {};
    // The control copies at most the area less one byte: grow it until the text fits.
    for (std::size_t size = 256;; size *= 4) {
        std::string text(size, '\0');
        LVITEMA item{};
        item.iSubItem = col;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(size);
        const auto length = static_cast<std::size_t>(
            SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        if (length + 1 < size || size >= (1u << 20)) {
            text.resize(std::min(length, size - 1));
            return text;
        }
    }
}
int Win32Window::ListGetItemCount(int id) const {
    HWND list = Item(id);
    return list ? static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}
int Win32Window::ListGetNextSelected(int id, int after) const {
    HWND list = Item(id);
    return list ? static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(after), LVNI_SELECTED)) : -1;
}
int Win32Window::ListGetFirstSelected(int id) const {
    HWND list = Item(id);
    return list ? static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) : -1;
}

void Win32Window::ChartSetSeries(int id, const std::vector<ChartSeries>& series) {
    if (HWND chart = Item(id)) SetChartSeries(chart, series);
}

void Win32Window::ChartSetDays(int id, std::int32_t firstDay, std::int32_t lastDay) {
    if (HWND chart = Item(id)) SetChartDays(chart, firstDay, lastDay);
}

void Win32Window::ChartSetMessage(int id, const std::string& text) {
    if (HWND chart = Item(id)) SetChartMessage(chart, text);
}

int Win32Window::ChartGetHotPoint(int id, int& series) const {
    series = -1;
    HWND chart = Item(id);
    return chart ? ChartHotPoint(chart, series) : -1;
}

void Win32Window::ListSelectRow(int id, int row) {
    HWND list = Item(id);
    if (list == nullptr) return;
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void Win32Window::ListEnsureVisible(int id, int row) {
    if (HWND list = Item(id)) SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void Win32Window::ProgressSetRange(int id, int lo, int hi) {
    if (HWND bar = Item(id)) SendMessageA(bar, PBM_SETRANGE32, static_cast<WPARAM>(lo), hi);
}
void Win32Window::ProgressSetPos(int id, int pos) {
    if (HWND bar = Item(id)) SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
}

void Win32Window::SetTimer(UINT_PTR id, UINT ms) {
    if (hwnd_) ::SetTimer(hwnd_, id, ms, nullptr);
}
void Win32Window::KillTimer(UINT_PTR id) {
    if (hwnd_) ::KillTimer(hwnd_, id);
}

void Win32Window::ShowWindow(int cmd) {
    shownByCode_ = true;
    if (hwnd_) ::ShowWindow(hwnd_, cmd);
}
bool Win32Window::IsWindowVisible() const { return hwnd_ && ::IsWindowVisible(hwnd_); }
bool Win32Window::IsIconic() const { return hwnd_ && ::IsIconic(hwnd_); }
void Win32Window::SetForegroundWindow() {
    if (hwnd_) ::SetForegroundWindow(hwnd_);
}
void Win32Window::GetClientSize(int& cx, int& cy) const {
    RECT rect{};
    if (hwnd_) GetClientRect(hwnd_, &rect);
    cx = rect.right - rect.left;
    cy = rect.bottom - rect.top;
}
// The normal rectangle the system keeps is in work-area coordinates of its
// monitor; the settings keep screen coordinates.
WindowPlacement Win32Window::GetPlacement() const {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (hwnd_ == nullptr || !::GetWindowPlacement(hwnd_, &wp)) return {};
    RECT r = wp.rcNormalPosition;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi))
        OffsetRect(&r, mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top);
    const bool maximized = wp.showCmd == SW_SHOWMAXIMIZED ||
                           (wp.showCmd == SW_SHOWMINIMIZED && (wp.flags & WPF_RESTORETOMAXIMIZED) != 0) ||
                           (::IsZoomed(hwnd_) != FALSE);
    return {{r.left, r.top, r.right - r.left, r.bottom - r.top}, maximized};
}

void Win32Window::SetPlacement(const WindowPlacement& placement) {
    if (hwnd_ == nullptr) return;
    RECT wanted{placement.rect.x, placement.rect.y, placement.rect.x + placement.rect.cx,
                placement.rect.y + placement.rect.cy};
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoA(MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST), &mi)) return;
    const RECT& w = mi.rcWork;
    RECT frame{};
    GetWindowRect(hwnd_, &frame);
    PixelRect r = placement.rect;
    const bool resizable = !laid_.empty();
    if (!resizable) {
        r.cx = frame.right - frame.left;
        r.cy = frame.bottom - frame.top;
    }
    const int minCx = resizable ? templateFrame_.cx : r.cx, minCy = resizable ? templateFrame_.cy : r.cy;
    r = FitIntoWorkArea(r, {w.left, w.top, w.right - w.left, w.bottom - w.top}, minCx, minCy);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ::GetWindowPlacement(hwnd_, &wp);
    const int ox = mi.rcWork.left - mi.rcMonitor.left, oy = mi.rcWork.top - mi.rcMonitor.top;
    wp.rcNormalPosition = {r.x - ox, r.y - oy, r.x - ox + r.cx, r.y - oy + r.cy};
    const bool maximized = resizable && placement.maximized;
    const bool visible = ::IsWindowVisible(hwnd_) != FALSE;
    // A window not yet on the screen stays hidden: the modal loop shows it.
    wp.showCmd = visible ? (maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL) : SW_HIDE;
    wp.flags = 0;
    ::SetWindowPlacement(hwnd_, &wp);
    if (!visible) showMaximized_ = maximized;
}

void Win32Window::SetIcon(HICON icon, bool big) {
    if (hwnd_) SendMessageA(hwnd_, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(IconOf(icon)));
}
void Win32Window::DrawIcon(int x, int y, HICON icon) {
    if (hwnd_ == nullptr) return;
    HDC dc = paintDc_ ? paintDc_ : GetDC(hwnd_);
    ::DrawIcon(dc, x, y, IconOf(icon));
    if (dc != paintDc_) ReleaseDC(hwnd_, dc);
}
void Win32Window::AppendSystemMenuSeparator() {
    if (HMENU menu = hwnd_ ? GetSystemMenu(hwnd_, FALSE) : nullptr) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
}
void Win32Window::AppendSystemMenuItem(UINT command, const std::string& sjis) {
    if (HMENU menu = hwnd_ ? GetSystemMenu(hwnd_, FALSE) : nullptr) AppendMenuA(menu, MF_STRING, command, sjis.c_str());
}

void Win32Window::InsertSystemMenuItem(UINT before, UINT command, const std::string& sjis) {
    HMENU menu = hwnd_ ? GetSystemMenu(hwnd_, FALSE) : nullptr;
    if (menu == nullptr) return;
    if (GetMenuState(menu, before, MF_BYCOMMAND) == static_cast<UINT>(-1))
        AppendMenuA(menu, MF_STRING, command, sjis.c_str());
    else
        InsertMenuA(menu, before, MF_BYCOMMAND | MF_STRING, command, sjis.c_str());
}
void Win32Window::EnableSystemMenuItem(UINT command, bool enable) {
    if (HMENU menu = hwnd_ ? GetSystemMenu(hwnd_, FALSE) : nullptr)
        EnableMenuItem(menu, command, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}
void Win32Window::CheckSystemMenuItem(UINT command, bool check) {
    if (HMENU menu = hwnd_ ? GetSystemMenu(hwnd_, FALSE) : nullptr)
        CheckMenuItem(menu, command, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

int Win32Window::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    return MessageBoxA(hwnd_, text.c_str(), caption.c_str(), type) == IDOK ? IDOK : IDCANCEL;
}

bool Win32Window::TrayNotify(UINT op, const TrayIconRecord& record) {
    HWND owner = hwnd_;
    if (auto* dialog = static_cast<CDialog*>(record.ownerWindow))
        if (Win32Window* window = WindowOf(dialog->Impl())) owner = window->Handle();
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = record.iconId;
    data.uFlags = record.flags;
    data.uCallbackMessage = record.callbackMessage;
    data.hIcon = IconOf(record.icon);
    static_assert(sizeof data.szTip == sizeof record.tip);
    std::memcpy(data.szTip, record.tip, sizeof data.szTip);
    data.szTip[sizeof data.szTip - 1] = '\0';
    if (record.flags & NIF_INFO) {
        static_assert(sizeof data.szInfo == sizeof record.info);
        static_assert(sizeof data.szInfoTitle == sizeof record.infoTitle);
        std::memcpy(data.szInfo, record.info, sizeof data.szInfo);
        data.szInfo[sizeof data.szInfo - 1] = '\0';
        std::memcpy(data.szInfoTitle, record.infoTitle, sizeof data.szInfoTitle);
        data.szInfoTitle[sizeof data.szInfoTitle - 1] = '\0';
        data.dwInfoFlags = record.infoFlags;
    }
    return Shell_NotifyIconA(op, &data) != FALSE;
}

void Win32Window::PaintPending() {
    // Paint messages only: input, commands and timers wait for the run's end.
    // Bounded, should a window keep asking to be painted.
    Win32Msg msg;
    for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) DispatchMessageA(&msg);
}

Win32Backend::Win32Backend() { RegisterChartClass(GetModuleHandleA(nullptr)); }

Win32Backend::~Win32Backend() {
    for (auto& entry : icons_) DestroyIcon(entry.second);
}

WindowImpl* Win32Backend::CreateDialogWindow(CDialog& dialog, const DialogTemplate& tmpl, WindowImpl* owner) {
    Win32Window* ownerWindow = WindowOf(owner);
    return new Win32Window(dialog, tmpl, ownerWindow ? ownerWindow->Handle() : nullptr);
}

int Win32Backend::MessageBox(WindowImpl* owner, const std::string& text, const std::string& caption, UINT type) {
    if (owner != nullptr) return owner->MessageBox(text, caption, type);
    return MessageBoxA(nullptr, text.c_str(), caption.c_str(), type) == IDOK ? IDOK : IDCANCEL;
}

bool Win32Backend::AskFileName(WindowImpl* owner, const FileDialogRequest& request, std::string& path) {
    Win32Window* ownerWindow = WindowOf(owner);
    // The system's filter is pairs of zero-ended strings, ended by one more zero.
    std::string filter = request.filter;
    for (char& c : filter)
        if (c == '|') c = '\0';
    filter.append(2, '\0');
    // The first pattern's extension is added to a name typed without one.
    std::string extension;
    const std::size_t bar = request.filter.find('|');
    if (bar != std::string::npos) {
        const std::size_t dot = request.filter.find("*.", bar);
        if (dot != std::string::npos)
            extension = request.filter.substr(dot + 2, request.filter.find_first_of(";|", dot) - dot - 2);
    }
    if (extension == "*") extension.clear();
    std::vector<char> name(32768, '\0');
    request.defaultName.copy(name.data(), std::min(request.defaultName.size(), name.size() - 1));
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ownerWindow ? ownerWindow->Handle() : nullptr;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrTitle = request.caption.empty() ? nullptr : request.caption.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER;
    ofn.Flags |= request.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
    const BOOL chosen = request.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!chosen) return false;
    path = name.data();
    return !path.empty();
}

HICON Win32Backend::LoadAppIcon(int size) {
    auto found = icons_.find(size);
    if (found != icons_.end()) return found->second;
    auto icon = static_cast<Win32Icon>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kAppIconId), IMAGE_ICON, size, size, 0));
    if (icon != nullptr) icons_[size] = icon;
    return icon;
}

}  // namespace platform::win32
