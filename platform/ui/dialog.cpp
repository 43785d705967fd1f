/*
 * Keeps a dialog's state and message routing here and hands the window operations to a backend.
 * DoModal creates the window, sends WM_INITDIALOG, runs the loop and returns the result that
 * EndDialog stored. Messages come in through SendMessage, which tries the class's routes first and
 * the default handling second; keys come in through TranslateInput, which turns Enter and Escape
 * into WM_COMMAND messages on that same path. impl_ is set from the window's creation to its
 * destruction, and the calls on controls test it. The backend must be set before the first dialog,
 * file chooser or message box.
 */
#include "platform/ui/dialog.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {
Backend* gBackend = nullptr;
}
// Dereferences the pointer without a test, so SetBackend has to come first. The pointer is not
// owned here: the backend must outlive its use.
Backend& CurrentBackend() { return *gBackend; }
void SetBackend(Backend* backend) { gBackend = backend; }
}  // namespace platform

namespace {
CWinApp* gApp = nullptr;

// Cuts by bytes: "abcdef" with n = 4 stores "abc" and returns 3. A null buffer or an n below 1
// returns 0 and writes nothing, not even the terminating zero.
int CopyOut(const std::string& text, char* buffer, int n) {
    if (buffer == nullptr || n <= 0) return 0;
    int len = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(n - 1)));
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(len));
    buffer[len] = '\0';
    return len;
}
}  // namespace

CDialog::CDialog(int templateId) : templateId_(templateId) {}
CDialog::~CDialog() = default;

namespace {
// The modal loops running: dialogs, message boxes and file choosers.
int gModalLoops = 0;
// Counts in its constructor and destructor so that each way out of a scope, an early return
// included, takes the count back. A copy would be subtracted without having been added, hence no
// copying.
struct ModalLoop {
    ModalLoop() { ++gModalLoops; }
    ~ModalLoop() { --gModalLoops; }
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;
};
}  // namespace

int CDialog::OpenModalLoops() { return gModalLoops; }

int CDialog::DoModal() {
    const ModalLoop loop;
    const platform::DialogTemplate* tmpl = platform::Resources().findTemplate(templateId_);
    // Without a template no window is made and OnInitDialog does not run; -1 tells this apart from
    // a button's result.
    if (tmpl == nullptr) return -1;
    platform::WindowImpl* owner = nullptr;
    // The main window owns the other dialogs, but cannot own itself. The owner also stays null
    // while the main window is not open, since its Impl() is null then.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd != this) {
        owner = app->m_pMainWnd->Impl();
    }
    // Resets what an earlier run left, so one object can be opened again. IDCANCEL is the result
    // if the loop ends without a call of EndDialog.
    ended_ = false;
    result_ = IDCANCEL;
    impl_ = platform::CurrentBackend().CreateDialogWindow(*this, *tmpl, owner);
    // Sent after impl_ is set, so that OnInitDialog can already fill controls and start timers.
    SendMessage(WM_INITDIALOG);
    // OnInitDialog may have called EndDialog; the loop is then skipped and the stored result
    // returned.
    if (!ended_) impl_->RunModal();
    // impl_ is cleared after Destroy, not before, so a handler that runs during the destruction
    // can still read the controls.
    impl_->Destroy();
    impl_ = nullptr;
    return result_;
}

// Does not destroy the window: it stores the result and asks the loop to end, and DoModal does the
// rest once RunModal returns. Of several calls, the last one's result counts.
void CDialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (impl_) impl_->EndModal(result);
}

BOOL CDialog::OnInitDialog() { return TRUE; }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_RETURN) {
            // Enter presses the default button, which every template here has as IDOK.
            if (impl_ && impl_->HasControl(IDOK) && impl_->IsEnabled(IDOK)) {
                SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
            }
            // Enter is taken even when IDOK is absent or disabled, so the focused control does not
            // get it.
            return TRUE;
        }
        // Unlike Enter, Escape does not look for a button, so it cancels in a template without
        // IDCANCEL too.
        if (msg->wParam == VK_ESCAPE) {
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
            return TRUE;
        }
    }
    return FALSE;
}

void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{message, wParam, lParam, 0};
    // Messages nest: closing by WM_SYSCOMMAND sends a WM_COMMAND from inside its own handling. The
    // outer message is put back afterwards, so that Default() called later in the outer handler
    // still acts on the right one.
    const MSG* saved = current_;
    current_ = &msg;
    LRESULT result = 0;
    // A routed message skips the default handling unless its handler calls Default() itself.
    if (!RouteMessage(msg, result)) result = DefaultHandling(msg);
    current_ = saved;
    return result;
}

bool CDialog::TranslateInput(const MSG& msg) {
    // PreTranslateMessage takes a pointer it may write through; the copy keeps the caller's
    // message unchanged.
    MSG copy = msg;
    return PreTranslateMessage(&copy) != FALSE;
}

// The end of the chain that END_ROUTES builds: false here sends the message on to DefaultHandling.
bool CDialog::RouteMessage(const MSG&, LRESULT&) { return false; }

// current_ is null when no message is being handled; the answer is then 0.
LRESULT CDialog::Default() { return current_ ? DefaultHandling(*current_) : 0; }

LRESULT CDialog::DefaultHandling(const MSG& msg) {
    switch (msg.message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_COMMAND:
            if (HIWORD(msg.wParam) == BN_CLICKED) {
                // OnOK and OnCancel are virtual, so an override gets the click without a route. A
                // route for the same button takes the message before it comes here.
                if (LOWORD(msg.wParam) == IDOK) OnOK();
                if (LOWORD(msg.wParam) == IDCANCEL) OnCancel();
            }
            return 0;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of a system command itself, so they are cleared
            // before comparing: 0xF063 becomes 0xF060.
            switch (msg.wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Closing goes the way of a cancel click, so a class that routes IDCANCEL or
                    // overrides OnCancel can keep the window open.
                    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
                    break;
                case SC_MINIMIZE:
                    if (impl_) impl_->ShowWindow(SW_MINIMIZE);
                    break;
                case SC_RESTORE:
                    if (impl_) impl_->ShowWindow(SW_SHOWNORMAL);
                    break;
                default:
                    break;
            }
            return 0;
        default:
            return 0;
    }
}

// Before the window exists and after it is gone, setters like this one do nothing and the text is
// not kept for later; set controls from OnInitDialog on. Null text is passed as empty.
void CDialog::SetDlgItemText(int id, const char* text) {
    if (impl_) impl_->SetText(id, text ? text : "");
}
int CDialog::GetDlgItemText(int id, char* buffer, int n) const {
    // Without a window the buffer still becomes an empty string, so the caller can read it either
    // way.
    return CopyOut(impl_ ? impl_->GetText(id) : std::string(), buffer, n);
}
void CDialog::EnableDlgItem(int id, bool enable) {
    if (impl_) impl_->Enable(id, enable);
}
bool CDialog::IsDlgItemEnabled(int id) const { return impl_ && impl_->IsEnabled(id); }
void CDialog::ShowDlgItem(int id, bool show) {
    if (impl_) impl_->Show(id, show);
}
bool CDialog::IsDlgItemVisible(int id) const { return impl_ && impl_->IsVisible(id); }
int CDialog::GetFocusedDlgItem() const { return impl_ ? impl_->FocusedControl() : 0; }
void CDialog::GotoDlgCtrl(int id) {
    if (impl_) impl_->FocusControl(id);
}
void CDialog::SetDlgItemReadOnly(int id, bool readOnly) {
    if (impl_) impl_->SetReadOnly(id, readOnly);
}
void CDialog::CheckDlgButton(int id, int state) {
    if (impl_) impl_->SetCheck(id, state);
}
int CDialog::IsDlgButtonChecked(int id) const { return impl_ ? impl_->GetCheck(id) : 0; }
void CDialog::SetWindowText(const char* text) {
    if (impl_) impl_->SetCaption(text ? text : "");
}

void CDialog::ListSetExtendedStyle(int id, UINT style) {
    if (impl_) impl_->ListSetExtendedStyle(id, style);
}
void CDialog::ListInsertColumn(int id, int col, int format, int width, const char* header) {
    if (impl_) impl_->ListInsertColumn(id, col, format, width, header ? header : "");
}
void CDialog::ListSetColumnWidth(int id, int col, int width) {
    if (impl_) impl_->ListSetColumnWidth(id, col, width);
}
void CDialog::ListDeleteAllItems(int id) {
    if (impl_) impl_->ListDeleteAllItems(id);
}
int CDialog::ListAppendRow(int id, const char* col0) { return ListAppendRow(id, &col0, 1); }
int CDialog::ListAppendRow(int id, const char* const* texts, int count) {
    if (!impl_ || texts == nullptr || count < 1) return -1;
    // The few columns of a list fit here; a row of more is cut to them.
    constexpr int kMaxCells = 64;
    // The views point into the caller's strings without copying them, so those must stay unchanged
    // during the call.
    std::string_view cells[kMaxCells];
    count = std::min(count, kMaxCells);
    // A string_view must not be built from a null pointer, so null becomes an empty cell.
    for (int i = 0; i < count; ++i) cells[i] = texts[i] ? texts[i] : "";
    return impl_->ListAppendRow(id, cells, count);
}
void CDialog::ListSetItemText(int id, int row, int col, const char* text) {
    if (impl_) impl_->ListSetItemText(id, row, col, text ? text : "");
}
int CDialog::ListGetItemText(int id, int row, int col, char* buffer, int n) const {
    return CopyOut(impl_ ? impl_->ListGetItemText(id, row, col) : std::string(), buffer, n);
}
int CDialog::ListGetItemCount(int id) const { return impl_ ? impl_->ListGetItemCount(id) : 0; }
int CDialog::ListGetFirstSelected(int id) const { return impl_ ? impl_->ListGetFirstSelected(id) : -1; }
// The -1 without a window is also the end mark, so a loop over the selection stops at once.
int CDialog::ListGetNextSelected(int id, int after) const { return impl_ ? impl_->ListGetNextSelected(id, after) : -1; }

void CDialog::ChartSetSeries(int id, const std::vector<platform::ChartSeries>& series) {
    if (impl_) impl_->ChartSetSeries(id, series);
}

void CDialog::ChartSetDays(int id, std::int32_t firstDay, std::int32_t lastDay) {
    if (impl_) impl_->ChartSetDays(id, firstDay, lastDay);
}
void CDialog::ChartSetMessage(int id, const std::string& text) {
    if (impl_) impl_->ChartSetMessage(id, text);
}

int CDialog::ChartGetHotPoint(int id, int& series) const {
    // Set first, so the caller does not read an old index when there is no window to ask.
    series = -1;
    return impl_ ? impl_->ChartGetHotPoint(id, series) : -1;
}
void CDialog::ListSelectRow(int id, int row) {
    if (impl_) impl_->ListSelectRow(id, row);
}
void CDialog::ListEnsureVisible(int id, int row) {
    if (impl_) impl_->ListEnsureVisible(id, row);
}
void CDialog::ListSetRowSource(int id, const platform::ListRowSource* source) {
    if (impl_) impl_->ListSetRowSource(id, source);
}

void CDialog::ProgressSetRange(int id, int lo, int hi) {
    if (impl_) impl_->ProgressSetRange(id, lo, hi);
}
void CDialog::ProgressSetPos(int id, int pos) {
    if (impl_) impl_->ProgressSetPos(id, pos);
}

void CDialog::SetTimer(UINT_PTR id, UINT ms) {
    if (impl_) impl_->SetTimer(id, ms);
}
void CDialog::KillTimer(UINT_PTR id) {
    if (impl_) impl_->KillTimer(id);
}

void CDialog::ShowWindow(int cmd) {
    if (impl_) impl_->ShowWindow(cmd);
}
bool CDialog::IsIconic() const { return impl_ && impl_->IsIconic(); }
void CDialog::SetForegroundWindow() {
    if (impl_) impl_->SetForegroundWindow();
}
void CDialog::GetClientSize(int& cx, int& cy) const {
    // Both sizes read 0 without a window, so code that divides by them must check.
    cx = cy = 0;
    if (impl_) impl_->GetClientSize(cx, cy);
}
bool CDialog::GetWindowPlacement(platform::WindowPlacement& placement) const {
    if (!impl_) return false;
    placement = impl_->GetPlacement();
    return true;
}
void CDialog::SetWindowPlacement(const platform::WindowPlacement& placement) {
    if (impl_) impl_->SetPlacement(placement);
}
void CDialog::SetIcon(HICON icon, bool big) {
    if (impl_) impl_->SetIcon(icon, big);
}
void CDialog::DrawIcon(int x, int y, HICON icon) {
    if (impl_) impl_->DrawIcon(x, y, icon);
}
void CDialog::AppendSystemMenuSeparator() {
    if (impl_) impl_->AppendSystemMenuSeparator();
}
void CDialog::AppendSystemMenuItem(UINT command, const char* text) {
    if (impl_) impl_->AppendSystemMenuItem(command, text ? text : "");
}
void CDialog::InsertSystemMenuItem(UINT before, UINT command, const char* text) {
    if (impl_) impl_->InsertSystemMenuItem(before, command, text ? text : "");
}
void CDialog::EnableSystemMenuItem(UINT command, bool enable) {
    if (impl_) impl_->EnableSystemMenuItem(command, enable);
}
void CDialog::CheckSystemMenuItem(UINT command, bool check) {
    if (impl_) impl_->CheckSystemMenuItem(command, check);
}
void CDialog::ShowWindowMenu() {
    if (impl_) impl_->ShowWindowMenu();
}

bool CDialog::CopyToClipboard(const std::string& sjis) { return impl_ != nullptr && impl_->CopyToClipboard(sjis); }

void CDialog::ShowWindowMenuAt(int id) {
    if (impl_) impl_->ShowWindowMenuAt(id);
}

void CDialog::ListSetEmptyText(int id, const char* text) {
    if (impl_) impl_->ListSetEmptyText(id, text);
}

bool CDialog::AskOpenFileName(const char* caption, const char* filter, std::string& path) {
    platform::FileDialogRequest request;
    request.caption = caption ? caption : "";
    request.filter = filter ? filter : "";
    // Counted for the length of the call, so OpenModalLoops includes the chooser while it is up.
    // impl_ may be null here, which leaves the chooser without an owner.
    const ModalLoop loop;
    return platform::CurrentBackend().AskFileName(impl_, request, path);
}

bool CDialog::AskSaveFileName(const char* caption, const char* filter, const char* defaultName, std::string& path) {
    platform::FileDialogRequest request;
    // This flag is what makes the shared AskFileName request a save.
    request.save = true;
    request.caption = caption ? caption : "";
    request.filter = filter ? filter : "";
    request.defaultName = defaultName ? defaultName : "";
    const ModalLoop loop;
    return platform::CurrentBackend().AskFileName(impl_, request, path);
}

int CDialog::MessageBox(const char* text, const char* caption, UINT type) {
    const ModalLoop loop;
    return platform::CurrentBackend().MessageBox(impl_, text ? text : "", caption ? caption : "", type);
}
void CDialog::PaintPending() {
    if (impl_) impl_->PaintPending();
}

// The latest object constructed is the one AfxGetApp returns.
CWinApp::CWinApp() { gApp = this; }
CWinApp::~CWinApp() {
    // Clears the pointer if it is still this object's, so destroying an older object does not
    // unregister a newer one.
    if (gApp == this) gApp = nullptr;
}
BOOL CWinApp::InitInstance() { return TRUE; }
// The public way to the protected RouteCommand; false means that no route took the command.
bool CWinApp::OnCommand(UINT id) { return RouteCommand(id); }
bool CWinApp::RouteCommand(UINT) { return false; }
// There is no help file; the platform's help handler does nothing without one.
void CWinApp::OnHelp() {}

// Null before the application object exists and after it is destroyed; DoModal tests for that
// before it looks for an owner.
CWinApp* AfxGetApp() { return gApp; }
