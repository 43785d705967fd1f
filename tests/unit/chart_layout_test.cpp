/*
 * Checks the geometry of the rank chart without drawing it: the layout function takes series, a
 * size and a way to measure text, and returns rectangles, lines, marks and labels as plain
 * coordinates. A measure of fixed width replaces a real font, so positions can be worked out by
 * hand and compared exactly. The tests go from the empty chart through margins, axes, marks,
 * legend and dates to days outside the span and marks that would collide. The hit test runs on the
 * same layout, which ties what the pointer finds to what is drawn. Most layouts use whole pixels;
 * some are repeated with exact coordinates.
 */
#include "platform/ui/chart_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace platform {
// Google Test looks PrintTo up through the argument's namespace, so these overloads must sit in
// platform beside the types. In the unnamed namespace below they would not be found, and a failed
// comparison would print raw bytes.
void PrintTo(const ChartXY& at, std::ostream* out) { *out << "(" << at.x << ", " << at.y << ")"; }
void PrintTo(const ChartText& text, std::ostream* out) {
    *out << '"' << text.text << "\" at ";
    PrintTo(text.at, out);
}
void PrintTo(const ChartRect& r, std::ostream* out) {
    *out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}
}  // namespace platform

namespace {

using namespace platform;

// Every byte 7 pixels wide, a line 13 high: the dialog font's base. With
// it, a margin is 4 pixels and the rank numbers' column 21.
ChartTextExtent Measure(const std::string& text) { return {7.0 * static_cast<double>(text.size()), 13}; }

// The first text stands alone in a chart with no point; the second labels the band for ranks not
// found.
const ChartTexts kTexts{"none yet", "out"};
// Days are plain consecutive integers, so kDay + 2 is two days later. The month matters as well:
// kDay + 16 is the last day of the year, and a span that goes beyond it has labels with the year.
const std::int32_t kDay = DayNumber(2026, 12, 15);

// Passes no first and last day, so the axis runs over the days of the points themselves. Tests
// that need a fixed span call LayOutChart directly.
ChartLayout Lay(const std::vector<ChartSeries>& series, double width = 400, double height = 240, bool whole = true) {
    return LayOutChart(series, kTexts, width, height, Measure, whole);
}

ChartSeries Series(const std::string& label, int colour, std::vector<ChartPoint> points) {
    return {label, colour, std::move(points)};
}

// A series without points counts as nothing to show: no plot, no traces and not even a legend
// entry for it.
TEST(ChartLayoutTest, AChartWithNoPointShowsItsTextAlone) {
    struct Case {
        const char* what;
        std::vector<ChartSeries> series;
        double width, height;
        bool whole;
        ChartXY at;
    };
    // The message is centred: 8 characters of 7 pixels make 56, and (400 - 56) / 2 = 172. Down,
    // (240 - 13) / 2 = 113.5 is cut to 113 on whole pixels. At width 401 the exact layout keeps
    // 172.5.
    const Case cases[] = {
        {"no series", {}, 400, 240, true, {172, 113}},
        {"series without points", {Series("a", 0, {}), Series("b", 1, {})}, 400, 240, true, {172, 113}},
        {"odd sizes on whole pixels", {}, 401, 241, true, {172, 114}},
        {"odd sizes exactly", {}, 401, 241, false, {172.5, 114}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChartLayout layout = LayOutChart(c.series, kTexts, c.width, c.height, Measure, c.whole);
        ASSERT_TRUE(layout.message.has_value());
        EXPECT_EQ(*layout.message, (ChartText{"none yet", c.at}));
        EXPECT_TRUE(layout.legend.empty());
        EXPECT_FALSE(layout.plotted);
        EXPECT_TRUE(layout.traces.empty());
    }
}

TEST(ChartLayoutTest, AxesGridAndBand) {
    // Ranks 1 and 100 are the two ends of the scale, so the points can be compared directly with
    // the first and last grid lines further down.
    const ChartLayout layout = Lay({Series("a", 0, {{kDay, 1, ChartMark::Point}, {kDay + 2, 100, ChartMark::Point}})});
    ASSERT_TRUE(layout.plotted);
    EXPECT_FALSE(layout.message.has_value());
    // Left: the rank numbers ("100" is the widest, 21) between two margins of
    // 4. Top: one legend row (4 + 13) and a margin and a half. Right: half a
    // date label ("12/17", 35 wide) and a margin. Bottom: a date and two margins.
    EXPECT_EQ(layout.plot, (ChartRect{29, 23, 400 - 21, 240 - 21}));

    // A line at each named rank across the plot, from rank 1 at the top
    // down; each number right-aligned a margin from the plot and centred on
    // its line.
    ASSERT_EQ(layout.gridLines.size(), 7u);
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < layout.gridLines.size(); ++i) {
        const ChartGridLine& line = layout.gridLines[i];
        if (i > 0) {
            EXPECT_GT(line.y, layout.gridLines[i - 1].y);
        }
        EXPECT_GE(line.y, layout.plot.top);
        ASSERT_TRUE(line.number.has_value()) << i;
        numbers.push_back(line.number->text);
        // For the number "1", 7 pixels wide, the left end is at 18: 18 + 7 = 25, which is the
        // plot's left edge of 29 less the margin of 4.
        EXPECT_EQ(line.number->at.x + Measure(line.number->text).width, layout.plot.left - 4);
        // Half of the 13 pixel line is 6.5, cut to 6 on whole pixels.
        EXPECT_EQ(line.number->at.y, line.y - 6);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "3", "5", "10", "20", "50", "100"}));
    // Grid lines and points must use the same scale from rank to height; otherwise a point would
    // sit beside the line of its own rank.
    EXPECT_EQ(layout.gridLines.front().y, layout.traces[0].runs[0][0].y);  // rank 1
    EXPECT_EQ(layout.gridLines.back().y, layout.traces[0].runs[0][1].y);   // rank 100

    // The band takes the plot's bottom below the lowest rank, its label left of it.
    EXPECT_GT(layout.band.top, layout.gridLines.back().y);
    EXPECT_EQ(layout.band.left, layout.plot.left);
    EXPECT_EQ(layout.band.right, layout.plot.right);
    EXPECT_EQ(layout.band.bottom, layout.plot.bottom);
    EXPECT_EQ(layout.bandLabel.text, "out");
    // "out" is 3 characters, 21 pixels, so the label begins at 29 - 4 - 21 = 4 and ends a margin
    // before the plot, like the rank numbers.
    EXPECT_EQ(layout.bandLabel.at.x, layout.plot.left - 4 - 21);
    // Adding 6.5, half the line height, gives the label's middle, which must fall within the band.
    EXPECT_GT(layout.bandLabel.at.y + 6.5, layout.band.top);
    EXPECT_LT(layout.bandLabel.at.y + 6.5, layout.band.bottom);

    EXPECT_EQ(layout.background, (ChartRgb{255, 255, 255}));
    EXPECT_EQ(layout.ink, (ChartRgb{60, 60, 60}));
    EXPECT_EQ(layout.grid, (ChartRgb{225, 225, 225}));
    EXPECT_EQ(layout.bandFill, (ChartRgb{238, 238, 238}));
}

TEST(ChartLayoutTest, AWiderBandLabelWidensTheLeftMargin) {
    const std::vector<ChartSeries> series = {Series("a", 0, {{kDay, 5, ChartMark::Point}})};
    // The left margin follows the wider of the rank numbers and the band label. "out" is 21
    // pixels, just as wide as "100", so nothing changes; "out of range" is 12 * 7 = 84, and with
    // two margins of 4 the plot starts at 92.
    const ChartLayout narrow = LayOutChart(series, {"", "out"}, 400, 240, Measure, true);
    const ChartLayout wide = LayOutChart(series, {"", "out of range"}, 400, 240, Measure, true);
    EXPECT_EQ(narrow.plot.left, 29);
    EXPECT_EQ(wide.plot.left, 12 * 7 + 8);
    EXPECT_EQ(wide.bandLabel.at.x, 4);
}

TEST(ChartLayoutTest, PointsGapsAndMarks) {
    using S = ChartMarkShape;
    struct Case {
        const char* what;
        std::vector<ChartPoint> points;
        std::vector<std::size_t> runs;  // the points on each stretch of line
        std::vector<S> marks;
    };
    // A gap and a rank out of range behave differently. The gap ends the stretch of line and gets
    // a cross, while the point out of range is joined like a rank: in the five-day case days 0 and
    // 1 form one run and days 3 and 4 another, giving {2, 2}. A stretch of one point is no run at
    // all.
    const Case cases[] = {
        {"ranks", {{kDay, 3, ChartMark::Point}, {kDay + 1, 5, ChartMark::Point}}, {2}, {S::Dot, S::Dot}},
        {"an uncertain rank is ringed on the line",
         {{kDay, 3, ChartMark::Point}, {kDay + 1, 5, ChartMark::Hollow}, {kDay + 2, 4, ChartMark::Point}},
         {3},
         {S::Dot, S::Ring, S::Dot}},
        {"a gap breaks the line and is crossed",
         {{kDay, 3, ChartMark::Point},
          {kDay + 1, 4, ChartMark::Point},
          {kDay + 2, 0, ChartMark::Gap},
          {kDay + 3, 0, ChartMark::OutOfRange},
          {kDay + 4, 9, ChartMark::Point}},
         {2, 2},
         {S::Dot, S::Dot, S::Cross, S::Dot, S::Dot}},
        {"a point between gaps has no line",
         {{kDay, 0, ChartMark::Gap}, {kDay + 1, 4, ChartMark::Point}, {kDay + 2, 0, ChartMark::Gap}},
         {},
         {S::Cross, S::Dot, S::Cross}},
        {"a single point", {{kDay, 50, ChartMark::Hollow}}, {}, {S::Ring}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChartLayout layout = Lay({Series("a", 0, c.points)});
        ASSERT_TRUE(layout.plotted);
        ASSERT_EQ(layout.traces.size(), 1u);
        const ChartTrace& trace = layout.traces[0];
        std::vector<std::size_t> runs;
        for (const auto& run : trace.runs) runs.push_back(run.size());
        EXPECT_EQ(runs, c.runs);
        // The sizes must agree before the loop indexes both lists by the same number. That holds
        // here because these few days are far enough apart for every point to keep its mark.
        ASSERT_EQ(trace.marks.size(), c.marks.size());
        for (std::size_t i = 0; i < c.marks.size(); ++i) {
            const ChartMarkAt& mark = trace.marks[i];
            const ChartPoint& p = c.points[i];
            EXPECT_EQ(mark.shape, c.marks[i]) << i;
            // A gap's cross sits on the plot's bottom edge, a point out of
            // range in the middle of the band, the others at their rank.
            const double y = p.mark == ChartMark::Gap          ? layout.plot.bottom
                             : p.mark == ChartMark::OutOfRange ? std::trunc((layout.band.top + layout.band.bottom) / 2)
                                                               : layout.gridLines[0].y;
            if (p.mark == ChartMark::Gap || p.rank == 1) {
                EXPECT_EQ(mark.centre.y, y) << i;
            }
            if (p.mark == ChartMark::OutOfRange) {
                // A tolerance of one pixel covers the rounding of the band's middle when its
                // height is odd.
                EXPECT_NEAR(mark.centre.y, y, 1) << i;
            }
            EXPECT_EQ(mark.radius, mark.shape == S::Dot    ? kChartDotRadius
                                   : mark.shape == S::Ring ? kChartRingRadius
                                                           : kChartCrossRadius);
            // The comparison is strict, so even the first and last day lie inside the plot and not
            // on its left or right edge.
            EXPECT_GT(mark.centre.x, layout.plot.left);
            EXPECT_LT(mark.centre.x, layout.plot.right);
            if (i > 0) {
                EXPECT_GT(mark.centre.x, trace.marks[i - 1].centre.x);
            }
        }
        // The line passes through the marks of the points it joins.
        for (const auto& run : trace.runs)
            for (const ChartXY& at : run) {
                // The coordinates are compared for exact equality, so line and mark must be taken
                // from the same computed point. Rounding one of them separately would break this.
                bool onMark = false;
                for (const ChartMarkAt& mark : trace.marks) onMark = onMark || mark.centre == at;
                EXPECT_TRUE(onMark) << at.x << "," << at.y;
            }
    }
}

TEST(ChartLayoutTest, RanksDownTheAxisInOrder) {
    const ChartLayout layout = Lay({Series("a", 0,
                                           {{kDay, 1, ChartMark::Point},
                                            {kDay + 1, 10, ChartMark::Point},
                                            {kDay + 2, 50, ChartMark::Point},
                                            {kDay + 3, 100, ChartMark::Point},
                                            {kDay + 4, 0, ChartMark::OutOfRange}})});
    // All five points are in one run because a rank out of range does not break the line, so the
    // run's index equals the point's index.
    const std::vector<ChartXY>& run = layout.traces[0].runs.at(0);
    ASSERT_EQ(run.size(), 5u);
    EXPECT_EQ(run[0].y, layout.gridLines[0].y);
    // The grid's ranks are 1, 3, 5, 10, 20, 50 and 100, so index 3 is rank 10, 5 is rank 50 and 6
    // is rank 100.
    EXPECT_EQ(run[1].y, layout.gridLines[3].y);
    EXPECT_EQ(run[2].y, layout.gridLines[5].y);
    EXPECT_EQ(run[3].y, layout.gridLines[6].y);
    EXPECT_GT(run[4].y, layout.band.top);
    EXPECT_LT(run[4].y, layout.band.bottom);
}

TEST(ChartLayoutTest, AGivenSpanOfDaysAndThePointUnderThePointer) {
    const std::vector<ChartSeries> series = {Series("a", 0, {{kDay, 2, ChartMark::Point}}),
                                             Series("b", 1, {{kDay + 20, 0, ChartMark::Gap}})};
    // The axis spans the days asked for, though the points span fewer.
    const ChartLayout wide = LayOutChart(series, kTexts, 400, 240, Measure, true, kDay - 9, kDay + 20);
    ASSERT_TRUE(wide.plotted);
    EXPECT_EQ(wide.dates.back().label.text, ChartDateLabel(kDay + 20, true));
    EXPECT_EQ(wide.dates.front().label.text, ChartDateLabel(kDay - 9, true));
    const ChartXY a = wide.traces[0].points.at(0), b = wide.traces[1].points.at(0);
    // The span has 30 days and this point is 9 steps in out of 29, about 0.31 of the way. If the
    // axis began at the first point's day, it would be at the left edge instead.
    EXPECT_GT(a.x, wide.plot.left + (wide.plot.right - wide.plot.left) / 4);  // not at the left edge

    // The hit test returns the point's index within its series and writes the series to this
    // argument. Starting from -1 lets the first call show that it really sets it.
    int s = -1;
    EXPECT_EQ(ChartHitTest(wide, a.x + 3, a.y - 3, kChartHoverReach, s), 0);
    EXPECT_EQ(s, 0);
    // A day with no figure is pointed at on its cross.
    EXPECT_EQ(ChartHitTest(wide, b.x, b.y - 2, kChartHoverReach, s), 0);
    EXPECT_EQ(s, 1);
    // On a miss both the result and the series are -1, so the series from the previous hit is not
    // left standing.
    EXPECT_EQ(ChartHitTest(wide, a.x + 12, a.y, kChartHoverReach, s), -1);
    EXPECT_EQ(s, -1);
    // A layout that was never filled has no traces and must simply report a miss.
    EXPECT_EQ(ChartHitTest(ChartLayout{}, a.x, a.y, kChartHoverReach, s), -1);
}

TEST(ChartLayoutTest, CrowdedDaysDropThePlainPointsOnly) {
    // 120 days on a plot of some 350 pixels: under 9 pixels a day.
    std::vector<ChartPoint> points;
    // Day 40 is a gap and day 41 uncertain, the two kinds of mark that carry more than the line
    // does. The other days are plain and lose their dots when crowded.
    for (int d = 0; d < 120; ++d) {
        const ChartMark mark = d == 40 ? ChartMark::Gap : d == 41 ? ChartMark::Hollow : ChartMark::Point;
        points.push_back({kDay + d, mark == ChartMark::Gap ? 0 : 1 + d % 100, mark});
    }
    const ChartLayout crowded = Lay({Series("a", 0, points)});
    ASSERT_EQ(crowded.traces[0].marks.size(), 2u);
    EXPECT_EQ(crowded.traces[0].marks[0].shape, ChartMarkShape::Cross);
    EXPECT_EQ(crowded.traces[0].marks[1].shape, ChartMarkShape::Ring);
    // The gap on day 40 splits the line into days 0 to 39 and days 41 to 119. Dropping the dots
    // does not thin out the line.
    EXPECT_EQ(crowded.traces[0].runs.size(), 2u);

    // A point with no line to either side keeps its dot.
    points[80] = {kDay + 80, 0, ChartMark::Gap};
    // With gaps on days 80 and 82, day 81 has no neighbour to be joined to. Without its dot it
    // would vanish from the chart, as no line passes through it.
    points[82] = {kDay + 82, 0, ChartMark::Gap};
    const ChartLayout lonely = Lay({Series("a", 0, points)});
    std::vector<ChartMarkShape> shapes;
    for (const ChartMarkAt& m : lonely.traces[0].marks) shapes.push_back(m.shape);
    EXPECT_EQ(shapes, (std::vector<ChartMarkShape>{ChartMarkShape::Cross, ChartMarkShape::Ring, ChartMarkShape::Cross,
                                                   ChartMarkShape::Dot, ChartMarkShape::Cross}));
    // The fourth mark is the dot of day 81. The points list still holds every day, crowded or not,
    // so it can be indexed by the point's number while the marks list cannot.
    EXPECT_EQ(lonely.traces[0].marks[3].centre, lonely.traces[0].points[81]);

    // The first 30 days hold no gap and no uncertain rank, so 30 marks means that the plain dots
    // are all back.
    points.resize(30);  // some 11 pixels a day
    EXPECT_EQ(Lay({Series("a", 0, points)}).traces[0].marks.size(), 30u);
}

TEST(ChartLayoutTest, LegendWrapsOntoRows) {
    struct Case {
        const char* what;
        std::vector<std::string> labels;
        double width;
        std::vector<double> rows;  // the top of each entry's label
    };
    // An entry: a sample of 20 pixels, 2, the label, 12 to the next. A row
    // is 15 deeper than the one above it.
    const Case cases[] = {
        {"one row", {"Yahoo", "Google"}, 400, {4, 4}},
        {"the second wraps", {"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb"}, 200, {4, 19}},
        {"an entry too wide alone stays in its row", {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}, 200, {4}},
        {"three rows",
         {"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb", "c", "dddddddddddddddddddd"},
         220,
         {4, 19, 19, 34}},
    };
    // Twenty letters are 140 pixels and the entry 20 + 2 + 140 = 162. The next would start at 4 +
    // 162 + 12 = 178 and end at 340, past a width of 200, so it wraps. At width 220 the short "c"
    // ends at 178 + 22 + 7 = 207 and still fits behind the second entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ChartSeries> series;
        for (std::size_t i = 0; i < c.labels.size(); ++i)
            series.push_back(Series(c.labels[i], static_cast<int>(i), {{kDay, 5, ChartMark::Point}}));
        // The height of 300 leaves room for a plot under three rows of legend, which the check of
        // the plot's top relies on.
        const ChartLayout layout = Lay(series, c.width, 300);
        ASSERT_EQ(layout.legend.size(), c.labels.size());
        double x = 0;
        for (std::size_t i = 0; i < c.labels.size(); ++i) {
            const ChartLegendEntry& entry = layout.legend[i];
            EXPECT_EQ(entry.label.text, c.labels[i]);
            EXPECT_EQ(entry.label.at.y, c.rows[i]) << i;
            // A new row shows as a change in the expected top. The running x then goes back to the
            // margin, just as the layout must do.
            const bool rowStart = i == 0 || c.rows[i] != c.rows[i - 1];
            if (rowStart) x = 4;
            EXPECT_EQ(entry.lineFrom.x, x) << i;
            EXPECT_EQ(entry.lineTo.x, x + 20);
            // The sample line runs at half the text's height: 13 / 2 cut to 6 below the label's
            // top.
            EXPECT_EQ(entry.lineFrom.y, c.rows[i] + 6);
            EXPECT_EQ(entry.lineTo.y, entry.lineFrom.y);
            EXPECT_EQ(entry.dot, (ChartXY{x + 10, c.rows[i] + 6}));
            EXPECT_EQ(entry.label.at.x, x + 22);
            EXPECT_EQ(entry.colour, ChartColour(static_cast<int>(i)));
            // Moves past the sample and its space (22), the label and the 12 pixels to the next
            // entry. After "Yahoo", 35 wide, the next entry starts at 4 + 22 + 35 + 12 = 73.
            x += 22 + Measure(c.labels[i]).width + 12;
        }
        // The plot starts a margin and a half below the last row.
        EXPECT_EQ(layout.plot.top, c.rows.back() + 13 + 6);
    }
}

TEST(ChartLayoutTest, SeriesColoursComeFromThePaletteByIndex) {
    EXPECT_EQ(ChartColour(0), (ChartRgb{0, 90, 200}));
    EXPECT_EQ(ChartColour(1), (ChartRgb{220, 90, 0}));
    // There are six colours and the index wraps both ways: 6 is 0 again, and -1 is 5. A plain
    // remainder would give a negative index for -1.
    EXPECT_EQ(ChartColour(6), ChartColour(0));
    EXPECT_EQ(ChartColour(-1), ChartColour(5));
    // The colour follows the index stored in the series, not its position in the list: the first
    // two share 1 and the third has 2.
    const ChartLayout layout =
        Lay({Series("a", 1, {{kDay, 5, ChartMark::Point}}), Series("b", 1, {{kDay, 6, ChartMark::Point}}),
             Series("c", 2, {{kDay, 7, ChartMark::Point}})});
    ASSERT_EQ(layout.traces.size(), 3u);
    EXPECT_EQ(layout.traces[0].colour, ChartColour(1));
    EXPECT_EQ(layout.traces[1].colour, ChartColour(1));
    EXPECT_EQ(layout.traces[2].colour, ChartColour(2));
}

TEST(ChartLayoutTest, DateLabelsAlongTheBottom) {
    struct Case {
        const char* what;
        std::int32_t first, last;
        double width;
        std::vector<std::string> labels;
    };
    // The span from jan3 - 3 to jan3 - 1 runs from 31 December to 2 January, the shortest kind
    // that shows the year in the labels.
    const std::int32_t jan3 = DayNumber(2027, 1, 3), mar1 = DayNumber(2027, 3, 1);
    // For March the labels are 5 days apart at width 400 and include both ends. At width 150 the
    // plot is about 100 pixels and the labels 35 each, and the two ends are what remains.
    const Case cases[] = {
        {"one day", kDay, kDay, 400, {"12/15"}},
        {"a few days, each labelled", kDay, kDay + 3, 400, {"12/15", "12/16", "12/17", "12/18"}},
        {"as many as fit", mar1, mar1 + 30, 400, {"03/01", "03/06", "03/11", "03/16", "03/21", "03/26", "03/31"}},
        {"fewer on a narrow chart", mar1, mar1 + 30, 150, {"03/01", "03/31"}},
        {"the year when the span crosses one", jan3 - 3, jan3 - 1, 400, {"2026/12/31", "2027/01/01", "2027/01/02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ChartPoint> points;
        // Ringed: a ring stays however close the days lie.
        points.push_back({c.first, 5, ChartMark::Hollow});
        // For the one-day case first and last are equal, and a second push would put two points of
        // one series on the same day.
        if (c.last != c.first) points.push_back({c.last, 5, ChartMark::Hollow});
        const ChartLayout layout = Lay({Series("a", 0, points)}, c.width);
        ASSERT_TRUE(layout.plotted);
        std::vector<std::string> labels;
        for (const ChartDateTick& tick : layout.dates) {
            labels.push_back(tick.label.text);
            EXPECT_EQ(tick.top, layout.plot.bottom);
            EXPECT_EQ(tick.bottom, layout.plot.bottom + 2);
            EXPECT_EQ(tick.label.at.y, layout.plot.bottom + 3);
            // Centred under its tick, within the chart.
            const double w = Measure(tick.label.text).width;
            EXPECT_GE(tick.label.at.x, 0);
            EXPECT_LE(tick.label.at.x + w, c.width);
            // The label's middle may be a pixel off its tick, since 35 / 2 is not whole while the
            // positions are.
            EXPECT_NEAR(tick.label.at.x + w / 2, tick.x, 1);
        }
        EXPECT_EQ(labels, c.labels);
        // The first and last ticks must stand exactly under the marks of the first and last day,
        // which holds only if both use one scale from day to x.
        EXPECT_EQ(layout.dates.front().x, layout.traces[0].marks.front().centre.x);
        EXPECT_EQ(layout.dates.back().x, layout.traces[0].marks.back().centre.x);
    }
}

TEST(ChartLayoutTest, TooSmallForAPlotKeepsOnlyTheLegend) {
    const std::vector<ChartSeries> series = {Series("a", 0, {{kDay, 5, ChartMark::Point}})};
    // The margins alone take 29 on the left and 21 on the right, so a width of 55 leaves 5 pixels,
    // too few for a plot, while 60 leaves 10 and is drawn. Down the chart the margins are 23 and
    // 21: a height of 50 leaves 6, and 70 leaves 26.
    const ChartLayout tiny = Lay(series, 55, 240);
    EXPECT_EQ(tiny.legend.size(), 1u);
    EXPECT_FALSE(tiny.plotted);
    EXPECT_TRUE(tiny.gridLines.empty());
    EXPECT_TRUE(tiny.dates.empty());
    EXPECT_TRUE(tiny.traces.empty());
    EXPECT_TRUE(Lay(series, 60, 240).plotted);
    EXPECT_FALSE(Lay(series, 400, 50).plotted);
    EXPECT_TRUE(Lay(series, 400, 70).plotted);
}

TEST(ChartLayoutTest, WholePixelsStayWithinAPixelOfTheExactLayout) {
    const std::vector<ChartSeries> series = {
        Series("Yahoo! JAPAN", 0,
               {{kDay, 7, ChartMark::Point},
                {kDay + 1, 0, ChartMark::Gap},
                {kDay + 2, 33, ChartMark::Hollow},
                {kDay + 5, 0, ChartMark::OutOfRange}}),
        Series("Google", 1, {{kDay + 1, 98, ChartMark::Point}, {kDay + 5, 2, ChartMark::Point}}),
    };
    // A font 15 pixels high: a third and a half of it are not whole.
    auto measure = [](const std::string& text) { return ChartTextExtent{7.0 * static_cast<double>(text.size()), 15}; };
    // Both layouts come from the same series and size, and the last argument alone differs. The
    // odd sizes 413 and 251 make halves that rounding has to deal with.
    const ChartLayout whole = LayOutChart(series, kTexts, 413, 251, measure, true);
    const ChartLayout exact = LayOutChart(series, kTexts, 413, 251, measure, false);
    auto isWhole = [](double v) { return v == std::trunc(v); };
    // Takes the whole-pixel position first and the exact one second. The first must have no
    // fraction, and the two may differ by up to 2 pixels in either direction.
    auto close = [&](const ChartXY& w, const ChartXY& e) {
        EXPECT_TRUE(isWhole(w.x) && isWhole(w.y)) << w.x << "," << w.y;
        EXPECT_NEAR(w.x, e.x, 2);
        EXPECT_NEAR(w.y, e.y, 2);
    };
    close({whole.plot.left, whole.plot.top}, {exact.plot.left, exact.plot.top});
    close({whole.plot.right, whole.plot.bottom}, {exact.plot.right, exact.plot.bottom});
    ASSERT_EQ(whole.legend.size(), exact.legend.size());
    for (std::size_t i = 0; i < whole.legend.size(); ++i) {
        close(whole.legend[i].dot, exact.legend[i].dot);
        close(whole.legend[i].label.at, exact.legend[i].label.at);
    }
    ASSERT_EQ(whole.traces.size(), exact.traces.size());
    for (std::size_t t = 0; t < whole.traces.size(); ++t) {
        // Rounding must not change what is drawn. The counts have to match before the marks are
        // compared by index, or the loop would pair different marks.
        ASSERT_EQ(whole.traces[t].marks.size(), exact.traces[t].marks.size());
        for (std::size_t i = 0; i < whole.traces[t].marks.size(); ++i)
            close(whole.traces[t].marks[i].centre, exact.traces[t].marks[i].centre);
    }
    ASSERT_EQ(whole.dates.size(), exact.dates.size());
    for (std::size_t i = 0; i < whole.dates.size(); ++i) close(whole.dates[i].label.at, exact.dates[i].label.at);
}

}  // namespace

namespace {

using namespace platform;

// The edges count as inside, which the cross of a gap needs because its centre lies on the plot's
// bottom edge.
bool Inside(const ChartRect& r, const ChartXY& at) {
    return at.x >= r.left && at.x <= r.right && at.y >= r.top && at.y <= r.bottom;
}

// A point dated after the days shown (a line of 2099 in the history) draws
// nothing outside the frame: no line runs to it, it has no mark, the band
// stays inside the plot, and the pointer never finds it.
TEST(ChartLayoutTest, APointAfterTheDaysShownDrawsNothingOutsideTheFrame) {
    const std::int32_t today = DayNumber(2026, 12, 15);
    const std::vector<ChartSeries> series = {
        Series("Google", 0,
               {{today - 3, 5, ChartMark::Point},
                {today - 1, 0, ChartMark::OutOfRange},
                {DayNumber(2099, 1, 1), 0, ChartMark::OutOfRange}}),
        Series("Yahoo! JAPAN", 1, {{today - 2, 0, ChartMark::Gap}, {DayNumber(2099, 1, 2), 7, ChartMark::Hollow}}),
    };
    // Runs with both settings because the frame must hold for exact coordinates as well as for
    // rounded ones.
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        // The span is given as the 30 days ending today. Left to the points, the axis would
        // stretch to 2099 and the shown days would shrink to nothing.
        const ChartLayout layout = LayOutChart(series, kTexts, 400, 240, Measure, whole, today - 29, today);
        ASSERT_TRUE(layout.plotted);
        const ChartRect& plot = layout.plot;
        EXPECT_GE(layout.band.left, plot.left);
        EXPECT_LE(layout.band.right, plot.right);
        EXPECT_GE(layout.band.top, plot.top);
        EXPECT_LE(layout.band.bottom, plot.bottom);
        ASSERT_EQ(layout.traces.size(), 2u);
        for (const ChartTrace& trace : layout.traces) {
            for (const auto& run : trace.runs)
                for (const ChartXY& at : run) EXPECT_TRUE(Inside(plot, at));
            for (const ChartMarkAt& mark : trace.marks) EXPECT_TRUE(Inside(plot, mark.centre));
        }
        // The points of the days shown keep their line and marks.
        EXPECT_EQ(layout.traces[0].runs.size(), 1u);
        // Of the three points in the first series, two are in the span and get marks. In the
        // second, the ring dated 2099 is dropped and the cross remains.
        EXPECT_EQ(layout.traces[0].marks.size(), 2u);
        EXPECT_EQ(layout.traces[1].marks.size(), 1u);  // the gap's cross
        // Every point keeps its place in order, the one after the days outside the plot.
        ASSERT_EQ(layout.traces[0].points.size(), 3u);
        // The layout keeps a place for the late point so that indexes in points still match those
        // in the series. A reader of points must therefore not assume that they all lie in the
        // plot.
        const ChartXY future = layout.traces[0].points[2];
        EXPECT_FALSE(Inside(plot, future));
        int hitSeries = -1;
        // Points exactly at the stored place, so distance cannot be the reason for the miss: the
        // hit test has to leave out points beyond the frame.
        EXPECT_EQ(ChartHitTest(layout, future.x, future.y, kChartHoverReach, hitSeries), -1);
        const ChartXY shown = layout.traces[0].points[0];
        EXPECT_EQ(ChartHitTest(layout, shown.x, shown.y, kChartHoverReach, hitSeries), 0);
        EXPECT_EQ(hitSeries, 0);
    }
}

// Both engines' marks of one day, and a day's later failed or unsure run,
// never cover each other, on a wide or a crowded axis, on whole pixels or
// not; each later mark sits beside its own point, points keep their lines,
// and pointing at a later mark names it after the series' points.
TEST(ChartLayoutTest, TheMarksOfADayNeverCoverEachOther) {
    using M = ChartMark;
    struct Case {
        const char* what;
        ChartSeries yahoo, google;
    };
    // The lists after the points are given by position: the last one holds the later runs of a
    // day, each dated on a day that already has a point. The pairs are chosen so that both series
    // want the same place: the same rank, the bottom edge, or the middle of the band.
    const std::vector<Case> cases = {
        {"both failed", {"Y", 0, {{kDay, 0, M::Gap}}}, {"G", 1, {{kDay, 0, M::Gap}}}},
        {"the same rank",
         {"Y", 0, {{kDay, 5, M::Point}, {kDay + 1, 5, M::Point}}},
         {"G", 1, {{kDay, 5, M::Point}, {kDay + 1, 6, M::Hollow}}}},
        {"both not found", {"Y", 0, {{kDay, 0, M::OutOfRange}}}, {"G", 1, {{kDay, 0, M::OutOfRange, 10}}}},
        {"a later failure beside each point",
         {"Y", 0, {{kDay, 15, M::Point}, {kDay + 1, 3, M::Point}}, {}, {{kDay, 0, M::Gap}}},
         {"G", 1, {{kDay, 9, M::Point}, {kDay + 1, 3, M::Point}}, {}, {{kDay, 0, M::Gap}, {kDay + 1, 0, M::Gap}}}},
        {"a later unsure run at the other's rank",
         {"Y", 0, {{kDay, 8, M::Point}}, {}, {{kDay, 12, M::Hollow}}},
         {"G", 1, {{kDay, 12, M::Point}}}},
        {"a failed day and a later failure level with the bottom",
         {"Y", 0, {{kDay, 0, M::Gap}}},
         {"G", 1, {{kDay, 0, M::Gap}}, {}, {}}},
        {"not found, then a failure, on both",
         {"Y", 0, {{kDay, 0, M::OutOfRange}}, {}, {{kDay, 0, M::Gap}}},
         {"G", 1, {{kDay, 0, M::OutOfRange}}, {}, {{kDay, 0, M::Gap}}}},
    };
    struct Axis {
        double width;
        std::int32_t first, last;
        bool whole;
    };
    // The spans go from 8 days to 366, where a day is less than two pixels wide. In the last entry
    // the first day is after the last, an empty span, and the chart must be plotted all the same.
    const Axis axes[] = {
        {400, kDay - 6, kDay + 1, true},
        {400, kDay - 6, kDay + 1, false},
        {300, kDay - 89, kDay + 1, true},
        {640, kDay - 364, kDay + 1, true},
        {400, 1, 0, true},
    };
    // How far a mark extends from its centre. A ring or cross counts half its line's width beyond
    // the radius, and a dot its radius alone.
    auto reach = [](const ChartMarkAt& m) {
        return m.radius + (m.shape == ChartMarkShape::Dot ? 0.0 : kChartLineWidth / 2.0);
    };
    for (const Case& c : cases) {
        for (const Axis& axis : axes) {
            SCOPED_TRACE(std::string(c.what) + " over " + std::to_string(axis.last - axis.first + 1) + " days" +
                         (axis.whole ? "" : " (exact)"));
            const std::vector<ChartSeries> series = {c.yahoo, c.google};
            const ChartLayout layout =
                LayOutChart(series, kTexts, axis.width, 240, Measure, axis.whole, axis.first, axis.last);
            ASSERT_TRUE(layout.plotted);
            std::vector<ChartMarkAt> all;
            for (std::size_t t = 0; t < layout.traces.size(); ++t) {
                const ChartTrace& trace = layout.traces[t];
                const ChartSeries& s = series[t];
                // The points list holds the series' points first and the later runs after them.
                // The index arithmetic below depends on that order.
                ASSERT_EQ(trace.points.size(), s.points.size() + s.later.size());
                all.insert(all.end(), trace.marks.begin(), trace.marks.end());
                // The line still runs through the marks of its points.
                for (const auto& run : trace.runs)
                    for (const ChartXY& at : run) {
                        // Starts as true when the trace has no marks, as on a crowded axis where
                        // plain points lost their dots. There is then no mark for the line to pass
                        // through.
                        bool onMark = trace.marks.empty();
                        for (const ChartMarkAt& mark : trace.marks) onMark = onMark || mark.centre == at;
                        if (!onMark) {
                            // Crowded days draw plain points without a dot.
                            bool isPoint = false;
                            // Looks at the series' own points and not at the later runs behind
                            // them, so a line drawn through a later run's mark would fail.
                            for (std::size_t i = 0; i < s.points.size(); ++i)
                                isPoint = isPoint || trace.points[i] == at;
                            EXPECT_TRUE(isPoint) << at.x << "," << at.y;
                        }
                    }
                // Each later run: a small mark to the right of its own point,
                // and the one pointing at it finds.
                for (std::size_t k = 0; k < s.later.size(); ++k) {
                    const ChartXY& at = trace.points[s.points.size() + k];
                    // Finds the point of the same day. The search has no end check and relies on
                    // the cases giving each later run a day that its own series has a point for.
                    std::size_t p = 0;
                    while (s.points[p].day != s.later[k].day) ++p;
                    EXPECT_GT(at.x, trace.points[p].x);
                    // Moving aside to avoid a collision is limited, so that the mark still reads
                    // as belonging to its day.
                    EXPECT_LE(at.x - trace.points[p].x, 4 * kChartCrossRadius + 2 * kChartLineWidth + 2);
                    // Counted from the end because crowded days drop dots from the front part of
                    // the list, while the later runs' marks come last and are all kept.
                    const ChartMarkAt& mark = trace.marks[trace.marks.size() - s.later.size() + k];
                    EXPECT_EQ(mark.centre, at);
                    EXPECT_EQ(mark.radius, kChartLaterRadius);
                    EXPECT_EQ(mark.shape, s.later[k].mark == M::Gap ? ChartMarkShape::Cross : ChartMarkShape::Ring);
                    int hit = -1;
                    // A reach of half a pixel leaves no room for a neighbour to answer. With two
                    // points in the series, its first later run must come back as index 2.
                    EXPECT_EQ(ChartHitTest(layout, at.x, at.y, 0.5, hit), static_cast<int>(s.points.size() + k));
                    EXPECT_EQ(hit, static_cast<int>(t));
                }
            }
            // Compares each pair once, across both series. Two marks are clear of each other when
            // their centres are at least the sum of their reaches apart in x or in y, which treats
            // them as squares and is stricter than comparing round outlines.
            for (std::size_t a = 0; a < all.size(); ++a)
                for (std::size_t b = a + 1; b < all.size(); ++b) {
                    const double apart = reach(all[a]) + reach(all[b]);
                    EXPECT_TRUE(std::abs(all[a].centre.x - all[b].centre.x) >= apart ||
                                std::abs(all[a].centre.y - all[b].centre.y) >= apart)
                        << "marks " << a << " and " << b << " at " << all[a].centre.x << "," << all[a].centre.y
                        << " and " << all[b].centre.x << "," << all[b].centre.y;
                }
        }
    }
}

// A 「-」 of fewer ranks than the axis holds: the band reaches up under its
// day to just below the last rank searched; a 「-」 of unknown depth, or of
// the whole axis, leaves the band as it is.
TEST(ChartLayoutTest, ANotFoundOfAKnownDepthStartsTheBandThere) {
    // Three days are not found, with a depth of 10, of unknown depth, and of 100, the whole axis.
    // Only the first leaves ranks that were not searched, so one piece is expected.
    const ChartLayout layout = Lay({Series("a", 0,
                                           {{kDay, 0, ChartMark::OutOfRange, 10},
                                            {kDay + 1, 0, ChartMark::OutOfRange},
                                            {kDay + 2, 0, ChartMark::OutOfRange, 100},
                                            {kDay + 3, 5, ChartMark::Point}})});
    ASSERT_TRUE(layout.plotted);
    ASSERT_EQ(layout.depthBands.size(), 1u);
    const ChartRect& piece = layout.depthBands[0];
    const double x = layout.traces[0].points[0].x;
    EXPECT_LT(piece.left, x);
    EXPECT_GT(piece.right, x);
    // The piece surrounds its own day but stops before the next day's point, whose depth is
    // unknown.
    EXPECT_LT(piece.right, layout.traces[0].points[1].x);
    // The piece ends exactly where the band begins, so the two join without a seam or an overlap.
    EXPECT_EQ(piece.bottom, layout.band.top);
    // Between the lines of ranks 10 and 20.
    EXPECT_GT(piece.top, layout.gridLines[3].y);
    EXPECT_LT(piece.top, layout.gridLines[4].y);
}

}  // namespace
