// The narrow interface between the dialog classes and a window system.
// Two implementations: platform/wx (the real GUI) and platform/headless (tests).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/chart.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/list_row_source.h"
#include "platform/ui/win_types.h"
#include "platform/ui/window_layout.h"

class CDialog;

namespace platform {

struct TrayIconRecord;

// One dialog window. All texts are Shift-JIS bytes.
class WindowImpl {
public:
    virtual ~WindowImpl() = default;

    // Runs the modal loop until EndModal; returns at once when EndModal was
    // already called (for instance from OnInitDialog).
    virtual void RunModal() = 0;
    virtual void EndModal(int result) = 0;
    // Destroys the window; the backend sends WM_DESTROY to the dialog first.
    // The dialog does not use the object afterwards; the backend owns it and
    // may free it here.
    virtual void Destroy() = 0;

    virtual void SetCaption(const std::string& sjis) = 0;
    virtual std::string GetCaption() const = 0;

    // Controls by id.
    virtual bool HasControl(int id) const = 0;
    virtual void SetText(int id, const std::string& sjis) = 0;
    virtual std::string GetText(int id) const = 0;
    virtual void Enable(int id, bool enable) = 0;
    virtual bool IsEnabled(int id) const = 0;
    virtual void Show(int id, bool show) = 0;
    virtual bool IsVisible(int id) const = 0;
    virtual void SetCheck(int id, int state) = 0;
    virtual int GetCheck(int id) const = 0;
    // The id of this window's control with the keyboard focus; 0 when the
    // focus is elsewhere (another window, another program, nowhere). A
    // backend reports EN_KILLFOCUS once the focus has moved on, so that this
    // already names the control that took it.
    virtual int FocusedControl() const = 0;
    // Gives the keyboard focus to control `id`, as a dialog moves it: a field
    // that loses it reports EN_KILLFOCUS.
    virtual void FocusControl(int id) = 0;
    // An edit field that shows its text and takes no typing (true), or takes it again.
    virtual void SetReadOnly(int id, bool readOnly) = 0;

    // List view.
    virtual void ListSetExtendedStyle(int id, UINT style) = 0;
    virtual void ListInsertColumn(int id, int col, int format, int width, const std::string& header) = 0;
    // The width the program asks of a column (a column the user has sized
    // by hand keeps the user's width).
    virtual void ListSetColumnWidth(int id, int col, int width) = 0;
    virtual void ListDeleteAllItems(int id) = 0;
    // A row at the end whose first `count` columns hold `cells`, the others
    // empty; its index, or -1.
    virtual int ListAppendRow(int id, const std::string_view* cells, int count) = 0;
    virtual void ListSetItemText(int id, int row, int col, const std::string& sjis) = 0;
    virtual std::string ListGetItemText(int id, int row, int col) const = 0;
    virtual int ListGetItemCount(int id) const = 0;
    virtual int ListGetFirstSelected(int id) const = 0;  // -1 when none
    // The first selected row after `after` (-1: from the top); -1 when none.
    virtual int ListGetNextSelected(int id, int after) const = 0;
    // Selects `row` alone and scrolls it into view.
    virtual void ListSelectRow(int id, int row) = 0;
    // Scrolls `row` into view, the selection as it is.
    virtual void ListEnsureVisible(int id, int row) = 0;
    // The list shows the rows of `source` from now on, in place of rows of
    // its own, which are dropped (nullptr: no rows). The source lives as long
    // as the window or until it is replaced; its rows do not change meanwhile.
    virtual void ListSetRowSource(int id, const ListRowSource* source) = 0;
    // One line the list shows while it has no row (empty: none).
    virtual void ListSetEmptyText(int id, const std::string& sjis) = 0;

    // Chart: its whole content at once, replacing what it showed.
    virtual void ChartSetSeries(int id, const std::vector<ChartSeries>& series) = 0;
    // The days the axis spans; a first day after the last: the days of the points.
    virtual void ChartSetDays(int id, std::int32_t firstDay, std::int32_t lastDay) = 0;
    // The words in place of a chart with no point; empty: the usual ones.
    virtual void ChartSetMessage(int id, const std::string& text) = 0;
    // The point the pointer rests on (the chart sends NM_HOVER when it
    // changes): its index in its series, with the series' index; -1 for none.
    virtual int ChartGetHotPoint(int id, int& series) const = 0;

    // Progress bar.
    virtual void ProgressSetRange(int id, int lo, int hi) = 0;
    virtual void ProgressSetPos(int id, int pos) = 0;

    // Timers; WM_TIMER arrives through the dialog's message handling.
    virtual void SetTimer(UINT_PTR id, UINT ms) = 0;
    virtual void KillTimer(UINT_PTR id) = 0;

    // Window.
    virtual void ShowWindow(int cmd) = 0;
    virtual bool IsWindowVisible() const = 0;
    virtual bool IsIconic() const = 0;
    virtual void SetForegroundWindow() = 0;
    virtual void GetClientSize(int& cx, int& cy) const = 0;
    // The window's normal (restored) frame in screen pixels, never a
    // minimised one, and whether it is maximised.
    virtual WindowPlacement GetPlacement() const = 0;
    // Puts the window there, inside the work area of the screen the frame is
    // mostly on; a window that cannot be resized keeps its size. Before the
    // window is first shown, it appears there.
    virtual void SetPlacement(const WindowPlacement& placement) = 0;
    virtual void SetIcon(HICON icon, bool big) = 0;
    virtual void DrawIcon(int x, int y, HICON icon) = 0;
    virtual void AppendSystemMenuSeparator() = 0;
    virtual void AppendSystemMenuItem(UINT command, const std::string& sjis) = 0;
    // Inserts an entry just above the entry of `before` (at the end when there
    // is none). The window sends WM_INITMENU each time before the menu opens.
    virtual void InsertSystemMenuItem(UINT before, UINT command, const std::string& sjis) = 0;
    // A greyed entry is shown and cannot be chosen.
    virtual void EnableSystemMenuItem(UINT command, bool enable) = 0;
    // An entry with a check mark beside it, or none (an entry never checked
    // has no mark).
    virtual void CheckSystemMenuItem(UINT command, bool check) = 0;
    // Opens the window's menu (the system menu's entries) from the keyboard,
    // as a right-click on the window's surface opens it.
    virtual void ShowWindowMenu() = 0;
    // Opens the same menu below control `id`, or at the pointer (`id` 0).
    virtual void ShowWindowMenuAt(int id) = 0;
    // Puts `sjis` on the clipboard as text (lines end in CR LF); false when it could not.
    virtual bool CopyToClipboard(const std::string& sjis) = 0;

    // Modal message box owned by this window; returns IDOK or IDCANCEL.
    virtual int MessageBox(const std::string& text, const std::string& caption, UINT type) = 0;

    // Tray icon of this window.
    virtual bool TrayAvailable() const = 0;
    virtual bool TrayNotify(UINT op, const TrayIconRecord& record) = 0;

    // While a synchronous run holds the thread: repaint what changed, handle
    // no input, command or timer.
    virtual void PaintPending() = 0;
};

// A file chooser's question. Texts are Shift-JIS; `filter` pairs a
// description with its patterns, "CSV (*.csv)|*.csv|All (*.*)|*.*".
struct FileDialogRequest {
    bool save = false;  // a file to write: overwriting asks first
    std::string caption;
    std::string filter;
    std::string defaultName;  // save only
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual WindowImpl* CreateDialogWindow(CDialog& dialog, const DialogTemplate& tmpl, WindowImpl* owner) = 0;
    // A message box with no owner window (start-up failures before a window exists).
    virtual int MessageBox(WindowImpl* owner, const std::string& text, const std::string& caption, UINT type) = 0;
    // Asks for a file; true with its path in the file system's own form,
    // false when the user cancelled.
    virtual bool AskFileName(WindowImpl* owner, const FileDialogRequest& request, std::string& path) = 0;
    // The icon handle of icon 128 at a size in pixels.
    virtual HICON LoadAppIcon(int size) = 0;
};

// The backend the process runs on; set once by main() or by a test.
Backend& CurrentBackend();
void SetBackend(Backend* backend);

}  // namespace platform
