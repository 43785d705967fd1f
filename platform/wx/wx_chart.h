// The chart control on the wx backend: ranks over days, drawn with the
// toolkit's graphics context.
#pragma once
// clang-format off
#include "platform/ui/chart.h"  // the platform's names before wx's
#include <wx/window.h>
// clang-format on

#include <vector>

namespace platform::wx {

class ChartView : public wxWindow {
public:
    ChartView(wxWindow* parent, const wxPoint& pos, const wxSize& size, bool border);
    void SetSeries(const std::vector<ChartSeries>& series);
    // A picture: the keyboard passes it by.
    bool AcceptsFocus() const override { return false; }

private:
    void OnPaint(wxPaintEvent& event);

    std::vector<ChartSeries> series_;
};

}  // namespace platform::wx
