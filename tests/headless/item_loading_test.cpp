// A long item file at start-up: the first screen of rows before the first
// picture, the rest after it a slice at a time, the caption saying so; a
// command that needs every record waits for them.
#include <string>
#include <vector>

#include "app/cmolvar_dlg.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

class ItemLoadingTest : public ProgramFixture {
protected:
    // 12,000 records, every seventh deleted; the rows they make.
    void SetUp() override {
        ProgramFixture::SetUp();
        for (int n = 1; n <= kRecords; ++n) {
            const bool inUse = n % 7 != 0;
            records.push_back(MakeRecord(n, inUse ? 1 : 0, "項目" + std::to_string(n),
                                         "http://e.example/" + std::to_string(n), "k" + std::to_string(n)));
            if (inUse) numbers.push_back(n);
        }
        WriteFile("KOVANTIS.bin", RecordsBytes(records));
    }

    static std::vector<int> Numbers(const HeadlessWindow* w) {
        std::vector<int> out;
        for (const auto& row : RowsUtf8(w)) out.push_back(std::stoi(row[0]));
        return out;
    }
    // Fires the load timer until it is killed: the times it fired.
    static int FireLoadTimerToEnd(HeadlessBackend& b) {
        int fired = 0;
        while (b.FireTimer(TIMER_LOAD_ITEMS)) ++fired;
        return fired;
    }

    static constexpr int kRecords = 12000;
    std::vector<ItemRecord> records;
    std::vector<int> numbers;  // of the records in use, in file order
};

TEST_F(ItemLoadingTest, TheRestOfTheRowsComeAfterTheFirstPictureInFileOrder) {
    std::vector<int> before, after;
    int countBefore = 0, fired = 0;
    std::string captionBefore, captionLoading, captionAfter, store;
    bool timerBeforePicture = true;
    ui.Then([&](HeadlessBackend& b) {
        before = Numbers(b.Main());
        countBefore = MainDlg()->Items().Count();
        captionBefore = U(b.Main()->caption);
        timerBeforePicture = b.FireTimer(TIMER_LOAD_ITEMS);
        b.FirstPicture();
        captionLoading = U(b.Main()->caption);
        fired = FireLoadTimerToEnd(b);
        after = Numbers(b.Main());
        captionAfter = U(b.Main()->caption);
        store.assign(reinterpret_cast<const char*>(MainDlg()->Items().Records()),
                     MainDlg()->Items().Count() * sizeof(ItemRecord));
        b.Close();
    });
    RunApp();
    // The first screen: the rows of the first 200 records.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, std::vector<int>(numbers.begin(), numbers.begin() + static_cast<long>(before.size())));
    EXPECT_LE(before.back(), 200);
    EXPECT_EQ(countBefore, kRecords);
    EXPECT_FALSE(timerBeforePicture);
    EXPECT_EQ(captionBefore, "Kovantis【順位検索】");
    EXPECT_EQ(captionLoading, "Kovantis【順位検索】 項目を読み込み中…");
    EXPECT_GE(fired, 2);  // a slice at a time
    EXPECT_EQ(after, numbers);
    EXPECT_EQ(captionAfter, "Kovantis【順位検索】");
    EXPECT_EQ(store, RecordsBytes(records));
}

// 実行 while the rows are still coming: the command waits for every record,
// then runs on the first item in use; the caption is the window's own again.
TEST_F(ItemLoadingTest, ACommandDuringTheLoadWaitsForEveryRecord) {
    std::vector<int> rows;
    std::string caption;
    bool timerLeft = true;
    ui.Then([&](HeadlessBackend& b) {
        b.FirstPicture();
        b.Click(IDC_RUN);
        rows = Numbers(b.Main());
        caption = U(b.Main()->caption);
        timerLeft = b.FireTimer(TIMER_LOAD_ITEMS);
        b.Click(IDC_STOP);
        FireRunTimerToEnd(b);
        b.Close();
    });
    RunApp();
    EXPECT_EQ(rows, numbers);
    EXPECT_EQ(caption, "Kovantis【順位検索】");
    EXPECT_FALSE(timerLeft);
}

// The file cut short from outside before the rest is read: only its whole
// records are taken, and the count becomes theirs.
TEST_F(ItemLoadingTest, AFileCutShortBeforeTheRestIsReadGivesItsWholeRecords) {
    constexpr int kLeft = 3000;
    std::vector<int> rows;
    int count = 0;
    ui.Then([&](HeadlessBackend& b) {
        WriteFile("KOVANTIS.bin", RecordsBytes(records).substr(0, kLeft * sizeof(ItemRecord) + 100));
        b.FirstPicture();
        FireLoadTimerToEnd(b);
        rows = Numbers(b.Main());
        count = MainDlg()->Items().Count();
        b.Close();
    });
    RunApp();
    std::vector<int> expected;
    for (int n : numbers)
        if (n <= kLeft) expected.push_back(n);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(count, kLeft);
}

}  // namespace
