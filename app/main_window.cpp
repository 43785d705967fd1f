// The main window's own handlers: the About and history entries, system
// commands, the icon painted while minimised, the size and the tray icon's messages.
#include "app/about_dlg.h"
#include "app/cmolvar_dlg.h"
#include "app/history_dlg.h"
#include "app/rivals_dlg.h"
#include "app/run_settings_dlg.h"
#include "app/sources_dlg.h"
#include "platform/base/codepage932.h"
#include "res/dialog_templates.h"
#include "res/resource.h"
#include "res/screen_texts.h"
#include "search/service_usage.h"

using platform::Sjis;

void CmolvarDlg::AddAboutMenuEntry() {
    if (!HasSystemMenu()) return;
    const char* text = Sjis(res::LoadStringUtf8(IDS_ABOUTBOX));
    if (text[0] == '\0') return;
    AppendSystemMenuSeparator();
    AppendSystemMenuItem(IDM_ABOUTBOX, text);
}

// The run commands open the menu; the item file's commands and the settings
// of a run follow in a group of their own, apart from the entries after them.
void CmolvarDlg::AddRunMenuEntries() {
    if (!HasSystemMenu()) return;
    const char* all = Sjis(res::LoadStringUtf8(IDS_RUN_ALL));
    const char* selected = Sjis(res::LoadStringUtf8(IDS_RUN_SELECTED));
    if (all[0] == '\0' || selected[0] == '\0') return;
    AppendSystemMenuSeparator();
    AppendSystemMenuItem(IDM_RUN_ALL, all);
    AppendSystemMenuItem(IDM_RUN_SELECTED, selected);
    const char* import = Sjis(res::LoadStringUtf8(IDS_IMPORT_ITEMS));
    const char* exportItems = Sjis(res::LoadStringUtf8(IDS_EXPORT_ITEMS));
    if (import[0] == '\0' || exportItems[0] == '\0') return;
    AppendSystemMenuSeparator();
    AppendSystemMenuItem(IDM_IMPORT_ITEMS, import);
    AppendSystemMenuItem(IDM_EXPORT_ITEMS, exportItems);
    const char* sources = Sjis(res::LoadStringUtf8(IDS_SOURCES));
    if (sources[0] == '\0') return;
    AppendSystemMenuItem(IDM_SOURCES, sources);
    const char* rivals = Sjis(res::LoadStringUtf8(IDS_RIVALS));
    if (rivals[0] == '\0') return;
    AppendSystemMenuItem(IDM_RIVALS, rivals);
    const char* runSettings = Sjis(res::LoadStringUtf8(IDS_RUN_SETTINGS));
    if (runSettings[0] == '\0') return;
    AppendSystemMenuItem(IDM_RUN_SETTINGS, runSettings);
}

// Just above the About entry, wherever that is.
void CmolvarDlg::AddHistoryMenuEntry() {
    if (!HasSystemMenu()) return;
    const char* text = Sjis(res::LoadStringUtf8(IDS_HISTORY));
    if (text[0] == '\0') return;
    InsertSystemMenuItem(IDM_ABOUTBOX, IDM_HISTORY, text);
}

// The history is of a row of the list: with no row there is none to show.
// A run needs items (selected ones for the selection) and no run under way;
// the items go in and out, and the sources change, only while no run holds them.
void CmolvarDlg::OnInitMenu() {
    const bool rows = listView_.HasRows();
    EnableSystemMenuItem(IDM_HISTORY, rows);
    EnableSystemMenuItem(IDM_RUN_ALL, rows && !RunUnderWay());
    EnableSystemMenuItem(IDM_RUN_SELECTED, rows && !RunUnderWay() && ListGetFirstSelected(IDC_ITEM_LIST) >= 0);
    EnableSystemMenuItem(IDM_IMPORT_ITEMS, !RunUnderWay());
    EnableSystemMenuItem(IDM_EXPORT_ITEMS, !RunUnderWay());
    EnableSystemMenuItem(IDM_SOURCES, !RunUnderWay());
    EnableSystemMenuItem(IDM_RIVALS, !RunUnderWay());
    EnableSystemMenuItem(IDM_RUN_SETTINGS, !RunUnderWay());
    ShowStartAtLoginState();
    Default();
}

void CmolvarDlg::OnMenuButton() { ShowWindowMenuAt(IDC_MENU); }

void CmolvarDlg::OnSysCommand(UINT id, LPARAM) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else if ((id & 0xFFF0) == IDM_RUN_ALL) {
        OnRunAll();
    } else if ((id & 0xFFF0) == IDM_RUN_SELECTED) {
        OnRunSelected();
    } else if ((id & 0xFFF0) == IDM_IMPORT_ITEMS) {
        OnImportItems();
    } else if ((id & 0xFFF0) == IDM_EXPORT_ITEMS) {
        OnExportItems();
    } else if ((id & 0xFFF0) == IDM_START_AT_LOGIN) {
        OnStartAtLogin();
    } else if ((id & 0xFFF0) == IDM_HISTORY) {
        const std::int32_t record = listView_.SelectedRecord(true);
        if (record >= 0)
            ShowRankHistory(items_.Records()[record], std::string(ProgramDir) + kHistoryFileName, &settings_);
    } else if ((id & 0xFFF0) == IDM_RUN_SETTINGS) {
        // The run under way keeps the wait it started with: changed between runs only.
        if (!RunUnderWay()) {
            CRunSettingsDlg runSettings(settings_);
            runSettings.DoModal();
        }
    } else if ((id & 0xFFF0) == IDM_SOURCES) {
        // Chosen while a run began (the menu was open): it waits for the next time.
        if (!RunUnderWay()) {
            // What a run of every item would be: the items in the list, the box and the range as they stand.
            SpendBasis basis;
            basis.items = static_cast<std::int64_t>(items_.RowCount());
            basis.options = {settings_.SearchToMax() != 0, settings_.SearchRange()};
            basis.usagePath = std::string(ProgramDir) + kUsageFileName;
            CSourcesDlg sources(settings_, InternetLibrary, std::move(basis));
            sources.DoModal();
        }
    } else if ((id & 0xFFF0) == IDM_RIVALS) {
        // A run under way keeps the rivals it started with.
        if (!RunUnderWay()) {
            CRivalsDlg rivals(settings_);
            rivals.DoModal();
        }
    } else {
        Default();
    }
}

void CmolvarDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    SendMessage(WM_ICONERASEBKGND);
    constexpr int kIconSize = 32;  // the system's standard icon size
    int cx = 0, cy = 0;
    GetClientSize(cx, cy);
    DrawIcon((cx - kIconSize + 1) / 2, (cy - kIconSize + 1) / 2, AppIcon);
}

HICON CmolvarDlg::OnQueryDragIcon() { return AppIcon; }

// A minimised window leaves the taskbar for the tray.
void CmolvarDlg::OnSize(UINT type, int cx, int) {
    Default();
    if (type == SIZE_MINIMIZED)
        tray_.HideWindow();
    else
        listView_.FitColumns(cx);
}

// The icon's callback carries the mouse message on the icon where a pointer
// position would be.
void CmolvarDlg::OnMouseMove(UINT, CPoint point) {
    if (tray_.OnIconMessage(point.x)) ShowStoredDailyTimeWarning();
    Default();
}

void CmolvarDlg::OnTrayTimer() {
    KillTimer(TIMER_TO_TRAY);
    tray_.HideWindow();
    // Without a tray the window stays: it is seen now.
    if (Impl() != nullptr && Impl()->IsWindowVisible()) ShowStoredDailyTimeWarning();
}
