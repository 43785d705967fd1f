// A scripted window system for tests: dialogs kept as data, driven by steps
// that a test queues. The real dialog classes run on it unchanged.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/chart_layout.h"
#include "platform/ui/dialog.h"
#include "platform/ui/tray_icon.h"
#include "platform/ui/window_backend.h"

namespace platform::headless {

struct ControlState {
    ControlKind kind;
    std::string text;  // Shift-JIS
    bool enabled = true;
    bool visible = true;
    bool readOnly = false;  // edit fields: shown, not typed in
    int check = 0;
};

struct ListColumn {
    int format;
    int width;
    std::string header;
};

struct MessageBoxRecord {
    std::string ownerCaption;  // empty when there is no owner
    std::string text;          // Shift-JIS
    std::string caption;       // Shift-JIS
    UINT type;
    int answer;
    // Helpers for assertions in UTF-8.
    std::string TextUtf8() const;
    std::string CaptionUtf8() const;
};

class HeadlessBackend;

class HeadlessWindow : public WindowImpl {
public:
    HeadlessWindow(HeadlessBackend& backend, CDialog& dialog, const DialogTemplate& tmpl, HeadlessWindow* owner);

    void RunModal() override;
    void EndModal(int result) override;
    void Destroy() override;
    void SetCaption(const std::string& sjis) override { caption = sjis; }
    std::string GetCaption() const override { return caption; }
    bool HasControl(int id) const override { return controls.count(id) != 0; }
    void SetText(int id, const std::string& sjis) override;
    std::string GetText(int id) const override;
    void Enable(int id, bool enable) override;
    bool IsEnabled(int id) const override;
    void Show(int id, bool show) override;
    bool IsVisible(int id) const override;
    void SetCheck(int id, int state) override;
    int GetCheck(int id) const override;
    int FocusedControl() const override { return focused; }
    void FocusControl(int id) override;
    void SetReadOnly(int id, bool readOnly) override;
    void ListSetExtendedStyle(int id, UINT style) override;
    void ListSetEmptyText(int id, const std::string& sjis) override { listEmptyText[id] = sjis; }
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
    void ChartSetDays(int id, std::int32_t firstDay, std::int32_t lastDay) override;
    void ChartSetMessage(int id, const std::string& text) override;
    int ChartGetHotPoint(int id, int& series) const override;
    void ListSelectRow(int id, int row) override { listSelection[id] = {row}; }
    void ListEnsureVisible(int id, int row) override { listScrolledTo[id] = row; }
    void ListSetRowSource(int id, const ListRowSource* source) override;
    void ProgressSetRange(int id, int lo, int hi) override;
    void ProgressSetPos(int id, int pos) override;
    void SetTimer(UINT_PTR id, UINT ms) override;
    void KillTimer(UINT_PTR id) override;
    void ShowWindow(int cmd) override;
    bool IsWindowVisible() const override { return windowVisible; }
    bool IsIconic() const override { return minimized; }
    void SetForegroundWindow() override { foregroundCount++; }
    void GetClientSize(int& cx, int& cy) const override;
    WindowPlacement GetPlacement() const override { return {frame, maximized}; }
    void SetPlacement(const WindowPlacement& placement) override;
    void SetIcon(HICON icon, bool big) override { (big ? bigIcon : smallIcon) = icon; }
    void DrawIcon(int x, int y, HICON icon) override { drawnIcons.push_back({x, y, icon}); }
    void AppendSystemMenuSeparator() override { systemMenu.push_back({0, ""}); }
    void ShowWindowMenu() override { ++windowMenuOpened; }
    void ShowWindowMenuAt(int id) override { windowMenuPlaces.push_back(id); }
    bool CopyToClipboard(const std::string& sjis) override {
        clipboard = sjis;
        return true;
    }
    std::string clipboard;  // what was copied last
    void AppendSystemMenuItem(UINT command, const std::string& sjis) override { systemMenu.push_back({command, sjis}); }
    void InsertSystemMenuItem(UINT before, UINT command, const std::string& sjis) override;
    void EnableSystemMenuItem(UINT command, bool enable) override;
    void CheckSystemMenuItem(UINT command, bool check) override;
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override;
    bool TrayAvailable() const override;
    bool TrayNotify(UINT op, const TrayIconRecord& record) override;
    void PaintPending() override { paintCount++; }

    // State a test reads.
    CDialog& dialog;
    const DialogTemplate& tmpl;
    HeadlessWindow* owner;
    std::string caption;
    std::map<int, ControlState> controls;
    std::map<int, std::vector<ListColumn>> listColumns;
    std::map<int, std::vector<std::vector<std::string>>> listRows;
    // Lists whose rows the program keeps (their listRows stay empty).
    std::map<int, const ListRowSource*> listSources;
    // A list's rows as shown, from its own rows or from its source.
    std::vector<std::vector<std::string>> ListRowsShown(int id) const;
    std::map<int, std::set<int>> listSelection;
    std::map<int, int> listScrolledTo;  // the row each list was last scrolled to
    std::map<int, UINT> listExStyle;
    std::map<int, std::vector<ChartSeries>> charts;
    // What each chart would draw, laid out on the control's size at the
    // dialog font's 7 x 13 base, with every byte of a text 7 pixels wide.
    std::map<int, ChartLayout> chartLayouts;
    std::map<int, std::string> chartMessages;
    std::map<int, std::pair<std::int32_t, std::int32_t>> chartDays;  // as the program set them
    std::map<int, std::pair<int, int>> chartHot;                     // series and point under the pointer
    int progressLo = 0, progressHi = 100, progressPos = 0;
    std::vector<int> progressHistory;  // positions as shown, after clamping
    std::map<UINT_PTR, UINT> timers;
    std::vector<UINT_PTR> timerHistory;  // ids in the order they were started
    bool windowVisible = true;
    bool minimized = false;
    // The frame has no border here: it is the client area, at 7 x 13 pixels
    // per 4 x 8 dialog units. `frame` is the normal rectangle; a maximised
    // window covers the work area.
    PixelRect frame;
    bool maximized = false;
    // Controls with an id of their own, where the window's size puts them.
    std::map<int, PixelRect> controlRects;
    bool Resizable() const { return !tmpl.anchors.empty(); }
    // The template's size in pixels: the smallest a window is.
    int MinCx() const { return tmpl.cx * 7 / 4; }
    int MinCy() const { return tmpl.cy * 13 / 8; }
    // Puts the controls where the client size puts them and tells the dialog.
    void Relayout(UINT sizeType);
    void LayOutChartControl(int id);
    int foregroundCount = 0;
    HICON bigIcon = nullptr, smallIcon = nullptr;
    struct Drawn {
        int x, y;
        HICON icon;
    };
    std::vector<Drawn> drawnIcons;
    struct MenuItem {
        UINT command;  // 0 for a separator
        std::string text;
        bool enabled = true;
        bool checked = false;
    };
    std::vector<MenuItem> systemMenu;
    int windowMenuOpened = 0;                  // times the menu was opened from the keyboard
    std::vector<int> windowMenuPlaces;         // each opening by a control: below which (0: at the pointer)
    std::map<int, std::string> listEmptyText;  // what each list says while it has no row
    int focused = 0;                           // the control with the keyboard focus, 0 for none
    std::vector<WPARAM> keysDelivered;         // keys that reached the focused control
    int paintCount = 0;
    bool ended = false;
    int endResult = 0;
    bool destroyed = false;

private:
    HeadlessBackend& backend_;
};

class HeadlessBackend : public Backend {
public:
    using Step = std::function<void(HeadlessBackend&)>;

    HeadlessBackend();
    ~HeadlessBackend() override;

    WindowImpl* CreateDialogWindow(CDialog& dialog, const DialogTemplate& tmpl, WindowImpl* owner) override;
    int MessageBox(WindowImpl* owner, const std::string& text, const std::string& caption, UINT type) override;
    bool AskFileName(WindowImpl* owner, const FileDialogRequest& request, std::string& path) override;
    HICON LoadAppIcon(int size) override;

    // Answers for the next file choosers: a path, or nullopt for Cancel.
    // Without one a chooser is cancelled.
    HeadlessBackend& AnswerFile(std::optional<std::string> path);
    // Every file chooser shown, in order.
    std::vector<FileDialogRequest> fileDialogs;

    // Script. Steps run, one per turn, in the innermost modal loop. When the
    // queue runs dry, that loop's window is closed as by its close box.
    HeadlessBackend& Then(Step step);
    // Answers for the next message boxes (IDOK / IDCANCEL); without one a box
    // is answered with its default button.
    HeadlessBackend& Answer(int result);
    // Called for every message box as it is shown, before it is answered.
    std::function<void(const MessageBoxRecord&)> onMessageBox;

    // Actions on the innermost open window (or on `w`).
    HeadlessWindow* Top() const;
    HeadlessWindow* Main() const;  // the first window opened
    void Click(int id, HeadlessWindow* w = nullptr);
    void Type(int id, const std::string& sjis, HeadlessWindow* w = nullptr);
    void TypeUtf8(int id, const std::string& utf8, HeadlessWindow* w = nullptr);
    void Key(int focusedId, WPARAM vk, HeadlessWindow* w = nullptr, bool shift = false);
    // Moves the keyboard focus to control `id` (0: out of the window, to
    // another program); a field that loses it reports EN_KILLFOCUS, as the
    // real window systems do once the focus has moved.
    void Focus(int id, HeadlessWindow* w = nullptr);
    bool FireTimer(UINT_PTR id, HeadlessWindow* w = nullptr);  // false when not armed
    // The window's first picture is on the screen: a script says when.
    void FirstPicture(HeadlessWindow* w = nullptr);
    void SelectRows(int listId, const std::set<int>& rows, HeadlessWindow* w = nullptr);
    // Row -1: empty space. `ctrl`: with the Ctrl key held.
    void DoubleClickRow(int listId, int row, HeadlessWindow* w = nullptr, bool ctrl = false);
    void RightClickRow(int listId, int row, HeadlessWindow* w = nullptr);
    // A click on the heading of column `column` (LVN_COLUMNCLICK).
    void ClickColumn(int listId, int column, HeadlessWindow* w = nullptr);
    void Close(HeadlessWindow* w = nullptr);
    void Minimize(HeadlessWindow* w = nullptr);
    void SysCommand(UINT command, HeadlessWindow* w = nullptr);
    // Opens the system menu (WM_INITMENU) and chooses the entry of `command`,
    // as the user would; false, with nothing sent, when the entry is missing
    // or greyed.
    bool ChooseSystemMenuItem(UINT command, HeadlessWindow* w = nullptr);
    // Opens the system menu and closes it again: the entries as shown.
    std::vector<HeadlessWindow::MenuItem> OpenSystemMenu(HeadlessWindow* w = nullptr);
    void MouseMove(int x, int y, HeadlessWindow* w = nullptr);
    // The user drags the window's frame to a client size of cx x cy (never
    // below the template's; nothing for a window of fixed size), maximises
    // it, or restores it.
    void Resize(int cx, int cy, HeadlessWindow* w = nullptr);
    // The pointer comes to rest at (x, y) in chart `id`: the point within
    // reach of it, if any, becomes the hot one and the dialog is told.
    void HoverChart(int id, double x, double y, HeadlessWindow* w = nullptr);
    void Maximize(HeadlessWindow* w = nullptr);
    void Restore(HeadlessWindow* w = nullptr);
    // The screen's work area every window is placed inside.
    PixelRect workArea{0, 0, 1366, 868};

    // Record of what the user saw.
    std::vector<MessageBoxRecord> messageBoxes;
    std::vector<std::string> openedDialogs;  // captions (Shift-JIS) at the end of OnInitDialog
    bool scriptExhausted = false;
    bool trayAvailable = true;
    struct TrayEvent {
        UINT op;
        std::string tip;
        UINT flags = 0;
        std::string info;  // the balloon's text, with NIF_INFO
    };
    std::vector<TrayEvent> trayEvents;
    bool trayIconShown = false;

    // Used by the windows.
    std::vector<HeadlessWindow*> stack;
    std::deque<Step> steps;
    std::deque<int> answers;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::vector<HeadlessWindow*> all;  // every window opened, kept for assertions
    std::vector<std::unique_ptr<HeadlessWindow>> owned;

private:
    HeadlessWindow* Pick(HeadlessWindow* w) const { return w ? w : Top(); }
};

}  // namespace platform::headless
