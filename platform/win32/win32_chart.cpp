#include "platform/win32/win32_chart.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/base/codepage932.h"

namespace platform::win32 {

namespace {

// One colour per line, in the order of the series; they stay apart for
// readers who tell red from green poorly.
constexpr COLORREF kPalette[] = {
    RGB(0, 90, 200), RGB(220, 90, 0), RGB(0, 150, 110), RGB(170, 50, 150), RGB(120, 120, 120), RGB(150, 110, 0),
};

COLORREF ColourOf(int index) {
    const int n = static_cast<int>(std::size(kPalette));
    return kPalette[((index % n) + n) % n];
}

std::string DateLabel(std::int32_t day, bool withYear) {
    const CivilDate d = DateOfDay(day);
    char text[16];
    if (withYear)
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", d.year, d.month, d.day);
    else
        std::snprintf(text, sizeof text, "%02d/%02d", d.month, d.day);
    return text;
}

struct Extent {
    int cx, cy;
};

Extent TextSize(HDC dc, const std::string& sjis) {
    SIZE size{};
    GetTextExtentPoint32A(dc, sjis.c_str(), static_cast<int>(sjis.size()), &size);
    return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

void Text(HDC dc, int x, int y, const std::string& sjis) {
    TextOutA(dc, x, y, sjis.c_str(), static_cast<int>(sjis.size()));
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// GDI objects made for one paint, deleted with it.
class Pen {
public:
    Pen(HDC dc, int width, COLORREF colour)
        : dc_(dc), pen_(CreatePen(PS_SOLID, width, colour)), old_(SelectObject(dc, pen_)) {}
    ~Pen() {
        SelectObject(dc_, old_);
        DeleteObject(pen_);
    }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HGDIOBJ old_;
};

class Brush {
public:
    Brush(HDC dc, COLORREF colour) : dc_(dc), brush_(CreateSolidBrush(colour)), old_(SelectObject(dc, brush_)) {}
    ~Brush() {
        SelectObject(dc_, old_);
        DeleteObject(brush_);
    }
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

private:
    HDC dc_;
    HBRUSH brush_;
    HGDIOBJ old_;
};

void Paint(HWND hwnd, HDC dc, const std::vector<ChartSeries>& series) {
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The dialog's font, as the other controls.
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(GetParent(hwnd), WM_GETFONT, 0, 0))) SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const COLORREF ink = RGB(60, 60, 60), grid = RGB(225, 225, 225), bandFill = RGB(238, 238, 238);
    SetTextColor(dc, ink);
    const Extent digits = TextSize(dc, "100");
    const int textH = digits.cy;

    std::int32_t firstDay = 0, lastDay = 0;
    if (!ChartDayRange(series, firstDay, lastDay)) {
        const std::string none = Sjis("履歴はまだありません");
        const Extent s = TextSize(dc, none);
        Text(dc, (client.right - s.cx) / 2, (client.bottom - s.cy) / 2, none);
        return;
    }

    // The legend along the top, the ranks on the left, the dates below.
    const int pad = std::max(4, textH / 3);
    const int sample = textH * 8 / 5;
    int legendX = pad, legendY = pad;
    for (const ChartSeries& s : series) {
        const Extent size = TextSize(dc, s.label);
        if (legendX > pad && legendX + sample + pad + size.cx > client.right - pad) {
            legendX = pad;
            legendY += textH + pad / 2;
        }
        const int midY = legendY + textH / 2;
        Pen pen(dc, 2, ColourOf(s.colour));
        Brush brush(dc, ColourOf(s.colour));
        Line(dc, legendX, midY, legendX + sample, midY);
        Ellipse(dc, legendX + sample / 2 - 3, midY - 3, legendX + sample / 2 + 4, midY + 4);
        Text(dc, legendX + sample + pad / 2, legendY, s.label);
        legendX += sample + pad / 2 + size.cx + pad * 3;
    }
    const std::string bandLabel = Sjis("圏外");
    const Extent bandSize = TextSize(dc, bandLabel);
    const bool withYear = DateOfDay(firstDay).year != DateOfDay(lastDay).year;
    const Extent dateSize = TextSize(dc, DateLabel(lastDay, withYear));

    const int left = std::max(digits.cx, bandSize.cx) + pad * 2;
    const int top = legendY + textH + pad * 3 / 2;
    const int right = std::max(pad * 2, dateSize.cx / 2 + pad);
    const int bottom = dateSize.cy + pad * 2;
    const int plotW = static_cast<int>(client.right) - left - right;
    const int plotH = static_cast<int>(client.bottom) - top - bottom;
    if (plotW < 10 || plotH < 10) return;
    const ChartScale scale(plotW, plotH, firstDay, lastDay);
    auto px = [&](std::int32_t day) { return left + static_cast<int>(scale.X(day) + 0.5); };
    auto py = [&](int rank) { return top + static_cast<int>(scale.Y(rank) + 0.5); };
    const int bandTop = top + static_cast<int>(scale.BandTop() + 0.5);
    const int bandCentre = top + static_cast<int>(scale.BandCentre() + 0.5);
    const bool dense = lastDay > firstDay && scale.X(firstDay + 1) - scale.X(firstDay) < 9;

    // The band of "not within the ranks searched".
    RECT band{left, bandTop, left + plotW, top + plotH};
    HBRUSH bandBrush = CreateSolidBrush(bandFill);
    FillRect(dc, &band, bandBrush);
    DeleteObject(bandBrush);
    Text(dc, left - pad - bandSize.cx, bandCentre - bandSize.cy / 2, bandLabel);

    // A line every ten ranks, a number every twenty.
    {
        Pen pen(dc, 1, grid);
        for (int rank = 0; rank <= kChartLowestRank; rank += 10) {
            const int r = std::max(rank, 1);
            const int y = py(r);
            Line(dc, left, y, left + plotW, y);
            if (rank % 20 != 0) continue;
            const std::string number = std::to_string(r);
            const Extent s = TextSize(dc, number);
            Text(dc, left - pad - s.cx, y - s.cy / 2, number);
        }
    }

    // Dates along the bottom, as many as fit, and the plot's frame.
    {
        Pen pen(dc, 1, ink);
        const int maxLabels = std::max(1, plotW / (dateSize.cx + pad * 3));
        for (std::int32_t day : DateLabelDays(firstDay, lastDay, maxLabels)) {
            const int x = px(day);
            Line(dc, x, top + plotH, x, top + plotH + pad / 2);
            const std::string text = DateLabel(day, withYear);
            const Extent s = TextSize(dc, text);
            Text(dc, std::clamp(x - s.cx / 2, 0, std::max(0, static_cast<int>(client.right) - s.cx)),
                 top + plotH + pad / 2 + 1, text);
        }
        HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, left, top, left + plotW + 1, top + plotH + 1);
        SelectObject(dc, old);
    }

    // The lines, broken where a run gave no figure, then the points.
    for (const ChartSeries& s : series) {
        const COLORREF colour = ColourOf(s.colour);
        auto yOf = [&](const ChartPoint& p) { return p.mark == ChartMark::OutOfRange ? bandCentre : py(p.rank); };
        Pen pen(dc, 2, colour);
        bool drawing = false;
        for (const ChartPoint& p : s.points) {
            if (p.mark == ChartMark::Gap) {
                drawing = false;
                continue;
            }
            if (drawing)
                LineTo(dc, px(p.day), yOf(p));
            else
                MoveToEx(dc, px(p.day), yOf(p), nullptr);
            drawing = true;
        }
        for (const ChartPoint& p : s.points) {
            const int x = px(p.day);
            switch (p.mark) {
                case ChartMark::Gap: {
                    // A cross on the bottom edge: that day's run gave no figure.
                    const int y = top + plotH, r = 4;
                    Line(dc, x - r, y - r, x + r + 1, y + r + 1);
                    Line(dc, x - r, y + r, x + r + 1, y - r - 1);
                    break;
                }
                case ChartMark::Hollow: {
                    Brush white(dc, RGB(255, 255, 255));
                    Ellipse(dc, x - 4, yOf(p) - 4, x + 5, yOf(p) + 5);
                    break;
                }
                case ChartMark::Point:
                case ChartMark::OutOfRange:
                    if (!dense) {
                        Brush fill(dc, colour);
                        Ellipse(dc, x - 3, yOf(p) - 3, x + 4, yOf(p) + 4);
                    }
                    break;
            }
        }
    }
}

LRESULT CALLBACK ChartProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* series = reinterpret_cast<std::vector<ChartSeries>*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new std::vector<ChartSeries>));
            break;
        case WM_NCDESTROY:
            delete series;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            break;
        case WM_ERASEBKGND:
            return 1;  // painted whole in WM_PAINT
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            // Drawn off screen first, so that a repaint never flickers.
            RECT client{};
            GetClientRect(hwnd, &client);
            HDC memory = CreateCompatibleDC(dc);
            HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
            HGDIOBJ old = SelectObject(memory, bitmap);
            if (series != nullptr) Paint(hwnd, memory, *series);
            BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteObject(bitmap);
            DeleteDC(memory);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

bool RegisterChartClass(HINSTANCE instance) {
    WNDCLASSA cls{};
    cls.style = CS_HREDRAW | CS_VREDRAW;
    cls.lpfnWndProc = ChartProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.lpszClassName = kChartClass;
    return RegisterClassA(&cls) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void SetChartSeries(HWND chart, const std::vector<ChartSeries>& series) {
    auto* shown = reinterpret_cast<std::vector<ChartSeries>*>(GetWindowLongPtrA(chart, GWLP_USERDATA));
    if (shown == nullptr) return;
    *shown = series;
    InvalidateRect(chart, nullptr, TRUE);
}

}  // namespace platform::win32
