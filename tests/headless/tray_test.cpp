// The tray: hiding on minimise, start in the tray, the icon's double-click.
#include "app/tray.h"

#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

class TrayTest : public ProgramFixture {
protected:
    void StartInTraySettings(const char* mode, const char* tray) const {
        WriteFile("KOVANTIS.ini", S(std::string("[実行]\r\n方法=") + mode + "\r\nタスクトレイ=" + tray + "\r\n"));
    }
    static void ExpectShown(const HeadlessWindow* w) {
        EXPECT_TRUE(w->windowVisible);
        EXPECT_FALSE(w->minimized);
    }
    static UINT Op(const HeadlessBackend& b, std::size_t i) {
        return i < b.trayEvents.size() ? b.trayEvents[i].op : 99;
    }
};

TEST_F(TrayTest, MinimiseHidesInTheTrayAndDoubleClickRestores) {
    ui.Then([](HeadlessBackend& b) {
        const HeadlessWindow* w = b.Main();
        EXPECT_EQ(TrayRecord.ownerWindow, static_cast<void*>(&w->dialog));
        EXPECT_EQ(TrayRecord.iconId, 1u);
        EXPECT_EQ(TrayRecord.flags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
        EXPECT_EQ(TrayRecord.callbackMessage, WM_MOUSEMOVE);
        EXPECT_EQ(TrayRecord.icon, b.LoadAppIcon(16));

        b.Minimize();
        EXPECT_FALSE(w->windowVisible);
        EXPECT_TRUE(w->minimized);
        EXPECT_TRUE(b.trayIconShown);
        ASSERT_EQ(b.trayEvents.size(), 1u);
        EXPECT_EQ(b.trayEvents[0].op, NIM_ADD);
        EXPECT_EQ(b.trayEvents[0].tip, "Kovantis");

        // Single and right clicks on the icon do nothing; y is not looked at.
        for (UINT x : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK - 1, WM_LBUTTONDBLCLK + 1, 0x0206u})
            b.MouseMove(x, 0);
        EXPECT_FALSE(w->windowVisible);
        EXPECT_EQ(b.trayEvents.size(), 1u);

        b.MouseMove(WM_LBUTTONDBLCLK, 77);
        ExpectShown(w);
        EXPECT_EQ(w->foregroundCount, 1);
        EXPECT_FALSE(b.trayIconShown);
        EXPECT_EQ(Op(b, 1), NIM_DELETE);
        EXPECT_EQ(b.trayEvents[1].tip, "Kovantis");

        // Every minimise goes to the tray again.
        b.Minimize();
        EXPECT_FALSE(w->windowVisible);
        EXPECT_TRUE(b.trayIconShown);
        b.MouseMove(WM_LBUTTONDBLCLK, 0);
        ExpectShown(w);
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(ui.scriptExhausted);
}

// A second start asks this one to come forward: from the tray, from the
// taskbar where there is no tray, or from behind other windows.
TEST_F(TrayTest, ASecondStartBringsTheWindowForwardFromWhereverItIs) {
    ui.Then([](HeadlessBackend& b) {
        const HeadlessWindow* w = b.Main();
        ASSERT_TRUE(b.FireTimer(TIMER_SECOND_START));
        EXPECT_EQ(w->foregroundCount, 0);  // nobody asked

        b.Minimize();
        ASSERT_TRUE(b.trayIconShown);
        ASSERT_TRUE(platform::KnockOnOwner("KOVANTIS_Quellbarrow_App"));
        ASSERT_TRUE(platform::KnockOnOwner("KOVANTIS_Quellbarrow_App"));
        EXPECT_FALSE(w->windowVisible);  // not before the window looks
        b.FireTimer(TIMER_SECOND_START);
        ExpectShown(w);
        EXPECT_FALSE(b.trayIconShown);
        EXPECT_EQ(Op(b, 1), NIM_DELETE);
        EXPECT_EQ(w->foregroundCount, 1);
        b.FireTimer(TIMER_SECOND_START);  // two knocks, one coming forward
        EXPECT_EQ(w->foregroundCount, 1);

        // Shown already: brought to the front only, the tray left alone.
        ASSERT_TRUE(platform::KnockOnOwner("KOVANTIS_Quellbarrow_App"));
        b.FireTimer(TIMER_SECOND_START);
        ExpectShown(w);
        EXPECT_EQ(w->foregroundCount, 2);
        EXPECT_EQ(b.trayEvents.size(), 2u);

        // Minimised where the desktop has no tray.
        b.trayAvailable = false;
        b.Minimize();
        EXPECT_TRUE(w->minimized);
        ASSERT_TRUE(platform::KnockOnOwner("KOVANTIS_Quellbarrow_App"));
        b.FireTimer(TIMER_SECOND_START);
        ExpectShown(w);
        EXPECT_EQ(w->foregroundCount, 3);
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(ui.scriptExhausted);
}

TEST_F(TrayTest, PointerAtX515OverAShownWindowChangesNothing) {
    ui.Then([](HeadlessBackend& b) {
        b.MouseMove(WM_LBUTTONDBLCLK, 10);
        ExpectShown(b.Main());
        EXPECT_FALSE(b.trayIconShown);
        EXPECT_FALSE(b.Main()->ended);
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(ui.scriptExhausted);
}

TEST_F(TrayTest, StartsInTheTrayOnlyInAutoModeWithTheOption) {
    struct {
        const char* mode;
        const char* tray;
        bool armed;
    } cases[] = {
        {"1", "1", true}, {"1", "0", false}, {"0", "1", false}, {"2", "1", true}};  // any mode but 0 is automatic
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + "/" + c.tray);
        StartInTraySettings(c.mode, c.tray);
        ui.trayEvents.clear();
        ui.Then([&](HeadlessBackend& b) {
            HeadlessWindow* w = b.Main();
            ExpectShown(w);  // shown first
            EXPECT_EQ(w->timers.count(TIMER_TO_TRAY), c.armed ? 1u : 0u);
            if (!c.armed) return;
            EXPECT_EQ(w->timers.at(TIMER_TO_TRAY), 100u);
            ASSERT_TRUE(b.FireTimer(TIMER_TO_TRAY));
            EXPECT_FALSE(w->windowVisible);
            EXPECT_FALSE(w->minimized);
            EXPECT_TRUE(b.trayIconShown);
            EXPECT_EQ(w->timers.count(TIMER_TO_TRAY), 0u);  // fires once
            b.MouseMove(WM_LBUTTONDBLCLK, 0);
            ExpectShown(w);
            EXPECT_FALSE(b.trayIconShown);
        });
        ui.Then([](HeadlessBackend& b) { b.Close(); });
        RunApp();
        EXPECT_FALSE(ui.scriptExhausted);
    }
}

TEST_F(TrayTest, WithoutATrayTheWindowIsNeverHidden) {
    ui.trayAvailable = false;
    StartInTraySettings("1", "1");
    ui.Then([](HeadlessBackend& b) {
        HeadlessWindow* w = b.Main();
        ASSERT_TRUE(b.FireTimer(TIMER_TO_TRAY));
        ExpectShown(w);
        EXPECT_EQ(w->timers.count(TIMER_TO_TRAY), 0u);

        b.Minimize();  // minimises as an ordinary window
        EXPECT_TRUE(w->windowVisible);
        EXPECT_TRUE(w->minimized);
        b.MouseMove(WM_LBUTTONDBLCLK, 0);
        ExpectShown(w);
        b.Close();
    });
    RunApp();
    EXPECT_TRUE(ui.trayEvents.empty());
    EXPECT_FALSE(ui.scriptExhausted);
}

TEST_F(TrayTest, RefusedIconLeavesTheWindowShown) {
    StartInTraySettings("1", "1");
    ui.trayIconShown = true;  // the shell refuses a second icon of the same id
    ui.Then([](HeadlessBackend& b) {
        HeadlessWindow* w = b.Main();
        ASSERT_TRUE(b.FireTimer(TIMER_TO_TRAY));
        ExpectShown(w);
        b.Minimize();
        EXPECT_TRUE(w->windowVisible);
        EXPECT_TRUE(w->minimized);
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(ui.scriptExhausted);
}

}  // namespace
