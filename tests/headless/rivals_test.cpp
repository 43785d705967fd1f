// Whole runs with rivals set: each engine's line of the competitors file gives
// every rival's place among the entries the run counted, from the result
// pages and from an API answer, with the depth read; no rival, no file.
#include <stdlib.h>
#include <time.h>

#include "tests/support/fake_engine.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

constexpr std::int64_t kDay = 1797292800;  // 2026-12-15 00:00:00 UTC
std::int64_t FixedClock() { return kDay + 12 * 3600; }

constexpr const char* kSearchKey = "search-key-7b1e03";

class RivalsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        platform::SetClockForTesting(FixedClock);
        setenv("SEARCHAPI_API_KEY", kSearchKey, 1);
    }
    void TearDown() override {
        unsetenv("SEARCHAPI_API_KEY");
        ProgramFixture::TearDown();
    }

    void RunOnce(const std::string& range) {
        WriteFile("KOVANTIS.bin", RecordsBytes({item}));
        ui.Then([range](HeadlessBackend& b) {
            if (b.Main()->GetCheck(IDC_SEARCH_MAX) == 1) b.Click(IDC_SEARCH_MAX);
            b.Type(IDC_RANGE, range);
            b.Click(IDC_RUN);
        });
        ui.Then([](HeadlessBackend& b) {
            ASSERT_GT(FireRunTimerToEnd(b), 0);
            b.Close();
        });
        RunApp();
    }

    ItemRecord item = MakeRecord(1, 1, "対象ページ", "https://target.example/", "abc", "");
};

const char* const kRivals = "[競合]\r\n1=rival.example\r\n2=Other.Example\r\n3=absent.example\r\n";
const std::string kHeader =
    "日時,管理No.,エンジン,調べた件数,競合1,順位1,競合2,順位2,競合3,順位3,競合4,順位4,競合5,順位5,"
    "競合6,順位6,競合7,順位7,競合8,順位8,競合9,順位9,競合10,順位10\r\n";

TEST_F(RivalsTest, TheResultPagesGiveEachRivalsFirstCountedPlace) {
    FakeEngine engine;
    // Fifteen entries: the first page of ten then five; a host that only ends with a rival's name comes first.
    ASSERT_TRUE(engine.Start(
        R"({"engines": {"yahoo": {"total": 15, "entries": ["notrival.example/", "a1.example/", "a2.example/",)"
        R"( "a3.example/", "a4.example/", "a5.example/", "a6.example/", "a7.example/", "a8.example/",)"
        R"( "a9.example/", "a10.example/", "shop.rival.example/x", "www.target.example/", "www.rival.example/",)"
        R"( "OTHER.example/p"]},)"
        R"( "google": {"total": 3, "entries": ["www.other.example/", "b.example/", "target.example/"]}}})"));
    WriteFile("KOVANTIS.ini", S(kRivals));
    RunOnce("20");
    EXPECT_EQ(U(ReadFile("KOVANTIS_competitors.csv")),
              kHeader +
                  "2026/12/15 12:00,0000001,Yahoo! JAPAN,20,rival.example,12,other.example,15,absent.example,-"
                  ",,,,,,,,,,,,,,\r\n"
                  "2026/12/15 12:00,0000001,Google,10,rival.example,-,other.example,1,absent.example,-"
                  ",,,,,,,,,,,,,,\r\n");
    // A second run adds its lines behind, the header once.
    RunOnce("10");
    const std::string twice = U(ReadFile("KOVANTIS_competitors.csv"));
    EXPECT_EQ(twice.find(kHeader, 1), std::string::npos);
    EXPECT_NE(twice.find("Yahoo! JAPAN,10,rival.example,-,other.example,-,absent.example,-,"), std::string::npos)
        << twice;
}

TEST_F(RivalsTest, AnApiAnswerGivesThePlacesByTheHostRule) {
    FakeEngine engine;
    std::string entries = "[";
    for (int i = 1; i <= 40; ++i) {
        std::string link = "https://site" + std::to_string(i) + ".example/p";
        if (i == 3) link = "https://myrival.example/";
        if (i == 9) link = "https://WWW.Rival.Example/top";
        if (i == 22) link = "https://www.target.example/";
        if (i == 31) link = "https://deep.other.example/";
        entries += (i > 1 ? "," : "") + FakeEngine::JsonString(link);
    }
    entries += "]";
    ASSERT_TRUE(engine.Start(R"({"engines": {"yahoo": {"total": 0, "entries": []}},)"
                             R"( "apis": {"google_rank_tracking": {"total": 900, "perPage": 120, "entries": )" +
                             entries + ", \"key\": " + FakeEngine::JsonString(kSearchKey) + "}}}"));
    const std::string local = "http://127.0.0.1:" + std::to_string(engine.Port());
    WriteFile("KOVANTIS.ini", S(std::string(kRivals) +
                                "[検索元]\r\nYahoo=標準\r\nGoogle=SearchApi100\r\n"
                                "SearchApiURL=" +
                                local + "/api/v1/search\r\n"));
    RunOnce("30");
    const std::string lines = U(ReadFile("KOVANTIS_competitors.csv"));
    // Only the thirty asked for count: the other rival at 31 is not within them.
    EXPECT_NE(lines.find("2026/12/15 12:00,0000001,Google,30,rival.example,9,other.example,-,absent.example,-"
                         ",,,,,,,,,,,,,,\r\n"),
              std::string::npos)
        << lines;
}

TEST_F(RivalsTest, NoRivalWritesNoFile) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(R"({"engines": {"yahoo": {"total": 1, "entries": ["www.target.example/"]},)"
                             R"( "google": {"total": 1, "entries": ["rival.example/"]}}})"));
    WriteFile("KOVANTIS.ini", S("[競合]\r\n1=not a host\r\n2=\r\n"));
    RunOnce("10");
    EXPECT_FALSE(fs::exists(dir / "KOVANTIS_competitors.csv"));
    EXPECT_TRUE(fs::exists(dir / "KOVANTIS_history.csv"));
}

}  // namespace

namespace {

// The dialog from the menu: the fields show [競合]; a field that is no host
// name keeps the dialog open with a message naming it; OK writes the others
// in order, the emptied keys left empty, and the next run looks for them.
TEST_F(RivalsTest, TheDialogKeepsTheHostNamesInTheirOrder) {
    WriteFile("KOVANTIS.ini", S("[競合]\r\n1=old.example\r\n3=third.example\r\n"));
    WriteFile("KOVANTIS.bin", RecordsBytes({item}));
    ui.Then([](HeadlessBackend& b) { ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RIVALS)); });
    ui.Then([](HeadlessBackend& b) {
        ASSERT_EQ(U(b.Top()->caption), "競合サイトの設定");
        EXPECT_EQ(b.Top()->GetText(IDC_RIVAL_FIRST), "old.example");
        EXPECT_EQ(b.Top()->GetText(IDC_RIVAL_FIRST + 1), "third.example");
        EXPECT_EQ(b.Top()->GetText(IDC_RIVAL_FIRST + 2), "");
        b.Type(IDC_RIVAL_FIRST, "");
        b.Type(IDC_RIVAL_FIRST + 4, "https://bad.example/");
        b.Type(IDC_RIVAL_FIRST + 9, " Last.Example ");
        b.Click(IDOK);
        ASSERT_EQ(U(b.Top()->caption), "競合サイトの設定");
        b.Type(IDC_RIVAL_FIRST + 4, "www.fifth.example");
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "競合5はホスト名（例：example.jp）で入力するか、空欄にして下さい。");
    const std::string ini = U(ReadFile("KOVANTIS.ini"));
    EXPECT_NE(ini.find("[競合]\r\n1=third.example\r\n3=last.example\r\n2=www.fifth.example\r\n"), std::string::npos)
        << ini;
}

}  // namespace
