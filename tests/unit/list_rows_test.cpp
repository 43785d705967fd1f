#include "platform/ui/list_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ListRows;

std::vector<std::string> RowOf(const ListRows& rows, std::size_t row) {
    std::vector<std::string> cells;
    for (int c = 0; c < rows.Columns(); ++c) cells.emplace_back(rows.Get(row, c));
    return cells;
}

TEST(ListRowsTest, CellsKeepWhatWasSetWhateverOrderTheyCome) {
    ListRows rows(3);
    EXPECT_EQ(rows.Append("0000001"), 0u);
    rows.Set(0, 1, "one");
    EXPECT_EQ(rows.Append("0000002"), 1u);
    rows.Set(1, 2, "two, last cell");
    // An older row changes after a newer one was added; the newest one grows
    // and shrinks where it is.
    rows.Set(0, 2, "a longer text than before");
    rows.Set(1, 1, "x");
    rows.Set(1, 1, "");
    rows.Set(0, 1, "uno");
    EXPECT_EQ(RowOf(rows, 0), (std::vector<std::string>{"0000001", "uno", "a longer text than before"}));
    EXPECT_EQ(RowOf(rows, 1), (std::vector<std::string>{"0000002", "", "two, last cell"}));
}

TEST(ListRowsTest, LeavesCellsOutsideTheRowsAndColumnsAlone) {
    ListRows rows(2);
    rows.Append("a");
    rows.Set(1, 0, "no row");
    rows.Set(0, 2, "no column");
    rows.Set(0, -1, "no column");
    EXPECT_EQ(rows.Size(), 1u);
    EXPECT_EQ(RowOf(rows, 0), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(rows.Get(1, 0), "");
    EXPECT_EQ(rows.Get(0, 2), "");
    EXPECT_EQ(rows.Get(0, -1), "");
}

TEST(ListRowsTest, TextEndsAtItsFirstZeroByte) {
    ListRows rows(2);
    rows.Append(std::string("ab\0cd", 5));
    rows.Set(0, 1, std::string("x\0y", 3));
    EXPECT_EQ(RowOf(rows, 0), (std::vector<std::string>{"ab", "x"}));
}

TEST(ListRowsTest, NoColumnsNoRows) {
    ListRows rows;
    EXPECT_EQ(rows.Append("a"), 0u);
    EXPECT_TRUE(rows.Empty());
}

TEST(ListRowsTest, InsertedColumnIsEmptyInEveryRow) {
    struct Case {
        int at;
        std::vector<std::string> row;
    };
    const Case cases[] = {
        {0, {"", "a", "b"}},
        {1, {"a", "", "b"}},
        {2, {"a", "b", ""}},
        {9, {"a", "b", ""}},  // past the end: a new last column
    };
    for (const Case& c : cases) {
        ListRows rows(2);
        for (int r = 0; r < 3; ++r) {
            rows.Append("a");
            rows.Set(static_cast<std::size_t>(r), 1, "b");
        }
        rows.InsertColumn(c.at);
        ASSERT_EQ(rows.Columns(), 3) << c.at;
        for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(RowOf(rows, r), c.row) << "at " << c.at << " row " << r;
        rows.Set(2, 2, "z");
        EXPECT_EQ(rows.Get(2, 2), "z");
    }
}

// More text than one block holds, and rows rewritten often enough that their
// old bytes are packed away several times: every cell still reads back.
TEST(ListRowsTest, ManyRowsAndManyRewritesReadBack) {
    constexpr std::size_t kRows = 20000;
    ListRows rows(3);
    auto text = [](std::size_t r, int round) {
        return std::to_string(r) + std::string(100 + r % 50, static_cast<char>('a' + round % 26));
    };
    for (std::size_t r = 0; r < kRows; ++r) {
        rows.Append(std::to_string(r));
        rows.Set(r, 1, text(r, 0));
    }
    for (int round = 1; round <= 3; ++round)
        for (std::size_t r = 0; r < kRows; r += 2) rows.Set(r, 2, text(r, round));
    for (std::size_t r = 0; r < kRows; ++r) {
        ASSERT_EQ(rows.Get(r, 0), std::to_string(r));
        ASSERT_EQ(rows.Get(r, 1), text(r, 0));
        ASSERT_EQ(rows.Get(r, 2), r % 2 == 0 ? text(r, 3) : "");
    }
}

TEST(ListRowsTest, CopyIsIndependentAndClearEmpties) {
    ListRows rows(2);
    rows.Append("1");
    rows.Set(0, 1, "one");
    ListRows copy = rows;
    copy.Set(0, 1, "changed");
    copy.Append("2");
    EXPECT_EQ(RowOf(rows, 0), (std::vector<std::string>{"1", "one"}));
    EXPECT_EQ(rows.Size(), 1u);
    EXPECT_EQ(RowOf(copy, 0), (std::vector<std::string>{"1", "changed"}));
    rows.Clear();
    EXPECT_TRUE(rows.Empty());
    EXPECT_EQ(rows.Columns(), 2);
    EXPECT_EQ(copy.Size(), 2u);
}

}  // namespace
