#include "platform/ui/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// A mark drawn, with the point it stands for in its trace and the day; or a
// point of a day shown that has no mark (mark SIZE_MAX), which takes its
// place among a crowded day's marks all the same.
struct DrawnMark {
    std::size_t trace, mark, point;
    std::int32_t day;
};
// Where a point is on its trace's lines; run SIZE_MAX: on none.
struct Vertex {
    std::size_t run = SIZE_MAX, at = 0;
};

// The room a mark takes with its stroke, a pixel between two: a later run's
// mark goes this far beside its point, and a day's crowded marks this far apart.
constexpr double kLaterStep = 2 * kChartCrossRadius + kChartLineWidth + 1;

// Half the width of the square a mark covers.
double Reach(const ChartMarkAt& m) { return m.radius + (m.shape == ChartMarkShape::Dot ? 0 : kChartLineWidth / 2.0); }

bool Cover(const ChartMarkAt& a, const ChartMarkAt& b) {
    const double reach = Reach(a) + Reach(b);
    return std::abs(a.centre.x - b.centre.x) < reach && std::abs(a.centre.y - b.centre.y) < reach;
}

// Marks of one day that would cover each other (both engines' crosses of a
// failed day, equal ranks, a later run beside another line's point) stand
// side by side instead, centred on the day, in the order of the series, each
// point before its later run; a day's marks that would cross the frame move
// inside it together. The points and their lines move with their marks.
template <typename XOf>
void KeepMarksApart(ChartLayout& layout, std::vector<DrawnMark> drawn, const std::vector<std::vector<Vertex>>& vertices,
                    const XOf& xOf, const Pixels& px) {
    std::stable_sort(drawn.begin(), drawn.end(), [](const DrawnMark& a, const DrawnMark& b) { return a.day < b.day; });
    auto markOf = [&](const DrawnMark& d) -> ChartMarkAt& { return layout.traces[d.trace].marks[d.mark]; };
    auto xAt = [&](const DrawnMark& d) { return layout.traces[d.trace].points[d.point].x; };
    auto reach = [&](const DrawnMark& d) { return d.mark == SIZE_MAX ? 0.0 : Reach(markOf(d)); };
    auto moveTo = [&](const DrawnMark& d, double x) {
        ChartTrace& trace = layout.traces[d.trace];
        if (d.mark != SIZE_MAX) markOf(d).centre.x = x;
        trace.points[d.point].x = x;
        if (d.point < vertices[d.trace].size() && vertices[d.trace][d.point].run != SIZE_MAX) {
            const Vertex& v = vertices[d.trace][d.point];
            trace.runs[v.run][v.at].x = x;
        }
    };
    for (std::size_t first = 0; first < drawn.size();) {
        std::size_t end = first + 1;
        while (end < drawn.size() && drawn[end].day == drawn[first].day) ++end;
        bool crowded = false, later = false;
        for (std::size_t a = first; a < end; ++a) {
            if (drawn[a].mark == SIZE_MAX) continue;
            later = later || drawn[a].point >= vertices[drawn[a].trace].size();
            for (std::size_t b = a + 1; b < end && !crowded; ++b)
                crowded = drawn[b].mark != SIZE_MAX && Cover(markOf(drawn[a]), markOf(drawn[b]));
        }
        if (crowded) {
            const double centre = xOf(drawn[first].day);
            const double count = static_cast<double>(end - first);
            for (std::size_t k = first; k < end; ++k)
                moveTo(drawn[k], px.Round(centre + (static_cast<double>(k - first) - (count - 1) / 2) * kLaterStep));
        }
        // A lone point keeps its place at the end of the axis, as it always has.
        if (crowded || later) {
            double low = layout.plot.right, high = layout.plot.left;
            for (std::size_t k = first; k < end; ++k) {
                low = std::min(low, xAt(drawn[k]) - reach(drawn[k]));
                high = std::max(high, xAt(drawn[k]) + reach(drawn[k]));
            }
            const double shift = high > layout.plot.right ? std::floor(layout.plot.right - high)
                                 : low < layout.plot.left ? std::ceil(layout.plot.left - low)
                                                          : 0;
            if (shift != 0)
                for (std::size_t k = first; k < end; ++k) moveTo(drawn[k], xAt(drawn[k]) + shift);
        }
        first = end;
    }
}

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

    // Each drawn mark's day and point, and each point's place on its line,
    // for keeping one day's marks off each other at the end.
    std::vector<DrawnMark> drawn;
    std::vector<std::vector<Vertex>> vertices(series.size());
    const double dayStep = lastDay > firstDay ? scale.X(firstDay + 1) - scale.X(firstDay) : plotW;

    for (const ChartSeries& s : series) {
        const std::size_t t = layout.traces.size();
        ChartTrace trace{ChartColour(s.colour), {}, {}, {}};
        std::vector<Vertex>& vertexOf = vertices[t];
        vertexOf.assign(s.points.size(), Vertex{});
        auto pointY = [&](const ChartPoint& p) { return p.mark == ChartMark::OutOfRange ? bandCentre : yOf(p.rank); };
        auto mark = [&](ChartMarkAt m, std::size_t point) {
            drawn.push_back({t, trace.marks.size(), point, s.points[point].day});
            trace.marks.push_back(m);
        };
        std::vector<ChartXY> run;
        std::vector<std::size_t> runPoints;
        // Crowded days leave out plain dots, but a point without a line to
        // either side keeps its dot: without it nothing would show the run.
        std::optional<ChartMarkAt> lonelyDot;
        std::size_t lonelyPoint = 0;
        auto endRun = [&] {
            if (run.size() > 1) {
                for (std::size_t k = 0; k < runPoints.size(); ++k) vertexOf[runPoints[k]] = {trace.runs.size(), k};
                trace.runs.push_back(std::move(run));
            }
            if (run.size() == 1 && lonelyDot) mark(*lonelyDot, lonelyPoint);
            run.clear();
            runPoints.clear();
            lonelyDot.reset();
        };
        for (std::size_t i = 0; i < s.points.size(); ++i) {
            const ChartPoint& p = s.points[i];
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
                    mark({ChartMarkShape::Cross, {x, top + plotH}, kChartCrossRadius}, i);
                    break;
                case ChartMark::Hollow:
                    run.push_back({x, pointY(p)});
                    runPoints.push_back(i);
                    mark({ChartMarkShape::Ring, {x, pointY(p)}, kChartRingRadius}, i);
                    break;
                case ChartMark::Point:
                case ChartMark::OutOfRange:
                    if (dense && run.empty()) {
                        lonelyDot = ChartMarkAt{ChartMarkShape::Dot, {x, pointY(p)}, kChartDotRadius};
                        lonelyPoint = i;
                    }
                    run.push_back({x, pointY(p)});
                    runPoints.push_back(i);
                    if (!dense) mark({ChartMarkShape::Dot, {x, pointY(p)}, kChartDotRadius}, i);
                    break;
            }
            // A 「-」 of fewer ranks than the axis holds: the band starts below them.
            if (p.mark == ChartMark::OutOfRange && p.depth > 0 && p.depth < kChartLowestRank) {
                const double half = std::clamp(std::trunc(dayStep / 2), 1.0, kChartRingRadius + 2);
                const double from = px.Round((yOf(p.depth) + yOf(p.depth + 1)) / 2);
                if (from < layout.band.top) layout.depthBands.push_back({x - half, from, x + half, layout.band.top});
            }
        }
        endRun();
        // Points of the days shown without a mark of their own.
        {
            std::vector<bool> marked(s.points.size(), false);
            for (const DrawnMark& d : drawn)
                if (d.trace == t) marked[d.point] = true;
            for (std::size_t i = 0; i < s.points.size(); ++i)
                if (!marked[i] && s.points[i].day >= firstDay && s.points[i].day <= lastDay)
                    drawn.push_back({t, SIZE_MAX, i, s.points[i].day});
        }

        // A later run sits beside its day's point: a ring at its unsure rank,
        // or a cross level with the point.
        std::size_t at = 0;
        for (const ChartPoint& p : s.later) {
            while (at < s.points.size() && s.points[at].day < p.day) ++at;
            const double y = p.mark == ChartMark::Hollow                         ? yOf(p.rank)
                             : at < s.points.size() && s.points[at].day == p.day ? trace.points[at].y
                                                                                 : top + plotH;
            if (p.day < firstDay || p.day > lastDay) {
                trace.points.push_back({xOf(p.day), y});
                continue;
            }
            const double x = xOf(p.day) + kLaterStep;
            trace.points.push_back({x, y});
            drawn.push_back({t, trace.marks.size(), trace.points.size() - 1, p.day});
            trace.marks.push_back({p.mark == ChartMark::Hollow ? ChartMarkShape::Ring : ChartMarkShape::Cross,
                                   {x, y},
                                   kChartLaterRadius});
        }
        layout.traces.push_back(std::move(trace));
    }
    KeepMarksApart(layout, drawn, vertices, xOf, px);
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
