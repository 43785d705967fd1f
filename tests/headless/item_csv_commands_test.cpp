// Items in and out by CSV from the main window's menu, checked against the
// summary the user reads and the bytes of the item file and the CSV file.
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/path_text.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

// Drives the import and export commands of the main window's menu against a scripted backend. A
// test first writes KOVANTIS.bin, then queues the answers to dialogs and message boxes and the
// steps that choose menu entries; RunApp plays them, and the recorded boxes, the rows and the file
// bytes are checked once it returns. Answers have to be queued before the run, because the dialogs
// come up inside the menu call itself. The three records cover an item in use, a deleted one and
// one whose text needs quoting in CSV.
class ItemCsvCommandsTest : public ProgramFixture {
protected:
    const ItemRecord r1 = MakeRecord(1, 1, "一番", "http://one.example/", "鍵一");
    const ItemRecord r2 = MakeRecord(2, 0, "消した", "http://gone.example/", "鍵二");
    const ItemRecord r3 = MakeRecord(3, 1, "三,番", "http://three.example/", "鍵三", "", "\"k3\"");

    // A file of every kind of line, UTF-8 with a byte order mark.
    const std::string mixed = "\xEF\xBB\xBF" + std::string("項目名,検索URL,キーワード1,キーワード2,キーワード3\r\n") +
                              "新しい,http://new.example/,順位\r\n" + std::string(128, 'x') +
                              ",http://long.example/,k\r\n" + "別名,http://one.example/,鍵一,,\r\n" +
                              "\"次,の\",http://next.example/,k1,k2,k3\r\n";

    // Imports `file` through the menu, answering the summary with `answer`.
    void Import(const std::string& file, int answer) {
        WriteFile("in.csv", file);
        ui.AnswerFile(Path("in.csv")).Answer(answer);
        ui.Then([](HeadlessBackend& b) {
            // The call gives true only if the entry could be chosen; a greyed entry gives false,
            // as the last test relies on.
            EXPECT_TRUE(b.ChooseSystemMenuItem(IDM_IMPORT_ITEMS));
            // Closing the main window lets RunApp return, so the checks can follow.
            b.Close();
        });
        RunApp();
    }
};

TEST_F(ItemCsvCommandsTest, MixedFileShowsItsSummaryAndOkAppendsTheGoodLines) {
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, r2}));
    Import(mixed, IDOK);

    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_FALSE(ui.fileDialogs[0].save);
    EXPECT_EQ(U(ui.fileDialogs[0].caption), "項目の読み込み");
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    const auto& box = ui.messageBoxes[0];
    EXPECT_EQ(box.CaptionUtf8(), "確認");
    // The second button, Cancel, is the default, so a careless Enter adds nothing.
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION));
    EXPECT_EQ(
        box.TextUtf8(),
        "UTF-8（BOM付き）のファイルです。\r\n2件を登録します。1件は登録済みのため飛ばします。1件は登録できません。"
        "\r\n3行目：項目名は１２７文字以内で入力して下さい。");
    // The new records follow the old ones, numbered on from them.
    EXPECT_EQ(ReadFile("KOVANTIS.bin"),
              RecordsBytes({r1, r2, MakeRecord(3, 1, "新しい", "http://new.example/", "順位"),
                            MakeRecord(4, 1, "次,の", "http://next.example/", "k1", "k2", "k3")}));
    // Four records give three rows, since the deleted r2 stays in the file but is not listed.
    const auto rows = RowsUtf8(mainWindow);
    ASSERT_EQ(rows.size(), 3u);
    // Only the first six columns are compared: the number padded to seven digits, the title, the
    // URL and the three keywords.
    EXPECT_EQ(std::vector<std::string>(rows[2].begin(), rows[2].begin() + 6),
              (std::vector<std::string>{"0000004", "次,の", "http://next.example/", "k1", "k2", "k3"}));
}

// A quote left open refuses its own line only: the lines after it are read,
// and the counts add up to the file's lines.
TEST_F(ItemCsvCommandsTest, QuoteLeftOpenRefusesItsLineAndTheNextLinesAreRead) {
    WriteFile("KOVANTIS.bin", RecordsBytes({r1}));
    Import(
        "\"unclosed,q.jp,k\r\n"
        "良い,http://good.example/,k\r\n"
        "\r\n"
        "次も,http://next.example/,k2\n"
        "一番,http://one.example/,鍵一\r\n"
        "最後,\"http://last.example/,k",
        IDOK);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(),
              "UTF-8のファイルです。\r\n2件を登録します。1件は登録済みのため飛ばします。2件は登録できません。"
              "\r\n1行目：引用符（\"）が閉じられていません。"
              "\r\n6行目：引用符（\"）が閉じられていません。");
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes({r1, MakeRecord(2, 1, "良い", "http://good.example/", "k"),
                                                      MakeRecord(3, 1, "次も", "http://next.example/", "k2")}));
    EXPECT_EQ(RowsUtf8(mainWindow).size(), 3u);
}

TEST_F(ItemCsvCommandsTest, CancelOrNothingToAddWritesNothing) {
    const std::string before = RecordsBytes({r1, r2});
    WriteFile("KOVANTIS.bin", before);
    struct stat st {};
    ASSERT_EQ(stat(Path("KOVANTIS.bin").c_str(), &st), 0);
    // Equal bytes cannot show whether the file was replaced by an identical copy, but a new inode
    // number can.
    const ino_t inode = st.st_ino;

    Import(mixed, IDCANCEL);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), before);
    ASSERT_EQ(stat(Path("KOVANTIS.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);  // not even rewritten with the same bytes
    EXPECT_EQ(RowsUtf8(mainWindow).size(), 1u);

    // A file whose every line is registered: OK has nothing to write.
    Import("一番,http://one.example/,鍵一\r\n", IDOK);
    // The inode is still compared with the one from before the first run, so neither run may
    // replace the file.
    ASSERT_EQ(stat(Path("KOVANTIS.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
}

// The disk takes part of the new records, then no more: the user is told, and
// the file, the count and the list stay as they were.
TEST_F(ItemCsvCommandsTest, SaveThatFailsLeavesTheItemFileAsItWas) {
    const std::string before = RecordsBytes({r1, r2});
    WriteFile("KOVANTIS.bin", before);
    WriteFile("in.csv", mixed);
    std::int32_t count = -1;
    ui.AnswerFile(Path("in.csv")).Answer(IDOK);
    ui.Then([&](HeadlessBackend& b) {
        // By default this signal ends the process when a write passes the size limit. Ignored, it
        // lets the write fail with an error that the program can report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        const rlim_t was = lim.rlim_cur;
        // The limit leaves 100 bytes past the old end, less than one record, so the save stops
        // partway through the new data. Only the soft limit is lowered, which may be raised again
        // without special rights.
        lim.rlim_cur = before.size() + 100;
        setrlimit(RLIMIT_FSIZE, &lim);
        b.ChooseSystemMenuItem(IDM_IMPORT_ITEMS);
        lim.rlim_cur = was;
        setrlimit(RLIMIT_FSIZE, &lim);
        signal(SIGXFSZ, SIG_DFL);
        // The count is taken before Close, while the main dialog still exists, and after the limit
        // is back to normal.
        count = MainDlg()->Items().Count();
        b.Close();
    });
    RunApp();
    // The first box is the summary answered with OK, the second the error.
    ASSERT_EQ(ui.messageBoxes.size(), 2u);
    EXPECT_EQ(ui.messageBoxes[1].TextUtf8(), "管理ファイルに書き込めませんでした。");
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), before);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(RowsUtf8(mainWindow).size(), 1u);
    // The failed save must also clear away its temporary file.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".kovantis-tmp-"), std::string::npos) << entry.path();
}

// A folder that takes no new file: the new records go on the file's end.
TEST_F(ItemCsvCommandsTest, FolderThatTakesNoNewFileStillGetsTheNewRecords) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, r2}));
    WriteFile("in.csv", mixed);
    // The item file itself stays writable for everyone; only the folder is closed later, so
    // opening the old file works while creating a new one beside it fails.
    fs::permissions(dir / "KOVANTIS.bin", fs::perms(0666));
    fs::permissions(dir / "in.csv", fs::perms(0644));
    fs::permissions(dir.parent_path(), fs::perms(0755));  // the other user reaches the folder
    ui.AnswerFile(Path("in.csv")).Answer(IDOK);
    ui.Then([&](HeadlessBackend& b) {
        fs::permissions(dir, fs::perms(0555));
        constexpr uid_t kNobody = 65534;
        // Root passes over permission bits, so the folder's mode would stop nothing. This call
        // changes the identity for file access alone, and the process can take root's back
        // afterwards.
        setfsuid(kNobody);
        b.ChooseSystemMenuItem(IDM_IMPORT_ITEMS);
        // Root has to return first, because the other user does not own the folder and could not
        // change its mode.
        setfsuid(0);
        fs::permissions(dir, fs::perms(0755));
        b.Close();
    });
    RunApp();
    ASSERT_EQ(ui.messageBoxes.size(), 1u) << ui.messageBoxes.back().TextUtf8();
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "確認");
    EXPECT_TRUE(ReadFile("KOVANTIS.bin") ==
                RecordsBytes({r1, r2, MakeRecord(3, 1, "新しい", "http://new.example/", "順位"),
                              MakeRecord(4, 1, "次,の", "http://next.example/", "k1", "k2", "k3")}));
    EXPECT_EQ(RowsUtf8(mainWindow).size(), 3u);
}

TEST_F(ItemCsvCommandsTest, ExportWritesTheItemsInUseAndReadsBackAsDuplicates) {
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, r2, r3}));
    // The first answer goes to the save dialog, the second to the open dialog, so the import reads
    // what the export has just written.
    ui.AnswerFile(Path("out.csv")).AnswerFile(Path("out.csv"));
    ui.Then([](HeadlessBackend& b) {
        EXPECT_TRUE(b.ChooseSystemMenuItem(IDM_EXPORT_ITEMS));
        EXPECT_TRUE(b.ChooseSystemMenuItem(IDM_IMPORT_ITEMS));
        b.Close();
    });
    ui.Answer(IDOK);
    RunApp();

    ASSERT_GE(ui.fileDialogs.size(), 1u);
    EXPECT_TRUE(ui.fileDialogs[0].save);
    EXPECT_EQ(U(ui.fileDialogs[0].caption), "項目の書き出し");
    EXPECT_EQ(ui.fileDialogs[0].defaultName, "KOVANTIS_items.csv");
    // The deleted r2 is left out. The comma in r3's title puts the cell in quotes, the quotes
    // around k3 are doubled inside another pair, and an empty keyword 2 still keeps its column.
    EXPECT_EQ(ReadFile("out.csv"), S("項目名,検索URL,キーワード1,キーワード2,キーワード3\r\n"
                                     "一番,http://one.example/,鍵一,,\r\n"
                                     "\"三,番\",http://three.example/,鍵三,,\"\"\"k3\"\"\"\r\n"));
    // The single box is the import's summary; a successful export shows none.
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(),
              "Shift-JISのファイルです。\r\n0件を登録します。2件は登録済みのため飛ばします。0件は登録できません。");
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes({r1, r2, r3}));
}

TEST_F(ItemCsvCommandsTest, FilesThatCannotBeReadOrWrittenAreNamedAndNothingChanges) {
    const std::string before = RecordsBytes({r1});
    WriteFile("KOVANTIS.bin", before);
    // A folder under the chosen name fails as a file for reading and for writing, even when the
    // tests run as root, where permission bits would not help.
    fs::create_directory(dir / "folder.csv");
    // The answers are used up in order: import the folder, import the missing file, export onto
    // the folder.
    ui.AnswerFile(Path("folder.csv")).AnswerFile(Path("missing.csv")).AnswerFile(Path("folder.csv"));
    ui.Then([](HeadlessBackend& b) {
        b.ChooseSystemMenuItem(IDM_IMPORT_ITEMS);
        b.ChooseSystemMenuItem(IDM_IMPORT_ITEMS);
        b.ChooseSystemMenuItem(IDM_EXPORT_ITEMS);
        b.Close();
    });
    RunApp();
    ASSERT_EQ(ui.messageBoxes.size(), 3u);
    const std::string folder = U(platform::ShownPath(Path("folder.csv")));
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "次のファイルを読み込めませんでした。\r\n" + folder);
    EXPECT_EQ(ui.messageBoxes[1].TextUtf8(),
              "次のファイルを読み込めませんでした。\r\n" + U(platform::ShownPath(Path("missing.csv"))));
    EXPECT_EQ(ui.messageBoxes[2].TextUtf8(), "次のファイルに書き込めませんでした。\r\n" + folder);
    for (const auto& box : ui.messageBoxes) {
        EXPECT_EQ(box.CaptionUtf8(), "エラー");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    }
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), before);
    EXPECT_TRUE(fs::is_directory(dir / "folder.csv"));
}

TEST_F(ItemCsvCommandsTest, EntriesFollowTheRunCommandsAndAreGreyedDuringARun) {
    WriteFile("KOVANTIS.bin", RecordsBytes({r1}));
    std::vector<HeadlessWindow::MenuItem> idle, running;
    // Starts as true, so that the false checked below can only come from the menu call.
    bool importChosen = true;
    ui.Then([&](HeadlessBackend& b) {
        idle = b.OpenSystemMenu();
        ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_RUN_ALL));  // armed: under way until its timer runs it
        running = b.OpenSystemMenu();
        importChosen = b.ChooseSystemMenuItem(IDM_IMPORT_ITEMS);
        b.Close();
    });
    RunApp();
    std::vector<std::pair<UINT, std::string>> entries;
    // Separators appear as command 0 with an empty text, which puts import at index 4 and export
    // at index 5.
    for (std::size_t i = 0; i < idle.size() && i < 6; ++i) entries.push_back({idle[i].command, U(idle[i].text)});
    EXPECT_EQ(entries, (std::vector<std::pair<UINT, std::string>>{{0, ""},
                                                                  {IDM_RUN_ALL, "全項目を実行(&K)"},
                                                                  {IDM_RUN_SELECTED, "選択項目を実行(&J)"},
                                                                  {0, ""},
                                                                  {IDM_IMPORT_ITEMS, "項目の読み込み(&I)..."},
                                                                  {IDM_EXPORT_ITEMS, "項目の書き出し(&O)..."}}));
    ASSERT_EQ(running.size(), idle.size());
    EXPECT_TRUE(idle[4].enabled && idle[5].enabled);
    EXPECT_FALSE(running[4].enabled || running[5].enabled);
    EXPECT_FALSE(importChosen);
    // Choosing the greyed entry did not get as far as a file dialog.
    EXPECT_TRUE(ui.fileDialogs.empty());
}

}  // namespace
