// The main window's own handlers: the About and history entries, the item list's columns,
// system commands and the icon painted while minimised.
#include <algorithm>

#include "app/about_dlg.h"
#include "app/cmolvar_dlg.h"
#include "app/history_dlg.h"
#include "app/sources_dlg.h"
#include "platform/base/codepage932.h"
#include "res/dialog_templates.h"
#include "res/resource.h"
#include "res/screen_texts.h"

using platform::Sjis;

namespace {
struct ColumnSpec {
    ScreenText header;
    int width;
    int format;
};
// clang-format off
const ColumnSpec kColumns[10] = {
    {ScreenText::ItemColumnNumber,      48,  LVCFMT_LEFT},
    {ScreenText::ItemColumnTitle,       110, LVCFMT_LEFT},
    {ScreenText::ItemColumnUrl,         180, LVCFMT_LEFT},
    {ScreenText::ItemColumnKeyword1,    60,  LVCFMT_LEFT},
    {ScreenText::ItemColumnKeyword2,    60,  LVCFMT_LEFT},
    {ScreenText::ItemColumnKeyword3,    60,  LVCFMT_LEFT},
    {ScreenText::ItemColumnYahooTotal,  70,  LVCFMT_RIGHT},
    {ScreenText::ItemColumnYahooRank,   50,  LVCFMT_RIGHT},
    {ScreenText::ItemColumnGoogleTotal, 70,  LVCFMT_RIGHT},
    {ScreenText::ItemColumnGoogleRank,  50,  LVCFMT_RIGHT},
};
// clang-format on
}  // namespace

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
    const bool rows = ListGetItemCount(IDC_ITEM_LIST) > 0;
    EnableSystemMenuItem(IDM_HISTORY, rows);
    EnableSystemMenuItem(IDM_RUN_ALL, rows && !RunUnderWay());
    EnableSystemMenuItem(IDM_RUN_SELECTED, rows && !RunUnderWay() && ListGetFirstSelected(IDC_ITEM_LIST) >= 0);
    EnableSystemMenuItem(IDM_IMPORT_ITEMS, !RunUnderWay());
    EnableSystemMenuItem(IDM_EXPORT_ITEMS, !RunUnderWay());
    EnableSystemMenuItem(IDM_SOURCES, !RunUnderWay());
    ShowStartAtLoginState();
    Default();
}

void CmolvarDlg::SetUpItemList() {
    int cy = 0;
    GetClientSize(templateClientWidth_, cy);
    ListSetExtendedStyle(IDC_ITEM_LIST, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < 10; ++i) {
        ListInsertColumn(IDC_ITEM_LIST, i, kColumns[i].format, kColumns[i].width, ScreenTextSjis(kColumns[i].header));
    }
}

// Titles and URLs are what a narrow list cuts; the other columns hold short
// words and figures. The two share the room in proportion to their widths.
void CmolvarDlg::FitItemColumns(int clientWidth) {
    if (templateClientWidth_ <= 0 || clientWidth <= 0) return;
    const int extra = std::max(0, clientWidth - templateClientWidth_);
    const int title = kColumns[1].width, url = kColumns[2].width;
    const int titleExtra = extra * title / (title + url);
    ListSetColumnWidth(IDC_ITEM_LIST, 1, title + titleExtra);
    ListSetColumnWidth(IDC_ITEM_LIST, 2, url + extra - titleExtra);
}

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
        ShowRankHistory(*this, IDC_ITEM_LIST, std::string(ProgramDir) + kHistoryFileName, SettingsFilePath);
    } else if ((id & 0xFFF0) == IDM_SOURCES) {
        // Chosen while a run began (the menu was open): it waits for the next time.
        if (!RunUnderWay()) {
            CSourcesDlg sources(SettingsFilePath, InternetLibrary);
            sources.DoModal();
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
