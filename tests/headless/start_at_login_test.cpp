// The context menu's 「ログイン時に起動」: its place, its check mark read from the
// autostart folder, and the desktop entry it writes and removes.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/base/login_entries.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

class StartAtLoginTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        configHome = dir.parent_path() / "config";
        entryPath = configHome / "autostart" / "kovantis.desktop";
        // A folder with a space and Japanese in its name: the entry must quote it.
        exe = (dir / "My Apps" / "\xe9\xa0\x86\xe4\xbd\x8d" / "kovantis").string();
        UseExecutable(exe);
    }

    // The desktop starts only a program it finds: a stand-in that notes its start.
    void UseExecutable(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n";
        fs::permissions(path, fs::perms(0755));
        platform::SetExecutablePathForTesting(path);
    }

    // Whether the desktop entry `text` starts `path` through GLib as a desktop
    // does (`gio launch`), without a session bus.
    bool GLibStarts(const std::string& text, const std::string& path) const {
        const fs::path started = fs::path(path).parent_path() / "started";
        fs::remove(started);
        const fs::path entry = dir / "launch.desktop";
        std::ofstream(entry, std::ios::binary) << text;
        const std::string command =
            "DBUS_SESSION_BUS_ADDRESS=disabled: gio launch '" + entry.string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return false;
        for (int i = 0; i < 100 && !fs::exists(started); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(started);
    }

    // The login entry's check mark as the menu shows it; -1 when the entry is missing.
    static int Checked(HeadlessBackend& b) {
        for (const auto& m : b.OpenSystemMenu())
            if (m.command == IDM_START_AT_LOGIN) return m.checked ? 1 : 0;
        return -1;
    }

    std::string Entry() const {
        std::ifstream in(entryPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path configHome;
    fs::path entryPath;
    std::string exe;
};

TEST_F(StartAtLoginTest, EntryFollowsTheRunCommandsAndTogglesTheDesktopEntry) {
    std::vector<HeadlessWindow::MenuItem> menu;
    std::vector<int> checks;
    std::string written;
    bool removed = false;
    ui.Then([&](HeadlessBackend& b) {
        menu = b.OpenSystemMenu();
        checks.push_back(Checked(b));
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_START_AT_LOGIN));
        written = Entry();
        checks.push_back(Checked(b));
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_START_AT_LOGIN));
        removed = !fs::exists(entryPath);
        checks.push_back(Checked(b));
        b.Close();
    });
    RunApp();

    // Last of the group after the run commands, right after the sources and the rivals.
    std::size_t at = 0;
    while (at < menu.size() && menu[at].command != IDM_START_AT_LOGIN) ++at;
    ASSERT_LT(at, menu.size());
    EXPECT_EQ(U(menu[at].text), "ログイン時に起動(&L)");
    EXPECT_TRUE(menu[at].enabled);
    ASSERT_GE(at, 2u);
    EXPECT_EQ(menu[at - 1].command, IDM_RUN_SETTINGS);
    EXPECT_EQ(menu[at - 2].command, IDM_RIVALS);
    EXPECT_EQ(menu[at - 3].command, IDM_SOURCES);
    ASSERT_LT(at + 1, menu.size());
    EXPECT_EQ(menu[at + 1].command, 0u);

    EXPECT_EQ(checks, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(written, platform::AutostartDesktopEntry(exe));
    EXPECT_NE(written.find("Exec=\"" + dir.string() + "/My Apps/\xe9\xa0\x86\xe4\xbd\x8d/kovantis\"\n"),
              std::string::npos)
        << written;
    EXPECT_TRUE(removed);
    EXPECT_TRUE(ui.messageBoxes.empty());
}

// The written entry is one the desktop's own checker accepts.
TEST_F(StartAtLoginTest, WrittenEntryIsAValidDesktopEntry) {
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no desktop-file-validate";
    exe = (dir / "a $dollar, a `tick`, a \\ and \"quotes\"" / "kovantis").string();
    UseExecutable(exe);
    int checked = -1;
    ui.Then([&](HeadlessBackend& b) {
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_START_AT_LOGIN));
        checked = Checked(b);
        b.Close();
    });
    RunApp();
    EXPECT_EQ(checked, 1);
    const std::string command = "desktop-file-validate '" + entryPath.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << Entry();
}

// The mark means the desktop will start the program: in a folder whose name
// GLib takes, the entry is kept, checked, and `gio launch` starts this
// program from it; in one it refuses, no entry is left, the mark stays off and
// the user is told why. Which names GLib refuses is its own affair (this GLib
// cannot find a program behind "%%"), so each case is checked against it.
TEST_F(StartAtLoginTest, EntryIsKeptAndCheckedOnlyWhenTheDesktopStartsIt) {
    if (std::system("command -v gio >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gio";
    struct Case {
        std::string folder;
        bool mustStart;  // known to start whatever the GLib
    };
    const Case cases[] = {
        {"plain", true}, {"100%", false}, {"100%u", false}, {"line\nbreak", false}, {"tab\tand\x01control", false},
        {" lead", true},
    };
    struct Seen {
        bool checked = false, kept = false;
        std::size_t boxes = 0;
    };
    std::vector<Seen> seen;
    ui.Then([&](HeadlessBackend& b) {
        for (const Case& c : cases) {
            UseExecutable((dir / c.folder / "kovantis").string());
            const std::size_t before = ui.messageBoxes.size();
            EXPECT_TRUE(b.ChooseSystemMenuItem(IDM_START_AT_LOGIN));
            seen.push_back({Checked(b) == 1, fs::exists(entryPath), ui.messageBoxes.size() - before});
            fs::remove(entryPath);
        }
        b.Close();
    });
    RunApp();
    ASSERT_EQ(seen.size(), std::size(cases));
    std::size_t box = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const std::string path = (dir / cases[i].folder / "kovantis").string();
        SCOPED_TRACE(cases[i].folder);
        const bool starts = GLibStarts(platform::AutostartDesktopEntry(path), path);
        if (cases[i].mustStart) {
            EXPECT_TRUE(starts);
        }
        EXPECT_EQ(seen[i].checked, starts);
        EXPECT_EQ(seen[i].kept, starts);
        ASSERT_EQ(seen[i].boxes, starts ? 0u : 1u);
        if (starts) continue;
        ASSERT_LT(box, ui.messageBoxes.size());
        const auto& m = ui.messageBoxes[box++];
        EXPECT_EQ(m.TextUtf8(),
                  "ログイン時に起動する設定を変更できませんでした。\r\n"
                  "フォルダー名に使えない文字が含まれています。別のフォルダーに移して下さい。");
        EXPECT_EQ(m.CaptionUtf8(), "エラー");
        EXPECT_EQ(m.type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    }
    EXPECT_EQ(box, ui.messageBoxes.size());
}

// An entry this program cannot be started from, left by an earlier copy or
// written by hand, shows no mark.
TEST_F(StartAtLoginTest, EntryThatGLibDoesNotStartIsNotChecked) {
    fs::create_directories(entryPath.parent_path());
    std::vector<int> checks;
    const std::string entries[] = {
        platform::AutostartDesktopEntry(exe),                                      // the control: this one is checked
        "[Desktop Entry]\nType=Application\nName=Kovantis\nExec=\"" + exe + "\n",  // quote left open
        "[Desktop Entry]\nName=Kovantis\nExec=\"" + exe + "\"\n",                  // no Type
        "[Desktop Entry]\nType=Application\nName=Kovantis\nExec=\"" + exe + "\" %u\n",
    };
    ui.Then([&](HeadlessBackend& b) {
        for (const std::string& text : entries) {
            std::ofstream(entryPath, std::ios::binary) << text;
            checks.push_back(Checked(b));
        }
        b.Close();
    });
    RunApp();
    EXPECT_EQ(checks, (std::vector<int>{1, 0, 0, 0}));
}

// An entry of another program (another copy elsewhere) is not this one's:
// unchecked, and choosing the entry makes it start this one.
TEST_F(StartAtLoginTest, EntryOfAnotherProgramIsNotCheckedAndIsReplaced) {
    fs::create_directories(entryPath.parent_path());
    std::ofstream(entryPath) << "[Desktop Entry]\nType=Application\nName=Kovantis\nExec=/opt/old/kovantis\n";
    std::vector<int> checks;
    ui.Then([&](HeadlessBackend& b) {
        checks.push_back(Checked(b));
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_START_AT_LOGIN));
        checks.push_back(Checked(b));
        b.Close();
    });
    RunApp();
    EXPECT_EQ(checks, (std::vector<int>{0, 1}));
    EXPECT_EQ(Entry(), platform::AutostartDesktopEntry(exe));
}

// Without an absolute XDG_CONFIG_HOME the folder is ~/.config/autostart.
TEST_F(StartAtLoginTest, RelativeConfigHomeMeansTheHomeFolder) {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const fs::path home = dir.parent_path() / "home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    int checked = -1;
    ui.Then([&](HeadlessBackend& b) {
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_START_AT_LOGIN));
        checked = Checked(b);
        b.Close();
    });
    RunApp();
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(fs::exists(home / ".config" / "autostart" / "kovantis.desktop"));
    EXPECT_FALSE(fs::exists(dir / "relative"));
    EXPECT_FALSE(fs::exists(entryPath));
}

// A folder that cannot be made: the user is told, nothing is left behind.
TEST_F(StartAtLoginTest, FailureIsToldAndLeavesNothing) {
    std::ofstream(configHome) << "not a folder";
    int checked = -1;
    ui.Then([&](HeadlessBackend& b) {
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_START_AT_LOGIN));
        checked = Checked(b);
        b.Close();
    });
    RunApp();
    EXPECT_EQ(checked, 0);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "ログイン時に起動する設定を変更できませんでした。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "エラー");
    EXPECT_EQ(ui.messageBoxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(fs::is_regular_file(configHome));
}

}  // namespace
