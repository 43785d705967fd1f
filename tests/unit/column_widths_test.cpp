#include "platform/ui/column_widths.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using platform::ColumnWidthNeed;
using platform::FitColumnWidths;

struct Case {
    const char* name;
    std::vector<ColumnWidthNeed> columns;
    int room;
    std::vector<int> widths;
};

class FitColumnWidthsTest : public ::testing::TestWithParam<Case> {};

TEST_P(FitColumnWidthsTest, GivesEachColumnWhatItNeedsAndKeepsToTheRoom) {
    const Case& c = GetParam();
    EXPECT_EQ(FitColumnWidths(c.columns, c.room), c.widths);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FitColumnWidthsTest,
    ::testing::Values(Case{"all_fit_as_asked", {{48, 40}, {110, 30}, {70, 50}}, 300, {48, 110, 70}},
                      // Room enough for the widening: nothing is taken from the others.
                      Case{"widened_within_room", {{48, 60}, {110, 30}, {70, 50}}, 300, {60, 110, 70}},
                      // 12 over the room, taken from the columns that can spare it, by share:
                      // 80 and 20 to spare give 9 and 2, and the odd one from the first.
                      Case{"taken_by_share", {{48, 60}, {110, 30}, {70, 50}}, 228, {60, 100, 68}},
                      // Asked wider than the room already: only the widening comes back.
                      Case{"asked_wider_than_room", {{48, 60}, {110, 30}, {70, 50}}, 100, {60, 100, 68}},
                      // No column can spare anything: the needs win over the room.
                      Case{"nothing_to_spare", {{48, 60}, {40, 40}}, 88, {60, 40}},
                      // Never below a column's need, however little room there is.
                      Case{"spare_runs_out", {{48, 100}, {60, 50}, {60, 50}}, 168, {100, 50, 50}},
                      Case{"no_columns", {}, 100, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(FitColumnWidthsTest, TakesExactlyTheExcessWhenRoundingLeavesSomeOver) {
    // Three equal shares of 10: 3 each by share, the last one by rounding.
    const std::vector<ColumnWidthNeed> columns{{40, 50}, {30, 20}, {30, 20}, {30, 20}};
    const std::vector<int> widths = FitColumnWidths(columns, 130);
    EXPECT_EQ(widths, (std::vector<int>{50, 26, 27, 27}));
    EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), 130);
}

}  // namespace
