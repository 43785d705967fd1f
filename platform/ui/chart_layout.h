// Where everything of a chart goes: the legend, the axes, the grid, the band,
// the lines and their marks, with their colours, worked out once for every
// backend. A backend measures text for it and draws what it returns.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/chart.h"

namespace platform {

struct ChartRgb {
    std::uint8_t r, g, b;
    bool operator==(const ChartRgb&) const = default;
};

struct ChartXY {
    double x, y;
    bool operator==(const ChartXY&) const = default;
};

struct ChartRect {
    double left, top, right, bottom;
    bool operator==(const ChartRect&) const = default;
};

// The size a text takes in the chart's font.
struct ChartTextExtent {
    double width, height;
};
// The backend's measure of a Shift-JIS text.
using ChartTextMeasure = std::function<ChartTextExtent(const std::string& sjis)>;

// A text with its top left corner, drawn in the chart's ink.
struct ChartText {
    std::string text;  // Shift-JIS
    ChartXY at;
    bool operator==(const ChartText&) const = default;
};

struct ChartLegendEntry {
    ChartRgb colour;
    ChartXY lineFrom, lineTo;  // a short piece of the series' line
    ChartXY dot;               // a point on it, a kChartDotRadius disc
    ChartText label;
};

// A line across the plot at each of kChartRankLabels, with its number.
struct ChartGridLine {
    double y;
    std::optional<ChartText> number;
};

// A tick below the plot and the date under it.
struct ChartDateTick {
    double x, top, bottom;
    ChartText label;
};

enum class ChartMarkShape {
    Dot,    // a filled disc in the series' colour
    Ring,   // a white disc ringed in the series' colour
    Cross,  // two diagonals in the series' colour
};

struct ChartMarkAt {
    ChartMarkShape shape;
    ChartXY centre;
    double radius;  // half the cross's width for a cross
    bool operator==(const ChartMarkAt&) const = default;
};

struct ChartTrace {
    ChartRgb colour;
    // The line through the points, broken where a day has no figure; a point
    // between two gaps has no line, only its mark.
    std::vector<std::vector<ChartXY>> runs;
    std::vector<ChartMarkAt> marks;  // the points' in their order, then the later runs'
    // Where each point is, in order, marked or not, then each later run; a
    // point of a day outside the days shown lies outside the plot, drawn nowhere.
    std::vector<ChartXY> points;
};

constexpr int kChartLineWidth = 2;  // the series' lines, rings and crosses
constexpr double kChartDotRadius = 3.5;
constexpr double kChartRingRadius = 4;
constexpr double kChartCrossRadius = 4;
// The small marks of a day's later failed or unsure run.
constexpr double kChartLaterRadius = 3;
// How near the pointer must come to a point to point at it.
constexpr double kChartHoverReach = 8;

struct ChartLayout {
    ChartRgb background{255, 255, 255};
    ChartRgb ink{60, 60, 60};      // texts, ticks and the plot's frame
    ChartRgb grid{225, 225, 225};  // the rank lines, one pixel wide as the ticks and the frame
    ChartRgb bandFill{238, 238, 238};

    // Set for a chart with no point: the text alone, centred.
    std::optional<ChartText> message;
    // Along the top, wrapped onto as many rows as the width asks.
    std::vector<ChartLegendEntry> legend;

    // False when the legend leaves too little room for a plot; then nothing
    // below is set.
    bool plotted = false;
    ChartRect plot{};  // framed in ink
    ChartRect band{};  // "not within the ranks searched", filled below the lowest rank
    // Filled as the band is: above it, under a day whose 「-」 searched fewer
    // ranks than the axis holds, from just below the last rank searched.
    std::vector<ChartRect> depthBands;
    ChartText bandLabel;
    std::vector<ChartGridLine> gridLines;
    std::vector<ChartDateTick> dates;
    std::vector<ChartTrace> traces;  // one per series, in their order
};

// The colour of a series' palette index; any index has one.
ChartRgb ChartColour(int index);

// The date under a tick: month and day, and the year too when the chart
// spans more than one.
std::string ChartDateLabel(std::int32_t day, bool withYear);

// Lays out `series` on a `width` x `height` pixel area. With `wholePixels`,
// every position falls on a whole pixel, as a backend that draws on the pixel
// grid needs; the measure then gives whole pixels as well.
// The axis spans firstDay..lastDay; a first day after the last spans the
// days of the points.
ChartLayout LayOutChart(const std::vector<ChartSeries>& series, const ChartTexts& texts, double width, double height,
                        const ChartTextMeasure& measure, bool wholePixels, std::int32_t firstDay = 1,
                        std::int32_t lastDay = 0);

// The point nearest to (x, y) within `reach` pixels: its index in its series
// (a later run's: the series' point count and its index among them), and the
// series' index in `series`; -1 when none is that near.
int ChartHitTest(const ChartLayout& layout, double x, double y, double reach, int& series);

}  // namespace platform
