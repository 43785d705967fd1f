// The chart control on the wx backend: ranks over days, drawn with the
// toolkit's graphics context.
#pragma once
// clang-format off
#include "platform/ui/chart.h"  // the platform's names before wx's
#include <wx/window.h>
// clang-format on

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/chart_layout.h"

namespace platform::wx {

class ChartView : public wxWindow {
public:
    // `hovered` is called when the point under the pointer changes.
    ChartView(wxWindow* parent, const wxPoint& pos, const wxSize& size, bool border, std::function<void()> hovered);
    void SetSeries(const std::vector<ChartSeries>& series);
    void SetDays(std::int32_t firstDay, std::int32_t lastDay);
    // The words in place of a chart with no point; empty: the usual ones.
    void SetMessage(const std::string& text);
    int HotPoint(int& series) const {
        series = hotSeries_;
        return hotPoint_;
    }
    // A picture: the keyboard passes it by.
    bool AcceptsFocus() const override { return false; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void SetHot(int series, int point);

    std::vector<ChartSeries> series_;
    std::int32_t firstDay_ = 1, lastDay_ = 0;
    std::string message_;
    ChartLayout layout_;  // as last painted: where the points are
    std::function<void()> hovered_;
    int hotSeries_ = -1, hotPoint_ = -1;
};

}  // namespace platform::wx
