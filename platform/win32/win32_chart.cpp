/*
 * Draws a line chart as a custom window class and reports which plotted point lies under the
 * pointer. Each window owns one ChartState, reached through its GWLP_USERDATA slot. The setters
 * change that state and invalidate the window; the next WM_PAINT then lays the chart out, draws it
 * and keeps the layout. Mouse moves are tested against this kept layout, so hit testing matches
 * what was last painted. A newly hot point updates the tooltip and sends the parent NM_HOVER,
 * during which the parent can read the point through ChartHotPoint.
 */
#include "platform/win32/win32_chart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/chart_layout.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui_texts.h"

namespace platform::win32 {

namespace {

// COLORREF keeps red in the lowest byte, so r 255, g 128, b 0 becomes 0x000080FF.
COLORREF ColourOf(const ChartRgb& c) { return RGB(c.r, c.g, c.b); }

// Positions from the layout fall on whole pixels already.
int Px(double v) { return static_cast<int>(std::lround(v)); }

// Measures with the font selected in dc at the time of the call. The length passed is in bytes,
// not characters, and a failed call leaves the size at zero.
ChartTextExtent TextSize(HDC dc, const std::string& sjis) {
    SIZE size{};
    GetTextExtentPoint32A(dc, sjis.c_str(), static_cast<int>(sjis.size()), &size);
    return {static_cast<double>(size.cx), static_cast<double>(size.cy)};
}

// The point is the top left corner of the text, which is the default alignment of a device
// context.
void Text(HDC dc, const ChartText& text) {
    TextOutA(dc, Px(text.at.x), Px(text.at.y), text.text.c_str(), static_cast<int>(text.text.size()));
}

// GDI leaves out a line's last pixel and a shape's right and bottom edges;
// these take the end points and bounds as drawn.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// The radius is cut down to a whole number, not rounded. With centre 20 and radius 4, Ellipse gets
// 16 and 25 and fills pixels 16 to 24: nine across, with the centre in the middle.
void Circle(HDC dc, const ChartXY& centre, double radius) {
    const int x = Px(centre.x), y = Px(centre.y), r = static_cast<int>(radius);
    Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1);
}

// GDI objects made for one paint, deleted with it.
class Pen {
public:
    Pen(HDC dc, int width, COLORREF colour)
        : dc_(dc), pen_(CreatePen(PS_SOLID, width, colour)), old_(SelectObject(dc, pen_)) {}
    // The old pen goes back first, because GDI does not delete a pen properly while it is selected
    // in a device context.
    ~Pen() {
        SelectObject(dc_, old_);
        DeleteObject(pen_);
    }
    // A copy would delete the same pen twice.
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    // Must stay declared after pen_: members are initialised in declaration order, and selecting
    // needs the finished pen.
    HGDIOBJ old_;
};

// Works as Pen does, for the fill. Where both are in one scope they are undone in reverse order,
// so each puts back what it found.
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

// What a chart control keeps: its content, the layout last painted (where the
// points are), the point under the pointer and the tip that names it.
struct ChartState {
    std::vector<ChartSeries> series;
    // The last day lies before the first, so the range is empty until SetChartDays gives one.
    std::int32_t firstDay = 1, lastDay = 0;
    std::string message;
    // Replaced by each paint and emptied by SetChartSeries.
    ChartLayout layout;
    int hotSeries = -1, hotPoint = -1;
    HWND tip = nullptr;
    std::string tipText;
};

// Null before WM_NCCREATE has stored the state and again after WM_NCDESTROY has cleared it, so
// callers check the result.
ChartState* StateOf(HWND chart) { return reinterpret_cast<ChartState*>(GetWindowLongPtrA(chart, GWLP_USERDATA)); }

// Makes a point hot, or none when given -1 and -1. Moves that stay on the same point return at
// once, so the parent is notified once on entering a point rather than on every mouse message.
void SetHot(HWND hwnd, ChartState& state, int series, int point) {
    if (series == state.hotSeries && point == state.hotPoint) return;
    // Stored before the notification below, since SendMessageA returns only after the parent has
    // handled it and the parent may ask for the hot point meanwhile.
    state.hotSeries = series;
    state.hotPoint = point;
    // Null when no series is hot or the index is out of range; the tip text then stays empty.
    const std::vector<std::string>* tips = series >= 0 && series < static_cast<int>(state.series.size())
                                               ? &state.series[static_cast<std::size_t>(series)].tips
                                               : nullptr;
    state.tipText.clear();
    if (tips != nullptr && point >= 0 && point < static_cast<int>(tips->size())) {
        // The tip control breaks lines at CR LF only when it has a width.
        for (char c : (*tips)[static_cast<std::size_t>(point)]) {
            if (c == '\n') state.tipText += '\r';
            state.tipText += c;
        }
    }
    if (state.tip != nullptr) {
        TOOLINFOA info{};
        info.cbSize = sizeof info;
        info.hwnd = hwnd;
        info.uFlags = TTF_IDISHWND;
        // The tip control finds the tool by this window and id together, so both must match what
        // AddTip registered.
        info.uId = reinterpret_cast<UINT_PTR>(hwnd);
        info.lpszText = const_cast<char*>(state.tipText.c_str());
        SendMessageA(state.tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
        // With no text the tip is switched off, so that no empty box appears.
        SendMessageA(state.tip, TTM_ACTIVATE, state.tipText.empty() ? FALSE : TRUE, 0);
    }
    // Leaving a point sends nothing; only arriving at one does.
    if (point >= 0) {
        Win32Nmhdr hdr{};
        hdr.hwndFrom = hwnd;
        hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
        hdr.code = static_cast<UINT>(NM_HOVER);
        SendMessageA(GetParent(hwnd), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    }
}

void AddTip(HWND hwnd, ChartState& state) {
    state.tip =
        CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (state.tip == nullptr) return;
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd;
    // The whole chart window is the tool, and the tip control subclasses it to see the mouse
    // itself, so ChartProc relays no messages.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.uId = reinterpret_cast<UINT_PTR>(hwnd);
    info.lpszText = const_cast<char*>("");
    SendMessageA(state.tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    // Setting a width is what lets the tip show several lines.
    SendMessageA(state.tip, TTM_SETMAXTIPWIDTH, 0, 400);
    SendMessageA(state.tip, TTM_ACTIVATE, FALSE, 0);
}

// Draws from back to front: background, legend, bands, grid, dates and frame, then the traces.
// Returns the layout it used so that the caller can keep it for hit testing.
ChartLayout Paint(HWND hwnd, HDC dc, const ChartState& state) {
    const std::vector<ChartSeries>& series = state.series;
    RECT client{};
    GetClientRect(hwnd, &client);
    // The dialog's font, as the other controls.
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(GetParent(hwnd), WM_GETFONT, 0, 0))) SelectObject(dc, font);
    ChartTexts texts = platform::Resources().uiTexts().chart;
    if (!state.message.empty()) texts.empty = state.message;
    // The font has to be selected before this, because the layout measures its texts through dc.
    const ChartLayout layout = LayOutChart(
        series, texts, client.right, client.bottom, [dc](const std::string& sjis) { return TextSize(dc, sjis); }, true,
        state.firstDay, state.lastDay);
    {
        HBRUSH background = CreateSolidBrush(ColourOf(layout.background));
        FillRect(dc, &client, background);
        DeleteObject(background);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColourOf(layout.ink));

    if (layout.message) Text(dc, *layout.message);
    for (const ChartLegendEntry& entry : layout.legend) {
        Pen pen(dc, kChartLineWidth, ColourOf(entry.colour));
        Brush brush(dc, ColourOf(entry.colour));
        Line(dc, Px(entry.lineFrom.x), Px(entry.lineFrom.y), Px(entry.lineTo.x), Px(entry.lineTo.y));
        Circle(dc, entry.dot, kChartDotRadius);
        Text(dc, entry.label);
    }
    // Without a plot area, only the background, message and legend are drawn.
    if (!layout.plotted) return layout;

    const int left = Px(layout.plot.left), top = Px(layout.plot.top);
    const int right = Px(layout.plot.right), bottom = Px(layout.plot.bottom);
    {
        RECT band{Px(layout.band.left), Px(layout.band.top), Px(layout.band.right), Px(layout.band.bottom)};
        HBRUSH bandBrush = CreateSolidBrush(ColourOf(layout.bandFill));
        FillRect(dc, &band, bandBrush);
        for (const ChartRect& r : layout.depthBands) {
            RECT piece{Px(r.left), Px(r.top), Px(r.right), Px(r.bottom)};
            FillRect(dc, &piece, bandBrush);
        }
        DeleteObject(bandBrush);
        Text(dc, layout.bandLabel);
    }
    {
        Pen pen(dc, 1, ColourOf(layout.grid));
        for (const ChartGridLine& line : layout.gridLines) {
            Line(dc, left, Px(line.y), right, Px(line.y));
            if (line.number) Text(dc, *line.number);
        }
    }
    {
        Pen pen(dc, 1, ColourOf(layout.ink));
        for (const ChartDateTick& tick : layout.dates) {
            Line(dc, Px(tick.x), Px(tick.top), Px(tick.x), Px(tick.bottom));
            Text(dc, tick.label);
        }
        // The hollow brush keeps Rectangle from painting over the bands and grid already drawn
        // inside the frame.
        HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, left, top, right + 1, bottom + 1);
        SelectObject(dc, old);
    }

    for (const ChartTrace& trace : layout.traces) {
        const COLORREF colour = ColourOf(trace.colour);
        Pen pen(dc, kChartLineWidth, colour);
        for (const std::vector<ChartXY>& run : trace.runs) {
            // Expects every run to hold at least one point, as front() on an empty one is
            // undefined.
            MoveToEx(dc, Px(run.front().x), Px(run.front().y), nullptr);
            for (std::size_t i = 1; i < run.size(); ++i) LineTo(dc, Px(run[i].x), Px(run[i].y));
        }
        // Marks come after the lines, so a ring's background fill hides the line running beneath
        // it.
        for (const ChartMarkAt& mark : trace.marks) {
            switch (mark.shape) {
                case ChartMarkShape::Cross: {
                    const int x = Px(mark.centre.x), y = Px(mark.centre.y), r = static_cast<int>(mark.radius);
                    // The ends go one pixel further because LineTo omits its last one. With x 10
                    // and r 3 the stroke runs from 7 to 14 and colours 7 to 13, even about the
                    // centre; the second stroke does the same going upwards.
                    Line(dc, x - r, y - r, x + r + 1, y + r + 1);
                    Line(dc, x - r, y + r, x + r + 1, y - r - 1);
                    break;
                }
                case ChartMarkShape::Ring: {
                    Brush white(dc, ColourOf(layout.background));
                    Circle(dc, mark.centre, mark.radius);
                    break;
                }
                case ChartMarkShape::Dot: {
                    Brush fill(dc, colour);
                    Circle(dc, mark.centre, mark.radius);
                    break;
                }
            }
        }
    }
    return layout;
}

LRESULT CALLBACK ChartProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Read afresh for each message, so WM_CREATE already sees the state that WM_NCCREATE stored.
    ChartState* state = StateOf(hwnd);
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ChartState));
            // Goes on to DefWindowProcA, whose result for this message lets the creation continue.
            break;
        case WM_CREATE:
            if (state != nullptr) AddTip(hwnd, *state);
            break;
        // The last message a window gets, so nothing needs the state afterwards. The slot is
        // cleared so that StateOf cannot return the deleted object.
        case WM_NCDESTROY:
            delete state;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            break;
        case WM_MOUSEMOVE:
            if (state != nullptr) {
                int series = -1;
                const int point =
                    ChartHitTest(state->layout, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), kChartHoverReach, series);
                SetHot(hwnd, *state, series, point);
            }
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
            // Made to match dc and not memory, since a new memory context holds a monochrome
            // bitmap and would yield another. The minimum of 1 keeps a chart of no width or height
            // from asking for an empty bitmap.
            HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
            HGDIOBJ old = SelectObject(memory, bitmap);
            if (state != nullptr) state->layout = Paint(hwnd, memory, *state);
            BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
            // The bitmap must be out of the context before it is deleted.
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
    // The layout depends on the full client size, so any resize has to repaint everything and not
    // just the uncovered strip.
    cls.style = CS_HREDRAW | CS_VREDRAW;
    cls.lpfnWndProc = ChartProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.lpszClassName = kChartClass;
    // A class registered earlier counts as success, so calling this again does no harm.
    return RegisterClassA(&cls) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void SetChartSeries(HWND chart, const std::vector<ChartSeries>& series) {
    ChartState* state = StateOf(chart);
    if (state == nullptr) return;
    state->series = series;
    // Until the next paint the old layout would still match the pointer to points of the replaced
    // series.
    state->layout = ChartLayout{};
    // Clears the hot point and its tip, whose indexes belonged to the old series; no notification
    // is sent.
    SetHot(chart, *state, -1, -1);
    InvalidateRect(chart, nullptr, TRUE);
}

void SetChartDays(HWND chart, std::int32_t firstDay, std::int32_t lastDay) {
    ChartState* state = StateOf(chart);
    if (state == nullptr) return;
    state->firstDay = firstDay;
    state->lastDay = lastDay;
    InvalidateRect(chart, nullptr, TRUE);
}

void SetChartMessage(HWND chart, const std::string& text) {
    ChartState* state = StateOf(chart);
    if (state == nullptr) return;
    // Takes the place of the standard text for an empty chart; an empty string brings that text
    // back.
    state->message = text;
    InvalidateRect(chart, nullptr, TRUE);
}

// Gives -1 for both the series and the point when nothing is hot or the window has no state.
int ChartHotPoint(HWND chart, int& series) {
    const ChartState* state = StateOf(chart);
    series = state ? state->hotSeries : -1;
    return state ? state->hotPoint : -1;
}

}  // namespace platform::win32
