// The item commands of the main window on the headless backend, each checked
// against the bytes of the management file.
#include <fcntl.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <utility>

#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

using Step = HeadlessBackend::Step;

class ItemCommandsTest : public ProgramFixture {
protected:
    // Types an item into the open item dialog (UTF-8 texts).
    static void Fill(HeadlessBackend& b, const std::string& title, const std::string& url, const std::string& k1,
                     const std::string& k2 = "", const std::string& k3 = "") {
        b.TypeUtf8(IDC_ITEM_NAME, title);
        b.TypeUtf8(IDC_ITEM_URL, url);
        b.TypeUtf8(IDC_KEYWORD1, k1);
        b.TypeUtf8(IDC_KEYWORD2, k2);
        b.TypeUtf8(IDC_KEYWORD3, k3);
    }
    static std::string Field(const HeadlessWindow* w, int id) { return U(w->GetText(id)); }
    static void SendListNotify(HeadlessBackend& b, int code) {
        NMHDR hdr{IDC_ITEM_LIST, code};
        b.Main()->dialog.SendMessage(WM_NOTIFY, IDC_ITEM_LIST, reinterpret_cast<LPARAM>(&hdr));
    }
    static std::vector<std::string> Column0(const HeadlessWindow* w) {
        std::vector<std::string> out;
        for (const auto& row : RowsUtf8(w)) out.push_back(row[0]);
        return out;
    }
    // The store as the main window holds it, in file form.
    std::string StoreBytes() const {
        const ItemStore& items = MainDlg()->Items();
        return items.Records() == nullptr
                   ? std::string()
                   : std::string(reinterpret_cast<const char*>(items.Records()), items.Count() * sizeof(ItemRecord));
    }

    const ItemRecord r1 = MakeRecord(1, 1, "一番", "http://one.example/", "鍵一");
    const ItemRecord r2 = MakeRecord(2, 1, "二番", "http://two.example/", "鍵二", "k2");
    const ItemRecord r3 = MakeRecord(3, 1, "三番", "http://three.example/", "鍵三", "", "k3");
};

TEST_F(ItemCommandsTest, NewItemIsAppendedWithTheNextNumber) {
    ItemRecord r4 = MakeRecord(4, 0, "四番", "http://four.example/", "鍵四");
    std::string before = RecordsBytes({r1, r2, r3, r4});
    WriteFile("KOVANTIS.bin", before);
    std::vector<std::string> shown;
    int countAfter = 0;
    ui.Then([](HeadlessBackend& b) { b.Click(IDC_NEW_ITEM); });
    ui.Then([&](HeadlessBackend& b) {
        HeadlessWindow* w = b.Top();
        shown = {U(w->caption),          Field(w, IDOK),         Field(w, IDC_ITEM_NUMBER), Field(w, IDC_ITEM_NAME),
                 Field(w, IDC_ITEM_URL), Field(w, IDC_KEYWORD1), Field(w, IDC_KEYWORD2),    Field(w, IDC_KEYWORD3)};
        Fill(b, "新しい項目", "http://new.example/page", "順位", "", "検索");
        b.Click(IDOK);
    });
    ui.Then([&](HeadlessBackend& b) {
        countAfter = MainDlg()->Items().Count();
        b.Close();
    });
    RunApp();
    EXPECT_EQ(shown, (std::vector<std::string>{"新規作成", "登録", "0000005", "", "", "", "", ""}));
    EXPECT_EQ(countAfter, 5);
    EXPECT_EQ(ReadFile("KOVANTIS.bin"),
              before + RecordsBytes({MakeRecord(5, 1, "新しい項目", "http://new.example/page", "順位", "", "検索")}));
    auto rows = RowsUtf8(mainWindow);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3], (std::vector<std::string>{"0000005", "新しい項目", "http://new.example/page", "順位", "", "検索",
                                                 "", "", "", "", "", "", ""}));
    EXPECT_TRUE(ui.messageBoxes.empty());
}

// The file cut short from outside while the program runs: the reload after a
// new item takes only the whole records the file still holds.
TEST_F(ItemCommandsTest, ReloadOfAFileCutShortTakesWhatIsLeft) {
    constexpr int kRecords = 600, kLeft = 300;
    std::vector<ItemRecord> records;
    for (int n = 1; n <= kRecords; ++n) records.push_back(MakeRecord(n, 1, "t", "u", "k" + std::to_string(n)));
    const std::string all = RecordsBytes(records);
    WriteFile("KOVANTIS.bin", all);
    int countAfter = 0;
    std::string store;
    ui.Then([&](HeadlessBackend& b) {
        WriteFile("KOVANTIS.bin", all.substr(0, kLeft * sizeof(ItemRecord) + 100));
        b.Click(IDC_NEW_ITEM);
    });
    ui.Then([](HeadlessBackend& b) {
        Fill(b, "新", "http://new.example/", "鍵");
        b.Click(IDOK);
    });
    ui.Then([&](HeadlessBackend& b) {
        countAfter = MainDlg()->Items().Count();
        store.assign(reinterpret_cast<const char*>(MainDlg()->Items().Records()), countAfter * sizeof(ItemRecord));
        b.Close();
    });
    RunApp();
    const std::string file = ReadFile("KOVANTIS.bin");
    EXPECT_EQ(file, all.substr(0, kLeft * sizeof(ItemRecord)) +
                        RecordsBytes({MakeRecord(kRecords + 1, 1, "新", "http://new.example/", "鍵")}));
    EXPECT_EQ(countAfter, kLeft + 1);
    EXPECT_EQ(store, file);
    const auto rows = Column0(mainWindow);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kLeft + 1));
    EXPECT_EQ(rows[kLeft - 1], "0000300");
    EXPECT_EQ(rows[kLeft], "0000601");
}

TEST_F(ItemCommandsTest, EditThroughTheSecondRowChangesTheThirdRecord) {
    ItemRecord deleted = r2;
    deleted.inUse = 0;
    ItemRecord ranked = r3;  // left by a run, and reserved bytes from elsewhere
    ranked.lastRank[0] = 4;
    ranked.lastRank[1] = 7;
    std::memset(ranked.reserved, 'r', sizeof ranked.reserved);
    std::memset(ranked.reservedTail, 't', sizeof ranked.reservedTail);
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, deleted, ranked}));
    std::vector<std::string> rowsBefore, shown;
    int countAfter = 0;
    ui.Then([&](HeadlessBackend& b) {
        rowsBefore = Column0(b.Main());
        b.DoubleClickRow(IDC_ITEM_LIST, 1);
    });
    ui.Then([&](HeadlessBackend& b) {
        HeadlessWindow* w = b.Top();
        shown = {U(w->caption), Field(w, IDOK), Field(w, IDC_ITEM_NUMBER), Field(w, IDC_ITEM_NAME),
                 Field(w, IDC_KEYWORD3)};
        b.TypeUtf8(IDC_ITEM_NAME, "三番（改）");
        b.TypeUtf8(IDC_KEYWORD2, "追加");
        b.Click(IDOK);
    });
    ui.Then([&](HeadlessBackend& b) {
        countAfter = MainDlg()->Items().Count();
        b.Close();
    });
    RunApp();
    EXPECT_EQ(rowsBefore, (std::vector<std::string>{"0000001", "0000003"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"編集", "変更登録", "0000003", "三番", "k3"}));
    EXPECT_EQ(countAfter, 3);
    // The record is replaced whole: ranks and reserved bytes go back to zero.
    EXPECT_EQ(
        ReadFile("KOVANTIS.bin"),
        RecordsBytes({r1, deleted, MakeRecord(3, 1, "三番（改）", "http://three.example/", "鍵三", "追加", "k3")}));
    auto rows = RowsUtf8(mainWindow);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][1], "三番（改）");
    EXPECT_TRUE(ui.messageBoxes.empty());
}

// Two item files joined from outside: numbers no longer match places. Each
// row's commands act on the record the row shows, never on the record at its
// number's place.
// A text with line breaks (pasted into a field) is stored as one line: each
// break becomes one space. A record read from the file keeps its bytes.
TEST_F(ItemCommandsTest, LineBreaksInAFieldBecomeSpaces) {
    ItemRecord odd = r1;
    std::snprintf(odd.title, sizeof odd.title, "a\r\nb");
    WriteFile("KOVANTIS.bin", RecordsBytes({odd}));
    ui.Then([](HeadlessBackend& b) { b.Click(IDC_NEW_ITEM); });
    ui.Then([](HeadlessBackend& b) {
        Fill(b, "前\r\n後\n末\r", "http://x.example/\n", "鍵");
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes({odd, MakeRecord(2, 1, "前 後 末 ", "http://x.example/ ", "鍵")}));
}

TEST_F(ItemCommandsTest, EditAndDeleteActOnTheRowsOwnRecord) {
    const ItemRecord joined = MakeRecord(1, 1, "追加分", "http://joined.example/", "鍵");
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, r2, joined}));
    std::string confirmation;
    ui.Then([](HeadlessBackend& b) { b.DoubleClickRow(IDC_ITEM_LIST, 2); });
    ui.Then([](HeadlessBackend& b) {
        b.TypeUtf8(IDC_ITEM_NAME, "追加分（改）");
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.RightClickRow(IDC_ITEM_LIST, 2); });
    ui.Then([](HeadlessBackend& b) {
        b.Answer(IDOK);
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    ItemRecord edited = MakeRecord(1, 1, "追加分（改）", "http://joined.example/", "鍵");
    edited.inUse = 0;
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes({r1, r2, edited}));
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_NE(ui.messageBoxes[0].TextUtf8().find("追加分（改）"), std::string::npos);
    EXPECT_EQ(Column0(mainWindow), (std::vector<std::string>{"0000001", "0000002"}));
}

// The item file was removed from outside while the program ran: an edit writes
// it afresh with the records in memory instead of ending the program.
TEST_F(ItemCommandsTest, EditAfterTheItemFileWasRemovedWritesItAfresh) {
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, r2}));
    ui.Then([&](HeadlessBackend& b) {
        fs::remove(dir / "KOVANTIS.bin");
        b.DoubleClickRow(IDC_ITEM_LIST, 1);
    });
    ui.Then([](HeadlessBackend& b) {
        b.TypeUtf8(IDC_ITEM_NAME, "二番（改）");
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_FALSE(ui.scriptExhausted);
    EXPECT_EQ(ReadFile("KOVANTIS.bin"),
              RecordsBytes({r1, MakeRecord(2, 1, "二番（改）", "http://two.example/", "鍵二", "k2")}));
}

// An item file that stays keeps its items: deleting all says so and changes
// neither the count nor the list. Numbered files that stay are named, and the
// deletion of the items stands.
// In the list, Enter opens the item the arrows came to, Delete asks to
// delete it, and the Menu key or Shift+F10 opens the window's menu; other
// keys (F10 alone) are the list's own.
TEST_F(ItemCommandsTest, TheListsKeysOpenDeleteAndShowTheMenu) {
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, r2, r3}));
    std::vector<std::string> opened;
    ui.Then([](HeadlessBackend& b) {
        b.Key(IDC_ITEM_LIST, VK_RETURN);  // no row selected: nothing opens
        b.SelectRows(IDC_ITEM_LIST, {1});
        b.Key(IDC_ITEM_LIST, VK_RETURN);
    });
    ui.Then([&](HeadlessBackend& b) {
        opened.push_back(U(b.Top()->caption) + " " + Field(b.Top(), IDC_ITEM_NAME));
        b.Click(IDCANCEL);
    });
    ui.Then([](HeadlessBackend& b) {
        b.SelectRows(IDC_ITEM_LIST, {2});
        b.Key(IDC_ITEM_LIST, VK_DELETE);
    });
    ui.Then([&](HeadlessBackend& b) {
        opened.push_back(U(b.Top()->caption) + " " + Field(b.Top(), IDC_ITEM_NAME));
        b.Answer(IDCANCEL);
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) {
        HeadlessWindow* w = b.Main();
        b.Key(IDC_ITEM_LIST, VK_APPS);
        b.Key(IDC_ITEM_LIST, VK_F10, nullptr, true);
        EXPECT_EQ(w->windowMenuOpened, 2);
        b.Key(IDC_ITEM_LIST, VK_F10);
        b.Key(IDC_RANGE, VK_DELETE);  // a field's Delete is the field's
        EXPECT_EQ(w->windowMenuOpened, 2);
        EXPECT_EQ(w->keysDelivered, (std::vector<WPARAM>{VK_F10, VK_DELETE}));
        b.Close();
    });
    RunApp();
    EXPECT_EQ(opened, (std::vector<std::string>{"編集 二番", "削除 三番"}));
    ASSERT_EQ(ui.messageBoxes.size(), 1u);  // the delete question, answered Cancel
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes({r1, r2, r3}));
}

// Every command is in sight: 「メニュー」 opens the window's menu below it, a
// right-click on the list's empty part opens it at the pointer (a right-click
// on a row stays the delete command), and the list says how to fill it.
TEST_F(ItemCommandsTest, TheMenuButtonAndTheListsEmptyPartOpenTheMenu) {
    WriteFile("KOVANTIS.bin", RecordsBytes({r1}));
    std::string help;
    ui.Then([&](HeadlessBackend& b) {
        HeadlessWindow* w = b.Main();
        help = U(w->listEmptyText[IDC_ITEM_LIST]);
        b.Click(IDC_MENU);
        b.SelectRows(IDC_ITEM_LIST, {0});
        b.RightClickRow(IDC_ITEM_LIST, -1);
        EXPECT_EQ(w->windowMenuPlaces, (std::vector<int>{IDC_MENU, 0}));
        EXPECT_EQ(w->windowMenuOpened, 0);
        b.RightClickRow(IDC_ITEM_LIST, 0);
    });
    ui.Then([&](HeadlessBackend& b) {
        EXPECT_EQ(U(b.Top()->caption), "削除");
        b.Click(IDCANCEL);
    });
    ui.Then([&](HeadlessBackend& b) {
        EXPECT_EQ(b.Main()->windowMenuPlaces.size(), 2u);
        b.Close();
    });
    RunApp();
    EXPECT_EQ(help, "項目新規登録で項目を登録するか、メニューの『項目の読み込み』で一覧を読み込んで下さい。");
}

TEST_F(ItemCommandsTest, DeleteAllSaysWhatItCouldNotDelete) {
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, r2}));
    fs::create_directory(dir / "KOVANTIS.bin.d");
    fs::create_directory(dir / "0000002.csv");  // no file to delete
    WriteFile("0000002.csv/inside", "x");
    int countAfter = -1;
    ui.Then([&](HeadlessBackend& b) {
        // The item file becomes a folder that holds something: nothing can delete it.
        fs::rename(dir / "KOVANTIS.bin", dir / "KOVANTIS.bin.d" / "old");
        fs::rename(dir / "KOVANTIS.bin.d", dir / "KOVANTIS.bin");
        b.Answer(IDOK).Answer(IDOK);
        b.Click(IDC_DELETE_ALL);
    });
    ui.Then([&](HeadlessBackend& b) {
        countAfter = MainDlg()->Items().Count();
        EXPECT_EQ(Column0(b.Main()), (std::vector<std::string>{"0000001", "0000002"}));
        // Back to a file that can go; the numbered folder stays.
        fs::remove_all(dir / "KOVANTIS.bin");
        WriteFile("KOVANTIS.bin", RecordsBytes({r1, r2}));
        b.Answer(IDOK).Answer(IDOK);
        b.Click(IDC_DELETE_ALL);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(countAfter, 2);
    ASSERT_EQ(ui.messageBoxes.size(), 6u);
    EXPECT_EQ(ui.messageBoxes[2].TextUtf8(), "項目を削除できませんでした。");
    EXPECT_EQ(ui.messageBoxes[2].CaptionUtf8(), "エラー");
    EXPECT_EQ(ui.messageBoxes[2].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(ui.messageBoxes[5].TextUtf8(),
              "全て削除しましたが、次のファイルは削除できませんでした。\r\n" + (dir / "0000002.csv").string());
    EXPECT_EQ(ui.messageBoxes[5].type, MB_OK | MB_ICONWARNING);
    EXPECT_FALSE(Exists("KOVANTIS.bin"));
    EXPECT_TRUE(RowsUtf8(mainWindow).empty());
}

// The question names the stored record, whatever happens in the dialog
// (its fields take no typing); only the flag is stored.
TEST_F(ItemCommandsTest, DeleteAsksAboutTheStoredRecordAndStoresOnlyTheFlag) {
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, r2, r3}));
    std::vector<std::string> shown;
    ui.Then([](HeadlessBackend& b) { b.RightClickRow(IDC_ITEM_LIST, 1); });
    ui.Then([&](HeadlessBackend& b) {
        HeadlessWindow* w = b.Top();
        shown = {U(w->caption), Field(w, IDOK), Field(w, IDC_ITEM_NUMBER), Field(w, IDC_ITEM_NAME),
                 Field(w, IDC_KEYWORD2)};
        b.TypeUtf8(IDC_ITEM_NAME, "別の名前");
        // A field changed by other means than typing changes nothing either.
        w->SetText(IDC_ITEM_URL, S("http://typed.example/"));
        b.Answer(IDOK);
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    EXPECT_EQ(shown, (std::vector<std::string>{"削除", "項目削除", "0000002", "二番", "k2"}));
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    const auto& box = ui.messageBoxes[0];
    EXPECT_EQ(box.TextUtf8(),
              " 管理No.：［0000002］\r\n 項目名  ：［二番］\r\n URL     ：［http://two.example/］\r\n"
              "を削除してよろしいでしょうか？");
    EXPECT_EQ(box.CaptionUtf8(), "確認");
    EXPECT_EQ(box.type, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(U(box.ownerCaption), "Kovantis【順位検索】");
    ItemRecord deleted = r2;
    deleted.inUse = 0;
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes({r1, deleted, r3}));
    EXPECT_EQ(Column0(mainWindow), (std::vector<std::string>{"0000001", "0000003"}));
}

// Each way of backing out leaves the file unwritten, the count and the list as
// they were. A run's rank is put into the store first: any write would carry it.
struct BackOutCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> answers;
    std::vector<std::string> boxCaptions;
};

Step ClickOn(int id) {
    return [id](HeadlessBackend& b) { b.Click(id); };
}
const Step kCloseTop = [](HeadlessBackend& b) { b.Close(); };
const Step kEditRow = [](HeadlessBackend& b) { b.DoubleClickRow(IDC_ITEM_LIST, 1); };
const Step kDeleteRow = [](HeadlessBackend& b) { b.RightClickRow(IDC_ITEM_LIST, 1); };
const Step kTypeThenCancel = [](HeadlessBackend& b) {
    b.TypeUtf8(IDC_ITEM_NAME, "changed");
    b.TypeUtf8(IDC_ITEM_URL, "u");
    b.TypeUtf8(IDC_KEYWORD1, "k");
    b.Click(IDCANCEL);
};

const BackOutCase kBackOutCases[] = {
    {"NewItemCancelButton", {ClickOn(IDC_NEW_ITEM), kTypeThenCancel}, {}, {}},
    {"NewItemCloseBox", {ClickOn(IDC_NEW_ITEM), kCloseTop}, {}, {}},
    {"EditCancelButton", {kEditRow, kTypeThenCancel}, {}, {}},
    {"EditCloseBox", {kEditRow, kCloseTop}, {}, {}},
    {"DeleteCancelButton", {kDeleteRow, ClickOn(IDCANCEL)}, {}, {}},
    {"DeleteCloseBox", {kDeleteRow, kCloseTop}, {}, {}},
    {"DeleteConfirmationByDefault", {kDeleteRow, ClickOn(IDOK)}, {}, {"確認"}},
    {"DeleteConfirmationCancelled", {kDeleteRow, ClickOn(IDOK)}, {IDCANCEL}, {"確認"}},
    {"DeleteAllFirstQuestion", {ClickOn(IDC_DELETE_ALL)}, {IDCANCEL}, {"確認"}},
    {"DeleteAllFirstQuestionByDefault", {ClickOn(IDC_DELETE_ALL)}, {}, {"確認"}},
    {"DeleteAllSecondQuestion", {ClickOn(IDC_DELETE_ALL)}, {IDOK, IDCANCEL}, {"確認", "再確認"}},
    {"DeleteAllSecondQuestionByDefault", {ClickOn(IDC_DELETE_ALL)}, {IDOK}, {"確認", "再確認"}},
};

void PrintTo(const BackOutCase& c, std::ostream* os) { *os << c.name; }

class BackOutTest : public ItemCommandsTest, public ::testing::WithParamInterface<BackOutCase> {};

TEST_P(BackOutTest, ChangesNothing) {
    const BackOutCase& c = GetParam();
    const std::string before = RecordsBytes({r1, r2, r3});
    WriteFile("KOVANTIS.bin", before);
    WriteFile("0000001.csv", "data");
    std::vector<std::string> rowsBefore, rowsAfter;
    int countAfter = -1;
    ui.Then([&](HeadlessBackend& b) {
        rowsBefore = Column0(b.Main());
        MainDlg()->Items().Records()[0].lastRank[0] = 9;
        for (int a : c.answers) b.Answer(a);
    });
    for (const Step& s : c.steps) ui.Then(s);
    ui.Then([&](HeadlessBackend& b) {
        EXPECT_EQ(b.Top(), b.Main());
        rowsAfter = Column0(b.Main());
        countAfter = MainDlg()->Items().Count();
        b.Close();
    });
    RunApp();
    EXPECT_FALSE(ui.scriptExhausted);
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), before);
    EXPECT_TRUE(Exists("0000001.csv"));
    EXPECT_EQ(countAfter, 3);
    EXPECT_EQ(rowsAfter, rowsBefore);
    std::vector<std::string> captions;
    for (const auto& box : ui.messageBoxes) captions.push_back(box.CaptionUtf8());
    EXPECT_EQ(captions, c.boxCaptions);
}

INSTANTIATE_TEST_SUITE_P(Items, BackOutTest, ::testing::ValuesIn(kBackOutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemCommandsTest, DeleteAllRemovesTheItemFileAndNumberedFilesOnly) {
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, r2, r3}));
    // The second question says what goes and what stays: the result files
    // (of the day, and of each item of a run of many) and the history stay.
    for (const char* name : {"0000001.csv", "0000003.csv", "0000004.csv", "20261215_y.csv", "20261215_g.csv",
                             "20261215_0000001_y.csv", "KOVANTIS_history.csv"})
        WriteFile(name, "data");
    WriteFile("KOVANTIS.ini", "[x]\r\n");
    bool itemFileGone = false;
    int countAfter = -1;
    bool storeKept = false;
    std::string numberShown;
    ui.Then([](HeadlessBackend& b) {
        b.Answer(IDOK).Answer(IDOK);
        b.Click(IDC_DELETE_ALL);
    });
    ui.Then([&](HeadlessBackend& b) {
        itemFileGone = !Exists("KOVANTIS.bin");
        countAfter = MainDlg()->Items().Count();
        storeKept = MainDlg()->Items().Records() != nullptr;
        EXPECT_TRUE(RowsUtf8(b.Main()).empty());
        b.Click(IDC_NEW_ITEM);
    });
    ui.Then([&](HeadlessBackend& b) {
        numberShown = Field(b.Top(), IDC_ITEM_NUMBER);
        Fill(b, "最初", "http://first.example/", "鍵");
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();

    ASSERT_EQ(ui.messageBoxes.size(), 3u);
    struct Box {
        const char* text;
        const char* caption;
        UINT type;
    };
    const Box expected[] = {
        {"項目とデータを全て削除します。\r\n全て削除してよろしいでしょうか？", "確認",
         MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2},
        {"項目ファイル（KOVANTIS.bin）と、番号の付いたデータファイル（0000001.csv "
         "など）を削除します。\r\n検索結果のファイル（日付の付いた "
         ".csv）と順位の履歴（KOVANTIS_history.csv）は残ります。\r\n実行してよろしいでしょうか？",
         "再確認", MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2},
        {"全て削除しました。", "確認", MB_OK | MB_ICONINFORMATION},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ui.messageBoxes[i].TextUtf8(), expected[i].text) << i;
        EXPECT_EQ(ui.messageBoxes[i].CaptionUtf8(), expected[i].caption) << i;
        EXPECT_EQ(ui.messageBoxes[i].type, expected[i].type) << i;
        EXPECT_EQ(U(ui.messageBoxes[i].ownerCaption), "Kovantis【順位検索】") << i;
    }
    EXPECT_TRUE(itemFileGone);
    EXPECT_EQ(countAfter, 0);
    EXPECT_TRUE(storeKept);
    EXPECT_FALSE(Exists("0000001.csv"));
    EXPECT_FALSE(Exists("0000003.csv"));
    for (const char* kept : {"0000004.csv", "20261215_y.csv", "20261215_g.csv", "20261215_0000001_y.csv",
                             "KOVANTIS_history.csv", "KOVANTIS.ini"})
        EXPECT_TRUE(Exists(kept)) << kept;
    // Numbering starts again at 1 in a new file.
    EXPECT_EQ(numberShown, "0000001");
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes({MakeRecord(1, 1, "最初", "http://first.example/", "鍵")}));
    EXPECT_EQ(Column0(mainWindow), (std::vector<std::string>{"0000001"}));
}

// Which item the list commands open, for the selection and the row clicked.
// Rows 3 and 4 carry numbers that are not their places in the file (99 and 0:
// files joined from outside): each opens its own record all the same.
struct ListCase {
    const char* name;
    std::set<int> selected;
    int code;           // NM_DBLCLK or NM_RCLICK
    int row;            // row clicked; kNoClick: the notification alone, on the selection as it is
    const char* opens;  // number shown in the dialog, nullptr: no dialog
    bool ctrl = false;  // the click with Ctrl held
};
constexpr int kNoClick = -2;

const ListCase kListCases[] = {
    {"DoubleClickEmptySpace", {0}, NM_DBLCLK, -1, nullptr},
    {"RightClickEmptySpace", {0}, NM_RCLICK, -1, nullptr},
    {"NothingSelected", {}, NM_DBLCLK, kNoClick, nullptr},
    {"DoubleClickSeveralSelected", {2, 1}, NM_DBLCLK, kNoClick, "0000002"},
    {"RightClickSelectedRowKeepsSelection", {1, 2}, NM_RCLICK, 2, "0000002"},
    {"RightClickUnselectedRowSelectsItAlone", {0}, NM_RCLICK, 2, "0000003"},
    {"DoubleClickFirstRow", {}, NM_DBLCLK, 0, "0000001"},
    // A double-click inside a selection keeps it: the topmost selected row opens.
    {"DoubleClickInsideSelection", {0, 2}, NM_DBLCLK, 2, "0000001"},
    {"DoubleClickOutsideSelectionSelectsItAlone", {0, 1}, NM_DBLCLK, 2, "0000003"},
    {"CtrlDoubleClickAddsTheRow", {2}, NM_DBLCLK, 1, "0000002", true},
    {"DoubleClickNumberPastTheFile", {}, NM_DBLCLK, 3, "0000099"},
    {"RightClickNumberPastTheFile", {}, NM_RCLICK, 3, "0000099"},
    {"DoubleClickNumberZero", {}, NM_DBLCLK, 4, "0000000"},
    {"RightClickNumberZero", {}, NM_RCLICK, 4, "0000000"},
    {"OnlyNumbersOffTheirPlacesSelected", {4, 3}, NM_DBLCLK, kNoClick, "0000099"},
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListCommandTest : public ItemCommandsTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListCommandTest, OpensTheTopmostSelectedRowsRecord) {
    const ListCase& c = GetParam();
    const std::string before =
        RecordsBytes({r1, r2, r3, MakeRecord(99, 1, "外", "u", "k"), MakeRecord(0, 1, "零", "u", "k")});
    WriteFile("KOVANTIS.bin", before);
    std::string storeBefore, storeAfter;
    std::string opened;
    ui.Then([&](HeadlessBackend& b) {
        storeBefore = StoreBytes();
        b.SelectRows(IDC_ITEM_LIST, c.selected);
        if (c.row == kNoClick) {
            SendListNotify(b, c.code);
        } else if (c.code == NM_DBLCLK) {
            b.DoubleClickRow(IDC_ITEM_LIST, c.row, nullptr, c.ctrl);
        } else {
            b.RightClickRow(IDC_ITEM_LIST, c.row);
        }
    });
    ui.Then([&](HeadlessBackend& b) {
        if (b.Top() != b.Main()) {
            opened = Field(b.Top(), IDC_ITEM_NUMBER);
            b.Click(IDCANCEL);
        }
    });
    ui.Then([&](HeadlessBackend& b) {
        storeAfter = StoreBytes();
        b.Close();
    });
    RunApp();
    EXPECT_EQ(opened, c.opens ? c.opens : "");
    EXPECT_EQ(ui.all.size(), c.opens ? 2u : 1u);
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(storeAfter, storeBefore);
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), before);
    EXPECT_EQ(RowsUtf8(mainWindow).size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Items, ListCommandTest, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A new item that cannot be stored is reported; the file, the count and the
// list stay as they were and the window stays open for the next try.
struct AppendFailureCase {
    const char* name;
    std::function<void(const fs::path& file)> breakFile;
    std::function<void(const fs::path& file, const std::string& bytes)> repair;
};

const AppendFailureCase kAppendFailureCases[] = {
    {"ItemFileReplacedByDirectory",
     [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
     },
     [](const fs::path& file, const std::string& bytes) {
         fs::remove(file);
         std::ofstream(file, std::ios::binary) << bytes;
     }},
    // The file-size limit lets part of the record through, then fails the write.
    {"WriteCutShort",
     [](const fs::path& file) {
         signal(SIGXFSZ, SIG_IGN);
         rlimit lim{};
         getrlimit(RLIMIT_FSIZE, &lim);
         lim.rlim_cur = fs::file_size(file) + 100;
         setrlimit(RLIMIT_FSIZE, &lim);
     },
     [](const fs::path&, const std::string&) {
         rlimit lim{};
         getrlimit(RLIMIT_FSIZE, &lim);
         lim.rlim_cur = lim.rlim_max;
         setrlimit(RLIMIT_FSIZE, &lim);
         signal(SIGXFSZ, SIG_DFL);
     }},
};

void PrintTo(const AppendFailureCase& c, std::ostream* os) { *os << c.name; }

class AppendFailureTest : public ItemCommandsTest, public ::testing::WithParamInterface<AppendFailureCase> {};

TEST_P(AppendFailureTest, LeavesEverythingAsItWas) {
    const AppendFailureCase& c = GetParam();
    const std::string before = RecordsBytes({r1, r2});
    WriteFile("KOVANTIS.bin", before);
    std::string bytesAfterFailure;
    int countAfterFailure = -1;
    std::vector<std::string> rowsAfterFailure;
    bool mainOpen = false;
    std::string numberOnRetry;
    ui.Then([&](HeadlessBackend& b) {
        c.breakFile(dir / "KOVANTIS.bin");
        b.Click(IDC_NEW_ITEM);
    });
    ui.Then([](HeadlessBackend& b) {
        Fill(b, "失敗", "http://fail.example/", "鍵");
        b.Click(IDOK);
    });
    ui.Then([&](HeadlessBackend& b) {
        c.repair(dir / "KOVANTIS.bin", before);
        bytesAfterFailure = ReadFile("KOVANTIS.bin");
        countAfterFailure = MainDlg()->Items().Count();
        rowsAfterFailure = Column0(b.Main());
        mainOpen = !b.Main()->ended;
        b.Click(IDC_NEW_ITEM);
    });
    ui.Then([&](HeadlessBackend& b) {
        numberOnRetry = Field(b.Top(), IDC_ITEM_NUMBER);
        Fill(b, "成功", "http://ok.example/", "鍵");
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].TextUtf8(), "管理ファイルに書き込めませんでした。");
    EXPECT_EQ(ui.messageBoxes[0].CaptionUtf8(), "システムエラー");
    EXPECT_EQ(ui.messageBoxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(U(ui.messageBoxes[0].ownerCaption), "Kovantis【順位検索】");
    EXPECT_EQ(bytesAfterFailure, before);
    EXPECT_EQ(countAfterFailure, 2);
    EXPECT_EQ(rowsAfterFailure, (std::vector<std::string>{"0000001", "0000002"}));
    EXPECT_TRUE(mainOpen);
    EXPECT_EQ(numberOnRetry, "0000003");
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), before + RecordsBytes({MakeRecord(3, 1, "成功", "http://ok.example/", "鍵")}));
    EXPECT_EQ(Column0(mainWindow), (std::vector<std::string>{"0000001", "0000002", "0000003"}));
}

INSTANTIATE_TEST_SUITE_P(Items, AppendFailureTest, ::testing::ValuesIn(kAppendFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program cuts the file short while the tool runs: the next reload
// takes only the whole records it reads, and shows no row for the rest.
TEST_F(ItemCommandsTest, ReloadAfterTheFileWasCutShortShowsOnlyWhatWasRead) {
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, r2, r3}));
    int countAfter = -1;
    std::string storeAfter;
    ui.Then([&](HeadlessBackend& b) {
        fs::resize_file(dir / "KOVANTIS.bin", sizeof(ItemRecord));
        b.Click(IDC_NEW_ITEM);
    });
    ui.Then([](HeadlessBackend& b) {
        Fill(b, "四番", "http://four.example/", "鍵四");
        b.Click(IDOK);
    });
    ui.Then([&](HeadlessBackend& b) {
        countAfter = MainDlg()->Items().Count();
        storeAfter = StoreBytes();
        b.Close();
    });
    RunApp();
    const std::string expected = RecordsBytes({r1, MakeRecord(4, 1, "四番", "http://four.example/", "鍵四")});
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), expected);
    EXPECT_EQ(countAfter, 2);
    EXPECT_EQ(storeAfter, expected);
    EXPECT_EQ(Column0(mainWindow), (std::vector<std::string>{"0000001", "0000004"}));
    EXPECT_TRUE(ui.messageBoxes.empty());
}

}  // namespace

namespace {

class AppendAfterFragmentTest : public ProgramFixture {};

// A file that ends in a fragment of a record: the fragment is never an item,
// and a new item still lands on a record boundary, readable after a restart.
TEST_F(AppendAfterFragmentTest, NewItemLandsOnARecordBoundary) {
    std::string records =
        RecordsBytes({MakeRecord(1, 1, "a", "http://a/", "k"), MakeRecord(2, 1, "b", "http://b/", "k"),
                      MakeRecord(3, 1, "c", "http://c/", "k")});
    WriteFile("KOVANTIS.bin", records + std::string(100, '\x07'));
    ui.Then([](HeadlessBackend& b) { b.Click(IDC_NEW_ITEM); });
    ui.Then([](HeadlessBackend& b) {
        b.TypeUtf8(IDC_ITEM_NAME, "四");
        b.TypeUtf8(IDC_ITEM_URL, "http://d/");
        b.TypeUtf8(IDC_KEYWORD1, "k");
        b.Click(IDOK);
    });
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    RunApp();
    std::string bytes = ReadFile("KOVANTIS.bin");
    ASSERT_EQ(bytes.size(), 4 * sizeof(ItemRecord));
    EXPECT_EQ(bytes.substr(0, records.size()), records);
    auto rows = RowsUtf8(mainWindow);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3][0], "0000004");
    EXPECT_EQ(rows[3][1], "四");
}

}  // namespace

namespace {

// The folder refuses new files: its write permission is taken away, and as
// root, whom no permission stops, this thread also takes the file-system
// identity of an unprivileged user (to whom a file of mode 0666 stays writable).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {}
    ~ReadOnlyFolder() { Undo(); }

    // False when this machine cannot make a folder refuse this process.
    bool Apply() {
        fs::permissions(folder_.parent_path(), fs::perms(0755));
        fs::permissions(folder_, fs::perms(0555));
        if (geteuid() == 0) {
            setfsuid(kNobody);
            if (setfsuid(kNobody) != static_cast<int>(kNobody)) return false;
            asOther_ = true;
        }
        const std::string probe = (folder_ / "probe").string();
        int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            close(fd);
            unlink(probe.c_str());
            return false;
        }
        return errno == EACCES;
    }
    void Undo() {
        if (asOther_) setfsuid(0);
        asOther_ = false;
        std::error_code ec;
        fs::permissions(folder_, fs::perms(0755), ec);
    }

private:
    static constexpr uid_t kNobody = 65534;
    fs::path folder_;
    bool asOther_ = false;
};

class ReadOnlyFolderTest : public ItemCommandsTest {
protected:
    // The entries of the program folder but the settings file, which the
    // shutdown writes.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        names.erase("KOVANTIS.ini");
        names.erase("KOVANTIS.lock");  // made at start-up
        return names;
    }
};

// An edit or a delete in a folder that takes no new file writes the records
// that changed into the item file itself, each in its place: the file keeps
// its inode, the fragment after the last record and the ranks a run left in
// the first record, as a whole save would.
struct InPlaceCase {
    const char* name;
    Step command;     // on the main window
    Step inDialog;    // in the item dialog it opens
    int changedItem;  // index of the record the command changes
};

const InPlaceCase kInPlaceCases[] = {
    {"Edit", [](HeadlessBackend& b) { b.DoubleClickRow(IDC_ITEM_LIST, 1); },
     [](HeadlessBackend& b) {
         b.TypeUtf8(IDC_ITEM_NAME, "三番（改）");
         b.Click(IDOK);
     },
     2},
    {"Delete", [](HeadlessBackend& b) { b.RightClickRow(IDC_ITEM_LIST, 0); },
     [](HeadlessBackend& b) {
         b.Answer(IDOK);
         b.Click(IDOK);
     },
     0},
};

void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

class InPlaceSaveTest : public ReadOnlyFolderTest, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(InPlaceSaveTest, WritesTheChangedRecordsIntoTheFileItself) {
    const InPlaceCase& c = GetParam();
    ItemRecord deleted = r2;
    deleted.inUse = 0;
    const std::string fragment(100, '\x07');
    WriteFile("KOVANTIS.bin", RecordsBytes({r1, deleted, r3}) + fragment);
    const std::set<std::string> entriesBefore = Entries();
    struct stat before {};
    ASSERT_EQ(stat(Path("KOVANTIS.bin").c_str(), &before), 0);
    ReadOnlyFolder readOnly(dir);
    bool applied = false;
    std::string storeAfter;
    bool mainOpen = false;
    ui.Then([&](HeadlessBackend& b) {
        MainDlg()->Items().Records()[0].lastRank[0] = 5;  // left by a run
        fs::permissions(dir / "KOVANTIS.bin", fs::perms(0666));
        applied = readOnly.Apply();
        if (applied) c.command(b);
    });
    ui.Then([&](HeadlessBackend& b) {
        if (applied) c.inDialog(b);
    });
    ui.Then([&](HeadlessBackend& b) {
        readOnly.Undo();
        storeAfter = StoreBytes();
        mainOpen = !b.Main()->ended;
        b.Close();
    });
    RunApp();
    readOnly.Undo();
    if (!applied) GTEST_SKIP() << "this machine cannot make a folder refuse new files";

    std::vector<ItemRecord> expected = {r1, deleted, r3};
    expected[0].lastRank[0] = 5;
    if (c.changedItem == 2) {
        expected[2] = MakeRecord(3, 1, "三番（改）", "http://three.example/", "鍵三", "", "k3");
    } else {
        expected[c.changedItem].inUse = 0;
    }
    EXPECT_TRUE(ui.messageBoxes.empty() || ui.messageBoxes.back().CaptionUtf8() == "確認");
    EXPECT_TRUE(mainOpen);
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), RecordsBytes(expected) + fragment);
    EXPECT_EQ(storeAfter, RecordsBytes(expected));
    struct stat after {};
    ASSERT_EQ(stat(Path("KOVANTIS.bin").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Entries(), entriesBefore);
}

INSTANTIATE_TEST_SUITE_P(Items, InPlaceSaveTest, ::testing::ValuesIn(kInPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Any other reason the save cannot go through a temporary file ends the
// program with the message as before, and the file is never written in place.
struct SaveFailureCase {
    const char* name;
    std::function<bool(ReadOnlyFolder& folder, const fs::path& file)> breakIt;
};

const SaveFailureCase kSaveFailureCases[] = {
    // No way to write the file at all.
    {"FolderAndFileReadOnly",
     [](ReadOnlyFolder& folder, const fs::path& file) {
         fs::permissions(file, fs::perms(0444));
         return folder.Apply();
     }},
    // The temporary file is made but cannot take the records, as on a full
    // disk: the file itself could take them, and must not.
    {"TemporaryFileCannotBeWritten",
     [](ReadOnlyFolder&, const fs::path& file) {
         signal(SIGXFSZ, SIG_IGN);
         rlimit lim{};
         getrlimit(RLIMIT_FSIZE, &lim);
         lim.rlim_cur = fs::file_size(file) / 2;
         setrlimit(RLIMIT_FSIZE, &lim);
         return true;
     }},
};

void PrintTo(const SaveFailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailureTest : public ReadOnlyFolderTest, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailureTest, EndsWithTheMessageAndLeavesTheFileAsItWas) {
    const std::string before = RecordsBytes({r1, r2, r3});
    WriteFile("KOVANTIS.bin", before);
    const std::set<std::string> entriesBefore = Entries();
    ReadOnlyFolder folder(dir);
    bool applied = false;
    auto restore = [&] {
        folder.Undo();
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_FSIZE, &lim);
        signal(SIGXFSZ, SIG_DFL);
    };
    ui.Then([&](HeadlessBackend& b) {
        applied = GetParam().breakIt(folder, dir / "KOVANTIS.bin");
        if (applied) b.RightClickRow(IDC_ITEM_LIST, 1);
    });
    ui.Then([&](HeadlessBackend& b) {
        if (!applied) return;
        b.Answer(IDOK);
        b.Click(IDOK);
    });
    RunApp();
    restore();
    if (!applied) GTEST_SKIP() << "this machine cannot make a folder refuse new files";
    ASSERT_EQ(ui.messageBoxes.size(), 2u);
    EXPECT_EQ(ui.messageBoxes[1].TextUtf8(), "管理ファイルをライトオープンできませんでした。");
    EXPECT_EQ(ui.messageBoxes[1].CaptionUtf8(), "システムエラー");
    EXPECT_EQ(ui.messageBoxes[1].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(mainWindow->endResult, IDCANCEL);
    EXPECT_EQ(ReadFile("KOVANTIS.bin"), before);
    EXPECT_EQ(Entries(), entriesBefore);
}

INSTANTIATE_TEST_SUITE_P(Items, SaveFailureTest, ::testing::ValuesIn(kSaveFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
