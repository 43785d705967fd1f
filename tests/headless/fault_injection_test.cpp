// Faults from outside: a disk that fills up, a damaged settings file, hostile
// result pages and misbehaving servers. Each case asserts what the user sees
// and what stays on disk.
#include <fcntl.h>
#include <sys/mount.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/system/temporary_files.h"
#include "search/page_fetch.h"
#include "search/rank_history.h"
#include "tests/support/fake_engine.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

// A program directory on a small file system of its own that the test can fill.
class DiskFullTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
        ASSERT_EQ(mount("tmpfs", dir.c_str(), "tmpfs", 0, mountOptions_), 0) << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) umount2(dir.c_str(), MNT_DETACH);
        ProgramFixture::TearDown();
    }
    // Takes every free byte of the file system.
    void FillDisk() {
        std::ofstream filler(dir / "filler", std::ios::binary);
        std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
        std::ofstream tail(dir / "filler2", std::ios::binary);
        while (tail.put('f')) tail.flush();
    }
    // A run on 2026-12-15 against `engines` (the fake engine's "engines" JSON),
    // with the day's result files holding an earlier run's line; `before` runs
    // after start-up, just before Execute. Returns the run's end message.
    std::string RunOnTheDay(const std::string& engines, const std::function<void()>& before) {
        setenv("TZ", "UTC", 1);
        tzset();
        platform::SetClockForTesting([]() -> std::int64_t { return 1797336000; });  // 12:00 UTC
        FakeEngine engine;
        if (!engine.Start("{\"engines\": " + engines + "}")) return "";
        WriteFile("KOVANTIS.bin", RecordsBytes(items));
        WriteFile("20261215_y.csv", kEarlierLines);
        WriteFile("20261215_g.csv", kEarlierLines);
        std::string message;
        ui.Then([&](HeadlessBackend& b) {
            before();
            b.Click(IDC_RUN);
        });
        ui.Then([&](HeadlessBackend& b) {
            EXPECT_GT(FireRunTimerToEnd(b), 0);
            message = ui.messageBoxes.empty() ? "" : ui.messageBoxes.back().TextUtf8();
            b.Close();
        });
        RunApp();
        return message;
    }
    static constexpr const char* kEarlierLines = "1,www.earlier.example/\r\n";
    // The history file after an earlier run of the day.
    static std::string EarlierHistory() {
        return HistoryHeaderLine() + "2026/12/15 09:00,0000001,t,http://a/,k1,,,Google,10,1," + platform::Sjis("正常") +
               "\r\n";
    }
    bool mounted_ = false;
    const char* mountOptions_ = "size=64k";
    const std::vector<ItemRecord> items{MakeRecord(1, 1, "一", "http://a/", "k1"),
                                        MakeRecord(2, 1, "二", "http://b/", "k2"),
                                        MakeRecord(3, 1, "三", "http://c/", "k3")};
};

TEST_F(DiskFullTest, AnEditOnAFullDiskKeepsEveryStoredItem) {
    WriteFile("KOVANTIS.bin", RecordsBytes(items));
    ui.Then([this](HeadlessBackend& b) {
        FillDisk();
        b.DoubleClickRow(IDC_ITEM_LIST, 1);
    });
    ui.Then([](HeadlessBackend& b) {
        b.TypeUtf8(IDC_ITEM_NAME, "二番目を変更");
        b.Click(IDOK);
    });
    RunApp();
    ASSERT_FALSE(ui.messageBoxes.empty());
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "管理ファイルをライトオープンできませんでした。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "システムエラー");
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes(items));
    // No temporary file is left behind.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("KOVANTIS.bin."), std::string::npos);
}

TEST_F(DiskFullTest, ANewItemOnAFullDiskIsRefusedAndTheFileKeepsItsBytes) {
    // Two records leave too little room in the file's last page for a third,
    // so the append needs space the full disk no longer has.
    const std::vector<ItemRecord> two(items.begin(), items.begin() + 2);
    WriteFile("KOVANTIS.bin", RecordsBytes(two));
    ui.Then([this](HeadlessBackend& b) {
        FillDisk();
        b.Click(IDC_NEW_ITEM);
    });
    ui.Then([](HeadlessBackend& b) {
        b.TypeUtf8(IDC_ITEM_NAME, "四");
        b.TypeUtf8(IDC_ITEM_URL, "http://d/");
        b.TypeUtf8(IDC_KEYWORD1, "k4");
        b.Click(IDOK);
    });
    int count = 0;
    ui.Then([&](HeadlessBackend& b) {
        count = MainDlg()->Items().Count();
        b.Close();
    });
    RunApp();
    ASSERT_FALSE(ui.messageBoxes.empty());
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "管理ファイルに書き込めませんでした。");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(RowsUtf8(mainWindow).size(), 2u);
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes(two));
}

// A run's result files and history on a full disk, with results of an earlier
// run of the same day: the lines cannot be written, and the earlier results
// and history stay as they were.
TEST_F(DiskFullTest, ARunOnAFullDiskKeepsTheDaysEarlierResults) {
    // Ten bytes short of a whole page: the file's last page has room for ten
    // bytes of the run's lines, the full disk for none of the rest.
    std::string history = EarlierHistory();
    history.insert(history.size() - 2, std::string(4096 - 10 - history.size(), 'x'));
    const std::string message = RunOnTheDay(
        R"({"yahoo": {"total": 10, "entries": ["www.a.example/", "www.b.example/", "www.c.example/"]},
            "google": {"total": 10, "entries": ["www.a.example/", "www.b.example/"]}})",
        [&] {
            WriteFile(kHistoryFileName, history);
            FillDisk();
        });
    EXPECT_EQ(message, "検索処理は終了しましたが、次の問題がありました。\r\n結果ファイルを作成できません：" +
                           Path("20261215_y.csv") + "\r\n結果ファイルを作成できません：" + Path("20261215_g.csv") +
                           "\r\n履歴ファイルに書き込めませんでした：" + Path(kHistoryFileName) +
                           "\r\nフォルダーの空き容量と書き込み権限を確認してください。");
    EXPECT_EQ(ReadFile("20261215_y.csv"), kEarlierLines);
    EXPECT_EQ(ReadFile("20261215_g.csv"), kEarlierLines);
    EXPECT_EQ(ReadFile(kHistoryFileName), history);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_FALSE(platform::IsTemporaryName(e.path().filename().string())) << e.path();
}

// A folder that takes no new file (every inode of its file system in use) but
// lets the day's file be rewritten: the run writes it in place, as it can.
class NoNewFileTest : public DiskFullTest {
protected:
    NoNewFileTest() { mountOptions_ = "size=1m,nr_inodes=64"; }
    void UseEveryInode() {
        for (int i = 0;; ++i) {
            const int fd = open((dir / ("inode" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) break;
            close(fd);
        }
    }
};

TEST_F(NoNewFileTest, ARunWritesTheDaysFileInPlaceWhenNoTemporaryFileCanBeMade) {
    const std::string message = RunOnTheDay(R"({"yahoo": {"total": 10, "entries": ["www.a.example/", "www.b.example/"]},
                                                "google": {"total": 10, "entries": ["www.c.example/"]}})",
                                            [this] {
                                                WriteFile(kHistoryFileName, EarlierHistory());
                                                UseEveryInode();
                                            });
    EXPECT_EQ(message, "検索処理は正常に終了しました。");
    EXPECT_EQ(ReadFile("20261215_y.csv"), "1,www.a.example/\r\n2,www.b.example/\r\n");
    EXPECT_EQ(ReadFile("20261215_g.csv"), "1,www.c.example/\r\n");
    // The history, an existing file, takes the run's lines too.
    EXPECT_EQ(ParseHistory(ReadFile(kHistoryFileName)).size(), 3u);
}

// No temporary file can be made and a page fails: the day's earlier file stays
// whole, and with no room for a partial file either, the message says where
// the results are and that this run's could not be kept.
TEST_F(NoNewFileTest, AFailedRunWithoutATemporaryFileKeepsTheDaysFile) {
    std::string earlier;
    for (int i = 1; i <= 40; ++i) earlier += std::to_string(i) + ",www.earlier" + std::to_string(i) + ".example/\r\n";
    // Yahoo! JAPAN's page fails with HTTP 503.
    const std::string message = RunOnTheDay(R"({"yahoo": {"total": 10, "entries": ["www.a.example/"]},
                                                "google": {"total": 10, "entries": ["www.c.example/"]}},
                                               "routes": [{"match": {"host": "search.yahoo.co.jp"}, "status": 503,
                                                           "body": [{"page": {"engine": "yahoo", "total": 10,
                                                                              "entries": ["www.a.example/"]}}]}])",
                                            [&, this] {
                                                WriteFile("20261215_y.csv", earlier);
                                                UseEveryInode();
                                            });
    EXPECT_EQ(ReadFile("20261215_y.csv"), earlier);
    EXPECT_FALSE(Exists("20261215_y_partial.csv"));
    EXPECT_NE(message.find("前回の結果ファイルを残しました：" + Path("20261215_y.csv") +
                           "（今回の結果は保存できませんでした）"),
              std::string::npos)
        << message;
}

// No inode and no space: a complete run's longer lines cannot all be written
// in place, and the day's file goes back to its earlier bytes, never a part.
TEST_F(NoNewFileTest, ACompleteRunThatCannotBeWrittenLeavesTheDaysFileAsItWas) {
    // Ten entries of 450 bytes: more than the day's file's one page holds.
    std::string entries;
    for (int i = 0; i < 10; ++i)
        entries += std::string(i ? ", " : "") + "\"www." + std::string(430, static_cast<char>('a' + i)) + ".example/\"";
    const std::string message = RunOnTheDay(R"({"yahoo": {"total": 10, "entries": [)" + entries + R"(]},
                                                "google": {"total": 10, "entries": ["www.c.example/"]}})",
                                            [this] {
                                                FillDisk();
                                                UseEveryInode();
                                            });
    EXPECT_EQ(ReadFile("20261215_y.csv"), kEarlierLines);
    EXPECT_NE(message.find("結果ファイルを作成できません：" + Path("20261215_y.csv")), std::string::npos) << message;
}

// Settings files no program of ours wrote.
struct SettingsCase {
    const char* name;
    std::string bytes;
    int runMode;
    const char* range;  // UTF-8
};

class DamagedSettingsTest : public ProgramFixture, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(DamagedSettingsTest, StartUpReadsWhatItCanAndShutdownKeepsTheRest) {
    const SettingsCase& c = GetParam();
    WriteFile("KOVANTIS.ini", c.bytes);
    int runMode = -1;
    std::string range;
    ui.Then([&](HeadlessBackend& b) {
        runMode = MainDlg()->ProgramSettings().RunMode();
        range = U(b.Main()->GetText(IDC_RANGE));
        b.Close();
    });
    RunApp();
    EXPECT_EQ(runMode, c.runMode);
    EXPECT_EQ(range, c.range);
    EXPECT_TRUE(ui.messageBoxes.empty());
    // Whatever else the file held is still there after the six keys were written.
    std::string after = ReadFile("KOVANTIS.ini");
    if (c.bytes.find("KEEP") != std::string::npos) {
        EXPECT_NE(after.find("KEEP"), std::string::npos);
    }
}

std::string Sj(const std::string& utf8) { return platform::cp932::FromUtf8(utf8); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSettingsTest,
    ::testing::Values(
        SettingsCase{"binary_garbage",
                     std::string("\x00\xff\xfe[\x01\x02]\n\x80\x81=\x82KEEP\n", 17) + Sj("[実行]\n方法=1\n"), 1, ""},
        SettingsCase{"very_long_line",
                     "KEEP" + std::string(1 << 20, 'x') + "\n" + Sj("[実行]\n検索範囲=") + std::string(300, '7') + "\n",
                     0,
                     "777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777"
                     "777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777"
                     "777777777777777777777777777777777777777777777777777777777777777"},
        SettingsCase{"no_final_newline", Sj("; KEEP\r\n[実行]\r\n方法=1\r\n検索範囲=30"), 1, "30"},
        SettingsCase{"cr_only_line_ends", Sj("[other]\rKEEP=1\r[実行]\r方法=1\r検索範囲=25\r"), 1, "25"}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

// Hostile pages and servers in a whole run.
class HostileServerTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        // The program's own limits: no page a case expects is cut on a busy machine.
        SetFetchTimeouts(FetchTimeouts{});
        WriteFile("KOVANTIS.bin", RecordsBytes({MakeRecord(1, 1, "t", "target.example", "abc")}));
    }
    void TearDown() override {
        SetFetchTimeouts(FetchTimeouts{});
        ProgramFixture::TearDown();
    }
    // Runs with MAX checked against the engine; returns the cells 6..9 (UTF-8).
    std::vector<std::string> Run() {
        std::vector<std::string> cells;
        ui.Then([](HeadlessBackend& b) {
            b.Click(IDC_SEARCH_MAX);
            b.Click(IDC_RUN);
        });
        ui.Then([&](HeadlessBackend& b) {
            EXPECT_GT(FireRunTimerToEnd(b), 0);
            for (int c = 6; c <= 9; ++c) cells.push_back(U(b.Main()->ListGetItemText(IDC_ITEM_LIST, 0, c)));
            b.Close();
        });
        RunApp();
        return cells;
    }
    std::string Message() const { return ui.messageBoxes.empty() ? "" : ui.messageBoxes.back().TextUtf8(); }
    static std::string Route(const std::string& host, const std::string& rest) {
        return "{\"match\": {\"host\": \"" + host + "\"}, " + rest + "}";
    }
};

struct PageCase {
    const char* name;
    std::string body;  // JSON body parts
};

class HostilePageTest : public HostileServerTest, public ::testing::WithParamInterface<PageCase> {};

// Every page the engines send is one of these: the run ends normally, with
// nothing counted and no total, and the files hold no line.
// A page with no total, no entry and no "nothing found" sentence is no result
// page: never a sure "-", and the run ends with the error message.
TEST_P(HostilePageTest, AnyPageEndsTheRunAsNoResultPage) {
    FakeEngine engine;
    std::string body = GetParam().body;
    ASSERT_TRUE(engine.Start("{\"routes\": [" + Route("search.yahoo.co.jp", "\"body\": " + body) + ", " +
                             Route("www.google.co.jp", "\"body\": " + body) + "]}"));
    auto cells = Run();
    EXPECT_EQ(
        Message(),
        "検索処理は終了しましたが、次の問題がありました。\r\nYahoo! JAPAN 1～10件目：検索結果のページではありません"
        "\r\nGoogle 1～10件目：検索結果のページではありません\r\n検索元の設定で、検索APIの利用を検討してください。");
    EXPECT_EQ(cells, (std::vector<std::string>{"", "エラー", "", "エラー"}));
    EXPECT_EQ(engine.Requests().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HostilePageTest,
    ::testing::Values(PageCase{"empty", "\"\""},
                      PageCase{"five_megabytes_of_lt", "[{\"repeat\": \"<\", \"size\": 5000000}]"},
                      PageCase{"unterminated_tags",
                               "[{\"text\": \"<h2>ウェブ</h2><h2 class=hd>検索結果</h2>\"}, "
                               "{\"repeat\": \"<em class=\\\"yschurl\\\"><cite><b\", \"size\": 400000}]"},
                      PageCase{
                          "markers_at_the_end",
                          "[{\"repeat\": \"a\", \"size\": 1000}, {\"text\": \"で検索した結果の検索結果約<h2>ウェブ</h2>"
                          "<h2 class=hd>検索結果</h2><em class=\\\"yschurl\\\"><cite>\"}]"}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

struct ServerCase {
    const char* name;
    std::string route;  // misbehaviour of every Google answer
    const char* cause;  // in the end message, or "" for a normal end
    const char* hint;   // the end message's hint for the cause
    FetchTimeouts limits;
};

void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }

// A limit meant to end a page is short, and only it can end the page: the
// server's fault outlasts every other limit, so a limit that failed to act
// would leave the run hanging until the test is timed out.
constexpr FetchTimeouts kShortWindowOnly{.stallMs = 3000, .totalMs = 600'000, .engineMs = 600'000};

class MisbehavingServerTest : public HostileServerTest, public ::testing::WithParamInterface<ServerCase> {};

// The run never hangs and never claims success for a page it did not get.
TEST_P(MisbehavingServerTest, EndsWithinTheLimitsAndSaysWhatWentWrong) {
    const ServerCase& c = GetParam();
    SetFetchTimeouts(c.limits);
    FakeEngine engine;
    ASSERT_TRUE(
        engine.Start("{\"engines\": {\"yahoo\": {\"total\": 5, \"entries\": [\"www.a.example/\"]}}, "
                     "\"routes\": [" +
                     Route("www.google.co.jp", c.route) + "]}"));
    auto cells = Run();
    EXPECT_EQ(cells[0], "5");
    if (std::string(c.cause).empty()) {
        EXPECT_EQ(Message(), "検索処理は正常に終了しました。");
    } else {
        EXPECT_EQ(Message(), std::string("検索処理は終了しましたが、次の問題がありました。\r\nGoogle 1～10件目：") +
                                 c.cause + "\r\n" + c.hint);
        EXPECT_EQ(cells[3], "エラー");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, MisbehavingServerTest,
    ::testing::Values(
        ServerCase{"reset_mid_body", "\"body\": [{\"repeat\": \"x\", \"size\": 100000}], \"closeAfterBytes\": 5000",
                   "通信エラー", "時間をおいて、もう一度実行してください。", FetchTimeouts{}},
        ServerCase{"stall",
                   "\"body\": [{\"repeat\": \"x\", \"size\": 100000}], \"stallAfterBytes\": 100, \"stallMs\": 900000",
                   "応答がありません", "時間をおいて、もう一度実行してください。", kShortWindowOnly},
        ServerCase{"one_byte_a_second",
                   "\"body\": [{\"repeat\": \"x\", \"size\": 1000}], \"throttle\": {\"bytes\": 1, "
                   "\"intervalMs\": 900}",
                   "応答がありません", "時間をおいて、もう一度実行してください。", kShortWindowOnly},
        ServerCase{"redirect_loop", "\"redirect\": \"http://www.google.co.jp/search\"", "通信エラー",
                   "時間をおいて、もう一度実行してください。", FetchTimeouts{}},
        ServerCase{"fifty_megabytes", "\"body\": [{\"repeat\": \"<p>x</p>\", \"size\": 50000000}]",
                   "検索結果のページではありません", "検索元の設定で、検索APIの利用を検討してください。",
                   FetchTimeouts{}}),
    [](const ::testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

}  // namespace
