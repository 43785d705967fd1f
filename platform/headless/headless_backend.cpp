/*
 * Runs dialogs without a screen: each window keeps its controls, lists, charts, timers and menu as
 * plain data, and the backend plays the user. CreateDialogWindow puts a window on the backend's
 * stack, and RunModal then takes queued steps one at a time from a queue shared by all windows. A
 * step calls actions such as Click, Type or Key, which update the window's data first and then
 * send the dialog the matching message. Message boxes and file choosers return queued answers at
 * once. Destroy takes a window off the stack, but the backend still owns it, so its final state
 * can be read.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "platform/base/codepage932.h"
#include "platform/ui/list_view.h"
#include "platform/ui/ui_texts.h"

namespace platform::headless {

std::string MessageBoxRecord::TextUtf8() const { return cp932::ToUtf8(text); }
std::string MessageBoxRecord::CaptionUtf8() const { return cp932::ToUtf8(caption); }

// The template is kept by reference and read again on each layout, so it must outlive the window.
// Controls with the id IDC_STATIC get no state, as they share that id and could not be told apart.
HeadlessWindow::HeadlessWindow(HeadlessBackend& backend, CDialog& dlg, const DialogTemplate& t, HeadlessWindow* own)
    : dialog(dlg), tmpl(t), owner(own), backend_(backend) {
    caption = cp932::FromUtf8(t.caption);
    for (const auto& c : t.controls) {
        if (c.id == IDC_STATIC) continue;
        ControlState s{c.kind, cp932::FromUtf8(c.text)};
        s.enabled = (c.style & StyleDisabled) == 0;
        s.visible = (c.style & StyleHidden) == 0;
        s.readOnly = (c.style & StyleReadOnly) != 0;
        controls[c.id] = s;
        // Sizes are the difference of two converted edges, so that rounding leaves no gap between
        // neighbours. With x = 5 and cx = 5 the edges are 8 and 17 and the width is 9, where
        // converting cx alone would give 8.
        controlRects[c.id] = {c.x * 7 / 4, c.y * 13 / 8, (c.x + c.cx) * 7 / 4 - c.x * 7 / 4,
                              (c.y + c.cy) * 13 / 8 - c.y * 13 / 8};
    }
    frame = {40, 40, MinCx(), MinCy()};
}

// Rectangles are worked out from the template each time, not from the current ones, so repeated
// resizing adds up no rounding errors.
void HeadlessWindow::Relayout(UINT sizeType) {
    int cx = 0, cy = 0;
    GetClientSize(cx, cy);
    if (sizeType != SIZE_MINIMIZED) {
        for (const auto& c : tmpl.controls) {
            if (c.id == IDC_STATIC) continue;
            const PixelRect initial{c.x * 7 / 4, c.y * 13 / 8, (c.x + c.cx) * 7 / 4 - c.x * 7 / 4,
                                    (c.y + c.cy) * 13 / 8 - c.y * 13 / 8};
            // The last two arguments are how far the client area has grown beyond the template's
            // size.
            controlRects[c.id] = AnchoredRect(initial, FindAnchor(tmpl, c.id), cx - MinCx(), cy - MinCy());
        }
        // Charts come after the controls because their layout reads the rectangles just stored.
        for (const auto& [id, chart] : charts) LayOutChartControl(id);
    }
    // Sent last, so a WM_SIZE handler already finds the new rectangles and chart layouts.
    dialog.SendMessage(WM_SIZE, sizeType, MAKELPARAM(static_cast<unsigned>(cx), static_cast<unsigned>(cy)));
}

// A window of fixed size takes just the position from the placement: its size is the template's
// and the maximised flag is dropped.
void HeadlessWindow::SetPlacement(const WindowPlacement& placement) {
    PixelRect r = placement.rect;
    if (!Resizable()) {
        r.cx = MinCx();
        r.cy = MinCy();
    }
    frame = FitIntoWorkArea(r, backend_.workArea, MinCx(), MinCy());
    maximized = Resizable() && placement.maximized;
    Relayout(maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
}

// The queue belongs to the backend, so a step that opens another modal dialog hands the following
// steps to that dialog's loop. This loop goes on with whatever is left once the inner one has
// ended.
void HeadlessWindow::RunModal() {
    while (!ended) {
        // The dialog first gets the chance to close in its own way. If it does not end, IDCANCEL
        // is forced, so a script that is too short cannot hang.
        if (backend_.steps.empty()) {
            backend_.scriptExhausted = true;
            dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
            if (!ended) EndModal(IDCANCEL);
            break;
        }
        // The step leaves the queue before it runs, because it may queue more steps or start an
        // inner loop that takes from the same queue.
        auto step = std::move(backend_.steps.front());
        backend_.steps.pop_front();
        step(backend_);
    }
}

// Only marks the window; RunModal leaves its loop after the running step has returned.
void HeadlessWindow::EndModal(int result) {
    ended = true;
    endResult = result;
}

// WM_DESTROY goes out while the window is still on the stack and its timers are still set, so the
// handler sees it complete. The window is removed wherever it stands in the stack, not just from
// the top.
void HeadlessWindow::Destroy() {
    dialog.SendMessage(WM_DESTROY);
    destroyed = true;
    timers.clear();
    auto& st = backend_.stack;
    st.erase(std::remove(st.begin(), st.end(), this), st.end());
}

// Unknown ids are ignored here and by the other control setters; the getters answer with empty
// text, false or 0. Unlike Type, this sends no EN_CHANGE.
void HeadlessWindow::SetText(int id, const std::string& sjis) {
    if (auto it = controls.find(id); it != controls.end()) it->second.text = sjis;
}
std::string HeadlessWindow::GetText(int id) const {
    auto it = controls.find(id);
    return it == controls.end() ? std::string() : it->second.text;
}
void HeadlessWindow::Enable(int id, bool enable) {
    if (auto it = controls.find(id); it != controls.end()) it->second.enabled = enable;
}
bool HeadlessWindow::IsEnabled(int id) const {
    auto it = controls.find(id);
    return it != controls.end() && it->second.enabled;
}
void HeadlessWindow::Show(int id, bool show) {
    if (auto it = controls.find(id); it != controls.end()) it->second.visible = show;
}
bool HeadlessWindow::IsVisible(int id) const {
    auto it = controls.find(id);
    return it != controls.end() && it->second.visible;
}
void HeadlessWindow::SetCheck(int id, int state) {
    if (auto it = controls.find(id); it != controls.end()) it->second.check = state;
}
int HeadlessWindow::GetCheck(int id) const {
    auto it = controls.find(id);
    return it == controls.end() ? 0 : it->second.check;
}

void HeadlessWindow::ListSetExtendedStyle(int id, UINT style) { listExStyle[id] = style; }
// A position outside the list is moved to the nearest end: with two columns, 9 inserts at 2 and -1
// at 0. Rows already present are not widened.
void HeadlessWindow::ListInsertColumn(int id, int col, int format, int width, const std::string& header) {
    auto& cols = listColumns[id];
    col = std::clamp(col, 0, static_cast<int>(cols.size()));
    cols.insert(cols.begin() + col, ListColumn{format, width, header});
}
void HeadlessWindow::ListSetColumnWidth(int id, int col, int width) {
    auto& cols = listColumns[id];
    if (col >= 0 && col < static_cast<int>(cols.size())) cols[static_cast<std::size_t>(col)].width = width;
}
// Also detaches a row source, so the list goes back to rows of its own. The columns stay.
void HeadlessWindow::ListDeleteAllItems(int id) {
    listRows[id].clear();
    listSources.erase(id);
    listSelection[id].clear();
}
// The source is not owned and is asked again on every read, so it must stay valid until it is
// replaced or detached. Null leaves the list empty with rows of its own.
void HeadlessWindow::ListSetRowSource(int id, const ListRowSource* source) {
    listRows[id].clear();
    listSelection[id].clear();
    if (source)
        listSources[id] = source;
    else
        listSources.erase(id);
}
std::vector<std::vector<std::string>> HeadlessWindow::ListRowsShown(int id) const {
    auto source = listSources.find(id);
    if (source == listSources.end()) {
        auto it = listRows.find(id);
        return it == listRows.end() ? std::vector<std::vector<std::string>>{} : it->second;
    }
    auto columns = listColumns.find(id);
    // A list without columns still shows one cell per row.
    const int count = columns == listColumns.end() ? 1 : std::max<int>(static_cast<int>(columns->second.size()), 1);
    std::vector<std::vector<std::string>> rows(source->second->RowCount());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < count; ++c) rows[r].push_back(source->second->Cell(r, c));
    return rows;
}
// Appending switches a list with a source back to its own rows, which start out empty. The row is
// as wide as the list has columns: with three columns, two cells leave the third empty and a
// fourth cell is dropped. Returns the new row's index.
int HeadlessWindow::ListAppendRow(int id, const std::string_view* cells, int count) {
    listSources.erase(id);
    auto& rows = listRows[id];
    std::vector<std::string> row(std::max<std::size_t>(listColumns[id].size(), 1));
    for (int c = 0; c < count && c < static_cast<int>(row.size()); ++c) row[c] = cells[c];
    rows.push_back(std::move(row));
    return static_cast<int>(rows.size()) - 1;
}
// The row must exist, but it grows to reach the column. A list with a source has no stored rows,
// so the call then changes nothing.
void HeadlessWindow::ListSetItemText(int id, int row, int col, const std::string& sjis) {
    auto& rows = listRows[id];
    if (row < 0 || row >= static_cast<int>(rows.size()) || col < 0) return;
    if (col >= static_cast<int>(rows[row].size())) rows[row].resize(static_cast<std::size_t>(col) + 1);
    rows[row][col] = sjis;
}
std::string HeadlessWindow::ListGetItemText(int id, int row, int col) const {
    if (auto source = listSources.find(id); source != listSources.end())
        return row < 0 || col < 0 ? std::string() : source->second->Cell(static_cast<std::size_t>(row), col);
    auto it = listRows.find(id);
    if (it == listRows.end() || row < 0 || row >= static_cast<int>(it->second.size()) || col < 0) return {};
    const auto& r = it->second[row];
    return col < static_cast<int>(r.size()) ? r[col] : std::string();
}
int HeadlessWindow::ListGetItemCount(int id) const {
    // The source counts in size_t, so the number is capped to fit the int result.
    if (auto source = listSources.find(id); source != listSources.end())
        return static_cast<int>(std::min<std::size_t>(source->second->RowCount(), INT_MAX));
    auto it = listRows.find(id);
    return it == listRows.end() ? 0 : static_cast<int>(it->second.size());
}
int HeadlessWindow::ListGetNextSelected(int id, int after) const {
    auto it = listSelection.find(id);
    if (it == listSelection.end()) return -1;
    // Looks strictly past `after`, so passing back the last result walks the selection in rising
    // order. With rows 2 and 5 selected, -1 gives 2, 2 gives 5 and 5 gives -1.
    auto next = it->second.upper_bound(after);
    return next == it->second.end() ? -1 : *next;
}
int HeadlessWindow::ListGetFirstSelected(int id) const {
    auto it = listSelection.find(id);
    if (it == listSelection.end() || it->second.empty()) return -1;
    return *it->second.begin();
}

// The control id is ignored: a window keeps one progress state, whichever control reports it.
void HeadlessWindow::ProgressSetRange(int, int lo, int hi) {
    progressLo = lo;
    progressHi = hi;
}
void HeadlessWindow::ProgressSetPos(int, int pos) {
    // Clamped to the range in force now, so the range has to be set first: with 0 to 10, a
    // position of 25 is stored as 10.
    progressPos = std::clamp(pos, progressLo, progressHi);
    progressHistory.push_back(progressPos);
}

// Starting a running timer again replaces its interval and adds its id to the history once more.
// Nothing fires with time; a script calls FireTimer.
void HeadlessWindow::SetTimer(UINT_PTR id, UINT ms) {
    timers[id] = ms;
    timerHistory.push_back(id);
}
void HeadlessWindow::KillTimer(UINT_PTR id) { timers.erase(id); }

// Changes flags and sends no message. Hiding keeps the minimised state, and of the commands
// handled here SW_SHOWNORMAL is the one that clears it.
void HeadlessWindow::ShowWindow(int cmd) {
    switch (cmd) {
        case SW_HIDE:
            windowVisible = false;
            break;
        case SW_MINIMIZE:
            minimized = true;
            break;
        case SW_SHOWNORMAL:
            windowVisible = true;
            minimized = false;
            break;
        default:
            windowVisible = true;
            break;
    }
}

void HeadlessWindow::ChartSetSeries(int id, const std::vector<ChartSeries>& series) {
    charts[id] = series;
    LayOutChartControl(id);
}

// Does nothing until the chart has both a rectangle and series. The message and the days may
// therefore be set earlier: they wait in their maps, and ChartSetSeries lays the chart out with
// them.
void HeadlessWindow::LayOutChartControl(int id) {
    const auto rect = controlRects.find(id);
    const auto series = charts.find(id);
    if (rect == controlRects.end() || series == charts.end()) return;
    auto measure = [](const std::string& sjis) { return ChartTextExtent{7.0 * static_cast<double>(sjis.size()), 13}; };
    const auto days = chartDays.find(id);
    // With no days set the pair is 1 and 0, a first day after the last, which no real span has.
    const std::pair<std::int32_t, std::int32_t> span = days == chartDays.end() ? std::make_pair(1, 0) : days->second;
    // This is a copy, so a chart's own message replaces the empty text for that chart alone. An
    // empty message keeps the standard text.
    ChartTexts texts = Resources().uiTexts().chart;
    const auto message = chartMessages.find(id);
    if (message != chartMessages.end() && !message->second.empty()) texts.empty = message->second;
    chartLayouts[id] =
        LayOutChart(series->second, texts, rect->second.cx, rect->second.cy, measure, true, span.first, span.second);
}

void HeadlessWindow::ChartSetMessage(int id, const std::string& text) {
    chartMessages[id] = text;
    LayOutChartControl(id);
}

void HeadlessWindow::ChartSetDays(int id, std::int32_t firstDay, std::int32_t lastDay) {
    chartDays[id] = {firstDay, lastDay};
    LayOutChartControl(id);
}

// Both the result and `series` are -1 for a chart the pointer has not rested on.
int HeadlessWindow::ChartGetHotPoint(int id, int& series) const {
    const auto hot = chartHot.find(id);
    series = hot == chartHot.end() ? -1 : hot->second.first;
    return hot == chartHot.end() ? -1 : hot->second.second;
}

void HeadlessWindow::GetClientSize(int& cx, int& cy) const {
    cx = maximized ? backend_.workArea.cx : frame.cx;
    cy = maximized ? backend_.workArea.cy : frame.cy;
    // Checked last because a window can be minimised and maximised at once; the minimised size
    // then wins.
    if (minimized) {
        cx = 160;
        cy = 28;
    }
}

// When no entry has the command `before`, the search stops at the end and the item is appended.
// Separators carry command 0 and are skipped, so a `before` of 0 appends as well.
void HeadlessWindow::InsertSystemMenuItem(UINT before, UINT command, const std::string& sjis) {
    auto at = std::find_if(systemMenu.begin(), systemMenu.end(),
                           [before](const MenuItem& m) { return m.command != 0 && m.command == before; });
    systemMenu.insert(at, MenuItem{command, sjis});
}

void HeadlessWindow::EnableSystemMenuItem(UINT command, bool enable) {
    for (MenuItem& m : systemMenu)
        if (m.command != 0 && m.command == command) m.enabled = enable;
}

void HeadlessWindow::CheckSystemMenuItem(UINT command, bool check) {
    for (MenuItem& m : systemMenu)
        if (m.command != 0 && m.command == command) m.checked = check;
}

int HeadlessWindow::MessageBox(const std::string& text, const std::string& cap, UINT type) {
    return backend_.MessageBox(this, text, cap, type);
}

bool HeadlessWindow::TrayAvailable() const { return backend_.trayAvailable; }

// One icon is tracked for the whole backend, not one per window. Adding succeeds only while none
// is shown, modifying and deleting only while one is.
bool HeadlessWindow::TrayNotify(UINT op, const TrayIconRecord& record) {
    if (!backend_.trayAvailable) return false;
    // Recorded before the outcome is known, so refused operations show up in trayEvents too. With
    // no tray available nothing is recorded.
    backend_.trayEvents.push_back({op, record.tip, record.flags, (record.flags & NIF_INFO) ? record.info : ""});
    if (op == NIM_MODIFY) return backend_.trayIconShown;
    if (op == NIM_ADD) {
        if (backend_.trayIconShown) return false;
        backend_.trayIconShown = true;
    } else if (op == NIM_DELETE) {
        if (!backend_.trayIconShown) return false;
        backend_.trayIconShown = false;
    }
    return true;
}

HeadlessBackend::HeadlessBackend() = default;
HeadlessBackend::~HeadlessBackend() = default;

// The window is on top of the stack as soon as it is created, before any modal loop runs. The raw
// pointers in `stack` and `all` stay valid as `owned` grows, since that moves the owning pointers
// and not the windows. The owner is cast unchecked, so it must be a HeadlessWindow or null.
WindowImpl* HeadlessBackend::CreateDialogWindow(CDialog& dialog, const DialogTemplate& tmpl, WindowImpl* owner) {
    owned.push_back(std::make_unique<HeadlessWindow>(*this, dialog, tmpl, static_cast<HeadlessWindow*>(owner)));
    HeadlessWindow* w = owned.back().get();
    stack.push_back(w);
    all.push_back(w);
    return w;
}

int HeadlessBackend::MessageBox(WindowImpl* owner, const std::string& text, const std::string& caption, UINT type) {
    MessageBoxRecord rec{owner ? static_cast<HeadlessWindow*>(owner)->caption : std::string(), text, caption, type, 0};
    int answer;
    if (!answers.empty()) {
        answer = answers.front();
        // A queued answer comes first. Without one, an OK/Cancel box whose second button is the
        // default gives IDCANCEL, and any other box gives IDOK.
        answers.pop_front();
    } else if ((type & MB_TYPEMASK) == MB_OKCANCEL && (type & MB_DEFMASK) == MB_DEFBUTTON2) {
        answer = IDCANCEL;
    } else {
        answer = IDOK;
    }
    // A box with just an OK button cannot return anything else, yet it has used up a queued answer
    // if there was one.
    if ((type & MB_TYPEMASK) == MB_OK) answer = IDOK;
    rec.answer = answer;
    // The answer is already chosen here, so one queued by the callback serves a later box. The
    // record joins messageBoxes only after the callback returns.
    if (onMessageBox) onMessageBox(rec);
    messageBoxes.push_back(rec);
    return answer;
}

// The request is recorded even when the chooser is then cancelled. `path` is written only when the
// result is true.
bool HeadlessBackend::AskFileName(WindowImpl*, const FileDialogRequest& request, std::string& path) {
    fileDialogs.push_back(request);
    if (fileAnswers_.empty()) return false;
    std::optional<std::string> answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    if (!answer) return false;
    path = *answer;
    return true;
}

HeadlessBackend& HeadlessBackend::AnswerFile(std::optional<std::string> path) {
    fileAnswers_.push_back(std::move(path));
    return *this;
}

// The handle is the address of a static entry, so it stays valid and equal sizes give equal
// handles. The smallest size that is large enough is chosen: 20 gives 32, and 64 falls back to 48.
HICON HeadlessBackend::LoadAppIcon(int size) {
    static const int sizes[3] = {16, 32, 48};
    for (const int& s : sizes)
        if (s >= size) return &s;
    return &sizes[2];
}

HeadlessBackend& HeadlessBackend::Then(Step step) {
    steps.push_back(std::move(step));
    return *this;
}

HeadlessBackend& HeadlessBackend::Answer(int result) {
    answers.push_back(result);
    return *this;
}

HeadlessWindow* HeadlessBackend::Top() const { return stack.empty() ? nullptr : stack.back(); }
// The oldest window still on the stack; once it is destroyed, the next one takes its place.
HeadlessWindow* HeadlessBackend::Main() const { return stack.empty() ? nullptr : stack.front(); }

// A missing, disabled or hidden control swallows the click, as it would on a screen.
void HeadlessBackend::Click(int id, HeadlessWindow* w) {
    w = Pick(w);
    if (!w) return;
    auto it = w->controls.find(id);
    if (it == w->controls.end() || !it->second.enabled || !it->second.visible) return;
    // Toggled before the message goes out, so the handler reads the new state. Any state other
    // than 0 turns into 0.
    if (it->second.kind == ControlKind::AutoCheckBox) it->second.check = it->second.check ? 0 : 1;
    w->dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED));
}

// Replaces the whole text in one go, with one EN_CHANGE rather than one per character. Text equal
// to the present one sends nothing.
void HeadlessBackend::Type(int id, const std::string& sjis, HeadlessWindow* w) {
    w = Pick(w);
    if (!w) return;
    auto it = w->controls.find(id);
    if (it == w->controls.end() || it->second.kind != ControlKind::Edit || !it->second.enabled || it->second.readOnly)
        return;
    if (it->second.text == sjis) return;
    it->second.text = sjis;
    w->dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), static_cast<unsigned>(EN_CHANGE)));
}

void HeadlessBackend::TypeUtf8(int id, const std::string& utf8, HeadlessWindow* w) {
    Type(id, cp932::FromUtf8(utf8), w);
}

void HeadlessBackend::Focus(int id, HeadlessWindow* w) {
    w = Pick(w);
    if (w) w->FocusControl(id);
}

void HeadlessWindow::SetReadOnly(int id, bool readOnly) {
    auto it = controls.find(id);
    if (it != controls.end() && it->second.kind == ControlKind::Edit) it->second.readOnly = readOnly;
}

// The new focus is stored before EN_KILLFOCUS goes out, so a handler that asks for the focus, or
// moves it again, starts from the current state. A control that gains the focus is not told.
void HeadlessWindow::FocusControl(int id) {
    if (focused == id) return;
    const int left = focused;
    focused = id;
    auto it = controls.find(left);
    if (it != controls.end() && it->second.kind == ControlKind::Edit)
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(left), static_cast<unsigned>(EN_KILLFOCUS)));
}

// The dialog is offered the key first, and only a key it does not take counts as delivered.
// `focusedId` goes into the message alone and does not move the window's focus.
void HeadlessBackend::Key(int focusedId, WPARAM vk, HeadlessWindow* w, bool shift) {
    w = Pick(w);
    if (!w) return;
    MSG msg{WM_KEYDOWN, vk, 0, focusedId, shift};
    if (!w->dialog.TranslateInput(msg)) w->keysDelivered.push_back(vk);
}

// Firing does not disarm the timer: it can fire again until KillTimer or Destroy removes it.
bool HeadlessBackend::FireTimer(UINT_PTR id, HeadlessWindow* w) {
    w = Pick(w);
    if (!w || w->timers.count(id) == 0) return false;
    w->dialog.SendMessage(WM_TIMER, id);
    return true;
}

void HeadlessBackend::FirstPicture(HeadlessWindow* w) {
    w = Pick(w);
    if (w) w->dialog.SendMessage(WM_FIRSTPICTURE);
}

// Sets the selection silently: the dialog gets no message, and row numbers are not checked against
// the list.
void HeadlessBackend::SelectRows(int listId, const std::set<int>& rows, HeadlessWindow* w) {
    w = Pick(w);
    if (w) w->listSelection[listId] = rows;
}

void HeadlessBackend::DoubleClickRow(int listId, int row, HeadlessWindow* w, bool ctrl) {
    w = Pick(w);
    if (!w) return;
    // As the real list: inside the selection it stays, Ctrl adds the row,
    // elsewhere the row alone; empty space clears the selection.
    if (row >= w->ListGetItemCount(listId)) row = -1;
    // Stored before the notification, which carries the list's id and the code but no row, so a
    // handler has to read the selection.
    w->listSelection[listId] = platform::SelectionAfterDoubleClick(w->listSelection[listId], row, ctrl);
    // Lives just for the duration of the call; a handler must not keep the pointer.
    NMHDR hdr{listId, NM_DBLCLK};
    w->dialog.SendMessage(WM_NOTIFY, static_cast<WPARAM>(listId), reinterpret_cast<LPARAM>(&hdr));
}

void HeadlessBackend::RightClickRow(int listId, int row, HeadlessWindow* w) {
    w = Pick(w);
    if (!w) return;
    // As the list view does: a right-click on an unselected row selects it alone,
    // on a selected row keeps the selection.
    auto& sel = w->listSelection[listId];
    if (row >= 0 && row < w->ListGetItemCount(listId)) {
        // With rows 1 and 3 selected, a right-click on 3 keeps both and one on 2 leaves 2 alone.
        if (sel.count(row) == 0) sel = {row};
    } else {
        sel.clear();
    }
    NMHDR hdr{listId, NM_RCLICK};
    w->dialog.SendMessage(WM_NOTIFY, static_cast<WPARAM>(listId), reinterpret_cast<LPARAM>(&hdr));
}

void HeadlessBackend::ClickColumn(int listId, int column, HeadlessWindow* w) {
    w = Pick(w);
    if (!w) return;
    // A heading belongs to no row, hence the -1 in the row's place; the column follows it. The
    // selection is not touched.
    NMLISTVIEW note{{listId, LVN_COLUMNCLICK}, -1, column};
    w->dialog.SendMessage(WM_NOTIFY, static_cast<WPARAM>(listId), reinterpret_cast<LPARAM>(&note.hdr));
}

// Sends the close command and no more: whether the window ends is up to the dialog.
void HeadlessBackend::Close(HeadlessWindow* w) { SysCommand(SC_CLOSE, w); }

// Bypasses Relayout, so the controls and charts keep their places while the window is minimised.
// The message says 0 x 0, though GetClientSize reports a small size meanwhile.
void HeadlessBackend::Minimize(HeadlessWindow* w) {
    w = Pick(w);
    if (!w) return;
    w->minimized = true;
    w->dialog.SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
}

// A template of 200 x 100 units is at least 350 x 162 pixels, so asking for 300 x 400 gives 350 x
// 400. Dragging also ends the maximised state.
void HeadlessBackend::Resize(int cx, int cy, HeadlessWindow* w) {
    w = Pick(w);
    if (!w || !w->Resizable()) return;
    w->maximized = false;
    w->frame.cx = std::max(cx, w->MinCx());
    w->frame.cy = std::max(cy, w->MinCy());
    w->Relayout(SIZE_RESTORED);
}

// Needs a layout, so a chart that has not been given series yet ignores the pointer.
void HeadlessBackend::HoverChart(int id, double x, double y, HeadlessWindow* w) {
    w = Pick(w);
    if (!w) return;
    const auto layout = w->chartLayouts.find(id);
    if (layout == w->chartLayouts.end()) return;
    int series = -1;
    const int point = ChartHitTest(layout->second, x, y, kChartHoverReach, series);
    // Stored before NM_HOVER, so the handler can fetch it with ChartGetHotPoint. The message also
    // goes out when no point is in reach, which lets the dialog drop what it showed.
    w->chartHot[id] = {series, point};
    NMHDR hdr{id, NM_HOVER};
    w->dialog.SendMessage(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&hdr));
}

// `frame` is left alone, so Restore finds the normal rectangle again.
void HeadlessBackend::Maximize(HeadlessWindow* w) {
    w = Pick(w);
    if (!w || !w->Resizable()) return;
    w->maximized = true;
    w->Relayout(SIZE_MAXIMIZED);
}

// Clears both flags in one step: a window minimised while maximised comes back at its normal size.
// Relayout has to follow, since it takes the client size from these flags.
void HeadlessBackend::Restore(HeadlessWindow* w) {
    w = Pick(w);
    if (!w) return;
    w->maximized = false;
    w->minimized = false;
    w->Relayout(SIZE_RESTORED);
}

void HeadlessBackend::SysCommand(UINT command, HeadlessWindow* w) {
    w = Pick(w);
    if (w) w->dialog.SendMessage(WM_SYSCOMMAND, command);
}

// WM_INITMENU comes first so that the dialog can update its entries. The result is a copy,
// unaffected by later changes to the menu.
std::vector<HeadlessWindow::MenuItem> HeadlessBackend::OpenSystemMenu(HeadlessWindow* w) {
    w = Pick(w);
    if (!w) return {};
    w->dialog.SendMessage(WM_INITMENU);
    return w->systemMenu;
}

// The window is settled once at the start, so the menu and the command go to the same one even if
// the stack changes in between. Whether the entry is enabled is judged after WM_INITMENU.
bool HeadlessBackend::ChooseSystemMenuItem(UINT command, HeadlessWindow* w) {
    w = Pick(w);
    if (!w) return false;
    for (const auto& m : OpenSystemMenu(w)) {
        if (m.command != 0 && m.command == command) {
            if (!m.enabled) return false;
            SysCommand(command, w);
            return true;
        }
    }
    return false;
}

// The position is packed into two 16-bit halves, x in the low one, so larger coordinates would be
// cut.
void HeadlessBackend::MouseMove(int x, int y, HeadlessWindow* w) {
    w = Pick(w);
    if (w) w->dialog.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<unsigned>(x), static_cast<unsigned>(y)));
}

}  // namespace platform::headless
