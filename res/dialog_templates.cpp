#include "res/dialog_templates.h"

#include "platform/ui/win_types.h"
#include "res/resource.h"

namespace res {
namespace {

using K = ControlKind;

// clang-format off
const DialogTemplate kAbout{
    IDD_ABOUTBOX,
    "バージョン情報 molvar",
    170, 62, "MS UI Gothic", 9, false, false,
    {
        {IDC_STATIC, K::IconPicture, "", 14, 14, 21, 20, StyleNone, IDR_MAINFRAME},
        {IDC_STATIC, K::Static, "molvar, Version 1.0", 42, 14, 114, 8, StyleNoPrefix},
        {IDOK, K::DefPushButton, "OK", 113, 41, 50, 14, StyleNone},
    }};

constexpr unsigned kEditStyle = StyleRightAlign | StyleAutoHScroll | StyleBorder;
constexpr unsigned kLabelStyle = StyleCenterV;

const DialogTemplate kMain{
    IDD_MAIN,
    "Kovantis【順位検索】",
    459, 283, "MS UI Gothic", 9, true, true,
    {
        {IDC_NEW_ITEM, K::PushButton, "項目\r\n新規登録", 7, 7, 50, 56, StyleMultiLine},
        {IDC_RUN, K::PushButton, "実行", 103, 66, 103, 30, StyleNone},
        {IDC_STOP, K::PushButton, "停止", 253, 66, 103, 30, StyleDisabled},
        {IDC_STATIC, K::GroupBox, "実行方法", 60, 7, 42, 56, StyleNone},
        {IDC_MANUAL, K::RadioButton, "手動", 71, 22, 30, 10, StyleNone},
        {IDC_AUTO, K::RadioButton, "自動", 71, 42, 30, 10, StyleNoTabStop},
        {IDC_HOUR, K::Edit, "", 204, 22, 15, 14, kEditStyle},
        {IDC_DELETE_ALL, K::PushButton, "項目＆データ\r\n全て削除", 402, 7, 50, 56, StyleMultiLine},
        {IDC_HOUR_LABEL, K::Static, "時", 220, 21, 11, 15, kLabelStyle},
        {IDC_ITEM_LIST, K::ListView, "", 7, 99, 445, 162, StyleReport | StyleBorder},
        {IDOK, K::DefPushButton, "OK", 280, 261, 50, 14, StyleHidden},
        {IDCANCEL, K::PushButton, "キャンセル", 402, 261, 50, 14, StyleHidden},
        {IDC_STATIC, K::BitmapPicture, "", 317, 9, 81, 53, StyleNone, IDB_LOGO},
        {IDC_MINUTE, K::Edit, "", 231, 22, 15, 14, kEditStyle},
        {IDC_MINUTE_LABEL, K::Static, "分", 247, 21, 11, 15, kLabelStyle},
        {IDC_AUTO_GROUP, K::GroupBox, "自動：設定", 189, 7, 76, 56, StyleNone},
        {IDC_START_IN_TRAY, K::AutoCheckBox, "起動時タスクトレイ", 196, 42, 63, 16, StyleSunken},
        {IDC_STATIC, K::GroupBox, "検索方法", 105, 7, 82, 56, StyleNone},
        {IDC_SEARCH_MAX, K::AutoCheckBox, "MAXまで検索（100）", 115, 24, 67, 10, StyleNone},
        {IDC_RANGE, K::Edit, "", 144, 41, 28, 14, kEditStyle},
        {IDC_RANGE_LABEL, K::Static, "検索範囲", 115, 40, 31, 15, kLabelStyle},
        {IDC_PROGRESS, K::Progress, "", 7, 261, 445, 14, StyleSmooth | StyleBorder},
        {IDC_MENU, K::PushButton, "メニュー", 402, 66, 50, 30, StyleNone},
    },
    // The list takes the room the window grows by; the bar stays at the bottom.
    {
        {IDC_ITEM_LIST, 0, 0, 100, 100},
        {IDC_PROGRESS, 0, 100, 100, 100},
        {IDOK, 100, 100, 100, 100},
        {IDCANCEL, 100, 100, 100, 100},
    },
    // Tab in reading order: the top row left to right, the buttons under it,
    // the list. A control added to the window gets its place here.
    {IDC_NEW_ITEM, IDC_MANUAL, IDC_AUTO, IDC_HOUR, IDC_MINUTE, IDC_START_IN_TRAY, IDC_SEARCH_MAX, IDC_RANGE, IDC_RUN,
     IDC_STOP, IDC_MENU, IDC_DELETE_ALL, IDC_ITEM_LIST}};

constexpr unsigned kItemEdit = StyleAutoHScroll | StyleBorder;
constexpr unsigned kItemLabel = StyleCenterV | StyleSunken;

const DialogTemplate kItem{
    IDD_ITEM,
    "新規登録",
    326, 149, "MS Shell Dlg", 8, false, false,
    {
        {IDC_ITEM_NAME, K::Edit, "", 104, 21, 106, 13, kItemEdit},
        {IDC_ITEM_URL, K::Edit, "", 104, 35, 215, 13, kItemEdit},
        {IDC_KEYWORD1, K::Edit, "", 104, 49, 106, 13, kItemEdit},
        {IDC_KEYWORD2, K::Edit, "", 104, 63, 106, 13, kItemEdit},
        {IDC_KEYWORD3, K::Edit, "", 104, 77, 106, 13, kItemEdit},
        {IDOK, K::DefPushButton, "登録", 46, 111, 85, 31, StyleNone},
        {IDCANCEL, K::PushButton, "キャンセル", 193, 111, 85, 31, StyleNone},
        {IDC_ITEM_NUMBER, K::Edit, "", 104, 7, 38, 13, kItemEdit | StyleReadOnly},
        {IDC_STATIC, K::Static, "　管理Ｎｏ．", 7, 7, 96, 13, kItemLabel | StyleNoTabStop},
        {IDC_STATIC, K::Static, "　項目名（ページタイトル）", 7, 21, 96, 13, kItemLabel | StyleNoTabStop},
        {IDC_STATIC, K::Static, "　検索URL", 7, 35, 96, 13, kItemLabel | StyleNoTabStop},
        {IDC_STATIC, K::Static, "　キーワード１", 7, 49, 96, 13, kItemLabel | StyleNoTabStop},
        {IDC_STATIC, K::Static, "　キーワード２", 7, 63, 96, 13, kItemLabel | StyleNoTabStop},
        {IDC_STATIC, K::Static, "　キーワード３", 7, 77, 96, 13, kItemLabel | StyleNoTabStop},
    }};

const DialogTemplate kHistory{
    IDD_HISTORY,
    "順位の推移",
    430, 276, "MS UI Gothic", 9, false, false,
    {
        {IDC_HISTORY_ITEM, K::Static, "", 7, 7, 416, 10, StyleNoPrefix},
        {IDC_HISTORY_30_DAYS, K::RadioButton, "30日", 7, 21, 32, 10, StyleNone},
        {IDC_HISTORY_90_DAYS, K::RadioButton, "90日", 42, 21, 32, 10, StyleNone},
        {IDC_HISTORY_1_YEAR, K::RadioButton, "1年", 77, 21, 30, 10, StyleNone},
        {IDC_HISTORY_ALL_DAYS, K::RadioButton, "すべて", 110, 21, 38, 10, StyleNone},
        {IDC_HISTORY_CSV, K::PushButton, "CSV出力...", 366, 19, 57, 14, StyleNone},
        {IDC_HISTORY_CHART, K::Chart, "", 7, 35, 416, 124, StyleBorder},
        {IDC_HISTORY_LIST, K::ListView, "", 7, 163, 416, 86, StyleReport | StyleBorder | StyleOwnerData},
        {IDOK, K::DefPushButton, "閉じる", 366, 255, 57, 14, StyleNone},
    },
    // The chart and the table share the room the window grows by.
    {
        {IDC_HISTORY_ITEM, 0, 0, 100, 0},
        {IDC_HISTORY_CSV, 100, 0, 100, 0},
        {IDC_HISTORY_CHART, 0, 0, 100, 50},
        {IDC_HISTORY_LIST, 0, 50, 100, 100},
        {IDOK, 100, 100, 100, 100},
    }};

constexpr unsigned kSourceLabel = StyleCenterV | StyleNoPrefix;
constexpr unsigned kKeyEdit = StyleAutoHScroll | StyleBorder | StylePassword;

const DialogTemplate kSources{
    IDD_SOURCES,
    "検索元の設定",
    260, 418, "MS UI Gothic", 9, false, false,
    {
        {IDC_STATIC, K::GroupBox, "検索元", 7, 7, 246, 58, StyleNone},
        {IDC_STATIC, K::Static, "Yahoo! JAPAN", 14, 19, 56, 12, kSourceLabel},
        {IDC_YAHOO_PAGES, K::RadioButton, "標準", 74, 20, 40, 10, StyleNone},
        {IDC_YAHOO_SEARCHAPI, K::RadioButton, "SearchApi", 174, 20, 60, 10, StyleNone},
        {IDC_STATIC, K::Static, "Google", 14, 34, 56, 12, kSourceLabel},
        {IDC_GOOGLE_PAGES, K::RadioButton, "標準", 74, 35, 40, 10, StyleNone},
        {IDC_GOOGLE_SERPAPI, K::RadioButton, "SerpApi", 120, 35, 50, 10, StyleNone},
        {IDC_GOOGLE_SEARCHAPI, K::RadioButton, "SearchApi", 174, 35, 60, 10, StyleNone},
        {IDC_GOOGLE_SEARCHAPI100, K::RadioButton, "SearchApi（100件）", 120, 48, 76, 10, StyleNone},
        {IDC_GOOGLE_DATAFORSEO, K::RadioButton, "DataForSEO", 198, 48, 52, 10, StyleNone},
        {IDC_STATIC, K::GroupBox, "SerpApi", 7, 69, 246, 92, StyleNone},
        {IDC_STATIC, K::Static, "URL", 14, 82, 36, 13, kSourceLabel},
        {IDC_SERPAPI_URL, K::Edit, "", 52, 82, 194, 13, kItemEdit},
        {IDC_STATIC, K::Static, "APIキー", 14, 98, 36, 13, kSourceLabel},
        {IDC_SERPAPI_KEY, K::Edit, "", 52, 98, 138, 13, kKeyEdit},
        {IDC_SERPAPI_KEY_REMOVE, K::PushButton, "削除", 196, 97, 50, 14, StyleNone},
        {IDC_SERPAPI_KEY_STATE, K::Static, "", 52, 114, 140, 10, StyleNoPrefix},
        {IDC_SERPAPI_TEST, K::PushButton, "接続テスト", 196, 112, 50, 14, StyleNone},
        {IDC_SERPAPI_STOP, K::AutoCheckBox, "順位が見つかったら次のページを取得しない", 52, 130, 194, 10, StyleNone},
        {IDC_STATIC, K::Static, "月の上限", 14, 143, 36, 13, kSourceLabel},
        {IDC_SERPAPI_LIMIT, K::Edit, "", 52, 143, 40, 13, kEditStyle},
        {IDC_SERPAPI_SPEND, K::Static, "", 96, 143, 150, 13, kSourceLabel},
        {IDC_STATIC, K::GroupBox, "SearchApi", 7, 165, 246, 92, StyleNone},
        {IDC_STATIC, K::Static, "URL", 14, 178, 36, 13, kSourceLabel},
        {IDC_SEARCHAPI_URL, K::Edit, "", 52, 178, 194, 13, kItemEdit},
        {IDC_STATIC, K::Static, "APIキー", 14, 194, 36, 13, kSourceLabel},
        {IDC_SEARCHAPI_KEY, K::Edit, "", 52, 194, 138, 13, kKeyEdit},
        {IDC_SEARCHAPI_KEY_REMOVE, K::PushButton, "削除", 196, 193, 50, 14, StyleNone},
        {IDC_SEARCHAPI_KEY_STATE, K::Static, "", 52, 210, 194, 10, StyleNoPrefix},
        {IDC_SEARCHAPI_STOP, K::AutoCheckBox, "順位が見つかったら次のページを取得しない", 52, 226, 194, 10, StyleNone},
        {IDC_STATIC, K::Static, "月の上限", 14, 239, 36, 13, kSourceLabel},
        {IDC_SEARCHAPI_LIMIT, K::Edit, "", 52, 239, 40, 13, kEditStyle},
        {IDC_SEARCHAPI_SPEND, K::Static, "", 96, 239, 150, 13, kSourceLabel},
        {IDC_STATIC, K::GroupBox, "DataForSEO", 7, 261, 246, 108, StyleNone},
        {IDC_STATIC, K::Static, "URL", 14, 274, 36, 13, kSourceLabel},
        {IDC_DATAFORSEO_URL, K::Edit, "", 52, 274, 194, 13, kItemEdit},
        {IDC_STATIC, K::Static, "ログイン", 14, 290, 36, 13, kSourceLabel},
        {IDC_DATAFORSEO_LOGIN, K::Edit, "", 52, 290, 138, 13, kItemEdit},
        {IDC_STATIC, K::Static, "パスワード", 14, 306, 36, 13, kSourceLabel},
        {IDC_DATAFORSEO_KEY, K::Edit, "", 52, 306, 138, 13, kKeyEdit},
        {IDC_DATAFORSEO_KEY_REMOVE, K::PushButton, "削除", 196, 305, 50, 14, StyleNone},
        {IDC_DATAFORSEO_KEY_STATE, K::Static, "", 52, 322, 140, 10, StyleNoPrefix},
        {IDC_DATAFORSEO_TEST, K::PushButton, "接続テスト", 196, 320, 50, 14, StyleNone},
        {IDC_DATAFORSEO_STOP, K::AutoCheckBox, "順位が見つかったら次のページを取得しない", 52, 338, 194, 10, StyleNone},
        {IDC_STATIC, K::Static, "月の上限", 14, 351, 36, 13, kSourceLabel},
        {IDC_DATAFORSEO_LIMIT, K::Edit, "", 52, 351, 40, 13, kEditStyle},
        {IDC_DATAFORSEO_SPEND, K::Static, "", 96, 351, 150, 13, kSourceLabel},
        {IDC_KEY_STORE_NOTE, K::Static, "", 7, 373, 246, 20, StyleNoPrefix},
        {IDOK, K::DefPushButton, "OK", 146, 397, 50, 14, StyleNone},
        {IDCANCEL, K::PushButton, "キャンセル", 203, 397, 50, 14, StyleNone},
    }};

// A short box: the counts, a few lines and the hints, the way to the rest.
const DialogTemplate kRunSummary{
    IDD_RUN_SUMMARY,
    "確認",
    280, 150, "MS UI Gothic", 9, false, false,
    {
        {IDC_RUN_SUMMARY_TEXT, K::Static, "", 10, 10, 260, 112, StyleNoPrefix},
        {IDC_RUN_SUMMARY_DETAILS, K::PushButton, "詳細...", 158, 129, 55, 14, StyleNone},
        {IDOK, K::DefPushButton, "OK", 218, 129, 55, 14, StyleNone},
    }};

// Every problem of the run, one a row, to be read or copied.
const DialogTemplate kRunProblems{
    IDD_RUN_PROBLEMS,
    "問題の一覧",
    400, 214, "MS UI Gothic", 9, false, false,
    {
        {IDC_RUN_PROBLEM_LIST, K::ListView, "", 7, 7, 386, 180, StyleReport | StyleBorder},
        {IDC_RUN_PROBLEM_COPY, K::PushButton, "コピー", 278, 193, 55, 14, StyleNone},
        {IDOK, K::DefPushButton, "閉じる", 338, 193, 55, 14, StyleNone},
    },
    {
        {IDC_RUN_PROBLEM_LIST, 0, 0, 100, 100},
        {IDC_RUN_PROBLEM_COPY, 100, 100, 100, 100},
        {IDOK, 100, 100, 100, 100},
    }};

// The settings of a run kept in [詳細], changed in the window.
const DialogTemplate kRunSettings{
    IDD_RUN_SETTINGS,
    "動作の設定",
    170, 62, "MS UI Gothic", 9, false, false,
    {
        {IDC_STATIC, K::Static, "項目間隔（秒）", 10, 12, 70, 13, kLabelStyle},
        {IDC_ITEM_INTERVAL, K::Edit, "", 84, 12, 30, 14, kEditStyle},
        {IDC_STATIC, K::Static, "0～600", 118, 12, 40, 13, kLabelStyle},
        {IDOK, K::DefPushButton, "OK", 56, 41, 50, 14, StyleNone},
        {IDCANCEL, K::PushButton, "キャンセル", 113, 41, 50, 14, StyleNone},
    }};

// The rival hosts whose places each run records, one a field.
const DialogTemplate kRivals{
    IDD_RIVALS,
    "競合サイトの設定",
    220, 214, "MS UI Gothic", 9, false, false,
    {
        {IDC_STATIC, K::Static, "順位を記録するサイトのホスト名（例：example.jp）", 7, 7, 206, 10, StyleNoPrefix},
        {IDC_STATIC, K::Static, "競合1", 7, 22, 30, 13, kSourceLabel},
        {IDC_RIVAL_FIRST + 0, K::Edit, "", 40, 22, 173, 13, kItemEdit},
        {IDC_STATIC, K::Static, "競合2", 7, 39, 30, 13, kSourceLabel},
        {IDC_RIVAL_FIRST + 1, K::Edit, "", 40, 39, 173, 13, kItemEdit},
        {IDC_STATIC, K::Static, "競合3", 7, 56, 30, 13, kSourceLabel},
        {IDC_RIVAL_FIRST + 2, K::Edit, "", 40, 56, 173, 13, kItemEdit},
        {IDC_STATIC, K::Static, "競合4", 7, 73, 30, 13, kSourceLabel},
        {IDC_RIVAL_FIRST + 3, K::Edit, "", 40, 73, 173, 13, kItemEdit},
        {IDC_STATIC, K::Static, "競合5", 7, 90, 30, 13, kSourceLabel},
        {IDC_RIVAL_FIRST + 4, K::Edit, "", 40, 90, 173, 13, kItemEdit},
        {IDC_STATIC, K::Static, "競合6", 7, 107, 30, 13, kSourceLabel},
        {IDC_RIVAL_FIRST + 5, K::Edit, "", 40, 107, 173, 13, kItemEdit},
        {IDC_STATIC, K::Static, "競合7", 7, 124, 30, 13, kSourceLabel},
        {IDC_RIVAL_FIRST + 6, K::Edit, "", 40, 124, 173, 13, kItemEdit},
        {IDC_STATIC, K::Static, "競合8", 7, 141, 30, 13, kSourceLabel},
        {IDC_RIVAL_FIRST + 7, K::Edit, "", 40, 141, 173, 13, kItemEdit},
        {IDC_STATIC, K::Static, "競合9", 7, 158, 30, 13, kSourceLabel},
        {IDC_RIVAL_FIRST + 8, K::Edit, "", 40, 158, 173, 13, kItemEdit},
        {IDC_STATIC, K::Static, "競合10", 7, 175, 30, 13, kSourceLabel},
        {IDC_RIVAL_FIRST + 9, K::Edit, "", 40, 175, 173, 13, kItemEdit},
        {IDOK, K::DefPushButton, "OK", 106, 193, 50, 14, StyleNone},
        {IDCANCEL, K::PushButton, "キャンセル", 163, 193, 50, 14, StyleNone},
    }};
// clang-format on

}  // namespace

const DialogTemplate* FindTemplate(int id) {
    switch (id) {
        case IDD_ABOUTBOX:
            return &kAbout;
        case IDD_MAIN:
            return &kMain;
        case IDD_ITEM:
            return &kItem;
        case IDD_HISTORY:
            return &kHistory;
        case IDD_SOURCES:
            return &kSources;
        case IDD_RUN_SUMMARY:
            return &kRunSummary;
        case IDD_RUN_PROBLEMS:
            return &kRunProblems;
        case IDD_RUN_SETTINGS:
            return &kRunSettings;
        case IDD_RIVALS:
            return &kRivals;
        default:
            return nullptr;
    }
}

const char* LoadStringUtf8(int id) {
    if (id == IDS_ABOUTBOX) return "バージョン情報 molvar(&A)...";
    if (id == IDS_HISTORY) return "順位の推移(&H)...";
    if (id == IDS_RUN_ALL) return "全項目を実行(&K)";
    if (id == IDS_RUN_SELECTED) return "選択項目を実行(&J)";
    if (id == IDS_IMPORT_ITEMS) return "項目の読み込み(&I)...";
    if (id == IDS_EXPORT_ITEMS) return "項目の書き出し(&O)...";
    if (id == IDS_SOURCES) return "検索元の設定(&E)...";
    if (id == IDS_START_AT_LOGIN) return "ログイン時に起動(&L)";
    if (id == IDS_RUN_SETTINGS) return "動作の設定(&S)...";
    if (id == IDS_RIVALS) return "競合サイトの設定(&C)...";
    return "";
}

}  // namespace res
