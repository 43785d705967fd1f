// Run options: read from the settings file at start-up, shown in the window,
// changed by the radios and the MAX box, written back at shutdown.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/odd_files.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

const int kAutoControls[] = {IDC_HOUR, IDC_MINUTE, IDC_HOUR_LABEL, IDC_MINUTE_LABEL, IDC_AUTO_GROUP, IDC_START_IN_TRAY};

class RunOptionsTest : public ProgramFixture {
protected:
    // A settings file with one section "実行" (keys and values in UTF-8 here).
    static std::string Settings(const std::vector<std::pair<std::string, std::string>>& keys) {
        std::string text = "[実行]\r\n";
        for (const auto& [k, v] : keys) text += k + "=" + v + "\r\n";
        return S(text);
    }
    // The settings file as the shutdown writes it into an empty directory.
    static std::string Written(const std::string& mode, const std::string& hour, const std::string& minute,
                               const std::string& tray, const std::string& max, const std::string& range,
                               const std::string& interval = "5", const std::string& place = "40,40,803,459,0") {
        return Settings({{"方法", mode},
                         {"時", hour},
                         {"分", minute},
                         {"タスクトレイ", tray},
                         {"検索", max},
                         {"検索範囲", range}}) +
               S("[詳細]\r\n項目間隔=" + interval + "\r\n主画面=" + place + "\r\n");
    }
    static bool AutoControlsVisible(const HeadlessWindow* w, bool visible) {
        return std::all_of(std::begin(kAutoControls), std::end(kAutoControls),
                           [&](int id) { return w->controls.at(id).visible == visible; });
    }
    static void ForceClick(HeadlessBackend& b, int id) {
        // Reaches the handler even where the control is disabled.
        b.Main()->dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED));
    }
    bool TrayTimerArmed() const {
        const auto& h = mainWindow->timerHistory;
        return std::find(h.begin(), h.end(), TIMER_TO_TRAY) != h.end();
    }
};

// A first start (no settings file yet) searches to the full depth: MAX is
// checked, the range greyed, and the close writes 検索=1. A file without the
// key keeps the unchecked box.
TEST_F(RunOptionsTest, NoSettingsFileGivesManualModeAndShutdownCreatesTheFile) {
    int runMode = -1;
    bool fileDuringRun = true;
    ui.Then([&](HeadlessBackend& b) {
        runMode = MainDlg()->ProgramSettings().RunMode();
        fileDuringRun = Exists("KOVANTIS.ini");
        b.Close();
    });
    RunApp();
    EXPECT_EQ(runMode, 0);
    EXPECT_FALSE(fileDuringRun);
    const auto& c = mainWindow->controls;
    EXPECT_EQ(c.at(IDC_MANUAL).check, 1);
    EXPECT_EQ(c.at(IDC_AUTO).check, 0);
    EXPECT_TRUE(AutoControlsVisible(mainWindow, false));
    EXPECT_EQ(c.at(IDC_START_IN_TRAY).check, 0);
    EXPECT_EQ(c.at(IDC_SEARCH_MAX).check, 1);
    EXPECT_FALSE(c.at(IDC_RANGE).enabled);
    EXPECT_EQ(c.at(IDC_RANGE).text, "");
    EXPECT_TRUE(c.at(IDC_RUN).enabled);
    EXPECT_FALSE(TrayTimerArmed());
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), Written("0", "", "", "0", "1", ""));

    // The file is there now, and a file that has no 検索 keeps the box unchecked.
    WriteFile("KOVANTIS.ini", S("[実行]\r\n方法=0\r\n"));
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(mainWindow->controls.at(IDC_SEARCH_MAX).check, 0);
    EXPECT_TRUE(mainWindow->controls.at(IDC_RANGE).enabled);
}

TEST_F(RunOptionsTest, StoredValuesAreShownAndWrittenBackAsTheyStand) {
    WriteFile("KOVANTIS.ini", Written("0", "１２", "30", "1", "0", "５０件"));
    ui.Then([&](HeadlessBackend& b) {
        const auto& c = b.Main()->controls;
        EXPECT_EQ(U(c.at(IDC_HOUR).text), "１２");
        EXPECT_EQ(c.at(IDC_MINUTE).text, "30");
        EXPECT_EQ(U(c.at(IDC_RANGE).text), "５０件");
        EXPECT_EQ(c.at(IDC_START_IN_TRAY).check, 1);
        EXPECT_EQ(MainDlg()->ProgramSettings().Value().startInTray, 1);
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(TrayTimerArmed());  // manual mode
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), Written("0", "１２", "30", "1", "0", "５０件"));
}

TEST_F(RunOptionsTest, SearchMaxStoredDisablesTheRangeUntilUnchecked) {
    WriteFile("KOVANTIS.ini", Settings({{"検索", "1"}, {"検索範囲", "30"}}));
    ui.Then([&](HeadlessBackend& b) {
        const auto& c = b.Main()->controls;
        EXPECT_EQ(c.at(IDC_SEARCH_MAX).check, 1);
        EXPECT_FALSE(c.at(IDC_RANGE).enabled);
        EXPECT_EQ(c.at(IDC_RANGE).text, "30");
        b.Click(IDC_SEARCH_MAX);
        EXPECT_EQ(MainDlg()->ProgramSettings().SearchToMax(), 0);
        EXPECT_TRUE(c.at(IDC_RANGE).enabled);
        EXPECT_EQ(c.at(IDC_RANGE).text, "30");
        b.Click(IDC_SEARCH_MAX);
        EXPECT_EQ(MainDlg()->ProgramSettings().SearchToMax(), 1);
        EXPECT_FALSE(c.at(IDC_RANGE).enabled);
        b.Click(IDC_SEARCH_MAX);
        b.Close();
    });
    RunApp();
    EXPECT_EQ(ReadFile("KOVANTIS.ini"),
              S("[実行]\r\n検索=0\r\n検索範囲=30\r\n方法=0\r\n時=\r\n分=\r\nタスクトレイ=0\r\n[詳細]\r\n項目間隔=5\r\n"
                "主画面=40,40,803,459,0\r\n"));
}

TEST_F(RunOptionsTest, ModeRadiosSwitchBothWaysAnyNumberOfTimes) {
    WriteFile("KOVANTIS.ini", Written("1", "9", "30", "0", "0", ""));
    ui.Then([&](HeadlessBackend& b) {
        const auto& c = b.Main()->controls;
        EXPECT_EQ(c.at(IDC_AUTO).check, 1);
        EXPECT_TRUE(c.at(IDC_AUTO).enabled);
        EXPECT_EQ(c.at(IDC_MANUAL).check, 0);
        EXPECT_TRUE(AutoControlsVisible(b.Main(), true));
        EXPECT_TRUE(c.at(IDC_RUN).enabled);
        b.Click(IDC_AUTO);  // already automatic: nothing changes
        EXPECT_TRUE(c.at(IDC_RUN).enabled);

        for (int round = 0; round < 2; ++round) {
            b.Click(IDC_MANUAL);
            EXPECT_EQ(MainDlg()->ProgramSettings().RunMode(), 0);
            EXPECT_EQ(c.at(IDC_MANUAL).check, 1);
            EXPECT_EQ(c.at(IDC_AUTO).check, 0);
            EXPECT_TRUE(AutoControlsVisible(b.Main(), false));
            EXPECT_TRUE(c.at(IDC_RUN).enabled);
            b.Click(IDC_AUTO);
            EXPECT_EQ(MainDlg()->ProgramSettings().RunMode(), 1);
            EXPECT_EQ(c.at(IDC_MANUAL).check, 0);
            EXPECT_EQ(c.at(IDC_AUTO).check, 1);
            EXPECT_TRUE(AutoControlsVisible(b.Main(), true));
            // A manual run stays possible in automatic mode.
            EXPECT_TRUE(c.at(IDC_RUN).enabled);
        }
        b.Click(IDC_MANUAL);
        b.Close();
    });
    RunApp();
    EXPECT_TRUE(ui.messageBoxes.empty());  // 9:30 is a valid time
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), Written("0", "9", "30", "0", "0", ""));
}

// Invalid hours and minutes are pointed out when 自動 is chosen and when the
// focus moves on from the field inside the window; never when it leaves the
// window, nor for 手動.
// Choosing 自動 with a time still to be given shows no box: the focus goes to
// 時, and the warning comes as the focus leaves a field that is wrong.
TEST_F(RunOptionsTest, ChoosingAutoWithAnInvalidTimeMovesTheFocusToTheHourAndLeavingAFieldWarns) {
    struct Case {
        const char* hour;
        const char* minute;
        bool hourWrong, minuteWrong;  // warned of on leaving 時 for 分, and 分 for the list
    };
    const Case cases[] = {
        {"9", "30", false, false}, {"0", "", false, false},   {"23", "59", false, false},
        {"", "0", true, false},    {"24", "0", true, false},  {"９", "0", true, false},
        {"9", "60", false, true},  {"9", "005", false, true}, {"x", "x", true, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.hour) + ":" + tc.minute);
        ui.messageBoxes.clear();
        WriteFile("KOVANTIS.ini", Written("0", "", "", "0", "0", ""));
        ui.Then([&](HeadlessBackend& b) {
            b.TypeUtf8(IDC_HOUR, tc.hour);
            b.TypeUtf8(IDC_MINUTE, tc.minute);
            b.Focus(IDC_AUTO);
            b.Click(IDC_AUTO);
            EXPECT_EQ(MainDlg()->ProgramSettings().RunMode(), 1);  // chosen all the same
            EXPECT_TRUE(b.messageBoxes.empty());
            EXPECT_EQ(b.Main()->focused, tc.hourWrong || tc.minuteWrong ? IDC_HOUR : IDC_AUTO);
            b.Focus(IDC_MINUTE);
            b.Focus(IDC_ITEM_LIST);
            b.Close();
        });
        RunApp();
        std::vector<std::string> warned;
        for (const auto& box : ui.messageBoxes) {
            EXPECT_EQ(box.CaptionUtf8(), "入力エラー");
            EXPECT_EQ(box.type, MB_OK | MB_ICONWARNING);
            warned.push_back(box.TextUtf8());
        }
        std::vector<std::string> expected;
        if (tc.hourWrong) expected.push_back("時は0～23の数字で入力して下さい。");
        if (tc.minuteWrong) expected.push_back("分は0～59の数字で入力して下さい。");
        EXPECT_EQ(warned, expected);
    }

    ui.messageBoxes.clear();
    WriteFile("KOVANTIS.ini", Written("1", "25", "61", "0", "0", ""));
    std::vector<std::string> seen;
    ui.Then([&](HeadlessBackend& b) {
        auto boxes = [&] {
            std::vector<std::string> texts;
            for (const auto& m : b.messageBoxes) texts.push_back(m.TextUtf8());
            b.messageBoxes.clear();
            return texts;
        };
        const std::string hourWarning = "時は0～23の数字で入力して下さい。";
        const std::string minuteWarning = "分は0～59の数字で入力して下さい。";
        b.Focus(IDC_HOUR);
        b.Focus(IDC_MINUTE);  // to the other field: the hour is looked at
        EXPECT_EQ(boxes(), std::vector<std::string>{hourWarning});
        b.Focus(IDC_ITEM_LIST);
        EXPECT_EQ(boxes(), std::vector<std::string>{minuteWarning});
        b.Focus(IDC_HOUR);
        b.Focus(0);  // to another program, or the window hidden
        b.Focus(IDC_MINUTE);
        b.Focus(IDC_MANUAL);  // on its way to manual mode
        EXPECT_EQ(boxes(), std::vector<std::string>{});
        b.TypeUtf8(IDC_HOUR, "7");
        b.Focus(IDC_HOUR);
        b.Focus(IDC_RUN);
        EXPECT_EQ(boxes(), std::vector<std::string>{});
        b.Click(IDC_MANUAL);
        b.Close();
    });
    RunApp();
    EXPECT_TRUE(ui.messageBoxes.empty());
}

TEST_F(RunOptionsTest, RunModeReadsAsADecimalNumber) {
    struct {
        const char* stored;
        int runMode;
        const char* written;
    } cases[] = {
        {"2", 2, "2"},
        {"-1", -1, "-1"},
        {" \t+7 days", 7, "7"},
        {"abc", 0, "0"},
        {"", 0, "0"},
        {"99999999999", 2147483647, "2147483647"},
        {"-99999999999", -2147483647 - 1, "-2147483648"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.stored);
        WriteFile("KOVANTIS.ini", Written(tc.stored, "", "", "1", "0", ""));
        ui.Then([&](HeadlessBackend& b) {
            const auto& c = b.Main()->controls;
            const bool automatic = tc.runMode != 0;
            EXPECT_EQ(MainDlg()->ProgramSettings().RunMode(), tc.runMode);
            EXPECT_EQ(c.at(IDC_AUTO).check, automatic ? 1 : 0);
            EXPECT_EQ(c.at(IDC_MANUAL).check, automatic ? 0 : 1);
            EXPECT_TRUE(AutoControlsVisible(b.Main(), automatic));
            if (automatic) {
                // Any mode but 0 is automatic, start in the tray included; 自動 keeps it as it is.
                b.Click(IDC_AUTO);
                EXPECT_EQ(MainDlg()->ProgramSettings().RunMode(), tc.runMode);
                EXPECT_TRUE(AutoControlsVisible(b.Main(), true));
                EXPECT_TRUE(c.at(IDC_RUN).enabled);
            }
            b.Close();
        });
        RunApp();
        EXPECT_EQ(TrayTimerArmed(), tc.runMode != 0);
        EXPECT_EQ(ReadFile("KOVANTIS.ini"), Written(tc.written, "", "", "1", "0", ""));
    }
    // 手動 makes any automatic mode 0.
    WriteFile("KOVANTIS.ini", Written("2", "", "", "0", "0", ""));
    ui.Then([&](HeadlessBackend& b) {
        b.Click(IDC_MANUAL);
        EXPECT_TRUE(AutoControlsVisible(b.Main(), false));
        b.Close();
    });
    RunApp();
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), Written("0", "", "", "0", "0", ""));
}

// The wait between items: missing, empty or not a number reads as 5 seconds;
// outside 0..600, as the nearer end. Shutdown writes back what was read.
TEST_F(RunOptionsTest, ItemIntervalReadsAsSecondsWithinItsRange) {
    struct {
        const char* name;
        const char* section;  // the [詳細] section as stored; null: none
        std::int32_t interval;
    } cases[] = {
        {"no_section", nullptr, 5},
        {"no_key", "[詳細]\r\nother=1\r\n", 5},
        {"empty", "[詳細]\r\n項目間隔=\r\n", 5},
        {"letters", "[詳細]\r\n項目間隔=abc\r\n", 5},
        {"sign_alone", "[詳細]\r\n項目間隔=-\r\n", 5},
        {"wide_digits", "[詳細]\r\n項目間隔=１０\r\n", 5},
        {"zero", "[詳細]\r\n項目間隔=0\r\n", 0},
        {"spaced_and_signed", "[詳細]\r\n項目間隔= +30\r\n", 30},
        {"highest", "[詳細]\r\n項目間隔=600\r\n", 600},
        {"above", "[詳細]\r\n項目間隔=601\r\n", 600},
        {"far_above", "[詳細]\r\n項目間隔=99999999999\r\n", 600},
        {"below", "[詳細]\r\n項目間隔=-1\r\n", 0},
        {"far_below", "[詳細]\r\n項目間隔=-99999999999\r\n", 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::string stored = "[実行]\r\n方法=0\r\n";
        if (tc.section != nullptr) stored += tc.section;
        WriteFile("KOVANTIS.ini", S(stored));
        std::int32_t interval = -1;
        ui.Then([&](HeadlessBackend& b) {
            interval = MainDlg()->ProgramSettings().ItemInterval();
            b.Close();
        });
        RunApp();
        EXPECT_EQ(interval, tc.interval);
        const std::string written = U(ReadFile("KOVANTIS.ini"));
        const std::string line = "項目間隔=" + std::to_string(tc.interval) + "\r\n";
        EXPECT_NE(written.find("[詳細]\r\n"), std::string::npos) << written;
        EXPECT_NE(written.find(line), std::string::npos) << written;
        // One key, however the file held it.
        EXPECT_EQ(written.find("項目間隔", written.find("項目間隔") + 1), std::string::npos) << written;
    }
}

// The fewest places a fall the automatic run's notice names: missing or not
// a number reads as 10; outside 1..9999, as the nearer end. Set, it is
// written at once and read back; the close leaves the key as it is.
TEST_F(RunOptionsTest, MoveAlertPlacesReadsWithinItsRangeAndIsWrittenWhenSet) {
    struct {
        const char* name;
        const char* section;
        std::int32_t places;
    } cases[] = {
        {"no_key", "[詳細]\r\nother=1\r\n", 10},
        {"empty", "[詳細]\r\n変動通知幅=\r\n", 10},
        {"letters", "[詳細]\r\n変動通知幅=abc\r\n", 10},
        {"spaced", "[詳細]\r\n変動通知幅= 25\r\n", 25},
        {"zero", "[詳細]\r\n変動通知幅=0\r\n", 1},
        {"below", "[詳細]\r\n変動通知幅=-5\r\n", 1},
        {"far_above", "[詳細]\r\n変動通知幅=99999999999\r\n", 9999},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        WriteFile("KOVANTIS.ini", S(std::string("[実行]\r\n方法=0\r\n") + tc.section));
        EXPECT_EQ(ReadSettings(Path("KOVANTIS.ini").c_str()).moveAlertPlaces, tc.places);
    }
    WriteFile("KOVANTIS.ini", S("[実行]\r\n方法=0\r\n"));
    ::Settings settings;
    settings.Load(Path("KOVANTIS.ini").c_str());
    EXPECT_EQ(settings.MoveAlertPlaces(), 10);
    settings.SetMoveAlertPlaces(30);
    EXPECT_EQ(settings.MoveAlertPlaces(), 30);
    // The close writes its own keys and keeps this one.
    ui.Then([&](HeadlessBackend& b) { b.Close(); });
    RunApp();
    const std::string written = U(ReadFile("KOVANTIS.ini"));
    EXPECT_NE(written.find("[詳細]\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("変動通知幅=30\r\n"), std::string::npos) << written;
    EXPECT_EQ(ReadSettings(Path("KOVANTIS.ini").c_str()).moveAlertPlaces, 30);
}

// 「動作の設定」 shows 項目間隔, refuses a value out of 0～600 with a warning
// (the dialog stays and nothing is written), writes a valid one at once, and
// Cancel changes nothing. The next run waits what was written.
TEST_F(RunOptionsTest, TheRunSettingsDialogWritesTheItemIntervalAtOnce) {
    WriteFile("KOVANTIS.ini", S("[実行]\r\n方法=0\r\n[詳細]\r\n項目間隔=5\r\n"));
    std::string shown, afterRefusal, afterOk;
    std::int32_t interval = -1, afterCancel = -1;
    ui.Then([&](HeadlessBackend& b) {
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_SETTINGS));
        afterOk = U(ReadFile("KOVANTIS.ini"));
        interval = MainDlg()->ProgramSettings().ItemInterval();
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_SETTINGS));
        afterCancel = MainDlg()->ProgramSettings().ItemInterval();
        b.Close();
    });
    ui.Then([&](HeadlessBackend& b) {
        shown = U(b.Top()->GetText(IDC_ITEM_INTERVAL));
        for (const char* wrong : {"601", "", "-1", "１０", "1a"}) {
            b.TypeUtf8(IDC_ITEM_INTERVAL, wrong);
            b.Answer(IDOK);
            b.Click(IDOK);
        }
        afterRefusal = U(ReadFile("KOVANTIS.ini"));
        b.TypeUtf8(IDC_ITEM_INTERVAL, "30");
        b.Click(IDOK);
    });
    ui.Then([&](HeadlessBackend& b) {
        b.TypeUtf8(IDC_ITEM_INTERVAL, "7");
        b.Click(IDCANCEL);
    });
    RunApp();
    EXPECT_EQ(shown, "5");
    ASSERT_EQ(ui.messageBoxes.size(), 5u);
    for (const auto& box : ui.messageBoxes) {
        EXPECT_EQ(box.TextUtf8(), "項目間隔は0～600の数字で入力して下さい。");
        EXPECT_EQ(box.CaptionUtf8(), "入力エラー");
    }
    EXPECT_EQ(afterRefusal, "[実行]\r\n方法=0\r\n[詳細]\r\n項目間隔=5\r\n");
    EXPECT_EQ(afterOk, "[実行]\r\n方法=0\r\n[詳細]\r\n項目間隔=30\r\n");
    EXPECT_EQ(interval, 30);
    EXPECT_EQ(afterCancel, 30);
    EXPECT_NE(U(ReadFile("KOVANTIS.ini")).find("項目間隔=30\r\n"), std::string::npos);
}

// 一覧の並び: a column and 1 or 0; anything else, and empty, the store's
// order. Written only when it changes: an order the file already has leaves
// the file byte for byte.
TEST_F(RunOptionsTest, ListOrderReadsAColumnAndADirectionAndIsWrittenOnlyWhenChanged) {
    struct {
        const char* name;
        const char* value;
        std::int32_t column;
        bool ascending;
    } cases[] = {
        {"none", nullptr, -1, true},     {"empty", "", -1, true},
        {"ascending", "7,1", 7, true},   {"descending", "12,0", 12, false},
        {"first", "0,0", 0, false},      {"past_the_last", "13,1", -1, true},
        {"no_direction", "7", -1, true}, {"other_direction", "7,2", -1, true},
        {"negative", "-1,1", -1, true},  {"letters", "a,1", -1, true},
        {"spaced", "7, 1", -1, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::string text = "[詳細]\r\n";
        if (tc.value != nullptr) text += std::string("一覧の並び=") + tc.value + "\r\n";
        WriteFile("KOVANTIS.ini", S(text));
        const SettingsValue v = ReadSettings(Path("KOVANTIS.ini").c_str());
        EXPECT_EQ(v.listOrderColumn, tc.column);
        EXPECT_EQ(v.listOrderAscending, tc.ascending);
    }
    const std::string same = S("[詳細]\r\n一覧の並び=7,0\r\n");
    WriteFile("KOVANTIS.ini", same);
    ::Settings settings;
    settings.Load(Path("KOVANTIS.ini").c_str());
    settings.SetListOrder(7, false);
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), same);
    settings.SetListOrder(2, true);
    EXPECT_EQ(U(ReadFile("KOVANTIS.ini")), "[詳細]\r\n一覧の並び=2,1\r\n");
}

TEST_F(RunOptionsTest, CheckValuesOtherThanZeroAndOneShowChecked) {
    // The members keep the stored number: "検索" 2 is not 1, so the range stays
    // enabled, and "タスクトレイ" 2 does not start in the tray.
    WriteFile("KOVANTIS.ini", Written("1", "", "", "2", "2", "40"));
    ui.Then([&](HeadlessBackend& b) {
        const auto& c = b.Main()->controls;
        EXPECT_EQ(c.at(IDC_START_IN_TRAY).check, 1);
        EXPECT_EQ(c.at(IDC_SEARCH_MAX).check, 1);
        EXPECT_EQ(MainDlg()->ProgramSettings().SearchToMax(), 2);
        EXPECT_TRUE(c.at(IDC_RANGE).enabled);
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(TrayTimerArmed());
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), Written("1", "", "", "1", "1", "40"));

    WriteFile("KOVANTIS.ini", Written("0", "", "", "-1", "-1", ""));
    RunApp();
    EXPECT_EQ(mainWindow->controls.at(IDC_START_IN_TRAY).check, 1);
    EXPECT_EQ(mainWindow->controls.at(IDC_SEARCH_MAX).check, 1);
    EXPECT_TRUE(mainWindow->controls.at(IDC_RANGE).enabled);
}

TEST_F(RunOptionsTest, LongTextsAreCutAtWholeCharacters) {
    std::string twoPlusKana = "ab";
    for (int i = 0; i < 99; ++i) twoPlusKana += "あ";  // 200 bytes; byte 127 is a first byte
    const std::string sjis200 = S(twoPlusKana);
    ASSERT_EQ(sjis200.size(), 200u);
    const std::string cut126 = sjis200.substr(0, 126);
    const std::string ascii300(300, '7');

    // Stored: the hour and minute fields keep at most 127 bytes, the range
    // at most the 255 that any value is read with.
    WriteFile("KOVANTIS.ini", Written("1", twoPlusKana, ascii300, "0", "0", ascii300));
    ui.Then([&](HeadlessBackend& b) {
        const auto& c = b.Main()->controls;
        EXPECT_EQ(c.at(IDC_HOUR).text, cut126);
        EXPECT_EQ(c.at(IDC_MINUTE).text, ascii300.substr(0, 127));
        EXPECT_EQ(c.at(IDC_RANGE).text, ascii300.substr(0, 255));
        b.Close();
    });
    RunApp();
    EXPECT_EQ(ReadFile("KOVANTIS.ini"),
              Written("1", U(cut126), ascii300.substr(0, 127), "0", "0", ascii300.substr(0, 127)));

    // Typed: written back cut to 127 bytes.
    WriteFile("KOVANTIS.ini", Written("0", "", "", "0", "0", ""));
    ui.Then([&](HeadlessBackend& b) {
        b.Type(IDC_HOUR, sjis200);
        b.Type(IDC_RANGE, std::string(126, '5') + S("あ"));
        b.Close();
    });
    RunApp();
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), Written("0", U(cut126), "", "0", "0", std::string(126, '5')));
}

TEST_F(RunOptionsTest, OtherContentOfTheFileIsKept) {
    const std::string before = S("; note\n[他]\nx=1\n[実行]\n検索範囲=50\n方法=0\n\n[末尾]\ny=2");
    WriteFile("KOVANTIS.ini", before);
    ui.Then([](HeadlessBackend& b) {
        EXPECT_EQ(b.Main()->controls.at(IDC_RANGE).text, "50");
        b.Type(IDC_RANGE, "60");
        b.Close();
    });
    RunApp();
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), S("; "
                                          "note\n[他]\nx=1\n[実行]\n検索範囲=60\n方法=0\n時=\n分=\nタスクトレイ="
                                          "0\n検索=0\n\n[末尾]\ny=2\n[詳細]\n項目間隔=5\n主画面=40,40,803,459,0"));
}

TEST_F(RunOptionsTest, RefusedSecondInstanceLeavesTheSettingsFileUntouched) {
    const std::string kept = Written("1", "7", "15", "1", "1", "20");
    WriteFile("KOVANTIS.ini", kept);
    platform::NamedMutex* held = nullptr;
    ASSERT_EQ(platform::CreateNamedMutex("KOVANTIS_Quellbarrow_App", &held), platform::MutexResult::Created);
    RunApp();
    platform::ReleaseNamedMutex(held);
    platform::CloseNamedMutex(held);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), kept);
}

// A settings file that is not a regular file reads as missing, and shutdown
// leaves it as it is: a FIFO held the start at its open, a link to /dev/zero
// made it read without end.
TEST_F(RunOptionsTest, SettingsFileThatIsNotRegularReadsAsMissingAndIsNeverWritten) {
    for (const OddFile& odd : OddFiles()) {
        SCOPED_TRACE(odd.name);
        const fs::path file = dir / "KOVANTIS.ini";
        for (const fs::path& p : {file, fs::path(file.string() + ".fifo")}) fs::remove_all(p);
        odd.make(file);
        const fs::file_type type = fs::symlink_status(file).type();
        ui.Then([&](HeadlessBackend& b) {
            EXPECT_EQ(MainDlg()->ProgramSettings().RunMode(), 0);
            EXPECT_TRUE(AutoControlsVisible(b.Main(), false));
            EXPECT_EQ(b.Main()->controls.at(IDC_RANGE).text, "");
            b.Type(IDC_RANGE, "30");
            b.Close();
        });
        RunApp();
        EXPECT_TRUE(ui.messageBoxes.empty());
        EXPECT_FALSE(ui.scriptExhausted);
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        if (fs::exists(fs::symlink_status(file.string() + ".fifo"))) {
            EXPECT_TRUE(fs::is_fifo(file.string() + ".fifo"));
        }
    }
}

TEST_F(RunOptionsTest, SettingsFileLinkedToARegularFileIsReadAndWrittenThroughTheLink) {
    fs::create_directory(dir.parent_path() / "shared");
    const fs::path target = dir.parent_path() / "shared" / "settings.ini";
    {
        const std::string stored = Written("0", "", "", "0", "1", "40");
        std::ofstream(target, std::ios::binary).write(stored.data(), static_cast<std::streamsize>(stored.size()));
    }
    fs::create_symlink(target, dir / "KOVANTIS.ini");
    ui.Then([](HeadlessBackend& b) {
        EXPECT_EQ(b.Main()->controls.at(IDC_RANGE).text, "40");
        EXPECT_EQ(b.Main()->controls.at(IDC_SEARCH_MAX).check, 1);
        b.Click(IDC_SEARCH_MAX);
        b.Close();
    });
    RunApp();
    EXPECT_TRUE(fs::is_symlink(dir / "KOVANTIS.ini"));
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), Written("0", "", "", "0", "0", "40"));
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(RunOptionsTest, EndAfterTheItemFileFailedStillWritesTheOptions) {
    fs::create_directory(dir / "KOVANTIS.bin");
    WriteFile("KOVANTIS.ini", Settings({{"方法", "1"}}));
    RunApp();
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), Written("1", "", "", "0", "0", ""));
}

}  // namespace
