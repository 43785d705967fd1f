// The content of a chart control: series of points over days, and the
// arithmetic every backend draws it with. A rank axis runs from 1 at the top
// to kChartLowestRank at the bottom on a logarithmic scale (the top ranks,
// where a site owner looks, get room), with a band below it for "not ranked".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr int kChartLowestRank = 100;
// The ranks the axis names, with a line across the plot at each.
constexpr int kChartRankLabels[] = {1, 3, 5, 10, 20, 50, 100};

enum class ChartMark {
    Point,       // a rank
    Hollow,      // an uncertain rank, drawn at its number
    OutOfRange,  // not within the ranks searched: drawn in the band
    Gap,         // no figure: the line breaks there and a mark shows the day
};

struct ChartPoint {
    std::int32_t day;  // days since 1970-01-01
    int rank;          // 1..kChartLowestRank for Point and Hollow, else 0
    ChartMark mark;
    // For OutOfRange, the ranks searched when known (0: not known, taken as
    // all of them): the band of the day starts below them.
    int depth = 0;
    bool operator==(const ChartPoint&) const = default;
};

struct ChartSeries {
    std::string label;               // the legend's text, Shift-JIS
    int colour;                      // index into the backend's palette; series of one kind share it
    std::vector<ChartPoint> points;  // by day, earliest first, one per day
    // What pointing at a point shows (Shift-JIS), if any: the points' tips,
    // then those of `later`.
    std::vector<std::string> tips = {};
    // A run of a day after the one its point stands for, which failed (Gap)
    // or was unsure (Hollow): a small mark of its own beside the day's point,
    // on no line. At most one a day, earliest first; a day with one has a point.
    std::vector<ChartPoint> later = {};
    bool operator==(const ChartSeries&) const = default;
};

// The words a chart shows besides its series' labels, Shift-JIS.
struct ChartTexts {
    std::string empty;       // in place of a chart with no point
    std::string outOfRange;  // beside the band
};

// Calendar dates and day numbers (proleptic Gregorian, no time zone).
struct CivilDate {
    int year, month, day;
};
std::int32_t DayNumber(int year, int month, int day);
CivilDate DateOfDay(std::int32_t day);

// Where things go in a plot area of `width` x `height` pixels, origin at its
// top left. The lowest rank sits above the band; the band takes the bottom.
class ChartScale {
public:
    ChartScale(double width, double height, std::int32_t firstDay, std::int32_t lastDay);
    // Centre of a day; a single day sits in the middle.
    double X(std::int32_t day) const;
    // Rank 1 near the top edge, kChartLowestRank just above the band; rank r
    // at log(r) / log(kChartLowestRank) of the way, so 1-10 take half.
    double Y(int rank) const;
    double BandTop() const { return bandTop_; }
    double BandCentre() const { return (bandTop_ + height_) / 2; }

private:
    double width_, height_, bandTop_;
    std::int32_t firstDay_, lastDay_;
};

// The days to label along the bottom: the first and the last, and between
// them evenly spaced days, at most `maxLabels` in all.
std::vector<std::int32_t> DateLabelDays(std::int32_t firstDay, std::int32_t lastDay, int maxLabels);

// The first and last day of all series; false when there is no point.
bool ChartDayRange(const std::vector<ChartSeries>& series, std::int32_t& firstDay, std::int32_t& lastDay);

}  // namespace platform
