#include "platform/wx/wx_chart.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#include <algorithm>
#include <memory>

#include "platform/wx/wx_text.h"

namespace platform::wx {

namespace {

// One colour per line, in the order of the series; they stay apart for
// readers who tell red from green poorly.
const wxColour kPalette[] = {
    wxColour(0, 90, 200),   wxColour(220, 90, 0),    wxColour(0, 150, 110),
    wxColour(170, 50, 150), wxColour(120, 120, 120), wxColour(150, 110, 0),
};

const wxColour& ColourOf(int index) {
    const int n = static_cast<int>(std::size(kPalette));
    return kPalette[((index % n) + n) % n];
}

wxString DateLabel(std::int32_t day, bool withYear) {
    const CivilDate d = DateOfDay(day);
    return withYear ? wxString::Format("%04d/%02d/%02d", d.year, d.month, d.day)
                    : wxString::Format("%02d/%02d", d.month, d.day);
}

}  // namespace

ChartView::ChartView(wxWindow* parent, const wxPoint& pos, const wxSize& size, bool border)
    : wxWindow(parent, wxID_ANY, pos, size, (border ? wxBORDER_THEME : wxBORDER_NONE) | wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ChartView::OnPaint, this);
}

void ChartView::SetSeries(const std::vector<ChartSeries>& series) {
    series_ = series;
    Refresh();
}

void ChartView::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc) return;
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    const wxSize client = GetClientSize();
    const wxFont font = GetFont();
    const wxColour ink(60, 60, 60), grid(225, 225, 225), bandFill(238, 238, 238);
    gc->SetFont(font, ink);
    double textW = 0, textH = 0;
    gc->GetTextExtent("100", &textW, &textH);

    std::int32_t firstDay = 0, lastDay = 0;
    if (!ChartDayRange(series_, firstDay, lastDay)) {
        const wxString none = wxString::FromUTF8("履歴はまだありません");
        double w = 0, h = 0;
        gc->GetTextExtent(none, &w, &h);
        gc->DrawText(none, (client.x - w) / 2, (client.y - h) / 2);
        return;
    }

    // The legend along the top, the ranks on the left, the dates below.
    const double pad = std::max(4.0, textH / 3);
    const double sample = textH * 1.6;
    double legendX = pad, legendY = pad;
    for (const ChartSeries& s : series_) {
        const wxString label = ToWx(s.label);
        double w = 0, h = 0;
        gc->GetTextExtent(label, &w, &h);
        if (legendX > pad && legendX + sample + pad + w > client.x - pad) {
            legendX = pad;
            legendY += textH + pad / 2;
        }
        const wxColour& colour = ColourOf(s.colour);
        gc->SetPen(wxPen(colour, 2));
        const double midY = legendY + textH / 2;
        gc->StrokeLine(legendX, midY, legendX + sample, midY);
        gc->SetBrush(wxBrush(colour));
        gc->DrawEllipse(legendX + sample / 2 - 3.5, midY - 3.5, 7, 7);
        gc->DrawText(label, legendX + sample + pad / 2, legendY);
        legendX += sample + pad / 2 + w + pad * 3;
    }
    const wxString bandLabel = wxString::FromUTF8("圏外");
    double bandLabelW = 0, bandLabelH = 0;
    gc->GetTextExtent(bandLabel, &bandLabelW, &bandLabelH);
    const bool withYear = DateOfDay(firstDay).year != DateOfDay(lastDay).year;
    double dateW = 0, dateH = 0;
    gc->GetTextExtent(DateLabel(lastDay, withYear), &dateW, &dateH);

    const double left = std::max(textW, bandLabelW) + pad * 2;
    const double top = legendY + textH + pad * 1.5;
    const double right = std::max(pad * 2, dateW / 2 + pad);
    const double bottom = dateH + pad * 2;
    const double plotW = client.x - left - right, plotH = client.y - top - bottom;
    if (plotW < 10 || plotH < 10) return;
    const ChartScale scale(plotW, plotH, firstDay, lastDay);
    auto px = [&](std::int32_t day) { return left + scale.X(day); };
    const bool dense = lastDay > firstDay && scale.X(firstDay + 1) - scale.X(firstDay) < 9;
    auto py = [&](int rank) { return top + scale.Y(rank); };

    // The band of "not within the ranks searched".
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(bandFill));
    gc->DrawRectangle(left, top + scale.BandTop(), plotW, plotH - scale.BandTop());
    gc->DrawText(bandLabel, left - pad - bandLabelW, top + scale.BandCentre() - bandLabelH / 2);

    // A line every ten ranks, a number every twenty.
    gc->SetPen(wxPen(grid, 1));
    for (int rank = 0; rank <= kChartLowestRank; rank += 10) {
        const int r = std::max(rank, 1);
        const double y = py(r);
        gc->StrokeLine(left, y, left + plotW, y);
        if (rank % 20 != 0) continue;
        const wxString number = wxString::Format("%d", r);
        double w = 0, h = 0;
        gc->GetTextExtent(number, &w, &h);
        gc->DrawText(number, left - pad - w, y - h / 2);
    }

    // Dates along the bottom, as many as fit.
    const int maxLabels = std::max(1, static_cast<int>(plotW / (dateW + pad * 3)));
    gc->SetPen(wxPen(ink, 1));
    for (std::int32_t day : DateLabelDays(firstDay, lastDay, maxLabels)) {
        const double x = px(day);
        gc->StrokeLine(x, top + plotH, x, top + plotH + pad / 2);
        const wxString text = DateLabel(day, withYear);
        double w = 0, h = 0;
        gc->GetTextExtent(text, &w, &h);
        gc->DrawText(text, std::clamp(x - w / 2, 0.0, client.x - w), top + plotH + pad / 2 + 1);
    }
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->DrawRectangle(left, top, plotW, plotH);

    // The lines: broken where a run gave no figure.
    for (const ChartSeries& s : series_) {
        const wxColour& colour = ColourOf(s.colour);
        auto yOf = [&](const ChartPoint& p) {
            return p.mark == ChartMark::OutOfRange ? top + scale.BandCentre() : py(p.rank);
        };
        gc->SetPen(wxPen(colour, 2));
        wxGraphicsPath path = gc->CreatePath();
        bool drawing = false;
        for (const ChartPoint& p : s.points) {
            if (p.mark == ChartMark::Gap) {
                drawing = false;
                continue;
            }
            if (drawing)
                path.AddLineToPoint(px(p.day), yOf(p));
            else
                path.MoveToPoint(px(p.day), yOf(p));
            drawing = true;
        }
        gc->StrokePath(path);

        // The points, each kind as one path: a long history draws as fast
        // as a short one. Where the days lie closer than a point is wide,
        // the line alone shows the ranks; the marks that say more stay.
        wxGraphicsPath solid = gc->CreatePath(), hollow = gc->CreatePath(), crosses = gc->CreatePath();
        for (const ChartPoint& p : s.points) {
            const double x = px(p.day);
            switch (p.mark) {
                case ChartMark::Gap: {
                    // A cross on the bottom edge: that day's run gave no figure.
                    const double y = top + plotH, r = 4;
                    crosses.MoveToPoint(x - r, y - r);
                    crosses.AddLineToPoint(x + r, y + r);
                    crosses.MoveToPoint(x - r, y + r);
                    crosses.AddLineToPoint(x + r, y - r);
                    break;
                }
                case ChartMark::Hollow:
                    hollow.AddCircle(x, yOf(p), 4);
                    break;
                case ChartMark::Point:
                case ChartMark::OutOfRange:
                    if (!dense) solid.AddCircle(x, yOf(p), 3.5);
                    break;
            }
        }
        gc->SetBrush(wxBrush(colour));
        gc->FillPath(solid);
        gc->SetBrush(*wxWHITE_BRUSH);
        gc->FillPath(hollow);
        gc->SetPen(wxPen(colour, 2));
        gc->StrokePath(hollow);
        gc->StrokePath(crosses);
    }
}

}  // namespace platform::wx
