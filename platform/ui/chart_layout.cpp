#include "platform/ui/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

namespace platform {

namespace {

// One colour per line, in the order of the series; they stay apart for
// readers who tell red from green poorly.
constexpr ChartRgb kPalette[] = {
    {0, 90, 200}, {220, 90, 0}, {0, 150, 110}, {170, 50, 150}, {120, 120, 120}, {150, 110, 0},
};

// Arithmetic on positions: exact, or on whole pixels as integer arithmetic
// would give them.
class Pixels {
public:
    explicit Pixels(bool whole) : whole_(whole) {}
    double Div(double a, double b) const { return whole_ ? std::trunc(a / b) : a / b; }
    double Round(double v) const { return whole_ ? std::trunc(v + 0.5) : v; }

private:
    bool whole_;
};

}  // namespace

ChartRgb ChartColour(int index) {
    const int n = static_cast<int>(std::size(kPalette));
    return kPalette[((index % n) + n) % n];
}

std::string ChartDateLabel(std::int32_t day, bool withYear) {
    const CivilDate d = DateOfDay(day);
    char text[32];
    if (withYear)
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", d.year, d.month, d.day);
    else
        std::snprintf(text, sizeof text, "%02d/%02d", d.month, d.day);
    return text;
}

ChartLayout LayOutChart(const std::vector<ChartSeries>& series, const ChartTexts& texts, double width, double height,
                        const ChartTextMeasure& measure, bool wholePixels, std::int32_t shownFirst,
                        std::int32_t shownLast) {
    const Pixels px(wholePixels);
    ChartLayout layout;
    const ChartTextExtent digits = measure("100");
    const double textH = digits.height;

    std::int32_t firstDay = 0, lastDay = 0;
    const bool anyPoint = ChartDayRange(series, firstDay, lastDay);
    if (shownFirst <= shownLast) {
        firstDay = shownFirst;
        lastDay = shownLast;
    }
    if (!anyPoint) {
        const ChartTextExtent e = measure(texts.empty);
        layout.message = ChartText{texts.empty, {px.Div(width - e.width, 2), px.Div(height - e.height, 2)}};
        return layout;
    }

    // The legend along the top, the ranks on the left, the dates below.
    const double pad = std::max(4.0, px.Div(textH, 3));
    const double sample = wholePixels ? std::trunc(textH * 8 / 5) : textH * 1.6;
    double legendX = pad, legendY = pad;
    for (const ChartSeries& s : series) {
        const double w = measure(s.label).width;
        if (legendX > pad && legendX + sample + pad + w > width - pad) {
            legendX = pad;
            legendY += textH + px.Div(pad, 2);
        }
        const double midY = legendY + px.Div(textH, 2);
        layout.legend.push_back({ChartColour(s.colour),
                                 {legendX, midY},
                                 {legendX + sample, midY},
                                 {legendX + px.Div(sample, 2), midY},
                                 {s.label, {legendX + sample + px.Div(pad, 2), legendY}}});
        legendX += sample + px.Div(pad, 2) + w + pad * 3;
    }
    const ChartTextExtent band = measure(texts.outOfRange);
    const bool withYear = DateOfDay(firstDay).year != DateOfDay(lastDay).year;
    const ChartTextExtent date = measure(ChartDateLabel(lastDay, withYear));

    const double left = std::max(digits.width, band.width) + pad * 2;
    const double top = legendY + textH + (wholePixels ? std::trunc(pad * 3 / 2) : pad * 1.5);
    const double right = std::max(pad * 2, px.Div(date.width, 2) + pad);
    const double bottom = date.height + pad * 2;
    const double plotW = width - left - right, plotH = height - top - bottom;
    if (plotW < 10 || plotH < 10) return layout;
    layout.plotted = true;
    layout.plot = {left, top, left + plotW, top + plotH};

    const ChartScale scale(plotW, plotH, firstDay, lastDay);
    auto xOf = [&](std::int32_t day) { return left + px.Round(scale.X(day)); };
    auto yOf = [&](int rank) { return top + px.Round(scale.Y(rank)); };
    const double bandCentre = top + px.Round(scale.BandCentre());
    // Where the days lie closer than a point is wide, the line alone shows
    // the ranks; the marks that say more stay.
    const bool dense = lastDay > firstDay && scale.X(firstDay + 1) - scale.X(firstDay) < 9;

    layout.band = {left, top + px.Round(scale.BandTop()), left + plotW, top + plotH};
    layout.bandLabel = {texts.outOfRange, {left - pad - band.width, bandCentre - px.Div(band.height, 2)}};

    for (int rank : kChartRankLabels) {
        ChartGridLine line{yOf(rank), std::nullopt};
        const std::string number = std::to_string(rank);
        const ChartTextExtent e = measure(number);
        line.number = ChartText{number, {left - pad - e.width, line.y - px.Div(e.height, 2)}};
        layout.gridLines.push_back(std::move(line));
    }

    // Dates along the bottom, as many as fit.
    const int maxLabels = std::max(1, static_cast<int>(plotW / (date.width + pad * 3)));
    for (std::int32_t day : DateLabelDays(firstDay, lastDay, maxLabels)) {
        const double x = xOf(day);
        const std::string text = ChartDateLabel(day, withYear);
        const double w = measure(text).width;
        const double textX = std::clamp(x - px.Div(w, 2), 0.0, std::max(0.0, width - w));
        // A label that would run into the one before gives way to it; the
        // last day's label always stays.
        if (!layout.dates.empty() && day == lastDay &&
            layout.dates.back().label.at.x + measure(layout.dates.back().label.text).width + pad > textX &&
            layout.dates.size() > 1)
            layout.dates.pop_back();
        layout.dates.push_back(
            {x, top + plotH, top + plotH + px.Div(pad, 2), {text, {textX, top + plotH + px.Div(pad, 2) + 1}}});
    }

    for (const ChartSeries& s : series) {
        ChartTrace trace{ChartColour(s.colour), {}, {}, {}};
        auto pointY = [&](const ChartPoint& p) { return p.mark == ChartMark::OutOfRange ? bandCentre : yOf(p.rank); };
        std::vector<ChartXY> run;
        // Crowded days leave out plain dots, but a point without a line to
        // either side keeps its dot: without it nothing would show the run.
        std::optional<ChartMarkAt> lonelyDot;
        auto endRun = [&] {
            if (run.size() > 1) trace.runs.push_back(std::move(run));
            if (run.size() == 1 && lonelyDot) trace.marks.push_back(*lonelyDot);
            run.clear();
            lonelyDot.reset();
        };
        for (const ChartPoint& p : s.points) {
            const double x = xOf(p.day);
            trace.points.push_back({x, p.mark == ChartMark::Gap ? top + plotH : pointY(p)});
            // A day outside the days shown is drawn nowhere: nothing leaves the frame.
            if (p.day < firstDay || p.day > lastDay) {
                endRun();
                continue;
            }
            switch (p.mark) {
                case ChartMark::Gap:
                    // A cross on the bottom edge: that day's run gave no figure.
                    endRun();
                    trace.marks.push_back({ChartMarkShape::Cross, {x, top + plotH}, kChartCrossRadius});
                    break;
                case ChartMark::Hollow:
                    run.push_back({x, pointY(p)});
                    trace.marks.push_back({ChartMarkShape::Ring, {x, pointY(p)}, kChartRingRadius});
                    break;
                case ChartMark::Point:
                case ChartMark::OutOfRange:
                    if (dense && run.empty())
                        lonelyDot = ChartMarkAt{ChartMarkShape::Dot, {x, pointY(p)}, kChartDotRadius};
                    run.push_back({x, pointY(p)});
                    if (!dense) trace.marks.push_back({ChartMarkShape::Dot, {x, pointY(p)}, kChartDotRadius});
                    break;
            }
        }
        endRun();
        layout.traces.push_back(std::move(trace));
    }
    return layout;
}

int ChartHitTest(const ChartLayout& layout, double x, double y, double reach, int& series) {
    int found = -1;
    series = -1;
    double best = reach * reach;
    for (std::size_t s = 0; s < layout.traces.size(); ++s) {
        const std::vector<ChartXY>& points = layout.traces[s].points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // A point left out of the plot is never pointed at.
            const ChartRect& plot = layout.plot;
            if (points[i].x < plot.left || points[i].x > plot.right || points[i].y < plot.top ||
                points[i].y > plot.bottom)
                continue;
            const double dx = points[i].x - x, dy = points[i].y - y;
            const double d = dx * dx + dy * dy;
            if (d <= best) {
                best = d;
                found = static_cast<int>(i);
                series = static_cast<int>(s);
            }
        }
    }
    return found;
}

}  // namespace platform
