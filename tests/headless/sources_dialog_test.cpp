// The dialog 「検索元の設定」 inside the program: opened from the window's menu
// (never during a run), it writes [検索元] on OK, sends each key to the secret
// store (or keeps it in memory where there is none) and never shows or writes
// a key anywhere.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/api_keys.h"
#include "search/service_usage.h"
#include "tests/support/fake_engine.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

constexpr const char* kKey = "sk0Test1key2QX9z-abcdef0123456789";

class SourcesDialogTest : public ProgramFixture {
protected:
    // What the dialog shows, in UTF-8.
    struct Shown {
        std::vector<int> checked;  // the radios that are checked
        std::string serpUrl, searchUrl, serpKey, searchKey, serpState, searchState;
        std::string note;
        bool serpRemove = false, searchRemove = false;
    };
    static Shown Read(HeadlessWindow* w) {
        Shown s;
        for (int id :
             {IDC_YAHOO_PAGES, IDC_YAHOO_SEARCHAPI, IDC_GOOGLE_PAGES, IDC_GOOGLE_SERPAPI, IDC_GOOGLE_SEARCHAPI})
            if (w->GetCheck(id)) s.checked.push_back(id);
        s.serpUrl = w->GetText(IDC_SERPAPI_URL);
        s.searchUrl = w->GetText(IDC_SEARCHAPI_URL);
        s.serpKey = w->GetText(IDC_SERPAPI_KEY);
        s.searchKey = w->GetText(IDC_SEARCHAPI_KEY);
        s.serpState = U(w->GetText(IDC_SERPAPI_KEY_STATE));
        s.searchState = U(w->GetText(IDC_SEARCHAPI_KEY_STATE));
        s.serpRemove = w->IsEnabled(IDC_SERPAPI_KEY_REMOVE);
        s.searchRemove = w->IsEnabled(IDC_SEARCHAPI_KEY_REMOVE);
        s.note = U(w->GetText(IDC_KEY_STORE_NOTE));
        return s;
    }

    // Queues: open the dialog from the menu, then `inside` in its loop.
    void InDialog(std::function<void(HeadlessBackend&)> inside) {
        ui.Then([](HeadlessBackend& b) { ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_SOURCES)); });
        ui.Then([inside](HeadlessBackend& b) {
            ASSERT_EQ(U(b.Top()->caption), "検索元の設定");
            inside(b);
        });
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& m : ui.messageBoxes) out.push_back(m.TextUtf8());
        return out;
    }

    // Every file under the program's folders that holds `needle`.
    std::vector<std::string> FilesHolding(const std::string& needle) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir.parent_path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (bytes.find(needle) != std::string::npos) found.push_back(entry.path().string());
        }
        return found;
    }

    // The section headed `header` (UTF-8) of the file's text, up to the next one.
    static std::string Section(const std::string& ini, const std::string& header) {
        const std::size_t start = ini.find(S(header));
        if (start == std::string::npos) return std::string();
        const std::size_t end = ini.find("\r\n[", start);
        return ini.substr(start, end == std::string::npos ? std::string::npos : end + 2 - start);
    }

    static std::string Sources(const std::string& yahoo, const std::string& google,
                               const std::string& serpUrl = "https://serpapi.com/search",
                               const std::string& searchUrl = "https://www.searchapi.io/api/v1/search") {
        return S("[検索元]\r\nYahoo=" + yahoo + "\r\nGoogle=" + google + "\r\nSerpApiURL=" + serpUrl +
                 "\r\nSearchApiURL=" + searchUrl + "\r\n");
    }
};

TEST_F(SourcesDialogTest, ChosenSourcesGoToTheSettingsAndTheKeyToTheStoreOnly) {
    WriteFile("KOVANTIS.ini", S("; 手で書いた行\r\n[実行]\r\n方法=0\r\n"));
    Shown first, again;
    InDialog([&](HeadlessBackend& b) {
        first = Read(b.Top());
        b.Click(IDC_YAHOO_SEARCHAPI);
        b.Click(IDC_GOOGLE_SEARCHAPI);
        b.Click(IDC_GOOGLE_SERPAPI);
        b.Type(IDC_SERPAPI_KEY, std::string("  ") + kKey + " ");
        b.Click(IDOK);
    });
    InDialog([&](HeadlessBackend& b) {
        again = Read(b.Top());
        b.Click(IDCANCEL);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();

    EXPECT_EQ(first.checked, (std::vector<int>{IDC_YAHOO_PAGES, IDC_GOOGLE_PAGES}));
    EXPECT_EQ(first.serpUrl, "https://serpapi.com/search");
    EXPECT_EQ(first.searchUrl, "https://www.searchapi.io/api/v1/search");
    EXPECT_EQ(first.serpState, "設定されていません");
    EXPECT_FALSE(first.serpRemove);
    EXPECT_EQ(first.note, "APIキーはシステムの秘密情報の保管場所に保存され、ここには表示されません。");

    EXPECT_EQ(again.checked, (std::vector<int>{IDC_YAHOO_SEARCHAPI, IDC_GOOGLE_SERPAPI}));
    EXPECT_EQ(again.serpKey, "");
    EXPECT_EQ(again.serpState, "設定されています");
    EXPECT_TRUE(again.serpRemove);
    EXPECT_EQ(again.searchState, "設定されていません");

    const std::string ini = ReadFile("KOVANTIS.ini");
    // The rest of the file stays as it was.
    EXPECT_EQ(ini.rfind(S("; 手で書いた行\r\n[実行]\r\n方法=0\r\n"), 0), 0u) << U(ini);
    EXPECT_NE(ini.find(Sources("SearchApi", "SerpApi")), std::string::npos) << U(ini);
    // The key, without the blanks around it, in the store and nowhere else.
    EXPECT_EQ(secrets.secrets, (std::map<std::string, std::string>{{"SerpApi", kKey}}));
    EXPECT_EQ(U(secrets.labels["SerpApi"]), "Kovantis SerpApi APIキー");
    EXPECT_EQ(FilesHolding(kKey), std::vector<std::string>{});
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    // Telling whether a key is set never asks to unlock the store.
    for (const std::string& call : secrets.calls) EXPECT_EQ(call.find("prompt"), std::string::npos) << call;
}

TEST_F(SourcesDialogTest, DataForSeoIsChosenWithItsAddressAndItsLoginAndPasswordGoTogether) {
    constexpr const char* kPassword = "dfsPass-0123456789abcdef";
    WriteFile("KOVANTIS.ini", S("[実行]\r\n方法=0\r\n"));
    std::vector<int> checkedBefore, checkedAfter;
    std::string stateBefore, stateAfter, urlShown;
    InDialog([&](HeadlessBackend& b) {
        HeadlessWindow* w = b.Top();
        stateBefore = U(w->GetText(IDC_DATAFORSEO_KEY_STATE));
        urlShown = w->GetText(IDC_DATAFORSEO_URL);
        b.Click(IDC_GOOGLE_DATAFORSEO);
        for (int id : {IDC_GOOGLE_PAGES, IDC_GOOGLE_SERPAPI, IDC_GOOGLE_SEARCHAPI, IDC_GOOGLE_SEARCHAPI100,
                       IDC_GOOGLE_DATAFORSEO})
            if (w->GetCheck(id)) checkedBefore.push_back(id);
        b.Type(IDC_DATAFORSEO_URL, "http://127.0.0.1:8080/v3/serp/google/organic/live/advanced");
        // A password without its login is refused, and so is a login with a colon.
        b.Type(IDC_DATAFORSEO_KEY, kPassword);
        b.Click(IDOK);
        b.Type(IDC_DATAFORSEO_LOGIN, "me:you");
        b.Click(IDOK);
        b.Type(IDC_DATAFORSEO_LOGIN, " owner@site.example ");
        b.Click(IDOK);
    });
    InDialog([&](HeadlessBackend& b) {
        HeadlessWindow* w = b.Top();
        stateAfter = U(w->GetText(IDC_DATAFORSEO_KEY_STATE));
        for (int id : {IDC_GOOGLE_PAGES, IDC_GOOGLE_SERPAPI, IDC_GOOGLE_SEARCHAPI, IDC_GOOGLE_SEARCHAPI100,
                       IDC_GOOGLE_DATAFORSEO})
            if (w->GetCheck(id)) checkedAfter.push_back(id);
        EXPECT_EQ(w->GetText(IDC_DATAFORSEO_LOGIN), "");
        EXPECT_EQ(w->GetText(IDC_DATAFORSEO_KEY), "");
        b.Click(IDC_GOOGLE_SEARCHAPI100);
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();

    EXPECT_EQ(stateBefore, "設定されていません");
    EXPECT_EQ(urlShown, "https://api.dataforseo.com/v3/serp/google/organic/live/advanced");
    EXPECT_EQ(checkedBefore, (std::vector<int>{IDC_GOOGLE_DATAFORSEO}));
    const std::string incomplete = "ログインとパスワードは両方とも入力して下さい。ログインに「:」は使えません。";
    EXPECT_EQ(Messages(), (std::vector<std::string>{incomplete, incomplete}));
    EXPECT_EQ(checkedAfter, (std::vector<int>{IDC_GOOGLE_DATAFORSEO}));
    EXPECT_EQ(stateAfter, "設定されています");
    EXPECT_EQ(secrets.secrets["DataForSEO"], kPassword);
    EXPECT_EQ(secrets.logins["DataForSEO"], "owner@site.example");
    const std::string ini = U(ReadFile("KOVANTIS.ini"));
    EXPECT_NE(ini.find("Google=SearchApi100\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DataForSEOURL=http://127.0.0.1:8080/v3/serp/google/organic/live/advanced\r\n"),
              std::string::npos)
        << ini;
    EXPECT_EQ(FilesHolding(kPassword), std::vector<std::string>{});
}

TEST_F(SourcesDialogTest, AnAddressOtherThanHttpsOrThisMachineIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* typed;
        const char* written;  // nullptr: refused
    };
    const Case cases[] = {
        {"http://serpapi.com/search", nullptr},
        {"http://localhost.example.com/search", nullptr},
        {"ftp://serpapi.com/search", nullptr},
        {"serpapi.com/search", nullptr},
        {"http://127.0.0.1:8080/search", "http://127.0.0.1:8080/search"},
        {" https://proxy.example/serp ", "https://proxy.example/serp"},
        {"", "https://serpapi.com/search"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.messageBoxes.clear();
        std::remove(Path("KOVANTIS.ini").c_str());
        bool stillOpen = false;
        InDialog([&](HeadlessBackend& b) {
            b.Click(IDC_GOOGLE_SERPAPI);
            b.Type(IDC_SERPAPI_URL, c.typed);
            b.Type(IDC_SERPAPI_KEY, kKey);
            b.Click(IDOK);
            stillOpen = !b.Top()->ended;
            if (stillOpen) b.Click(IDCANCEL);
        });
        ui.Then([](HeadlessBackend& b) { b.Close(); });
        RunApp();
        if (c.written == nullptr) {
            EXPECT_TRUE(stillOpen);
            EXPECT_EQ(Messages(), std::vector<std::string>{"APIのURLはhttpsで指定してください"});
            EXPECT_EQ(ui.messageBoxes.at(0).CaptionUtf8(), "入力エラー");
            EXPECT_EQ(ReadFile("KOVANTIS.ini").find(S("[検索元]")), std::string::npos);
            EXPECT_TRUE(secrets.secrets.empty());
        } else {
            EXPECT_FALSE(stillOpen);
            EXPECT_EQ(Messages(), std::vector<std::string>{});
            EXPECT_NE(ReadFile("KOVANTIS.ini").find(Sources("標準", "SerpApi", c.written)), std::string::npos);
        }
        secrets.secrets.clear();
    }
}

TEST_F(SourcesDialogTest, AKeyOfOtherThanPrintableAsciiIsRefused) {
    for (const std::string& typed : {std::string("ab cd"), S("キー"), std::string(1001, 'k')}) {
        ui.messageBoxes.clear();
        bool stillOpen = false;
        InDialog([&](HeadlessBackend& b) {
            b.Type(IDC_SEARCHAPI_KEY, typed);
            b.Click(IDOK);
            stillOpen = !b.Top()->ended;
            b.Click(IDCANCEL);
        });
        ui.Then([](HeadlessBackend& b) { b.Close(); });
        RunApp();
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(Messages(),
                  std::vector<std::string>{"APIキーは半角の英数字と記号で、1000文字以内で入力して下さい。"});
        EXPECT_TRUE(secrets.secrets.empty());
        EXPECT_EQ(ReadFile("KOVANTIS.ini").find(S("[検索元]")), std::string::npos);
    }
}

TEST_F(SourcesDialogTest, WithoutAStoreTheDialogSaysSoAndTheKeyIsKeptInMemoryOnly) {
    secrets.available = false;
    Shown first, again;
    InDialog([&](HeadlessBackend& b) {
        first = Read(b.Top());
        b.Click(IDC_YAHOO_SEARCHAPI);
        b.Type(IDC_SEARCHAPI_KEY, kKey);
        b.Click(IDOK);
    });
    InDialog([&](HeadlessBackend& b) {
        again = Read(b.Top());
        b.Click(IDCANCEL);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(first.note,
              "秘密情報の保管場所（キーリング）が見つかりません。\r\n"
              "APIキーはこのセッションの間だけ保持され、終了すると消えます。");
    EXPECT_EQ(again.searchState, "このセッションの間だけ保持しています");
    EXPECT_TRUE(again.searchRemove);
    EXPECT_EQ(ApiKeyFor(search::ApiService::SearchApi, false), kKey);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding(kKey), std::vector<std::string>{});
    EXPECT_NE(ReadFile("KOVANTIS.ini").find(Sources("SearchApi", "標準")), std::string::npos);
}

TEST_F(SourcesDialogTest, AKeyTheStoreRefusesIsKeptForTheSessionAndTheUserIsTold) {
    secrets.refuseWrites = true;
    InDialog([&](HeadlessBackend& b) {
        b.Click(IDC_GOOGLE_SERPAPI);
        b.Type(IDC_SERPAPI_KEY, kKey);
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(Messages(),
              std::vector<std::string>{
                  "APIキーを秘密情報の保管場所に保存できませんでした。\r\nこのセッションの間だけ保持します。"});
    EXPECT_EQ(ApiKeyFor(search::ApiService::SerpApi, false), kKey);
    EXPECT_NE(ReadFile("KOVANTIS.ini").find(Sources("標準", "SerpApi")), std::string::npos);
    EXPECT_EQ(FilesHolding(kKey), std::vector<std::string>{});
    for (const auto& m : ui.messageBoxes) EXPECT_EQ(m.text.find(kKey), std::string::npos);
}

TEST_F(SourcesDialogTest, RemoveTakesTheKeyOutOfTheStoreOnOkOnly) {
    secrets.secrets["SerpApi"] = kKey;
    Shown marked;
    InDialog([&](HeadlessBackend& b) {
        b.Type(IDC_SERPAPI_KEY, "typed-after");
        b.Click(IDC_SERPAPI_KEY_REMOVE);
        marked = Read(b.Top());
        b.Click(IDCANCEL);
    });
    bool keptAfterCancel = false;
    ui.Then([&](HeadlessBackend&) { keptAfterCancel = secrets.secrets.count("SerpApi") == 1; });
    InDialog([&](HeadlessBackend& b) {
        b.Click(IDC_SERPAPI_KEY_REMOVE);
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(marked.serpState, "OKで削除します");
    EXPECT_EQ(marked.serpKey, "");
    EXPECT_FALSE(marked.serpRemove);
    EXPECT_TRUE(keptAfterCancel);
    EXPECT_TRUE(secrets.secrets.empty());
    EXPECT_EQ(std::count(secrets.calls.begin(), secrets.calls.end(), "delete SerpApi"), 1);
    EXPECT_EQ(ApiKeyFor(search::ApiService::SerpApi, false), std::nullopt);
}

TEST_F(SourcesDialogTest, AKeyFromTheEnvironmentIsNamedAndCannotBeRemovedHere) {
    setenv("SEARCHAPI_API_KEY", kKey, 1);
    Shown shown;
    InDialog([&](HeadlessBackend& b) {
        shown = Read(b.Top());
        b.Click(IDCANCEL);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    unsetenv("SEARCHAPI_API_KEY");
    EXPECT_EQ(shown.searchState, "環境変数 SEARCHAPI_API_KEY の値を使います");
    EXPECT_FALSE(shown.searchRemove);
    EXPECT_EQ(shown.searchKey, "");
}

TEST_F(SourcesDialogTest, ConnectionTestAsksTheFreeAccountEndpointsAndSaysWhatIsLeft) {
    constexpr const char* kPassword = "dfsPass-SECRET-77";
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(
        std::string(R"({"routes": [)") +
        R"({"match": {"path": "/account.json", "query": {"api_key": "wrong-key"}}, "status": 401,)"
        R"( "body": "{\"error\": \"Invalid API key.\"}"},)"
        R"({"match": {"path": "/account.json"}, "headers": {"Content-Type": "application/json"},)"
        R"( "body": "{\"api_key\": \"echoed\", \"plan_searches_left\": 5958, \"total_searches_left\": 6120}"},)"
        R"({"match": {"path": "/v3/appendix/user_data"}, "headers": {"Content-Type": "application/json"},)"
        R"( "body": "{\"status_code\": 20000, \"tasks\": [{\"status_code\": 20000, \"result\": [{\"money\": {\"balance\": 48.5}}]}]}"}]})"));
    const std::string local = "http://127.0.0.1:" + std::to_string(engine.Port());
    WriteFile("KOVANTIS.ini", S("[検索元]\r\nSerpApiURL=" + local + "/search\r\nDataForSEOURL=" + local +
                                "/v3/serp/google/organic/live/advanced\r\n"));
    secrets.secrets["SerpApi"] = kKey;
    secrets.secrets["DataForSEO"] = kPassword;
    secrets.logins["DataForSEO"] = "owner";
    InDialog([&](HeadlessBackend& b) {
        b.Click(IDC_SERPAPI_TEST);             // the key kept
        b.Type(IDC_SERPAPI_KEY, "wrong-key");  // the key typed, not yet kept
        b.Click(IDC_SERPAPI_TEST);
        b.Click(IDC_DATAFORSEO_TEST);
        b.Click(IDCANCEL);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();

    EXPECT_EQ(Messages(), (std::vector<std::string>{"SerpApi：OK（今月の残り 5958回・全体の残り 6120回）",
                                                    "SerpApi：APIキーが無効です", "DataForSEO：OK（残高 48.50 USD）"}));
    const auto requests = engine.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Path(), "/account.json");
    EXPECT_EQ(requests[0].Param("api_key"), kKey);
    EXPECT_EQ(requests[1].Param("api_key"), "wrong-key");
    EXPECT_EQ(requests[2].Path(), "/v3/appendix/user_data");
    EXPECT_EQ(requests[2].method, "GET");
    EXPECT_FALSE(requests[2].HasParam("api_key"));
    EXPECT_EQ(requests[2].Header("Authorization"), "Basic b3duZXI6ZGZzUGFzcy1TRUNSRVQtNzc=");
    // キャンセル: nothing was kept, and nothing of either key reached a file.
    EXPECT_EQ(secrets.secrets["SerpApi"], kKey);
    EXPECT_EQ(FilesHolding(kKey), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding("SECRET"), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding("wrong-key"), std::vector<std::string>{});
}

TEST_F(SourcesDialogTest, TheEntryFollowsTheRunCommandsAndIsGreyedDuringARun) {
    FakeEngine engine;
    ASSERT_TRUE(
        engine.Start("{\"engines\": {\"yahoo\": {\"total\": 1, \"entries\": [\"www.a.example/\"]},"
                     " \"google\": {\"total\": 1, \"entries\": [\"www.a.example/\"]}}}"));
    WriteFile("KOVANTIS.bin", RecordsBytes({MakeRecord(1, 1, "一", "a.example", "abc")}));
    bool enabledBefore = false, enabledDuring = true, chosenDuring = true, enabledAfter = false;
    auto enabled = [](HeadlessBackend& b) {
        for (const auto& m : b.OpenSystemMenu())
            if (m.command == IDM_SOURCES) return m.enabled;
        return false;
    };
    ui.Then([&](HeadlessBackend& b) {
        enabledBefore = enabled(b);
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_ALL));
        enabledDuring = enabled(b);
        chosenDuring = b.ChooseSystemMenuItem(IDM_SOURCES);
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        enabledAfter = enabled(b);
        b.Close();
    });
    RunApp();
    EXPECT_TRUE(enabledBefore);
    EXPECT_FALSE(enabledDuring);
    EXPECT_FALSE(chosenDuring);
    EXPECT_TRUE(enabledAfter);
    std::vector<std::pair<UINT, std::string>> menu;
    for (const auto& m : mainWindow->systemMenu) menu.emplace_back(m.command, U(m.text));
    const std::vector<std::pair<UINT, std::string>> runAndSources = {{0, ""},
                                                                     {IDM_RUN_ALL, "全項目を実行(&K)"},
                                                                     {IDM_RUN_SELECTED, "選択項目を実行(&J)"},
                                                                     {0, ""},
                                                                     {IDM_IMPORT_ITEMS, "項目の読み込み(&I)..."},
                                                                     {IDM_EXPORT_ITEMS, "項目の書き出し(&O)..."},
                                                                     {IDM_SOURCES, "検索元の設定(&E)..."}};
    ASSERT_GE(menu.size(), runAndSources.size());
    EXPECT_EQ(std::vector(menu.begin(), menu.begin() + runAndSources.size()), runAndSources);
}

// Each service's 打ち切り box and 月の上限 field stand for its two keys: the
// dialog shows them as the file has them and writes back only what changed.
TEST_F(SourcesDialogTest, StopBoxesAndMonthLimitsReadAndWriteTheirKeysOnly) {
    const std::string before = S("; 手で書いた行\r\n[実行]\r\n方法=0\r\n") + Sources("標準", "SerpApi") +
                               S("DataForSEOURL=https://api.dataforseo.com/v3/serp/google/organic/live/advanced\r\n"
                                 "SerpApi月上限=500\r\nDataForSEO打ち切り=0\r\n[その他]\r\nx=1\r\n");
    WriteFile("KOVANTIS.ini", before);
    bool stops[3] = {};
    std::string limits[3];
    InDialog([&](HeadlessBackend& b) {
        HeadlessWindow* w = b.Top();
        const int stopIds[] = {IDC_SERPAPI_STOP, IDC_SEARCHAPI_STOP, IDC_DATAFORSEO_STOP};
        const int limitIds[] = {IDC_SERPAPI_LIMIT, IDC_SEARCHAPI_LIMIT, IDC_DATAFORSEO_LIMIT};
        for (int k = 0; k < 3; ++k) {
            stops[k] = w->GetCheck(stopIds[k]) != 0;
            limits[k] = w->GetText(limitIds[k]);
        }
        b.Click(IDC_SERPAPI_STOP);
        b.Click(IDC_DATAFORSEO_STOP);
        b.Type(IDC_SERPAPI_LIMIT, "");
        b.Type(IDC_SEARCHAPI_LIMIT, " 3000 ");
        b.Type(IDC_DATAFORSEO_LIMIT, "0");
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();

    EXPECT_TRUE(stops[0]);
    EXPECT_TRUE(stops[1]);  // the default, the file naming nothing
    EXPECT_FALSE(stops[2]);
    EXPECT_EQ(limits[0], "500");
    EXPECT_EQ(limits[1], "");
    EXPECT_EQ(limits[2], "");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    // The keys changed in place or added at the section's end; every other line of it as it was.
    const std::string ini = ReadFile("KOVANTIS.ini");
    EXPECT_EQ(Section(ini, "[検索元]"),
              Sources("標準", "SerpApi") +
                  S("DataForSEOURL=https://api.dataforseo.com/v3/serp/google/organic/live/advanced\r\n"
                    "SerpApi月上限=\r\nDataForSEO打ち切り=1\r\nSerpApi打ち切り=0\r\nSearchApi月上限=3000\r\n"
                    "DataForSEO月上限=0\r\n"))
        << U(ini);
    EXPECT_EQ(ini.rfind(S("; 手で書いた行\r\n[実行]\r\n方法=0\r\n"), 0), 0u) << U(ini);
    EXPECT_EQ(Section(ini, "[その他]"), S("[その他]\r\nx=1\r\n")) << U(ini);
}

TEST_F(SourcesDialogTest, AMonthLimitOfOtherThanUpToEightDigitsIsRefusedAndNothingIsWritten) {
    const std::string before = S("[実行]\r\n方法=0\r\n[検索元]\r\nSearchApi月上限=70\r\n");
    for (const std::string& typed : {std::string("12a"), std::string("-1"), S("１２"), std::string("123456789"),
                                     std::string("1 2"), std::string(1100, '1')}) {
        SCOPED_TRACE(U(typed).substr(0, 20));
        ui.messageBoxes.clear();
        WriteFile("KOVANTIS.ini", before);
        bool stillOpen = false;
        InDialog([&](HeadlessBackend& b) {
            b.Click(IDC_GOOGLE_SERPAPI);
            b.Type(IDC_SEARCHAPI_LIMIT, typed);
            b.Click(IDOK);
            stillOpen = !b.Top()->ended;
            if (stillOpen) b.Click(IDCANCEL);
        });
        ui.Then([](HeadlessBackend& b) { b.Close(); });
        RunApp();
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(Messages(),
                  std::vector<std::string>{"SearchApiの月の上限は0～99999999の数字で入力するか、空欄にして下さい。"});
        EXPECT_EQ(ui.messageBoxes.at(0).CaptionUtf8(), "入力エラー");
        EXPECT_EQ(Section(ReadFile("KOVANTIS.ini"), "[検索元]"), S("[検索元]\r\nSearchApi月上限=70\r\n"));
    }
}

constexpr std::int64_t kMidDecember = 1797336000;  // 2026-12-15 12:00 UTC
std::int64_t MidDecember() { return kMidDecember; }

// The most a run of every item can be billed, for the items in the list and
// the options as set, beside this month's count from KOVANTIS_usage.csv.
TEST_F(SourcesDialogTest, EachServiceShowsTheMostARunOfEveryItemCanSpendAndThisMonthsCount) {
    setenv("TZ", "UTC", 1);
    tzset();
    platform::SetClockForTesting(MidDecember);
    struct Case {
        const char* name;
        int itemsInUse;
        const char* search;  // [実行] 検索 (1: MAX) and 検索範囲
        const char* range;
        const char* yahoo;
        const char* google;
        long long serpApi, searchApi, dataForSeo;
    };
    const Case cases[] = {
        {"MAX, Yahoo! JAPAN and Google paged", 3, "1", "30", "SearchApi", "SerpApi", 30, 30, 0},
        {"range 25 is three pages, or one request", 2, "0", "25", "SearchApi", "SearchApi100", 0, 8, 0},
        {"range 41 is five pages of ten", 5, "0", "41", "標準", "DataForSEO", 0, 0, 25},
        {"a range of ten or less is one page", 4, "0", "7", "標準", "SearchApi", 0, 4, 0},
        {"the result pages cost nothing", 4, "1", "", "標準", "標準", 0, 0, 0},
        {"no items", 0, "1", "", "SearchApi", "SerpApi", 0, 0, 0},
    };
    // This month's counts, last month's and a stray line beside them.
    WriteFile(kUsageFileName, S("年月,サービス,回数\r\n2026/11,SerpApi,400\r\n2026/12,SerpApi,17\r\n"
                                "2026/12,DataForSEO,250\r\n2026/12,SearchApi,x\r\n2027/01,SearchApi,9\r\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ItemRecord> records;
        for (int i = 1; i <= c.itemsInUse; ++i)
            records.push_back(MakeRecord(static_cast<int>(records.size()) + 1, 1, "t", "site.example", "k"));
        records.push_back(MakeRecord(static_cast<int>(records.size()) + 1, 0, "deleted", "gone.example", "k"));
        WriteFile("KOVANTIS.bin", RecordsBytes(records));
        WriteFile("KOVANTIS.ini",
                  S(std::string("[実行]\r\n方法=0\r\n検索=") + c.search + "\r\n検索範囲=" + c.range + "\r\n") +
                      Sources(c.yahoo, c.google));
        std::string lines[3];
        InDialog([&](HeadlessBackend& b) {
            HeadlessWindow* w = b.Top();
            lines[0] = U(w->GetText(IDC_SERPAPI_SPEND));
            lines[1] = U(w->GetText(IDC_SEARCHAPI_SPEND));
            lines[2] = U(w->GetText(IDC_DATAFORSEO_SPEND));
            b.Click(IDCANCEL);
        });
        ui.Then([](HeadlessBackend& b) { b.Close(); });
        RunApp();
        auto line = [](long long most, long long month) {
            return "全項目の実行で最大" + std::to_string(most) + "回・今月" + std::to_string(month) + "回";
        };
        EXPECT_EQ(lines[0], line(c.serpApi, 17));
        EXPECT_EQ(lines[1], line(c.searchApi, 0));
        EXPECT_EQ(lines[2], line(c.dataForSeo, 250));
    }
    platform::SetClockForTesting(nullptr);
}

// The lines follow the sources as the radios are clicked, before OK.
TEST_F(SourcesDialogTest, TheSpendingLinesFollowTheSourcesChosen) {
    WriteFile("KOVANTIS.bin",
              RecordsBytes({MakeRecord(1, 1, "a", "a.example", "k"), MakeRecord(2, 1, "b", "b.example", "k")}));
    WriteFile("KOVANTIS.ini", S("[実行]\r\n方法=0\r\n検索=0\r\n検索範囲=100\r\n") + Sources("標準", "SerpApi"));
    std::vector<std::string> serp, search, dfs;
    InDialog([&](HeadlessBackend& b) {
        HeadlessWindow* w = b.Top();
        auto read = [&] {
            serp.push_back(U(w->GetText(IDC_SERPAPI_SPEND)));
            search.push_back(U(w->GetText(IDC_SEARCHAPI_SPEND)));
            dfs.push_back(U(w->GetText(IDC_DATAFORSEO_SPEND)));
        };
        read();
        b.Click(IDC_GOOGLE_DATAFORSEO);
        read();
        b.Click(IDC_YAHOO_SEARCHAPI);
        b.Click(IDC_GOOGLE_SEARCHAPI100);
        read();
        b.Click(IDCANCEL);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    const std::string none = "全項目の実行で最大0回・今月0回";
    EXPECT_EQ(serp, (std::vector<std::string>{"全項目の実行で最大20回・今月0回", none, none}));
    EXPECT_EQ(search, (std::vector<std::string>{none, none, "全項目の実行で最大22回・今月0回"}));
    EXPECT_EQ(dfs, (std::vector<std::string>{none, "全項目の実行で最大20回・今月0回", none}));
    // Cancelled: the file still names SerpApi.
    EXPECT_NE(ReadFile("KOVANTIS.ini").find(Sources("標準", "SerpApi")), std::string::npos);
}

}  // namespace
