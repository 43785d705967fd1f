// The order a heading's click puts the item list in, from the store's values.
#include "app/item_list_order.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

ItemRecord Record(int number, int inUse, const char* title) {
    ItemRecord r{};
    r.inUse = inUse;
    r.number = number;
    std::snprintf(r.title, sizeof r.title, "%s", title);
    return r;
}

ShownOutcome At(int n, const char* total = "100") { return {true, total, {RankValue::Number, n}}; }
ShownOutcome Unsure(int n) { return {true, "100", {RankValue::Uncertain, n}}; }
const ShownOutcome kNotFound{true, "100", {RankValue::NotFound, 0}};
const ShownOutcome kFailed{true, std::nullopt, {RankValue::Failed, 0}};

class ItemListOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kovantis-order-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void Load(const std::vector<ItemRecord>& records) {
        const std::string file = (root_ / "KOVANTIS.bin").string();
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            for (const ItemRecord& r : records) out.write(reinterpret_cast<const char*>(&r), sizeof r);
        }
        store_.SetPaths(file.c_str(), (root_.string() + "/").c_str());
        ASSERT_TRUE(store_.Open());
        ASSERT_TRUE(store_.Load([](const ItemRecord&) {}));
    }
    // The 管理No. of each row in the order.
    std::vector<int> Numbers(int column, bool ascending) const {
        std::vector<int> numbers;
        for (std::int32_t row : SortedRows(store_, {column, ascending}))
            numbers.push_back(store_.Records()[store_.RecordOfRow(row)].number);
        return numbers;
    }

    fs::path root_;
    ItemStore store_;
};

// Ranks as numbers, 「13?」 just after 13, then 「-」, then empty cells, the
// error word last; ties by 管理No.; the second click the same backwards.
TEST_F(ItemListOrderTest, RanksAsNumbersThenNotFoundEmptyAndErrors) {
    // File order is not number order; a deleted record has no row.
    Load({Record(7, 1, "g"), Record(1, 1, "a"), Record(9, 0, "gone"), Record(2, 1, "b"), Record(3, 1, "c"),
          Record(4, 1, "d"), Record(5, 1, "e"), Record(6, 1, "f"), Record(8, 1, "h")});
    // Records by index: 0 →7, 1 →1, 3 →2, 4 →3, 5 →4, 6 →5, 7 →6, 8 →8.
    store_.SetOutcome(1, 0, Unsure(13));  // 1: 13?
    store_.SetOutcome(3, 0, kFailed);     // 2: エラー
    // 3: no run
    store_.SetOutcome(5, 0, At(13));     // 4: 13
    store_.SetOutcome(6, 0, kNotFound);  // 5: -
    store_.SetOutcome(7, 0, At(2));      // 6: 2
    store_.SetOutcome(0, 0, At(13));     // 7: 13, the same place as 4
    store_.SetOutcome(8, 0, At(100));    // 8: 100, after 13? as a number
    EXPECT_EQ(Numbers(kColumnYahooRank, true), (std::vector<int>{6, 4, 7, 1, 8, 5, 3, 2}));
    EXPECT_EQ(Numbers(kColumnYahooRank, false), (std::vector<int>{2, 3, 5, 8, 1, 7, 4, 6}));
    // The store's order, and every other engine's column, stay as they are.
    EXPECT_EQ(Numbers(-1, true), (std::vector<int>{7, 1, 2, 3, 4, 5, 6, 8}));
    EXPECT_EQ(Numbers(kColumnGoogleRank, true), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Numbers(kColumnNumber, true), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Numbers(kColumnNumber, false), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
}

// The other columns: totals as numbers, texts by their bytes with empty ones
// after, 前回比 from the worst move to the best, 最終確認 by time.
TEST_F(ItemListOrderTest, TotalsTextsMovesAndLastRuns) {
    Load({Record(1, 1, "b"), Record(2, 1, ""), Record(3, 1, "a"), Record(4, 1, "c"), Record(5, 1, "a")});
    store_.SetOutcome(0, 1, At(1, "9"));
    store_.SetOutcome(1, 1, At(1, "10"));
    store_.SetOutcome(2, 1, {true, std::nullopt, {RankValue::Failed, 0}});
    store_.SetOutcome(3, 1, At(1, "1234567"));
    EXPECT_EQ(Numbers(kColumnGoogleTotal, true), (std::vector<int>{1, 2, 4, 3, 5}));
    EXPECT_EQ(Numbers(kColumnTitle, true), (std::vector<int>{3, 5, 1, 4, 2}));

    // Moves: 1 ↓5, 2 ↑3, 3 圏外, 4 新, 5 none.
    store_.SetRunOutcome(0, 0, At(5), 0);
    store_.SetRunOutcome(0, 0, At(10), 202612180900);
    store_.SetRunOutcome(1, 0, At(5), 0);
    store_.SetRunOutcome(1, 0, At(2), 202612171800);
    store_.SetRunOutcome(2, 0, At(5), 0);
    store_.SetRunOutcome(2, 0, kNotFound, 202612181000);
    store_.SetRunOutcome(3, 0, At(5), 202512310000);
    EXPECT_EQ(Numbers(kColumnYahooChange, true), (std::vector<int>{3, 1, 2, 4, 5}));
    EXPECT_EQ(Numbers(kColumnLastRun, true), (std::vector<int>{4, 2, 1, 3, 5}));
    EXPECT_EQ(Numbers(kColumnLastRun, false), (std::vector<int>{5, 3, 1, 2, 4}));
}

}  // namespace
