// The chart control on Windows: a window class of the program's own, named in
// the resource script, drawing its series with GDI.
#pragma once
#include <vector>

#include "platform/win32/win32_api.h"

namespace platform::win32 {

// The class name the resource script gives chart controls.
constexpr char kChartClass[] = "KovantisChart";

// Registers the class for this module; false when the system refuses it.
bool RegisterChartClass(HINSTANCE instance);
// Replaces what the chart control `chart` shows.
void SetChartSeries(HWND chart, const std::vector<ChartSeries>& series);

}  // namespace platform::win32
