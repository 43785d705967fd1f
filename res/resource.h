// Resource and control identifiers, the numbers of the dialog resources.
#pragma once

// Names the numbers by which the code refers to dialogs, strings, pictures, commands and controls.
// They are typed constants and not macros, so the preprocessor doesn't know them: a number changed
// here has to be changed in the dialog template too. Dialog and string numbers don't repeat in
// this list, while control numbers have to be unique only within one dialog and are reused between
// dialogs.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDD_MAIN = 102;
constexpr int IDR_MAINFRAME = 128;  // application icon
constexpr int IDB_LOGO = 129;
constexpr int IDD_ITEM = 130;
constexpr int IDD_HISTORY = 131;
// Strings go on from 103 to 111, below the icon's 128. Windows numbers each resource type
// separately, so a string and a dialog could even share a number.
constexpr int IDS_HISTORY = 103;
constexpr int IDS_RUN_ALL = 104;
constexpr int IDS_RUN_SELECTED = 105;
constexpr int IDS_IMPORT_ITEMS = 106;
constexpr int IDS_EXPORT_ITEMS = 107;
constexpr int IDS_SOURCES = 108;
constexpr int IDS_START_AT_LOGIN = 109;
constexpr int IDD_SOURCES = 132;
// The command values are multiples of 0x10 below 0xF000, the form Windows requires of a command in
// a window's system menu. It uses the low four bits of WM_SYSCOMMAND's value itself, so a handler
// masks with 0xFFF0: 0x0093 becomes 0x0090. A new command has to keep to these steps.
constexpr unsigned IDM_ABOUTBOX = 0x0010;
constexpr unsigned IDM_HISTORY = 0x0020;
constexpr unsigned IDM_RUN_ALL = 0x0030;
constexpr unsigned IDM_RUN_SELECTED = 0x0040;
constexpr unsigned IDM_IMPORT_ITEMS = 0x0050;
constexpr unsigned IDM_EXPORT_ITEMS = 0x0060;
constexpr unsigned IDM_SOURCES = 0x0070;
constexpr unsigned IDM_START_AT_LOGIN = 0x0080;
constexpr unsigned IDM_RUN_SETTINGS = 0x0090;
constexpr int IDS_RUN_SETTINGS = 110;
constexpr int IDS_RIVALS = 111;
constexpr int IDD_RIVALS = 136;
constexpr unsigned IDM_RIVALS = 0x00A0;

// Main window (template 102).
constexpr int IDC_RUN = 1000;
constexpr int IDC_NEW_ITEM = 1001;
constexpr int IDC_DELETE_ALL = 1003;
constexpr int IDC_MANUAL = 1004;
constexpr int IDC_AUTO = 1005;
constexpr int IDC_HOUR = 1006;
constexpr int IDC_STOP = 1007;
constexpr int IDC_ITEM_LIST = 1008;
constexpr int IDC_HOUR_LABEL = 1009;
// 1010 is IDC_ITEM_NUMBER in the item dialog as well, and 1011, 1013 and 1014 are shared in the
// same way. A lookup by number searches one window's controls, so asking the wrong window can
// return a different control instead of failing.
constexpr int IDC_MINUTE = 1010;
constexpr int IDC_MINUTE_LABEL = 1011;
constexpr int IDC_RANGE = 1013;
constexpr int IDC_RANGE_LABEL = 1014;
constexpr int IDC_AUTO_GROUP = 1016;
constexpr int IDC_START_IN_TRAY = 1017;
constexpr int IDC_SEARCH_MAX = 1018;
constexpr int IDC_PROGRESS = 1019;
constexpr int IDC_MENU = 1050;

// The end of a run of many items (templates 133 and 134).
constexpr int IDD_RUN_SUMMARY = 133;
constexpr int IDD_RUN_PROBLEMS = 134;
constexpr int IDC_RUN_SUMMARY_TEXT = 1060;
constexpr int IDC_RUN_SUMMARY_DETAILS = 1061;
constexpr int IDC_RUN_PROBLEM_LIST = 1062;
constexpr int IDC_RUN_PROBLEM_COPY = 1063;

// The run's settings (template 135).
constexpr int IDD_RUN_SETTINGS = 135;
constexpr int IDC_ITEM_INTERVAL = 1070;

// Item dialog (template 130).
constexpr int IDC_ITEM_NUMBER = 1010;
constexpr int IDC_ITEM_NAME = 1011;
constexpr int IDC_ITEM_URL = 1012;
constexpr int IDC_KEYWORD1 = 1013;
constexpr int IDC_KEYWORD2 = 1014;
constexpr int IDC_KEYWORD3 = 1015;

// Rank history (template 131).
constexpr int IDC_HISTORY_ITEM = 1020;
constexpr int IDC_HISTORY_CHART = 1021;
constexpr int IDC_HISTORY_LIST = 1022;

// Result sources (template 132).
constexpr int IDC_YAHOO_PAGES = 1030;
constexpr int IDC_YAHOO_SEARCHAPI = 1031;
constexpr int IDC_GOOGLE_PAGES = 1032;
constexpr int IDC_GOOGLE_SERPAPI = 1033;
constexpr int IDC_GOOGLE_SEARCHAPI = 1034;
constexpr int IDC_SERPAPI_URL = 1035;
constexpr int IDC_SERPAPI_KEY = 1036;
constexpr int IDC_SERPAPI_KEY_REMOVE = 1037;
constexpr int IDC_SERPAPI_KEY_STATE = 1038;
constexpr int IDC_SEARCHAPI_URL = 1039;
constexpr int IDC_SEARCHAPI_KEY = 1040;
constexpr int IDC_SEARCHAPI_KEY_REMOVE = 1041;
constexpr int IDC_SEARCHAPI_KEY_STATE = 1042;
constexpr int IDC_KEY_STORE_NOTE = 1043;
// The IDC_GOOGLE_ choices are not one run: they are 1032 to 1034, then 1044 and 1045. A loop from
// first to last would also touch the address and key controls numbered in between.
constexpr int IDC_GOOGLE_SEARCHAPI100 = 1044;
constexpr int IDC_GOOGLE_DATAFORSEO = 1045;
constexpr int IDC_DATAFORSEO_URL = 1046;
constexpr int IDC_DATAFORSEO_LOGIN = 1047;
constexpr int IDC_DATAFORSEO_KEY = 1048;
constexpr int IDC_DATAFORSEO_KEY_REMOVE = 1049;
constexpr int IDC_DATAFORSEO_KEY_STATE = 1050;
constexpr int IDC_SERPAPI_TEST = 1051;
constexpr int IDC_DATAFORSEO_TEST = 1052;
// Stop, limit and spend repeat in this order for each service, three numbers apart: 1053, 1056 and
// 1059 are the stops.
constexpr int IDC_SERPAPI_STOP = 1053;
constexpr int IDC_SERPAPI_LIMIT = 1054;
constexpr int IDC_SERPAPI_SPEND = 1055;
constexpr int IDC_SEARCHAPI_STOP = 1056;
constexpr int IDC_SEARCHAPI_LIMIT = 1057;
constexpr int IDC_SEARCHAPI_SPEND = 1058;
constexpr int IDC_DATAFORSEO_STOP = 1059;
constexpr int IDC_DATAFORSEO_LIMIT = 1060;
constexpr int IDC_DATAFORSEO_SPEND = 1061;
// Carries on from IDC_HISTORY_LIST, 1022. The four periods are consecutive, 1023 to 1026.
constexpr int IDC_HISTORY_30_DAYS = 1023;
constexpr int IDC_HISTORY_90_DAYS = 1024;
constexpr int IDC_HISTORY_1_YEAR = 1025;
constexpr int IDC_HISTORY_ALL_DAYS = 1026;
constexpr int IDC_HISTORY_CSV = 1027;

// Rival sites (template 133): the ten host fields, in order.
constexpr int IDC_RIVAL_FIRST = 1070;  // 1070 to 1079
