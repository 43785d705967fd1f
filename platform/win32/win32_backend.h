// The platform layer's windows on the Win32 API: dialogs created from the
// program's DIALOGEX resources, the system's own controls, MessageBoxA,
// timers, Shell_NotifyIcon and the system menu. Texts are Shift-JIS bytes end
// to end: the ANSI calls on code page 932 take and give them as they are.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/win32_api.h"

namespace platform::win32 {

class Win32Window : public WindowImpl {
public:
    Win32Window(CDialog& dialog, const DialogTemplate& tmpl, HWND owner);
    ~Win32Window() override;
    bool Created() const { return hwnd_ != nullptr; }
    HWND Handle() const { return hwnd_; }

    void RunModal() override;
    void EndModal(int result) override;
    void Destroy() override;

    void SetCaption(const std::string& sjis) override;
    std::string GetCaption() const override;

    bool HasControl(int id) const override { return Item(id) != nullptr; }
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
    void ShowWindowMenu() override;
    void ShowWindowMenuAt(int id) override;
    bool CopyToClipboard(const std::string& sjis) override;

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
    void ChartSetDays(int id, std::int32_t firstDay, std::int32_t lastDay) override;
    void ChartSetMessage(int id, const std::string& text) override;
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

    int MessageBox(const std::string& text, const std::string& caption, UINT type) override;

    bool TrayAvailable() const override { return true; }
    bool TrayNotify(UINT op, const TrayIconRecord& record) override;

    void PaintPending() override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Item(int id) const { return hwnd_ ? GetDlgItem(hwnd_, id) : nullptr; }
    // Queued input the dialog's PreTranslateMessage sees first; true when taken.
    bool TranslateQueued(const Win32Msg& msg);
    // Resizable windows: the controls' places at the template's size, and
    // moving them by their anchors.
    void NoteLayout();
    void LayOutControls();
    // No text cut off (platform/win32/win32_text_fit.cpp): check boxes, radio
    // buttons and labels grow to their texts, or take a smaller font where
    // the room is not there; a list's columns are never narrower than their
    // headers and their figures.
    void FitControlsToTexts();
    int TextWidth(HWND control, const std::string& sjis) const;
    int ColumnNeeds(int id, int col) const;
    void NoteCellNeeds(int id, int col, const std::string& sjis);
    void ForgetFontProperties();

    CDialog& dialog_;
    const DialogTemplate& tmpl_;
    HWND owner_;
    HWND hwnd_ = nullptr;
    HDC paintDc_ = nullptr;  // during a routed WM_PAINT
    bool ended_ = false;
    bool shownByCode_ = false;
    bool firstPictureSent_ = false;
    bool ownerDisabled_ = false;
    bool showMaximized_ = false;  // placed maximised before it was first shown
    struct Laid {
        HWND control;
        const ControlAnchor* anchor;
        PixelRect rect;  // client coordinates at the template's size
    };
    std::vector<Laid> laid_;
    // Lists whose rows the program keeps: a virtual list view asks for the
    // cells it draws (LVN_GETDISPINFO).
    std::map<int, const ListRowSource*> sources_;
    // Lists that take rows while a message is handled: redrawn once it is done.
    void RedrawFrozenLists();
    int handling_ = 0;
    std::set<HWND> frozenLists_;
    bool FillDisplayInfo(NMLVDISPINFOA* info) const;
    SIZE templateClient_{0, 0};
    SIZE templateFrame_{0, 0};                     // the smallest the frame is made
    std::map<int, std::vector<int>> columnNeeds_;  // by list: the least each column shows whole
    std::vector<HFONT> ownFonts_;                  // smaller faces given to controls; freed with the window
    std::map<int, std::string> emptyTexts_;        // by list: the line it shows while it has no row
    int widestDigit_ = 0;                          // in the lists' font, once measured
    std::vector<HWND> fontPixelsSet_;              // controls told the size of their own face
};

class Win32Backend : public Backend {
public:
    Win32Backend();
    ~Win32Backend() override;
    WindowImpl* CreateDialogWindow(CDialog& dialog, const DialogTemplate& tmpl, WindowImpl* owner) override;
    int MessageBox(WindowImpl* owner, const std::string& text, const std::string& caption, UINT type) override;
    bool AskFileName(WindowImpl* owner, const FileDialogRequest& request, std::string& path) override;
    HICON LoadAppIcon(int size) override;

private:
    std::map<int, Win32Icon> icons_;
};

}  // namespace platform::win32
