// The chart control on Windows: a window class of the program's own, named in
// the resource script, drawing its series with GDI.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/win32_api.h"

namespace platform::win32 {

// The class name the resource script gives chart controls.
constexpr char kChartClass[] = "KovantisChart";

// Registers the class for this module; false when the system refuses it.
bool RegisterChartClass(HINSTANCE instance);
// Replaces what the chart control `chart` shows.
void SetChartSeries(HWND chart, const std::vector<ChartSeries>& series);
void SetChartDays(HWND chart, std::int32_t firstDay, std::int32_t lastDay);
// The words in place of a chart with no point; empty: the usual ones.
void SetChartMessage(HWND chart, const std::string& text);
// The point under the pointer, as WindowImpl::ChartGetHotPoint.
int ChartHotPoint(HWND chart, int& series);

}  // namespace platform::win32
