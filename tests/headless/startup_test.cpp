// Start-up and shutdown of the whole application on the headless backend.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "tests/support/odd_files.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

class StartupTest : public ProgramFixture {};

TEST_F(StartupTest, EmptyDirectoryCreatesEmptyItemFileAndShowsEmptyList) {
    int itemCount = -1;
    bool storeMade = true;
    ui.Then([&](HeadlessBackend& b) {
        itemCount = MainDlg()->Items().Count();
        storeMade = MainDlg()->Items().Records() != nullptr;
        b.Close();
    });
    RunApp();
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_TRUE(Exists("KOVANTIS.bin"));
    EXPECT_EQ(ReadFile("KOVANTIS.bin").size(), 0u);
    EXPECT_TRUE(RowsUtf8(mainWindow).empty());
    EXPECT_EQ(U(mainWindow->caption), "Kovantis【順位検索】");
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(itemCount, 0);
    EXPECT_FALSE(storeMade);  // no array until the first load
    // Thirteen columns with their headers, widths and alignment.
    const auto& cols = mainWindow->listColumns.at(IDC_ITEM_LIST);
    ASSERT_EQ(cols.size(), 13u);
    EXPECT_EQ(U(cols[0].header), "管理No.");
    EXPECT_EQ(cols[2].width, 180);
    EXPECT_EQ(cols[6].format, LVCFMT_RIGHT);
    EXPECT_EQ(U(cols[9].header), "G順位");
    EXPECT_EQ(mainWindow->listExStyle.at(IDC_ITEM_LIST), LVS_EX_FULLROWSELECT);
    EXPECT_FALSE(mainWindow->controls.at(IDC_STOP).enabled);
    EXPECT_TRUE(mainWindow->controls.at(IDC_RUN).enabled);
    EXPECT_FALSE(mainWindow->controls.at(IDOK).visible);
    EXPECT_FALSE(mainWindow->controls.at(IDCANCEL).visible);
    // The run commands; apart, the item file's commands, the sources, the rivals and the login start; then the history
    // and the About box.
    std::vector<std::pair<UINT, std::string>> menu;
    for (const auto& m : mainWindow->systemMenu) menu.emplace_back(m.command, U(m.text));
    EXPECT_EQ(menu, (std::vector<std::pair<UINT, std::string>>{{0, ""},
                                                               {IDM_RUN_ALL, "全項目を実行(&K)"},
                                                               {IDM_RUN_SELECTED, "選択項目を実行(&J)"},
                                                               {0, ""},
                                                               {IDM_IMPORT_ITEMS, "項目の読み込み(&I)..."},
                                                               {IDM_EXPORT_ITEMS, "項目の書き出し(&O)..."},
                                                               {IDM_SOURCES, "検索元の設定(&E)..."},
                                                               {IDM_RIVALS, "競合サイトの設定(&C)..."},
                                                               {IDM_RUN_SETTINGS, "動作の設定(&S)..."},
                                                               {IDM_START_AT_LOGIN, "ログイン時に起動(&L)"},
                                                               {0, ""},
                                                               {IDM_HISTORY, "順位の推移(&H)..."},
                                                               {IDM_ABOUTBOX, "バージョン情報 molvar(&A)..."}}));
    // Each entry's access key is its own.
    std::set<char> keys;
    for (const auto& [command, text] : menu) {
        const std::size_t amp = text.find("(&");
        if (command == 0) continue;
        ASSERT_NE(amp, std::string::npos) << text;
        EXPECT_TRUE(keys.insert(text[amp + 2]).second) << "the access key of " << text << " is taken";
    }
    EXPECT_TRUE(mainWindow->destroyed);
}

TEST_F(StartupTest, ListsRecordsInUseAndCountsOnlyWholeRecords) {
    std::string bytes = RecordsBytes({MakeRecord(1, 1, "一", "http://a.example/", "k1"),
                                      MakeRecord(2, 0, "二", "http://b.example/", "k2"),
                                      MakeRecord(3, 7, "三", "http://c.example/", "k3", "x", "y")});
    WriteFile("KOVANTIS.bin", bytes + std::string(100, 'z'));
    int itemCount = -1;
    ui.Then([&](HeadlessBackend& b) {
        itemCount = MainDlg()->Items().Count();
        b.Close();
    });
    RunApp();
    EXPECT_EQ(itemCount, 3);
    auto rows = RowsUtf8(mainWindow);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "0000001");
    EXPECT_EQ(rows[0][1], "一");
    EXPECT_EQ(rows[1][0], "0000003");
    EXPECT_EQ(rows[1][5], "y");
    // Nothing is written back at shutdown.
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), bytes + std::string(100, 'z'));
}

// More records than one read takes, some deleted, and a fragment at the end:
// every record is in the store and every one in use has its row, in order.
TEST_F(StartupTest, LongFileIsListedWhole) {
    constexpr int kRecords = 600;
    std::vector<ItemRecord> records;
    std::vector<std::vector<std::string>> expected;
    for (int n = 1; n <= kRecords; ++n) {
        const bool inUse = n % 7 != 0;
        const std::string title = "項目" + std::to_string(n);
        const std::string url = "http://e.example/" + std::to_string(n);
        records.push_back(MakeRecord(n, inUse ? 1 : 0, title, url, "k" + std::to_string(n)));
        if (inUse) {
            char number[16];
            std::snprintf(number, sizeof number, "%07d", n);
            expected.push_back({number, title, url, "k" + std::to_string(n), "", "", "", "", "", "", "", "", ""});
        }
    }
    WriteFile("KOVANTIS.bin", RecordsBytes(records) + std::string(700, 'z'));
    int itemCount = -1;
    std::string store;
    ui.Then([&](HeadlessBackend& b) {
        itemCount = MainDlg()->Items().Count();
        store.assign(reinterpret_cast<const char*>(MainDlg()->Items().Records()), kRecords * sizeof(ItemRecord));
        b.Close();
    });
    RunApp();
    EXPECT_EQ(itemCount, kRecords);
    EXPECT_EQ(store, RecordsBytes(records));
    EXPECT_EQ(RowsUtf8(mainWindow), expected);
}

TEST_F(StartupTest, AllRecordsDeletedGiveEmptyListButFullStore) {
    WriteFile("KOVANTIS.bin", RecordsBytes({MakeRecord(1, 0, "a", "u", "k"), MakeRecord(2, 0, "b", "u", "k")}));
    int itemCount = -1;
    bool storeHasBoth = false;
    ui.Then([&](HeadlessBackend& b) {
        const ItemStore& items = MainDlg()->Items();
        itemCount = items.Count();
        storeHasBoth = items.Records() != nullptr && items.Records()[1].number == 2;
        b.Close();
    });
    RunApp();
    EXPECT_EQ(itemCount, 2);
    EXPECT_TRUE(storeHasBoth);
    EXPECT_TRUE(RowsUtf8(mainWindow).empty());
}

TEST_F(StartupTest, TextWithoutTerminatorIsNeverReadPastItsField) {
    ItemRecord r = MakeRecord(1, 1, "", "u", "k");
    std::memset(r.title, 'A', sizeof r.title);  // no zero byte in the field
    WriteFile("KOVANTIS.bin", RecordsBytes({r}));
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    auto rows = RowsUtf8(mainWindow);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], std::string(255, 'A'));
    EXPECT_EQ(rows[0][2], "u");
}

// Only a regular file is an item file.
class UnopenableItemFileTest : public ProgramFixture, public ::testing::WithParamInterface<OddFile> {};

TEST_P(UnopenableItemFileTest, EndsWithSystemErrorAndLeavesItAlone) {
    const fs::path file = dir / "KOVANTIS.bin";
    GetParam().make(file);
    const fs::file_type before = fs::symlink_status(file).type();
    RunApp();
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "管理ファイルをオープンできません。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "システムエラー");
    EXPECT_EQ(ui.messageBoxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(mainWindow->endResult, IDCANCEL);
    EXPECT_TRUE(mainWindow->destroyed);
    EXPECT_EQ(fs::symlink_status(file).type(), before);
}

INSTANTIATE_TEST_SUITE_P(Startup, UnopenableItemFileTest, ::testing::ValuesIn(OddFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// Installed under /usr, the program keeps its files in the user's data folder,
// made on the first start, and finds them there on the next.
TEST_F(StartupTest, InstalledProgramKeepsItsFilesInTheDataFolder) {
    platform::SetExecutablePathForTesting("/usr/bin/kovantis");
    const fs::path data = dataHome / "Kovantis";
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_TRUE(fs::is_regular_file(data / "KOVANTIS.bin"));
    EXPECT_TRUE(fs::is_regular_file(data / "KOVANTIS.ini"));
    EXPECT_TRUE(fs::is_empty(dir));

    const std::string bytes = RecordsBytes({MakeRecord(1, 1, "一", "http://a.example/", "k1")});
    std::ofstream(data / "KOVANTIS.bin", std::ios::binary).write(bytes.data(), bytes.size());
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    auto rows = RowsUtf8(mainWindow);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "一");
}

// A data folder that cannot be made gets the item file's own message.
TEST_F(StartupTest, InstalledProgramWithoutADataFolderEndsWithSystemError) {
    platform::SetExecutablePathForTesting("/usr/bin/kovantis");
    std::ofstream(dataHome).put('x');  // a file where the folder would go
    RunApp();
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "管理ファイルをオープンできません。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "システムエラー");
    EXPECT_EQ(mainWindow->endResult, IDCANCEL);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(StartupTest, ItemFileLinkedToARegularFileIsThatFile) {
    fs::create_directory(dir / "data");
    const std::string bytes = RecordsBytes({MakeRecord(1, 1, "一", "http://a.example/", "k1")});
    WriteFile("data/items.bin", bytes);
    fs::create_symlink("data/items.bin", dir / "KOVANTIS.bin");
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_TRUE(ui.messageBoxes.empty());
    auto rows = RowsUtf8(mainWindow);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "一");
    EXPECT_TRUE(fs::is_symlink(dir / "KOVANTIS.bin"));
}

TEST_F(StartupTest, MissingInternetLibraryEndsWithErrorNamingIt) {
    platform::SetInternetLibraryNameForTesting("libnothing-here.so.9");
    RunApp();
    platform::SetInternetLibraryNameForTesting(nullptr);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "libnothing-here.so.9が見つかりませんでした。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "エラー");
    EXPECT_EQ(ui.messageBoxes[0].type, MB_OK | MB_ICONERROR);
    // Ended before the paths were made: no file of the tool is touched.
    EXPECT_FALSE(Exists("KOVANTIS.bin"));
    EXPECT_FALSE(Exists("KOVANTIS.ini"));
}

// Which library is loaded is no setting of the environment: a variable that
// once named another one changes nothing.
TEST_F(StartupTest, EnvironmentNamesNoInternetLibrary) {
    setenv("KOVANTIS_INTERNET_LIBRARY", "libnothing-here.so.9", 1);
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    unsetenv("KOVANTIS_INTERNET_LIBRARY");
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_FALSE(ui.scriptExhausted);
}

TEST_F(StartupTest, SecondInstanceIsRefusedWhileTheFirstHoldsTheGuard) {
    platform::NamedMutex* held = nullptr;
    ASSERT_EQ(platform::CreateNamedMutex("KOVANTIS_Quellbarrow_App", &held), platform::MutexResult::Created);
    RunApp();
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "Kovantisを既に起動済です。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "二重起動エラー");
    EXPECT_FALSE(Exists("KOVANTIS.ini"));
    EXPECT_FALSE(Exists("KOVANTIS.bin"));
    // It asked the holder to come forward, once; the holder sees it once.
    EXPECT_TRUE(platform::TakeKnock(held));
    EXPECT_FALSE(platform::TakeKnock(held));
    // The refused start did not take the guard from its holder.
    platform::NamedMutex* other = nullptr;
    EXPECT_EQ(platform::CreateNamedMutex("KOVANTIS_Quellbarrow_App", &other), platform::MutexResult::AlreadyExists);
    // Only the holder hears a knock.
    EXPECT_TRUE(platform::KnockOnOwner("KOVANTIS_Quellbarrow_App"));
    EXPECT_FALSE(platform::TakeKnock(other));
    EXPECT_TRUE(platform::TakeKnock(held));
    platform::CloseNamedMutex(other);
    platform::ReleaseNamedMutex(held);
    platform::CloseNamedMutex(held);
}

// Another program, under another login, runs on the same folder: this one
// says so and ends before it reads the settings it would write back or
// touches any file of the folder.
TEST_F(StartupTest, FolderHeldByAnotherProgramIsRefusedAndLeftAlone) {
    const std::string settings = S("[実行]\r\n方法=0\r\n検索範囲=30\r\n");
    WriteFile("KOVANTIS.ini", settings);
    WriteFile("KOVANTIS.bin.kovantis-tmp-Ab12Cd", "the holder's save under way");
    int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    RunApp();
    close(held);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "Kovantisを既に起動済です。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "二重起動エラー");
    EXPECT_EQ(ui.messageBoxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(mainWindow->endResult, IDCANCEL);
    EXPECT_EQ(ReadFile("KOVANTIS.ini"), settings);
    EXPECT_FALSE(Exists("KOVANTIS.bin"));
    EXPECT_EQ(ReadFile("KOVANTIS.bin.kovantis-tmp-Ab12Cd"), "the holder's save under way");
    // The refused program gave back its login's guard, and asked nobody of
    // this login to come forward (the holder is another login's program).
    platform::NamedMutex* guard = nullptr;
    EXPECT_EQ(platform::CreateNamedMutex("KOVANTIS_Quellbarrow_App", &guard), platform::MutexResult::Created);
    EXPECT_FALSE(platform::TakeKnock(guard));
    platform::ReleaseNamedMutex(guard);
    // A guard given up hears no knock: none can be left.
    EXPECT_FALSE(platform::KnockOnOwner("KOVANTIS_Quellbarrow_App"));
    platform::CloseNamedMutex(guard);
}

// What a killed write left behind has a shape no user file has; start-up
// removes exactly those files, and only regular files among them.
TEST_F(StartupTest, RemovesLeftoverTemporaryFilesAndNothingElse) {
    enum Kind { File, Directory, Link, Fifo };
    struct Entry {
        const char* name;
        Kind kind;
        bool removed;
    };
    const Entry entries[] = {
        {"KOVANTIS.bin.kovantis-tmp-Ab3dE9", File, true},
        {"KOVANTIS.ini.kovantis-tmp-000000", File, true},
        {"20260101_y.csv.kovantis-tmp-xyzXYZ", File, true},
        {"KOVANTIS.bin.Ab3dE9", File, false},  // the shape of earlier versions
        {"KOVANTIS.bin.kovantis-tmp-Ab3dE", File, false},
        {"KOVANTIS.bin.kovantis-tmp-Ab3dE9x", File, false},
        {"KOVANTIS.bin.kovantis-tmp-Ab3d-9", File, false},
        {".kovantis-tmp-Ab3dE9", File, false},
        {"notes.kovantis-tmp-AAAAAA.txt", File, false},
        {"folder.kovantis-tmp-AAAAAA", Directory, false},
        {"link.kovantis-tmp-BBBBBB", Link, false},
        {"fifo.kovantis-tmp-CCCCCC", Fifo, false},
    };
    fs::create_directory(dir.parent_path() / "elsewhere");
    const fs::path target = dir.parent_path() / "elsewhere" / "KOVANTIS.bin.kovantis-tmp-EEEEEE";
    std::ofstream(target) << "a user's file";
    for (const Entry& e : entries) {
        const fs::path path = dir / e.name;
        switch (e.kind) {
            case File:
                WriteFile(e.name, "x");
                break;
            case Directory:
                fs::create_directory(path);
                break;
            case Link:
                fs::create_symlink(target, path);
                break;
            case Fifo:
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                break;
        }
    }
    fs::create_directory(dir / "sub");
    WriteFile("sub/KOVANTIS.bin.kovantis-tmp-DDDDDD", "x");
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_TRUE(ui.messageBoxes.empty());
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(fs::symlink_status(dir / e.name)), !e.removed) << e.name;
    EXPECT_TRUE(Exists("sub/KOVANTIS.bin.kovantis-tmp-DDDDDD"));
    EXPECT_TRUE(fs::is_regular_file(target));
    EXPECT_TRUE(fs::is_symlink(dir / "link.kovantis-tmp-BBBBBB"));
}

TEST_F(StartupTest, EscapeAndEnterDoNotEndTheMainWindow) {
    ui.Then([](HeadlessBackend& b) {
        b.Key(IDC_RANGE, VK_ESCAPE);
        b.Key(IDC_RUN, VK_RETURN);
    });
    ui.Then([](HeadlessBackend& b) {
        EXPECT_FALSE(b.Main()->ended);
        b.Close();
    });
    RunApp();
    EXPECT_EQ(mainWindow->keysDelivered, (std::vector<WPARAM>{VK_ESCAPE, VK_RETURN}));
    EXPECT_FALSE(ui.scriptExhausted);
}

TEST_F(StartupTest, AboutBoxOpensFromSystemMenuAndClosesWithEnterOrEscape) {
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        ui.Then([](HeadlessBackend& b) { b.SysCommand(IDM_ABOUTBOX); });
        ui.Then([key](HeadlessBackend& b) {
            EXPECT_EQ(U(b.Top()->caption), "バージョン情報 molvar");
            b.Key(IDOK, key);
        });
    }
    ui.Then([](HeadlessBackend& b) { b.SysCommand(IDM_ABOUTBOX); });
    ui.Then([](HeadlessBackend& b) { b.Click(IDOK); });
    ui.Then([](HeadlessBackend& b) {
        EXPECT_EQ(b.Top(), b.Main());
        b.Close();
    });
    RunApp();
    EXPECT_EQ(ui.all.size(), 4u);
    EXPECT_FALSE(ui.scriptExhausted);
}

TEST_F(StartupTest, MinimisedWindowPaintsTheIconCentred) {
    ui.Then([](HeadlessBackend& b) {
        b.Main()->minimized = true;
        b.Main()->dialog.SendMessage(WM_PAINT);
        b.Close();
    });
    RunApp();
    ASSERT_EQ(mainWindow->drawnIcons.size(), 1u);
    EXPECT_EQ(mainWindow->drawnIcons[0].x, (160 - 32 + 1) / 2);
    EXPECT_EQ(mainWindow->drawnIcons[0].y, (28 - 32 + 1) / 2);
}

}  // namespace

namespace {

// A second process runs the application on the same folder, under the same
// login (sharing the guard's runtime folder) or under another (a runtime
// folder of its own), and this process is refused until that one dies, even
// by SIGKILL: the kernel gives back both the guard and the folder's lock.
struct OtherProcessCase {
    const char* name;
    bool ownRuntimeDir;
};

void PrintTo(const OtherProcessCase& c, std::ostream* os) { *os << c.name; }

class TwoProcessTest : public ProgramFixture, public ::testing::WithParamInterface<OtherProcessCase> {};

TEST_P(TwoProcessTest, HolderRefusesOthersUntilItIsKilled) {
    const fs::path otherRuntime = dir.parent_path() / ".runtime-other";
    fs::create_directory(otherRuntime);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        if (GetParam().ownRuntimeDir) setenv("XDG_RUNTIME_DIR", otherRuntime.c_str(), 1);
        HeadlessBackend childUi;
        platform::SetBackend(&childUi);
        childUi.Then([&](HeadlessBackend&) {
            (void)!write(ready[1], "r", 1);
            for (;;) pause();  // keeps running until killed
        });
        CmolvarApp app;
        app.InitInstance();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);

    RunApp();
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "Kovantisを既に起動済です。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "二重起動エラー");
    EXPECT_FALSE(Exists("KOVANTIS.ini"));

    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    HeadlessBackend second;
    platform::SetBackend(&second);
    second.Then([](HeadlessBackend& b) { b.Close(); });
    CmolvarApp app;
    app.InitInstance();
    platform::SetBackend(&ui);
    EXPECT_TRUE(second.messageBoxes.empty());
    EXPECT_FALSE(second.scriptExhausted);
}

INSTANTIATE_TEST_SUITE_P(Startup, TwoProcessTest,
                         ::testing::Values(OtherProcessCase{"SameLogin", false}, OtherProcessCase{"OtherLogin", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The folder's lock where the folder may be entered but not listed: another
// login's copy reaches the lock file beside the item file and is refused while
// the holder runs (needs root, to run a copy as another user).
TEST_F(StartupTest, AnotherLoginWhoMayNotListTheFolderIsRefused) {
    if (getuid() != 0) GTEST_SKIP() << "runs a copy as another user";
    const uid_t nobody = 65534;
    fs::permissions(dir.parent_path(), fs::perms(0711));
    fs::permissions(dir, fs::perms(0711));
    const fs::path otherRuntime = dir.parent_path() / ".runtime-nobody";
    fs::create_directory(otherRuntime);
    ASSERT_EQ(chown(otherRuntime.c_str(), nobody, nobody), 0);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(ready[0]);
        HeadlessBackend holderUi;
        platform::SetBackend(&holderUi);
        holderUi.Then([&](HeadlessBackend&) {
            (void)!write(ready[1], "r", 1);
            for (;;) pause();
        });
        CmolvarApp app;
        app.InitInstance();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);

    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        close(answer[0]);
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
        setenv("XDG_RUNTIME_DIR", otherRuntime.c_str(), 1);
        HeadlessBackend otherUi;
        platform::SetBackend(&otherUi);
        otherUi.Then([](HeadlessBackend& b) { b.Close(); });
        CmolvarApp app;
        app.InitInstance();
        std::string seen;
        for (const auto& box : otherUi.messageBoxes) seen += box.TextUtf8() + "\n";
        (void)!write(answer[1], seen.data(), seen.size());
        _exit(0);
    }
    close(answer[1]);
    std::string seen;
    char buffer[256];
    for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(n));
    close(answer[0]);
    int status = 0;
    waitpid(other, &status, 0);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(seen, "Kovantisを既に起動済です。\n");
}

// With no lock to be had (a file system without locks) the program runs, and
// says once that nothing keeps a second copy out of the folder.
TEST_F(StartupTest, FolderWithoutLocksRunsAndSaysSoOnce) {
    platform::SetFolderLockResultForTesting(platform::FolderLockResult::Unavailable);
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    platform::SetFolderLockResultForTesting(platform::FolderLockResult::Taken);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(),
              "データフォルダーをロックできません。同じフォルダーで二つ同時に起動しないでください。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "エラー");
    EXPECT_EQ(ui.messageBoxes[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_FALSE(ui.scriptExhausted);
    EXPECT_TRUE(Exists("KOVANTIS.bin"));
    EXPECT_TRUE(Exists("KOVANTIS.ini"));
}

// Without a session's runtime folder the per-login guard lives in a folder of
// the login's own (never /tmp, where another login could hold the name), and a
// guard file another user owns is never taken for this login's.
TEST_F(StartupTest, LoginGuardWithoutARuntimeFolderStaysInTheLoginsOwnFolder) {
    const fs::path cache = dir.parent_path() / "cache";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    platform::NamedMutex* guard = nullptr;
    EXPECT_EQ(platform::CreateNamedMutex("KOVANTIS_Quellbarrow_App", &guard), platform::MutexResult::Created);
    EXPECT_TRUE(fs::is_regular_file(cache / "Kovantis" / "KOVANTIS_Quellbarrow_App.lock"));
    EXPECT_EQ(fs::status(cache / "Kovantis").permissions(), fs::perms(0700));
    platform::ReleaseNamedMutex(guard);
    platform::CloseNamedMutex(guard);

    if (getuid() == 0) {
        // Another user's file of that name, held by that user.
        const fs::path other = cache / "Kovantis" / "KOVANTIS_Other_App.lock";
        const int held = open(other.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        ASSERT_EQ(fchown(held, 65534, 65534), 0);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(platform::CreateNamedMutex("KOVANTIS_Other_App", &guard), platform::MutexResult::Failed);
        close(held);
    }
    unsetenv("XDG_CACHE_HOME");
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
}

}  // namespace
