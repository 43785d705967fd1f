// The list's cells 6-9 after a load: each item's last run as the history file
// remembers it, written once the window's first picture is on the screen.
#include <chrono>
#include <thread>

#include "search/rank_history.h"
#include "tests/support/fake_engine.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

class RememberedCellsTest : public ProgramFixture {
protected:
    // A history line (UTF-8 texts) of item `number`.
    static std::string Line(const std::string& when, const char* number, const std::string& url,
                            std::vector<std::string> keywords, Engine engine, const std::string& total,
                            const std::string& rank) {
        HistoryLine line;
        line.dateTime = when;
        line.itemNumber = number;
        line.title = S("題");
        line.url = url;
        keywords.resize(3);
        for (int k = 0; k < 3; ++k) line.keywords[k] = S(keywords[static_cast<std::size_t>(k)]);
        line.engine = engine;
        line.total = total;
        line.rank = S(rank);
        line.state = S("正常");
        return FormatHistoryLine(line);
    }

    // Lets the reading end and its cells reach the rows; the number of slices.
    static int WriteCells(HeadlessBackend& b) {
        int slices = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (b.FireTimer(TIMER_REMEMBERED_CELLS) && std::chrono::steady_clock::now() < deadline) {
            ++slices;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return slices;
    }

    static std::vector<std::vector<std::string>> Cells(const HeadlessWindow* w) {
        std::vector<std::vector<std::string>> out;
        for (const auto& row : RowsUtf8(w)) out.push_back({row[6], row[7], row[8], row[9]});
        return out;
    }

    void WriteStandardFiles() {
        WriteFile("KOVANTIS.bin", RecordsBytes({one, gone, three, four, five}));
        WriteFile(
            kHistoryFileName,
            HistoryHeaderLine() + Line("2026/12/14 09:00", "0000001", "one.example/", {"花"}, EngineYahoo, "100", "7") +
                Line("2026/12/14 09:00", "0000001", "one.example/", {"花"}, EngineGoogle, "200", "9") +
                Line("2026/12/15 09:00", "0000001", "one.example/", {"花"}, EngineYahoo, "110", "5") +
                Line("2026/12/15 09:00", "0000001", "one.example/", {"花"}, EngineGoogle, "210", "-") +
                Line("2026/12/15 09:00", "0000002", "two.example/", {"葉"}, EngineYahoo, "1", "1") +
                Line("2026/12/14 10:00", "0000003", "https://three.example/", {"木", "草"}, EngineYahoo, "30", "3") +
                Line("2026/12/14 10:00", "0000003", "https://three.example/", {"木", "草"}, EngineGoogle, "40",
                     "エラー") +
                // Since then the item was searched with other keywords, and at another URL.
                Line("2026/12/15 10:00", "0000003", "https://three.example/", {"木"}, EngineYahoo, "31", "4") +
                Line("2026/12/16 10:00", "0000003", "three.example/", {"木", "草"}, EngineYahoo, "32", "5") +
                Line("2026/12/15 11:00", "0000005", "five.example/", {"石"}, EngineYahoo, "5", "1"));
    }

    const ItemRecord one = MakeRecord(1, 1, "一", "one.example/", "花");
    const ItemRecord gone = MakeRecord(2, 0, "二", "two.example/", "葉");
    const ItemRecord three = MakeRecord(3, 1, "三", "https://three.example/", "木", "草");
    const ItemRecord four = MakeRecord(4, 1, "四", "four.example/", "土");
    const ItemRecord five = MakeRecord(5, 1, "五", "five.example/", "石");
    const std::vector<std::vector<std::string>> kEmpty = {
        {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}};
    const std::vector<std::vector<std::string>> kRemembered = {
        {"110", "5", "210", "-"}, {"30", "3", "40", "エラー"}, {"", "", "", ""}, {"5", "1", "", ""}};
};

TEST_F(RememberedCellsTest, StartUpShowsEachItemsLastRunOnceTheFirstPictureIsShown) {
    WriteStandardFiles();
    std::vector<std::vector<std::string>> before, after;
    bool armedBefore = true;
    ui.Then([&](HeadlessBackend& b) {
        // Nothing is read before the first picture.
        before = Cells(b.Main());
        armedBefore = b.Main()->timers.count(TIMER_REMEMBERED_CELLS) != 0;
        b.FirstPicture();
    });
    ui.Then([&](HeadlessBackend& b) {
        WriteCells(b);
        after = Cells(b.Main());
        b.Close();
    });
    RunApp();
    EXPECT_EQ(before, kEmpty);
    EXPECT_FALSE(armedBefore);
    EXPECT_EQ(after, kRemembered);
    // The cells are shown only: the item file is as it was.
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes({one, gone, three, four, five}));
}

// 前回比 and 最終確認 come with the remembered cells: the last run against
// the one before it of the same keywords and engine.
TEST_F(RememberedCellsTest, TheMovesAndTheLastRunComeWithTheRememberedCells) {
    WriteStandardFiles();
    std::vector<std::vector<std::string>> before, after;
    ui.Then([&](HeadlessBackend& b) {
        for (const auto& row : RowsUtf8(b.Main())) before.push_back({row[10], row[11], row[12]});
        b.FirstPicture();
        WriteCells(b);
        for (const auto& row : RowsUtf8(b.Main())) after.push_back({row[10], row[11], row[12]});
        b.Close();
    });
    RunApp();
    EXPECT_EQ(before, (std::vector<std::vector<std::string>>(4, {"", "", ""})));
    // 1: 7 → 5, 9 → 「-」. 3: a first Y run with these keywords and URL, a
    // failed G one. 4: never run. 5: a first Y run.
    EXPECT_EQ(after,
              (std::vector<std::vector<std::string>>{
                  {"↑2", "圏外", "12/15 09:00"}, {"新", "", "12/14 10:00"}, {"", "", ""}, {"新", "", "12/15 11:00"}}));
}

TEST_F(RememberedCellsTest, EveryReloadLooksAgainWithTheItemsCurrentKeywords) {
    WriteStandardFiles();
    std::vector<std::vector<std::string>> afterEdit, afterNew;
    ui.Then([&](HeadlessBackend& b) {
        b.FirstPicture();
        WriteCells(b);
        b.DoubleClickRow(IDC_ITEM_LIST, 1);  // item 3
    });
    ui.Then([&](HeadlessBackend& b) {
        b.TypeUtf8(IDC_KEYWORD2, "");  // now searched with 木 alone
        b.Click(IDOK);
    });
    ui.Then([&](HeadlessBackend& b) {
        WriteCells(b);
        afterEdit = Cells(b.Main());
        b.Click(IDC_NEW_ITEM);
    });
    ui.Then([&](HeadlessBackend& b) {
        // Item 6 has no history at all.
        b.TypeUtf8(IDC_ITEM_NAME, "六");
        b.TypeUtf8(IDC_ITEM_URL, "six.example/");
        b.TypeUtf8(IDC_KEYWORD1, "砂");
        b.Click(IDOK);
    });
    ui.Then([&](HeadlessBackend& b) {
        WriteCells(b);
        afterNew = Cells(b.Main());
        b.Close();
    });
    RunApp();
    auto expected = kRemembered;
    expected[1] = {"31", "4", "", ""};
    EXPECT_EQ(afterEdit, expected);
    expected.push_back({"", "", "", ""});
    EXPECT_EQ(afterNew, expected);
}

// A run that showed its figures while the history was being read keeps them:
// an engine's cells are written only where the row shows nothing for it.
TEST_F(RememberedCellsTest, FiguresShownSinceTheLoadAreKept) {
    WriteStandardFiles();
    std::vector<std::vector<std::string>> after;
    ui.Then([&](HeadlessBackend& b) {
        b.FirstPicture();
        // A run since the load put its outcomes into the store and showed them.
        ItemStore& items = MainDlg()->Items();
        items.SetOutcome(items.RecordOfRow(0), EngineGoogle, {true, std::nullopt, {RankValue::Number, 2}});
        b.Main()->ListSetItemText(IDC_ITEM_LIST, 0, 9, "2");
        items.SetOutcome(items.RecordOfRow(2), EngineYahoo, {true, "12", {RankValue::Number, 8}});
        b.Main()->ListSetItemText(IDC_ITEM_LIST, 2, 6, "12");
        b.Main()->ListSetItemText(IDC_ITEM_LIST, 2, 7, "8");
    });
    ui.Then([&](HeadlessBackend& b) {
        WriteCells(b);
        after = Cells(b.Main());
        b.Close();
    });
    RunApp();
    auto expected = kRemembered;
    expected[0] = {"110", "5", "", "2"};
    expected[2] = {"12", "8", "", ""};
    EXPECT_EQ(after, expected);
}

TEST_F(RememberedCellsTest, NoHistoryOrAnUnreadableOneLeavesTheCellsEmpty) {
    for (bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable);
        WriteFile("KOVANTIS.bin", RecordsBytes({one, gone, three, four, five}));
        fs::remove_all(dir / kHistoryFileName);
        if (unreadable) fs::create_directory(dir / kHistoryFileName);
        std::vector<std::vector<std::string>> after;
        ui.Then([&](HeadlessBackend& b) {
            b.FirstPicture();
            WriteCells(b);
            after = Cells(b.Main());
            b.Close();
        });
        RunApp();
        EXPECT_EQ(after, kEmpty);
    }
}

// A long list is written a slice at a time, the window's input served between.
TEST_F(RememberedCellsTest, ALongListIsWrittenInSlices) {
    constexpr int kItems = 4500;
    std::vector<ItemRecord> records;
    std::string history = HistoryHeaderLine();
    for (int n = 1; n <= kItems; ++n) {
        char number[16];
        FormatItemNumber(number, n);
        const std::string url = "site" + std::to_string(n) + ".example/";
        records.push_back(MakeRecord(n, 1, "t", url, "k"));
        history += Line("2026/12/15 09:00", number, url, {"k"}, EngineGoogle, std::to_string(n), "3");
    }
    WriteFile("KOVANTIS.bin", RecordsBytes(records));
    WriteFile(kHistoryFileName, history);
    int slices = 0;
    std::vector<std::vector<std::string>> after;
    ui.Then([&](HeadlessBackend& b) {
        b.FirstPicture();
        slices = WriteCells(b);
        after = Cells(b.Main());
        b.Close();
    });
    RunApp();
    ASSERT_EQ(after.size(), static_cast<std::size_t>(kItems));
    for (int n = 1; n <= kItems; ++n)
        ASSERT_EQ(after[static_cast<std::size_t>(n - 1)], (std::vector<std::string>{"", "", std::to_string(n), "3"}))
            << n;
    EXPECT_GE(slices, 3);
}

// A run again after the remembered figures: an engine that failed shows no
// total, never the run before's; the other engine shows its new figures.
TEST_F(RememberedCellsTest, AFailedRerunShowsNoTotalOfTheRunBefore) {
    WriteStandardFiles();
    testing_support::FakeEngine engine;
    ASSERT_TRUE(
        engine.Start(R"({"engines": {"google": {"total": 7, "entries": ["www.x.example/", "www.one.example/"]}},)"
                     R"( "routes": [{"match": {"host": "search.yahoo.co.jp"}, "status": 503}]})"));
    std::vector<std::vector<std::string>> remembered, after;
    ui.Then([&](HeadlessBackend& b) {
        b.FirstPicture();
        WriteCells(b);
        remembered = Cells(b.Main());
        b.Type(IDC_RANGE, "10");
        b.Click(IDC_RUN);  // the first item: 0000001
    });
    ui.Then([&](HeadlessBackend& b) {
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        after = Cells(b.Main());
        b.Close();
    });
    RunApp();
    EXPECT_EQ(remembered, kRemembered);
    auto expected = kRemembered;
    expected[0] = {"", "エラー", "7", "2"};
    EXPECT_EQ(after, expected);
    ASSERT_FALSE(ui.messageBoxes.empty());
    EXPECT_NE(ui.messageBoxes.back().TextUtf8().find("Yahoo! JAPAN 1～10件目：HTTP 503"), std::string::npos);
}

std::int64_t Dec15Noon() { return 1797292800 + 12 * 3600; }  // 2026-12-15 12:00 UTC

// A line dated after now in the middle of the history (written while the
// clock was ahead) is not the list's figure: today's run is.
TEST_F(RememberedCellsTest, ALineFromTheFutureIsNeverTheListsFigure) {
    setenv("TZ", "UTC", 1);
    tzset();
    platform::SetClockForTesting(Dec15Noon);
    WriteFile("KOVANTIS.bin", RecordsBytes({one}));
    WriteFile(kHistoryFileName,
              HistoryHeaderLine() +
                  Line("2026/12/14 09:00", "0000001", "one.example/", {"花"}, EngineYahoo, "100", "7") +
                  Line("2026/12/20 09:00", "0000001", "one.example/", {"花"}, EngineYahoo, "500", "50") +
                  Line("2026/12/20 09:00", "0000001", "one.example/", {"花"}, EngineGoogle, "600", "60") +
                  Line("2026/12/15 09:00", "0000001", "one.example/", {"花"}, EngineYahoo, "110", "5"));
    std::vector<std::vector<std::string>> after;
    ui.Then([&](HeadlessBackend& b) {
        b.FirstPicture();
        WriteCells(b);
        after = Cells(b.Main());
        b.Close();
    });
    RunApp();
    platform::SetClockForTesting(nullptr);
    EXPECT_EQ(after, (std::vector<std::vector<std::string>>{{"110", "5", "", ""}}));
    // The line stays in the file.
    EXPECT_NE(ReadFile(kHistoryFileName).find("2026/12/20 09:00"), std::string::npos);
}

}  // namespace
