#include "platform/ui/list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::KeepView;
using platform::ListRows;
using platform::ListViewBefore;
using platform::SelectionAfterDoubleClick;

ListRows RowsNumbered(const std::vector<std::string>& keys) {
    ListRows rows(2);
    for (const std::string& k : keys) rows.Append(k);
    return rows;
}

struct KeepCase {
    const char* name;
    std::vector<std::string> after;  // first cells of the rows loaded again
    ListViewBefore before;
    std::size_t top;
    std::vector<std::size_t> selected;
};

class KeepViewTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepViewTest, KeepsTheUsersRowsWhereTheyStillExist) {
    const KeepCase& c = GetParam();
    const platform::ListViewAfter view = KeepView(RowsNumbered(c.after), c.before);
    EXPECT_EQ(view.topRow, c.top);
    EXPECT_EQ(view.selected, c.selected);
}

INSTANTIATE_TEST_SUITE_P(Table, KeepViewTest,
                         ::testing::Values(
                             // An edit: the same rows, the same view.
                             KeepCase{"same_rows", {"01", "02", "03", "04"}, {2, "03", {"03"}}, 2, {2}},
                             // A row above the view deleted: the same row stays first and selected.
                             KeepCase{
                                 "row_above_deleted", {"01", "03", "04", "05"}, {3, "04", {"04", "05"}}, 2, {2, 3}},
                             // The first row shown deleted (and selected): the row now at its place.
                             KeepCase{"top_row_deleted", {"01", "02", "04"}, {2, "03", {"03"}}, 2, {}},
                             KeepCase{"top_row_past_the_end", {"01", "02"}, {5, "06", {}}, 1, {}},
                             // A list shown from its first row stays so, whatever row 0 now is.
                             KeepCase{"at_the_top", {"02", "03"}, {0, "", {"03"}}, 0, {1}},
                             // Numbers seen twice (a file changed from outside): every such row.
                             KeepCase{"same_number_twice", {"01", "07", "07"}, {0, "", {"07"}}, 0, {1, 2}},
                             KeepCase{"no_rows", {}, {3, "04", {"04"}}, 0, {}}),
                         [](const ::testing::TestParamInfo<KeepCase>& info) { return info.param.name; });

struct ClickCase {
    const char* name;
    std::set<int> before;
    int row;
    bool ctrl;
    std::set<int> after;
};

class DoubleClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(DoubleClickTest, Selects) {
    const ClickCase& c = GetParam();
    EXPECT_EQ(SelectionAfterDoubleClick(c.before, c.row, c.ctrl), c.after);
}

INSTANTIATE_TEST_SUITE_P(Table, DoubleClickTest,
                         ::testing::Values(ClickCase{"inside_keeps", {0, 2}, 2, false, {0, 2}},
                                           ClickCase{"outside_alone", {0, 2}, 1, false, {1}},
                                           ClickCase{"nothing_before", {}, 3, false, {3}},
                                           ClickCase{"ctrl_adds", {0, 2}, 1, true, {0, 1, 2}},
                                           ClickCase{"ctrl_inside_keeps", {0, 2}, 2, true, {0, 2}},
                                           ClickCase{"empty_space_clears", {0, 2}, -1, false, {}},
                                           ClickCase{"ctrl_empty_space_clears", {0, 2}, -1, true, {}}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

}  // namespace
