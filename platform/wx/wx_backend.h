// The real window system: wxWidgets windows built from the dialog templates.
#pragma once
// clang-format off
// The platform's names first: wx defines TRUE and FALSE as macros.
#include "platform/ui/dialog.h"
#include "platform/ui/edit_undo.h"
#include "platform/ui/tray_icon.h"
#include "platform/ui/window_backend.h"
// clang-format on

#include <wx/wx.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxGauge;

namespace platform::wx {

class WxBackend;
class ItemList;

// Hands input, commands and timers to the dialogs one at a time. While a
// handler runs (a synchronous run repaints through PaintPending, which lets
// the toolkit fire timers), whatever arrives is kept and delivered after it
// returns, in order, as the platform's message queue would.
class Dispatcher {
public:
    // Runs `fn` now, or after the running handler returns.
    void Deliver(std::function<void()> fn);
    // Runs `fn` once the toolkit has finished the event being handled.
    void Post(std::function<void()> fn);
    bool Busy() const { return depth_ > 0; }

    // A nested modal loop (dialog, message box, menu) serves its own input:
    // handlers inside it run at once, as in the platform's nested loops.
    class NestedLoop {
    public:
        explicit NestedLoop(Dispatcher& d) : d_(d), saved_(d.depth_) { d_.depth_ = 0; }
        ~NestedLoop() { d_.depth_ = saved_; }
        NestedLoop(const NestedLoop&) = delete;
        NestedLoop& operator=(const NestedLoop&) = delete;

    private:
        Dispatcher& d_;
        int saved_;
    };

    // Counts as a running handler for as long as it lives.
    class Hold {
    public:
        explicit Hold(Dispatcher& d) : d_(d) { ++d_.depth_; }
        ~Hold() { d_.Release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Dispatcher& d_;
    };

private:
    void Run(const std::function<void()>& fn);
    void Release();
    void ScheduleFlush();
    void Flush();

    int depth_ = 0;
    std::deque<std::function<void()>> deferred_;
    bool flushScheduled_ = false;
};

// One dialog window.
class WxWindow : public WindowImpl {
public:
    WxWindow(WxBackend& backend, CDialog& dialog, const DialogTemplate& tmpl, WxWindow* owner, unsigned serial);
    ~WxWindow() override;

    void RunModal() override;
    void EndModal(int result) override;
    void Destroy() override;
    // A top-level window: the program's main window.
    bool HasOwner() const { return owner_ != nullptr; }

    void SetCaption(const std::string& sjis) override;
    std::string GetCaption() const override { return caption_; }

    bool HasControl(int id) const override { return FindById(id) != nullptr; }
    void SetText(int id, const std::string& sjis) override;
    std::string GetText(int id) const override;
    void Enable(int id, bool enable) override;
    bool IsEnabled(int id) const override;
    void Show(int id, bool show) override;
    bool IsVisible(int id) const override;
    void SetCheck(int id, int state) override;
    int GetCheck(int id) const override;
    int FocusedControl() const override;
    void FocusControl(int id) override;
    void SetReadOnly(int id, bool readOnly) override;

    void ListSetExtendedStyle(int id, UINT style) override;
    void ListSetEmptyText(int id, const std::string& sjis) override;
    void ListInsertColumn(int id, int col, int format, int width, const std::string& header) override;
    void ListSetColumnWidth(int id, int col, int width) override;
    void ListDeleteAllItems(int id) override;
    int ListAppendRow(int id, const std::string_view* cells, int count) override;
    void ListSetItemText(int id, int row, int col, const std::string& sjis) override;
    std::string ListGetItemText(int id, int row, int col) const override;
    int ListGetItemCount(int id) const override;
    int ListGetFirstSelected(int id) const override;
    int ListGetNextSelected(int id, int after) const override;

    void ChartSetSeries(int id, const std::vector<ChartSeries>& series) override;
    // In wx_chart.cpp, beside the chart it speaks to.
    void ChartSetMessage(int id, const std::string& text) override;
    void ChartSetDays(int id, std::int32_t firstDay, std::int32_t lastDay) override;
    int ChartGetHotPoint(int id, int& series) const override;
    void ListSelectRow(int id, int row) override;
    void ListEnsureVisible(int id, int row) override;
    void ListSetRowSource(int id, const ListRowSource* source) override;

    void ProgressSetRange(int id, int lo, int hi) override;
    void ProgressSetPos(int id, int pos) override;

    void SetTimer(UINT_PTR id, UINT ms) override;
    void KillTimer(UINT_PTR id) override;

    void ShowWindow(int cmd) override;
    bool IsWindowVisible() const override;
    bool IsIconic() const override;
    void SetForegroundWindow() override;
    void GetClientSize(int& cx, int& cy) const override;
    WindowPlacement GetPlacement() const override;
    void SetPlacement(const WindowPlacement& placement) override;
    void SetIcon(HICON icon, bool big) override;
    void DrawIcon(int x, int y, HICON icon) override;
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(UINT command, const std::string& sjis) override;
    void InsertSystemMenuItem(UINT before, UINT command, const std::string& sjis) override;
    void EnableSystemMenuItem(UINT command, bool enable) override;
    void CheckSystemMenuItem(UINT command, bool check) override;
    void ShowWindowMenu() override;
    void ShowWindowMenuAt(int id) override;
    bool CopyToClipboard(const std::string& sjis) override;

    int MessageBox(const std::string& text, const std::string& caption, UINT type) override;

    bool TrayAvailable() const override;
    bool TrayNotify(UINT op, const TrayIconRecord& record) override;

    void PaintPending() override;

    // Used by the backend.
    unsigned Serial() const { return serial_; }
    wxDialog* Frame() const { return frame_; }
    CDialog& Dialog() const { return dialog_; }
    // The owner for boxes and child dialogs: the frame once it has been shown.
    wxWindow* ParentForChildren() const;
    // A key pressed in `focus`, one of this window's widgets, offered to the
    // dialog first; true when it was taken and must not reach the widget.
    bool FilterDialogKey(wxWindow* focus, WPARAM vk, bool shift);
    // Tab, Shift+Tab and the arrows in a radio group, in a window whose
    // template gives its tab order; true when the focus was moved here.
    bool MoveFocusByKey(wxWindow* focus, int keyCode, bool shift);
    // A message to the dialog, through its routing table.
    void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // True while no modal child or box of this window is open.
    bool AcceptsInput() const { return blockers_ == 0; }
    void Block() { ++blockers_; }
    void Unblock() { --blockers_; }
    // Ends the modal loop when it was asked to end while a loop inside it ran.
    void ExitLoopIfEnded();
    // Shows what the program did to the lists since it last had the thread.
    void CommitLists();

private:
    struct Control {
        int id;
        ControlKind kind;
        unsigned style;
        wxWindow* widget = nullptr;
        std::string text;  // Shift-JIS, as last set
        int check = 0;
        WxWindow* window = nullptr;
        wxRadioButton* partner = nullptr;  // radio buttons: the hidden one checked instead
        std::unique_ptr<EditUndo> undo;    // edit fields: what 元に戻す gives back
        bool undoSealPending = false;
        wxRect laidOut;  // where the template's size puts it
    };
    class Timer;

    static bool IsButtonLike(ControlKind k);
    static bool TakesFocus(ControlKind k);
    // Pastes the clipboard's text into a one-line field.
    static void PasteAsOneLine(wxTextCtrl* field);
    void CreateControls();
    wxWindow* CreateControl(Control& c, const ControlTemplate& t, const wxRect& rect);
    wxRect DluRect(int x, int y, int cx, int cy) const;
    void FitToText(Control& c, const wxRect& rect);
    Control* FindById(int id);
    const Control* FindById(int id) const;
    const Control* FindByWidget(wxWindow* widget) const;
    ItemList* List(int id) const;
    wxGauge* Gauge(int id) const;
    void FocusFirstControl();
    void ShowFirstTime();
    bool FrameShown() const;
    void OnButton(Control& c);
    void OnRadioClicked(Control& c);
    void OnContextMenu(wxContextMenuEvent& event);
    void ShowEditMenu(Control& c, const wxPoint& screenPos);
    // The system menu's entries as a menu at `pos` (client coordinates, or
    // wxDefaultPosition for the pointer's place).
    void ShowSystemMenu(const wxPoint& pos);
    void NoteEdit(Control& c);
    void UndoEdit(Control& c);
    void DeliverTimer(UINT_PTR id);
    void PostMouseMove(int x, int y);
    void SetWidgetCheck(Control& c, int state);
    void ApplyIcons();
    void OnFrameSized();
    void NoteNormalRect();
    void MaximiseIfPlacedSo();

#ifdef __WXGTK__
    static void OnGtkRadioClicked(void* button, void* control);
    static int OnGtkFrameDrawn(void* widget, void* cairo, void* self);
#endif

    WxBackend& backend_;
    CDialog& dialog_;
    const DialogTemplate& tmpl_;
    WxWindow* owner_;
    unsigned serial_;
    wxDialog* frame_ = nullptr;
    wxSize dluBase_{4, 8};
    std::string caption_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::map<int, std::unique_ptr<ItemList>> lists_;
    std::map<int, std::pair<int, int>> progressRange_;
    std::map<UINT_PTR, std::unique_ptr<Timer>> timers_;
    struct MenuEntry {
        UINT command;  // 0 for a separator
        std::string text;
        bool enabled = true;
        bool checkable = false;  // once checked or unchecked, it keeps a check box
        bool checked = false;
    };
    std::vector<MenuEntry> menuEntries_;
    wxEventLoopBase* loop_ = nullptr;
    bool ended_ = false;
    int result_ = IDCANCEL;
    bool shownOnce_ = false;
    bool firstPictureSent_ = false;
    bool hiddenBeforeShow_ = false;
    bool focusGiven_ = false;
    bool settingRadio_ = false;
    bool mouseMovePending_ = false;
    wxPoint lastMouse_;
    int blockers_ = 0;
    bool iconsSet_ = false;
    // Resizable windows: the client size the template gives, the frame's
    // last normal rectangle, and whether the program placed the window.
    wxSize templateClient_;
    wxRect normalRect_, formerNormalRect_;
    bool placed_ = false;
    bool maximiseWhenShown_ = false;
    int sizesBeforeMaximise_ = 0;
    UINT lastSizeType_ = SIZE_RESTORED;
};

// The tray icon of the process (one at most, as the tray record is one).
class TrayIcon;

class WxBackend : public Backend {
public:
    WxBackend();
    ~WxBackend() override;

    WindowImpl* CreateDialogWindow(CDialog& dialog, const DialogTemplate& tmpl, WindowImpl* owner) override;
    int MessageBox(WindowImpl* owner, const std::string& text, const std::string& caption, UINT type) override;
    bool AskFileName(WindowImpl* owner, const FileDialogRequest& request, std::string& path) override;
    HICON LoadAppIcon(int size) override;

    // Everything the windows share.
    Dispatcher& dispatch() { return dispatch_; }
    WxWindow* Find(unsigned serial) const;
    WxWindow* FindByFrame(const wxWindow* frame) const;
    // The window no other owns; null before it is made and once it is gone.
    WxWindow* MainWindow() const;
    void Forget(WxWindow* window);
    const wxIcon& Icon(int size);
    const wxIconBundle& IconBundle();
    // The image of an icon handle from LoadAppIcon; the 16-pixel icon otherwise.
    const wxIcon& IconOf(HICON icon);

    // Enter and Escape pass through the dialog's key filter first; returns
    // -1 to let the key go on, 1 when it was taken.
    int FilterEvent(wxEvent& event);

    bool TrayAvailable() const;
    bool TrayNotify(WxWindow& owner, UINT op, const TrayIconRecord& record);
    // Drops the tray icon of a window that goes away, and at the end.
    void RemoveTrayOf(unsigned serial);

    // Ends a modal loop asked to end while a loop inside it still ran.
    void ExitFinishedLoops();

private:
    void TrayDoubleClicked();
    void TrayLost();

    Dispatcher dispatch_;
    unsigned nextSerial_ = 1;
    std::map<unsigned, WxWindow*> windows_;
    std::vector<std::unique_ptr<WxWindow>> owned_;
    std::map<int, std::unique_ptr<wxIcon>> icons_;
    std::unique_ptr<wxIconBundle> bundle_;
    std::unique_ptr<TrayIcon> tray_;
    unsigned trayOwner_ = 0;
    UINT trayIconId_ = 0;
    UINT trayMessage_ = 0;
};

}  // namespace platform::wx
