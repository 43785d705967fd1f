// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include "platform/wx/wx_chart.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/ui/chart_layout.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui_texts.h"
#include "platform/wx/wx_text.h"

namespace platform::wx {

namespace {

wxColour ColourOf(const ChartRgb& c) { return wxColour(c.r, c.g, c.b); }

}  // namespace

// The layout is worked out from the client size, so a resize has to repaint the whole control, not
// just the newly exposed strip.
ChartView::ChartView(wxWindow* parent, const wxPoint& pos, const wxSize& size, bool border,
                     std::function<void()> hovered)
    : wxWindow(parent, wxID_ANY, pos, size, (border ? wxBORDER_THEME : wxBORDER_NONE) | wxFULL_REPAINT_ON_RESIZE),
      hovered_(std::move(hovered)) {
    // wxAutoBufferedPaintDC needs this style: OnPaint fills the whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ChartView::OnPaint, this);
    Bind(wxEVT_MOTION, &ChartView::OnMotion, this);
    // No motion event arrives once the pointer is outside, so the hot point and its tip have to be
    // cleared here.
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        event.Skip();
        SetHot(-1, -1);
    });
}

void ChartView::SetSeries(const std::vector<ChartSeries>& series) {
    series_ = series;
    // A motion event can come before the repaint; the old layout would then give point numbers
    // that belong to the former series.
    layout_ = ChartLayout{};
    SetHot(-1, -1);
    Refresh();
}

// Unlike SetSeries, this keeps the old layout, so until the repaint the pointer is tested against
// the picture still on the screen.
void ChartView::SetDays(std::int32_t firstDay, std::int32_t lastDay) {
    firstDay_ = firstDay;
    lastDay_ = lastDay;
    Refresh();
}

void ChartView::SetMessage(const std::string& text) {
    message_ = text;
    Refresh();
}

void WxWindow::ChartSetMessage(int id, const std::string& text) {
    Control* c = FindById(id);
    // The kind check is what makes the cast valid; an unknown id or another kind of control is
    // ignored.
    if (c && c->kind == ControlKind::Chart) static_cast<ChartView*>(c->widget)->SetMessage(text);
}

void ChartView::OnMotion(wxMouseEvent& event) {
    event.Skip();
    int series = -1;
    const int point = ChartHitTest(layout_, event.GetX(), event.GetY(), kChartHoverReach, series);
    SetHot(series, point);
}

// The tip names the point under the pointer; the window hears of each change.
void ChartView::SetHot(int series, int point) {
    // Motion within one point ends here, so the tip is not set again and the callback does not run
    // for each pixel moved.
    if (series == hotSeries_ && point == hotPoint_) return;
    hotSeries_ = series;
    hotPoint_ = point;
    // Both indexes are checked, as -1 means none and a series may carry fewer tips than points.
    const std::vector<std::string>* tips = series >= 0 && series < static_cast<int>(series_.size())
                                               ? &series_[static_cast<std::size_t>(series)].tips
                                               : nullptr;
    if (tips != nullptr && point >= 0 && point < static_cast<int>(tips->size()))
        SetToolTip(ToWxLines((*tips)[static_cast<std::size_t>(point)]));
    else
        UnsetToolTip();
    // Runs after the fields are stored, so a HotPoint call from the callback sees the new point.
    // Moving off a point clears the tip but makes no call.
    if (point >= 0 && hovered_) hovered_();
}

void ChartView::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    std::unique_ptr<wxGraphicsContext> gc;
    const wxSize client = GetClientSize();
    // Holds the context by reference while it is still null, so it may be called only after the
    // context is created and its font set.
    auto measure = [&](const std::string& sjis) {
        double w = 0, h = 0;
        gc->GetTextExtent(ToWx(sjis), &w, &h);
        return ChartTextExtent{w, h};
    };
    // The default layout supplies the background and ink colours needed before the real one can be
    // measured.
    ChartLayout layout;
    dc.SetBackground(wxBrush(ColourOf(layout.background)));
    dc.Clear();
    gc.reset(wxGraphicsContext::Create(dc));
    if (!gc) return;
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    gc->SetFont(GetFont(), ColourOf(layout.ink));
    // A copy, so that this chart's own message does not alter the shared texts.
    ChartTexts texts = platform::Resources().uiTexts().chart;
    if (!message_.empty()) texts.empty = message_;
    layout = LayOutChart(series_, texts, client.x, client.y, measure, false, firstDay_, lastDay_);
    // Kept for OnMotion, and before the early return below, so a chart without a plot also
    // replaces the old points.
    layout_ = layout;
    auto text = [&](const ChartText& t) { gc->DrawText(ToWx(t.text), t.at.x, t.at.y); };

    if (layout.message) text(*layout.message);
    for (const ChartLegendEntry& entry : layout.legend) {
        const wxColour colour = ColourOf(entry.colour);
        gc->SetPen(wxPen(colour, kChartLineWidth));
        gc->StrokeLine(entry.lineFrom.x, entry.lineFrom.y, entry.lineTo.x, entry.lineTo.y);
        gc->SetBrush(wxBrush(colour));
        // The ellipse is given by its corner and size: a centre at 50 with radius 3 starts at 47
        // and is 6 wide.
        gc->DrawEllipse(entry.dot.x - kChartDotRadius, entry.dot.y - kChartDotRadius, 2 * kChartDotRadius,
                        2 * kChartDotRadius);
        text(entry.label);
    }
    if (!layout.plotted) return;

    const ChartRect& plot = layout.plot;
    // The bands are filled without an outline, and first, so that grid, dates and traces lie on
    // top of them.
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(ColourOf(layout.bandFill)));
    gc->DrawRectangle(layout.band.left, layout.band.top, layout.band.right - layout.band.left,
                      layout.band.bottom - layout.band.top);
    for (const ChartRect& r : layout.depthBands) gc->DrawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
    text(layout.bandLabel);

    gc->SetPen(wxPen(ColourOf(layout.grid), 1));
    for (const ChartGridLine& line : layout.gridLines) {
        gc->StrokeLine(plot.left, line.y, plot.right, line.y);
        if (line.number) text(*line.number);
    }
    gc->SetPen(wxPen(ColourOf(layout.ink), 1));
    for (const ChartDateTick& tick : layout.dates) {
        gc->StrokeLine(tick.x, tick.top, tick.x, tick.bottom);
        text(tick.label);
    }
    // The band brush is still set; without this the frame would be filled over everything drawn so
    // far.
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->DrawRectangle(plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top);

    for (const ChartTrace& trace : layout.traces) {
        const wxColour colour = ColourOf(trace.colour);
        gc->SetPen(wxPen(colour, kChartLineWidth));
        wxGraphicsPath path = gc->CreatePath();
        for (const std::vector<ChartXY>& run : trace.runs) {
            // Each run starts with a move, so the gap between two runs stays open: runs of 3 and 2
            // points give 2 + 1 segments. A run must not be empty, as its first point is read
            // unchecked.
            path.MoveToPoint(run.front().x, run.front().y);
            for (std::size_t i = 1; i < run.size(); ++i) path.AddLineToPoint(run[i].x, run[i].y);
        }
        gc->StrokePath(path);

        // The marks, each kind as one path: a long history draws as fast as
        // a short one.
        wxGraphicsPath dots = gc->CreatePath(), rings = gc->CreatePath(), crosses = gc->CreatePath();
        for (const ChartMarkAt& mark : trace.marks) {
            const double x = mark.centre.x, y = mark.centre.y, r = mark.radius;
            switch (mark.shape) {
                case ChartMarkShape::Cross:
                    // Two separate strokes: centre (10, 20) with radius 3 gives (7, 17) to (13,
                    // 23) and (7, 23) to (13, 17).
                    crosses.MoveToPoint(x - r, y - r);
                    crosses.AddLineToPoint(x + r, y + r);
                    crosses.MoveToPoint(x - r, y + r);
                    crosses.AddLineToPoint(x + r, y - r);
                    break;
                case ChartMarkShape::Ring:
                    rings.AddCircle(x, y, r);
                    break;
                case ChartMarkShape::Dot:
                    dots.AddCircle(x, y, r);
                    break;
            }
        }
        gc->SetBrush(wxBrush(colour));
        gc->FillPath(dots);
        // Rings are filled with the background colour before they are outlined, which hides the
        // trace line running through them.
        gc->SetBrush(wxBrush(ColourOf(layout.background)));
        gc->FillPath(rings);
        gc->SetPen(wxPen(colour, kChartLineWidth));
        gc->StrokePath(rings);
        gc->StrokePath(crosses);
    }
}

}  // namespace platform::wx
