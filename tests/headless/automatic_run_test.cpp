// The daily automatic run on the scripted window system, with a clock the
// test moves: when it starts, what it writes in the settings file, its end
// told without a message box, and the retries of failed items.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tray.h"
#include "platform/system/desktop_notification.h"
#include "search/rank_history.h"
#include "tests/support/fake_engine.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

constexpr std::int64_t kDay = 1797292800;  // 2026-12-15 00:00:00 UTC
std::int64_t gNow = 0;
std::int64_t TestClock() { return gNow; }
std::int64_t At(int h, int m, int s = 0) { return kDay + h * 3600 + m * 60 + s; }

std::vector<std::string> gNotices;  // title and body, UTF-8
bool TakeNotice(const std::string& title, const std::string& body) {
    gNotices.push_back(platform::cp932::ToUtf8(title) + "|" + platform::cp932::ToUtf8(body));
    return true;
}

std::string EngineJson(const std::vector<std::string>& entries) {
    std::string list = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) list += (i ? "," : "") + FakeEngine::JsonString(entries[i]);
    return "{\"total\": 3, \"entries\": " + list + "]}";
}

class AutomaticRunTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        gNow = At(8, 59, 30);
        platform::SetClockForTesting(TestClock);
        gNotices.clear();
        platform::SetDesktopNotificationForTesting(TakeNotice);
        WriteFile("KOVANTIS.bin", RecordsBytes(items));
    }
    void TearDown() override {
        platform::SetDesktopNotificationForTesting(nullptr);
        platform::SetClockForTesting(nullptr);
        ProgramFixture::TearDown();
    }

    // Automatic mode at 9:00, no wait between items, and [詳細] as given.
    void WriteSettings(const std::string& mode, const std::string& detail) {
        WriteFile("KOVANTIS.ini", S("[実行]\r\n方法=" + mode +
                                    "\r\n時=9\r\n分=00\r\n検索範囲=10\r\n[詳細]\r\n項目間隔=0\r\n" + detail));
    }
    // The value of a [詳細] key as the file holds it now.
    std::string Detail(const std::string& key) const {
        const std::string text = U(ReadFile("KOVANTIS.ini"));
        const std::size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos) return "(none)";
        const std::size_t start = at + key.size() + 2;
        return text.substr(start, text.find_first_of("\r\n", start) - start);
    }
    static bool RunArmed(HeadlessBackend& b) { return b.Main()->timers.count(TIMER_RUN) != 0; }

    int HistoryLineCount() const {
        std::istringstream in(ReadFile("KOVANTIS_history.csv"));
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    // A history line of an earlier run of `item` on `engine` with rank cell `rank` (UTF-8).
    static std::string EarlierLine(const ItemRecord& item, Engine engine, const std::string& rank) {
        HistoryLine line;
        line.dateTime = "2026/12/14 09:00";
        char number[16];
        FormatItemNumber(number, item.number);
        line.itemNumber = number;
        line.title = item.title;
        line.url = item.url;
        line.keywords[0] = item.keyword1;
        line.engine = engine;
        line.total = "3";
        line.rank = S(rank);
        line.state = S("正常");
        return FormatHistoryLine(line);
    }

    std::vector<ItemRecord> items = {MakeRecord(1, 1, "一", "one.example", "abc"),
                                     MakeRecord(2, 1, "二", "two.example", "def"),
                                     MakeRecord(3, 1, "三", "three.example", "ghi")};
    // Both engines list two.example first and one.example second; Google
    // refuses the second item's keyword.
    const std::string engineConfig =
        "{\"engines\": {\"yahoo\": " + EngineJson({"www.two.example/", "www.one.example/", "www.x.example/"}) +
        ", \"google\": " + EngineJson({"www.two.example/", "www.one.example/", "www.x.example/"}) +
        "}, \"routes\": [{\"match\": {\"host\": \"www.google.co.jp\", \"query\": {\"q\": \"def\"}}, \"status\": 503}]}";
};

TEST_F(AutomaticRunTest, RunsEveryItemAtTheTimeTellsItsEndQuietlyAndRetriesTheFailedItem) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(engineConfig));
    WriteSettings("1", "自動実行日=20261214\r\n");
    // The run before: one rank of each kind of move, and two engines never run
    // (one of them fails now: a first run's error is an error all the same).
    WriteFile("KOVANTIS_history.csv",
              HistoryHeaderLine() + EarlierLine(items[0], EngineYahoo, "5") + EarlierLine(items[0], EngineGoogle, "1") +
                  EarlierLine(items[1], EngineYahoo, "-") + EarlierLine(items[2], EngineYahoo, "4"));
    std::string dayWhileRunning;
    std::vector<std::string> retried;
    bool beforeTime = true, retryEarly = true, fourthRetry = true;
    ui.Then([&](HeadlessBackend& b) {
        b.FireTimer(TIMER_SCHEDULE);
        beforeTime = RunArmed(b);
        gNow = At(9, 0, 5);
        b.FireTimer(TIMER_SCHEDULE);
        ASSERT_TRUE(RunArmed(b));
        dayWhileRunning = Detail("自動実行日");
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        // Not yet half an hour: the failed item waits.
        gNow = At(9, 29, 0);
        b.FireTimer(TIMER_SCHEDULE);
        retryEarly = RunArmed(b);
        for (int retry = 1; retry <= 3; ++retry) {
            gNow = At(9, 30 * retry, 10);
            b.FireTimer(TIMER_SCHEDULE);
            ASSERT_TRUE(RunArmed(b)) << retry;
            ASSERT_GT(FireRunTimerToEnd(b), 0);
            retried.push_back(Detail("自動実行結果"));
        }
        gNow = At(11, 30, 10);
        b.FireTimer(TIMER_SCHEDULE);
        fourthRetry = RunArmed(b);
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(beforeTime);
    EXPECT_EQ(dayWhileRunning, "20261215");  // written when the run started
    EXPECT_FALSE(retryEarly);
    EXPECT_FALSE(fourthRetry);
    // Every item once, then three times the failed one alone.
    EXPECT_EQ(KeywordsAsked(engine), "abc abc def def ghi ghi def def def def def def");
    EXPECT_EQ(retried, (std::vector<std::string>{"エラー", "エラー", "エラー"}));
    EXPECT_EQ(Detail("自動実行日"), "20261215");
    EXPECT_EQ(HistoryLineCount(), 1 + 4 + 6 + 3 * 2);
    EXPECT_TRUE(ui.messageBoxes.empty());
    ASSERT_EQ(gNotices.size(), 4u);
    // Up: one on Yahoo! (5 → 2), two on Yahoo! (- → 1); down: one on Google
    // (1 → 2), three on Yahoo! (4 → -); the error: two on Google, its first run. Three on Google ran first.
    EXPECT_EQ(gNotices[0],
              "Kovantis|順位を確認しました：3項目（上昇2・下降2・エラー1）\n圏外になりました：三\n0000002 Google "
              "1～10件目：HTTP 503");
    EXPECT_EQ(gNotices[3],
              "Kovantis|順位を確認しました：1項目（上昇0・下降0・エラー1）\n0000002 Google 1～10件目：HTTP 503");
    EXPECT_EQ(U(TrayRecord.tip), "Kovantis 次回 12/16 09:00／前回 12/15 1項目 エラー1");
    // The settings written at the end keep what the runs wrote.
    EXPECT_EQ(Detail("項目間隔"), "0");
    EXPECT_EQ(Detail("自動実行日"), "20261215");
}

// The notice names the largest falls after its counts, with the threshold of
// the settings: the fall out of the top ten first, then the one to 「-」; a
// fall narrower than the threshold, and any run that failed, was unsure or
// came first, is not named.
TEST_F(AutomaticRunTest, TheNoticeNamesTheLargestFallsOfTheRun) {
    // One at 25, three at 2 and two nowhere within the 30 results.
    std::vector<std::string> entries;
    for (int i = 1; i <= 30; ++i) entries.push_back("www.f" + std::to_string(i) + ".example/");
    entries[24] = "www.one.example/";
    entries[1] = "www.three.example/";
    std::string list = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) list += (i ? "," : "") + FakeEngine::JsonString(entries[i]);
    const std::string engineJson = "{\"total\": 30, \"entries\": " + list + "]}";
    FakeEngine engine;
    ASSERT_TRUE(engine.Start("{\"engines\": {\"yahoo\": " + engineJson + ", \"google\": " + engineJson + "}}"));
    WriteFile("KOVANTIS.ini", S("[実行]\r\n方法=1\r\n時=9\r\n分=00\r\n検索範囲=30\r\n[詳細]\r\n項目間隔=0\r\n"
                                "自動実行日=20261214\r\n変動通知幅=14\r\n"));
    WriteFile("KOVANTIS_history.csv",
              HistoryHeaderLine() + EarlierLine(items[0], EngineYahoo, "3") +
                  EarlierLine(items[0], EngineGoogle, "12") + EarlierLine(items[1], EngineYahoo, "40") +
                  EarlierLine(items[1], EngineGoogle, "13?") + EarlierLine(items[2], EngineYahoo, "エラー"));
    ui.Then([&](HeadlessBackend& b) {
        gNow = At(9, 0, 5);
        b.FireTimer(TIMER_SCHEDULE);
        ASSERT_TRUE(RunArmed(b));
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        b.Close();
    });
    RunApp();
    ASSERT_EQ(gNotices.size(), 1u);
    // 一: Yahoo! 3 → 25 leaves the top ten, Google 12 → 25 falls 13, under 14;
    // 二: Yahoo! 40 → -, Google 13? → - (a fall in the counts, never named); 三: an
    // error before, a first run.
    EXPECT_EQ(gNotices[0],
              "Kovantis|"
              "順位を確認しました：3項目（上昇0・下降4・エラー0）\nトップ10から外れました：一\n圏外になりました：二");
}

TEST_F(AutomaticRunTest, CatchUpAtStartButNeverTwiceADayNorAfterChoosingAutoLate) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(engineConfig));
    struct Case {
        const char* what;
        const char* mode;
        const char* detail;
        bool chooseAuto;
        bool runs;
    };
    const Case cases[] = {
        {"started after the time", "1", "自動実行日=20261214\r\n", false, true},
        {"started after today's run", "1", "自動実行日=20261215\r\n自動実行結果=停止\r\n", false, false},
        {"any automatic mode number", "2", "", false, true},
        {"automatic chosen after the time", "0", "自動実行日=20261214\r\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gNow = At(10, 0);
        WriteSettings(c.mode, c.detail);
        bool armed = false;
        ui.Then([&](HeadlessBackend& b) {
            if (c.chooseAuto) b.Click(IDC_AUTO);
            b.FireTimer(TIMER_SCHEDULE);
            armed = RunArmed(b);
            if (armed) {
                // A stop before the first page: no message box, the slot stays done.
                b.Click(IDC_STOP);
                FireRunTimerToEnd(b);
                gNow = At(10, 1);
                b.FireTimer(TIMER_SCHEDULE);
                EXPECT_FALSE(RunArmed(b));
            }
            b.Close();
        });
        RunApp();
        EXPECT_EQ(armed, c.runs);
        EXPECT_TRUE(ui.messageBoxes.empty());
        if (c.runs) {
            EXPECT_EQ(Detail("自動実行日"), "20261215");
            EXPECT_EQ(Detail("自動実行結果"), "停止");
        }
        EXPECT_EQ(Detail("方法"), c.chooseAuto ? "1" : c.mode);
    }
    EXPECT_TRUE(engine.Requests().empty());
}

TEST_F(AutomaticRunTest, AnOpenDialogOrAManualRunDelaysTheSlot) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(engineConfig));
    WriteSettings("1", "自動実行日=20261214\r\n");
    bool armedUnderDialog = true, armedDuringManualRun = true, armedAfter = false;
    ui.Then([&](HeadlessBackend& b) {
        gNow = At(9, 0, 5);
        b.Click(IDC_NEW_ITEM);  // the item dialog opens; the next step runs inside it
    });
    ui.Then([&](HeadlessBackend& b) {
        b.FireTimer(TIMER_SCHEDULE, b.Main());
        armedUnderDialog = RunArmed(b);
        b.Close();  // the item dialog, cancelled
    });
    ui.Then([&](HeadlessBackend& b) {
        b.Click(IDC_RUN);  // a manual run of the first item
        b.FireTimer(TIMER_SCHEDULE);
        armedDuringManualRun = Detail("自動実行日") != "20261214";
        FireRunTimerToEnd(b);
        b.FireTimer(TIMER_SCHEDULE);
        armedAfter = RunArmed(b);
        FireRunTimerToEnd(b);
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(armedUnderDialog);
    EXPECT_FALSE(armedDuringManualRun);
    EXPECT_TRUE(armedAfter);
    EXPECT_EQ(KeywordsAsked(engine), "abc abc abc abc def def ghi ghi");
    // The manual run's end message alone.
    EXPECT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(Detail("自動実行結果"), "エラー");
}

// The recorded day never silences the schedule: a day after today (a clock
// that was ahead, a file from another machine) or no date at all counts as
// not run today. Today's slot runs once, and the day written is today's.
TEST_F(AutomaticRunTest, ARecordedDayAfterTodayOrNotADateCountsAsNotRunToday) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(engineConfig));
    for (const char* stored :
         {"20261220", "20261216", "99999999999999999999", "garbage", "20261301", "2026121", "-20261214", ""}) {
        SCOPED_TRACE(stored);
        gNow = At(10, 0);
        WriteSettings("1", std::string("自動実行日=") + stored + "\r\n");
        bool armed = false, again = true;
        ui.Then([&](HeadlessBackend& b) {
            b.FireTimer(TIMER_SCHEDULE);
            armed = RunArmed(b);
            b.Click(IDC_STOP);
            FireRunTimerToEnd(b);
            gNow = At(10, 1);
            b.FireTimer(TIMER_SCHEDULE);
            again = RunArmed(b);
            b.Close();
        });
        RunApp();
        EXPECT_TRUE(armed);
        EXPECT_FALSE(again);
        EXPECT_EQ(Detail("自動実行日"), "20261215");
    }

    // A clock two days ahead, then put right while the program runs: the
    // day it shows then runs once all the same.
    gNow = kDay + 2 * 86400 + 10 * 3600;
    WriteSettings("1", "自動実行日=20261214\r\n");
    std::vector<std::string> days;
    ui.Then([&](HeadlessBackend& b) {
        for (const std::int64_t now : {kDay + 2 * 86400 + 10 * 3600, At(10, 0), At(10, 1)}) {
            gNow = now;
            b.FireTimer(TIMER_SCHEDULE);
            if (!RunArmed(b)) continue;
            days.push_back(Detail("自動実行日"));
            b.Click(IDC_STOP);
            FireRunTimerToEnd(b);
        }
        b.Close();
    });
    RunApp();
    EXPECT_EQ(days, (std::vector<std::string>{"20261217", "20261215"}));
    EXPECT_TRUE(engine.Requests().empty());
}

// An hour or minute from the file is checked as a typed one is: the
// schedule waits for a valid time, the tray tip says so, and the warning
// shows once, when the window is first seen.
TEST_F(AutomaticRunTest, AnInvalidStoredTimeWaitsSaysSoInTheTipAndIsPointedOutOnce) {
    struct Case {
        const char* hour;
        const char* minute;
        const char* warning;  // UTF-8
    };
    const Case cases[] = {
        {"99", "00", "時は0～23の数字で入力して下さい。"},
        {"9", "-1", "分は0～59の数字で入力して下さい。"},
        {"", "", "時は0～23の数字で入力して下さい。"},
    };
    const std::string waiting = "Kovantis 自動：時刻を確認して下さい";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hour) + ":" + c.minute);
        ui.messageBoxes.clear();
        gNow = At(10, 0);
        WriteFile("KOVANTIS.ini", S(std::string("[実行]\r\n方法=1\r\n時=") + c.hour + "\r\n分=" + c.minute +
                                    "\r\n[詳細]\r\n項目間隔=0\r\n自動実行日=20261214\r\n"));
        bool armed = true;
        std::string tipWaiting, tipAfter, tipInTray;
        std::size_t boxesAfterFirstPicture = 0;
        ui.Then([&](HeadlessBackend& b) {
            b.FireTimer(TIMER_SCHEDULE);
            armed = RunArmed(b);
            tipWaiting = U(TrayRecord.tip);
            b.FirstPicture();
            b.FirstPicture();
            boxesAfterFirstPicture = b.messageBoxes.size();
            b.TypeUtf8(IDC_HOUR, "10");
            b.TypeUtf8(IDC_MINUTE, "30");
            tipAfter = U(TrayRecord.tip);
            b.Close();
        });
        RunApp();
        EXPECT_FALSE(armed);
        EXPECT_EQ(tipWaiting, waiting);
        EXPECT_EQ(tipAfter, "Kovantis 次回 12/15 10:30");
        EXPECT_EQ(boxesAfterFirstPicture, 1u);
        ASSERT_EQ(ui.messageBoxes.size(), 1u);
        EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), c.warning);
        EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "入力エラー");
        // The valid time typed was written at once, and the close keeps it.
        EXPECT_EQ(Detail("時"), "10");
        EXPECT_EQ(Detail("分"), "30");
    }
}

// The icon in the tray shows the waiting tip, and the tip it goes back to
// once a valid time is typed.
TEST_F(AutomaticRunTest, TheIconInTheTrayIsToldWhenTheTimeIsPutRight) {
    WriteFile("KOVANTIS.ini", S("[実行]\r\n方法=1\r\n時=99\r\n分=00\r\nタスクトレイ=1\r\n[詳細]\r\n項目間隔=0\r\n"));
    std::vector<std::string> tips;
    ui.Then([&](HeadlessBackend& b) {
        b.FirstPicture();
        ASSERT_TRUE(b.FireTimer(TIMER_TO_TRAY));
        ASSERT_FALSE(b.trayEvents.empty());
        tips.push_back(U(b.trayEvents.back().tip));
        b.TypeUtf8(IDC_HOUR, "9");
        tips.push_back(U(b.trayEvents.back().tip));
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(ui.scriptExhausted);
    EXPECT_EQ(tips, (std::vector<std::string>{"Kovantis 自動：時刻を確認して下さい", "Kovantis 次回 12/15 09:00"}));
    EXPECT_EQ(Detail("時"), "9");
}

// Never over a start hidden in the tray: the warning waits for the window to come back.
TEST_F(AutomaticRunTest, AnInvalidStoredTimeIsPointedOutWhenAWindowStartedInTheTrayComesBack) {
    WriteFile("KOVANTIS.ini", S("[実行]\r\n方法=1\r\n時=99\r\n分=00\r\nタスクトレイ=1\r\n[詳細]\r\n項目間隔=0\r\n"));
    std::size_t boxesHidden = 99;
    std::vector<std::string> tips;
    ui.Then([&](HeadlessBackend& b) {
        b.FirstPicture();
        ASSERT_TRUE(b.FireTimer(TIMER_TO_TRAY));
        boxesHidden = b.messageBoxes.size();
        ASSERT_FALSE(b.trayEvents.empty());
        tips.push_back(U(b.trayEvents.back().tip));
        b.MouseMove(WM_LBUTTONDBLCLK, 0);
        b.Close();
    });
    RunApp();
    EXPECT_EQ(boxesHidden, 0u);
    EXPECT_EQ(tips, (std::vector<std::string>{"Kovantis 自動：時刻を確認して下さい"}));
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "時は0～23の数字で入力して下さい。");
}

// Stopped after its first item: the notice and the tip count the item searched
// and say how far the run got.
TEST_F(AutomaticRunTest, AStoppedRunCountsOnlyTheItemsSearched) {
    FakeEngine engine;
    // The second item's first page never comes.
    ASSERT_TRUE(engine.Start(
        "{\"engines\": {\"yahoo\": " + EngineJson({"www.two.example/", "www.one.example/", "www.x.example/"}) +
        ", \"google\": " + EngineJson({"www.two.example/", "www.one.example/", "www.x.example/"}) +
        "}, \"routes\": [{\"match\": {\"host\": \"search.yahoo.co.jp\", \"query\": {\"p\": \"def\"}}, "
        "\"delayMs\": 600000}]}"));
    WriteSettings("1", "自動実行日=20261214\r\n");
    WriteFile("KOVANTIS_history.csv", HistoryHeaderLine() + EarlierLine(items[0], EngineYahoo, "5"));
    ui.Then([&](HeadlessBackend& b) {
        gNow = At(9, 0, 5);
        b.FireTimer(TIMER_SCHEDULE);
        ASSERT_TRUE(RunArmed(b));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (KeywordsAsked(engine).find("def") == std::string::npos && std::chrono::steady_clock::now() < limit) {
            b.FireTimer(TIMER_RUN);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_NE(KeywordsAsked(engine).find("def"), std::string::npos);
        b.Click(IDC_STOP);
        ASSERT_GT(FireRunTimerToEnd(b), 0);
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(ui.scriptExhausted);
    EXPECT_TRUE(ui.messageBoxes.empty());
    ASSERT_EQ(gNotices.size(), 1u);
    // One item of three searched; Yahoo! rose from 5 to 2.
    EXPECT_EQ(gNotices[0], "Kovantis|順位を確認しました：3項目中1項目で停止（上昇1・下降0・エラー0）");
    EXPECT_EQ(U(TrayRecord.tip), "Kovantis 次回 12/16 09:00／前回 12/15 3項目中1項目で停止 エラー0");
    EXPECT_EQ(Detail("自動実行結果"), "停止");
}

}  // namespace
