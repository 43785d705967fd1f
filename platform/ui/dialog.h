// The dialog and application classes the tool's windows derive from, standing
// in for the platform class library's CDialog and CWinApp.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/ui/win_types.h"
#include "platform/ui/window_backend.h"

// One entry of a class's routing table: a message (with control id and
// notification code where they apply) and the member that handles it.
template <class T>
struct RouteEntry {
    UINT message;
    int id;    // control id for WM_COMMAND / WM_NOTIFY, else 0
    int code;  // notification code for WM_COMMAND / WM_NOTIFY, else 0
    void (*invoke)(T& self, const MSG& msg, LRESULT& result);
};

class CDialog {
public:
    explicit CDialog(int templateId);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the window from the template, sends WM_INITDIALOG, runs the modal
    // loop and destroys the window (WM_DESTROY always reaches the dialog).
    int DoModal();
    // How many modal loops run now (dialogs, message boxes, file choosers),
    // the main window's own included.
    static int OpenModalLoops();
    void EndDialog(int result);
    bool IsOpen() const { return impl_ != nullptr; }
    int TemplateId() const { return templateId_; }

    virtual BOOL OnInitDialog();
    // Sees queued input before it is dispatched. The platform's own dialog-key
    // processing: Enter presses the default button, Escape cancels.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void OnOK();
    virtual void OnCancel();

    // Entry point for the backends: routes a message through the class's table,
    // then to the platform's default handling.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Entry point for queued input (keys): PreTranslateMessage first. Returns
    // true when the input was taken and must not reach the control.
    bool TranslateInput(const MSG& msg);

    // Controls by id; texts are Shift-JIS.
    void SetDlgItemText(int id, const char* text);
    // Copies at most n - 1 bytes and a terminating zero; returns the bytes copied.
    int GetDlgItemText(int id, char* buffer, int n) const;
    void EnableDlgItem(int id, bool enable);
    bool IsDlgItemEnabled(int id) const;
    void ShowDlgItem(int id, bool show);
    bool IsDlgItemVisible(int id) const;
    // The id of the control of this window that has the keyboard focus; 0 when none has.
    int GetFocusedDlgItem() const;
    // Moves the keyboard focus to control `id`.
    void GotoDlgCtrl(int id);
    // An edit field that can be read and copied from, not typed in.
    void SetDlgItemReadOnly(int id, bool readOnly);
    void CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;
    void SetWindowText(const char* text);

    // List view by id.
    void ListSetExtendedStyle(int id, UINT style);
    void ListSetEmptyText(int id, const char* text);
    void ListInsertColumn(int id, int col, int format, int width, const char* header);
    void ListSetColumnWidth(int id, int col, int width);
    void ListDeleteAllItems(int id);
    int ListAppendRow(int id, const char* col0);
    // A row whose first `count` columns hold `texts` (null counts as empty).
    int ListAppendRow(int id, const char* const* texts, int count);
    void ListSetItemText(int id, int row, int col, const char* text);
    int ListGetItemText(int id, int row, int col, char* buffer, int n) const;
    int ListGetItemCount(int id) const;
    int ListGetFirstSelected(int id) const;
    // The selected rows in list order: from -1, each call gives the next; -1 after the last.
    int ListGetNextSelected(int id, int after) const;
    void ListSelectRow(int id, int row);
    void ListEnsureVisible(int id, int row);
    void ListSetRowSource(int id, const platform::ListRowSource* source);

    // Chart by id.
    void ChartSetSeries(int id, const std::vector<platform::ChartSeries>& series);
    void ChartSetDays(int id, std::int32_t firstDay, std::int32_t lastDay);
    void ChartSetMessage(int id, const std::string& text);
    int ChartGetHotPoint(int id, int& series) const;

    // Progress bar by id.
    void ProgressSetRange(int id, int lo, int hi);
    void ProgressSetPos(int id, int pos);

    void SetTimer(UINT_PTR id, UINT ms);
    void KillTimer(UINT_PTR id);

    void ShowWindow(int cmd);
    bool IsIconic() const;
    void SetForegroundWindow();
    void GetClientSize(int& cx, int& cy) const;
    // False, with nothing set, before the window exists.
    bool GetWindowPlacement(platform::WindowPlacement& placement) const;
    void SetWindowPlacement(const platform::WindowPlacement& placement);
    void SetIcon(HICON icon, bool big);
    void DrawIcon(int x, int y, HICON icon);
    void AppendSystemMenuSeparator();
    void AppendSystemMenuItem(UINT command, const char* text);
    void InsertSystemMenuItem(UINT before, UINT command, const char* text);
    void EnableSystemMenuItem(UINT command, bool enable);
    void CheckSystemMenuItem(UINT command, bool check);
    void ShowWindowMenu();
    void ShowWindowMenuAt(int id);
    bool CopyToClipboard(const std::string& sjis);
    bool HasSystemMenu() const { return true; }

    int MessageBox(const char* text, const char* caption, UINT type);
    // File choosers owned by this window. Texts are Shift-JIS; the filter is
    // "description|patterns" pairs joined by '|'. True with the chosen file's
    // path in the file system's own form; false when the user cancelled.
    bool AskOpenFileName(const char* caption, const char* filter, std::string& path);
    // Overwriting an existing file asks the user first.
    bool AskSaveFileName(const char* caption, const char* filter, const char* defaultName, std::string& path);
    void PaintPending();

    platform::WindowImpl* Impl() const { return impl_; }

protected:
    // A class's routing table; the base class has none.
    virtual bool RouteMessage(const MSG& msg, LRESULT& result);
    // The platform's default handling of the message being routed.
    LRESULT Default();

    template <class T, std::size_t N>
    static bool RouteThrough(T& self, const RouteEntry<T> (&table)[N], const MSG& msg, LRESULT& result) {
        for (const RouteEntry<T>& e : table) {
            if (e.message != msg.message) continue;
            if (msg.message == WM_COMMAND) {
                if (e.id != static_cast<int>(LOWORD(msg.wParam)) || e.code != static_cast<int>(HIWORD(msg.wParam)))
                    continue;
            } else if (msg.message == WM_NOTIFY) {
                const auto* hdr = reinterpret_cast<const NMHDR*>(msg.lParam);
                if (hdr == nullptr || e.id != hdr->idFrom || e.code != hdr->code) continue;
            }
            e.invoke(self, msg, result);
            return true;
        }
        return false;
    }

private:
    LRESULT DefaultHandling(const MSG& msg);

    int templateId_;
    platform::WindowImpl* impl_ = nullptr;
    int result_ = IDCANCEL;
    bool ended_ = false;
    const MSG* current_ = nullptr;
};

// The application object.
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    virtual BOOL InitInstance();
    // Sends a command through the application's routing table.
    bool OnCommand(UINT id);
    CDialog* m_pMainWnd = nullptr;

protected:
    virtual bool RouteCommand(UINT id);
    void OnHelp();
};

// The one application object of the process.
CWinApp* AfxGetApp();

// Routing-table macros; `ThisClass` names the class inside its body.
#define DECLARE_ROUTES()                          \
    static const RouteEntry<ThisClass> kRoutes[]; \
    bool RouteMessage(const MSG& msg, LRESULT& result) override;

#define BEGIN_ROUTES(cls) const RouteEntry<cls> cls::kRoutes[] = {
#define END_ROUTES(cls)                                                                         \
    }                                                                                           \
    ;                                                                                           \
    bool cls::RouteMessage(const MSG& msg, LRESULT& result) {                                   \
        return RouteThrough(*this, kRoutes, msg, result) || CDialog::RouteMessage(msg, result); \
    }

#define ON_BN_CLICKED(ctl, fn) {WM_COMMAND, ctl, BN_CLICKED, [](ThisClass& s, const MSG&, LRESULT&) { s.fn(); }},
#define ON_EN_CHANGE(ctl, fn) {WM_COMMAND, ctl, EN_CHANGE, [](ThisClass& s, const MSG&, LRESULT&) { s.fn(); }},
#define ON_EN_KILLFOCUS(ctl, fn) {WM_COMMAND, ctl, EN_KILLFOCUS, [](ThisClass& s, const MSG&, LRESULT&) { s.fn(); }},
#define ON_NOTIFY(code_, ctl, fn) \
    {WM_NOTIFY, ctl, code_,       \
     [](ThisClass& s, const MSG& m, LRESULT& r) { s.fn(reinterpret_cast<NMHDR*>(m.lParam), &r); }},
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0,  \
     [](ThisClass& s, const MSG& m, LRESULT&) { s.OnSysCommand(static_cast<UINT>(m.wParam), m.lParam); }},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, [](ThisClass& s, const MSG&, LRESULT&) { s.OnPaint(); }},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0,  \
     [](ThisClass& s, const MSG&, LRESULT& r) { r = reinterpret_cast<LRESULT>(s.OnQueryDragIcon()); }},
#define ON_WM_QUERYENDSESSION() \
    {WM_QUERYENDSESSION, 0, 0, [](ThisClass& s, const MSG&, LRESULT& r) { r = s.OnQueryEndSession(); }},
#define ON_WM_ENDSESSION() \
    {WM_ENDSESSION, 0, 0, [](ThisClass& s, const MSG& m, LRESULT&) { s.OnEndSession(m.wParam != 0); }},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, [](ThisClass& s, const MSG&, LRESULT&) { s.OnDestroy(); }},
#define ON_WM_SIZE()                                                                            \
    {WM_SIZE, 0, 0, [](ThisClass& s, const MSG& m, LRESULT&) {                                  \
         s.OnSize(static_cast<UINT>(m.wParam), GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)); \
     }},
#define ON_WM_MOUSEMOVE()                                                                                    \
    {WM_MOUSEMOVE, 0, 0, [](ThisClass& s, const MSG& m, LRESULT&) {                                          \
         s.OnMouseMove(static_cast<UINT>(m.wParam), CPoint{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)}); \
     }},
#define ON_WM_INITMENU() {WM_INITMENU, 0, 0, [](ThisClass& s, const MSG&, LRESULT&) { s.OnInitMenu(); }},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, [](ThisClass& s, const MSG& m, LRESULT&) { s.OnTimer(m.wParam); }},
#define ON_WM_FIRSTPICTURE() {WM_FIRSTPICTURE, 0, 0, [](ThisClass& s, const MSG&, LRESULT&) { s.OnFirstPicture(); }},
