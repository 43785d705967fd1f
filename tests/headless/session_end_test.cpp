// The end of the session, as the window hears of it (WM_QUERYENDSESSION,
// then WM_ENDSESSION; a signal on Linux comes the same way): everything a
// close writes is written, and the lock, the guard and the tray icon let go,
// before the handler returns; a run under way ends as 停止 ends it.
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "app/tray.h"
#include "tests/support/fake_engine.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

class SessionEndTest : public ProgramFixture {
protected:
    std::string Value(const std::string& key) const {
        const std::string text = U(ReadFile("KOVANTIS.ini"));
        const std::size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos) return "(none)";
        const std::size_t start = at + key.size() + 2;
        return text.substr(start, text.find_first_of("\r\n", start) - start);
    }
    int HistoryLineCount() const {
        std::istringstream in(ReadFile("KOVANTIS_history.csv"));
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
};

TEST_F(SessionEndTest, TheSettingsAreWrittenAndTheLockGuardAndTrayIconLetGoBeforeTheHandlerReturns) {
    WriteFile("KOVANTIS.ini", S("[実行]\r\n方法=0\r\n時=9\r\n分=30\r\n"));
    LRESULT mayEnd = 0;
    std::string afterQuery, hourAfterEnd, placeAfterEnd;
    bool iconBefore = false, iconAfter = true, lockAfter = true, guardAfter = true, open = false;
    ui.Then([&](HeadlessBackend& b) {
        b.Click(IDC_AUTO);
        // Invalid: not written as it is typed, but written as a close writes it.
        b.TypeUtf8(IDC_HOUR, "25");
        b.Minimize();
        iconBefore = b.trayIconShown;
        mayEnd = b.Main()->dialog.SendMessage(WM_QUERYENDSESSION);
        afterQuery = Value("時");
        // Told the session goes on after all: nothing ends.
        b.Main()->dialog.SendMessage(WM_ENDSESSION, FALSE);
        open = ProgramDirLock != nullptr && b.trayIconShown;
        b.Main()->dialog.SendMessage(WM_ENDSESSION, TRUE);
        hourAfterEnd = Value("時");
        placeAfterEnd = Value("主画面");
        iconAfter = b.trayIconShown;
        lockAfter = ProgramDirLock != nullptr;
        guardAfter = SingleInstanceMutex != nullptr;
    });
    RunApp();
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_FALSE(ui.scriptExhausted);
    EXPECT_EQ(mayEnd, TRUE);
    EXPECT_EQ(afterQuery, "25");
    EXPECT_TRUE(iconBefore);
    EXPECT_TRUE(open);
    EXPECT_EQ(hourAfterEnd, "25");
    EXPECT_EQ(placeAfterEnd, "40,40,803,459,0");
    EXPECT_FALSE(iconAfter);
    EXPECT_FALSE(lockAfter);
    EXPECT_FALSE(guardAfter);
    EXPECT_EQ(Value("方法"), "1");
    EXPECT_EQ(Value("分"), "30");
}

// A run waiting for a page that never comes: the page is abandoned at once,
// and the item done keeps its history lines, as for 停止.
TEST_F(SessionEndTest, ARunUnderWayEndsAsStopEndsIt) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(
        "{\"routes\": [{\"match\": {\"host\": \"search.yahoo.co.jp\", \"query\": {\"p\": \"def\"}}, \"delayMs\": "
        "600000}]}"));
    WriteFile("KOVANTIS.bin", RecordsBytes({MakeRecord(1, 1, "一", "one.example", "abc"),
                                            MakeRecord(2, 1, "二", "two.example", "def")}));
    WriteFile("KOVANTIS.ini", S("[実行]\r\n方法=0\r\n[詳細]\r\n項目間隔=0\r\n"));
    double seconds = 99;
    ui.Then([&](HeadlessBackend& b) {
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_ALL));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (KeywordsAsked(engine).find("def") == std::string::npos && std::chrono::steady_clock::now() < limit) {
            b.FireTimer(TIMER_RUN);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto start = std::chrono::steady_clock::now();
        b.Main()->dialog.SendMessage(WM_QUERYENDSESSION);
        b.Main()->dialog.SendMessage(WM_ENDSESSION, TRUE);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    RunApp();
    EXPECT_LT(seconds, 2.0);
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(KeywordsAsked(engine), "abc abc def");
    // The first item's two engines; nothing of the second.
    EXPECT_EQ(HistoryLineCount(), 1 + 2);
    EXPECT_EQ(Value("項目間隔"), "0");
    EXPECT_NE(Value("主画面"), "(none)");
}

}  // namespace
