// clang-format off
#include "platform/wx/wx_item_list.h"  // first: it orders the platform's names before wx's
// clang-format on

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <climits>

#include "platform/base/codepage932.h"
#include "platform/ui/column_widths.h"
#include "platform/wx/wx_gtk_style.h"

namespace platform::wx {

namespace {

// Room a column header needs beside its text (the header button's padding
// and edges in the compact style).
constexpr int kHeaderPadding = 12;
// Room a cell needs beside its text (the cell's padding and the column's
// separator).
constexpr int kCellPadding = 12;
// More rows than the list shows at once.
constexpr std::size_t kFirstScreenRows = 100;

wxString ToWxText(std::string_view sjis) { return wxString::FromUTF8(cp932::ToUtf8(sjis)); }

bool IsDigits(std::string_view sjis) {
    for (char ch : sjis)
        if (ch < '0' || ch > '9') return false;
    return !sjis.empty();
}

}  // namespace

// The toolkit asks for the cells of the rows it draws, and only for those.
class ItemListModel : public wxDataViewVirtualListModel {
public:
    explicit ItemListModel(const ListRows& rows) : rows_(&rows) {}
    void Detach() { rows_ = nullptr, source_ = nullptr; }
    // The rows come from `source` instead (nullptr: from the list's own rows).
    void SetSource(const ListRowSource* source) { source_ = source; }

    void GetValueByRow(wxVariant& value, unsigned row, unsigned col) const override {
        if (source_)
            value = ToWxText(source_->Cell(row, static_cast<int>(col)));
        else
            value = rows_ ? ToWxText(rows_->Get(row, static_cast<int>(col))) : wxString();
    }
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    const ListRows* rows_;
    const ListRowSource* source_ = nullptr;
};

ItemList::ItemList(wxWindow* parent, const wxPoint& pos, const wxSize& size, std::function<bool()> acceptsInput,
                   std::function<void(int code, int column)> notify)
    : acceptsInput_(std::move(acceptsInput)), notify_(std::move(notify)) {
    ctrl_ = new wxDataViewCtrl(parent, wxID_ANY, pos, size, wxDV_MULTIPLE | wxBORDER_THEME);
    model_ = new ItemListModel(shown_);
    ctrl_->AssociateModel(model_);  // the control and this list each hold a reference
    style::PlainList(ctrl_);
#ifdef __WXGTK__
    GtkWidget* tree = ctrl_->GtkGetTreeView();
    g_signal_connect(tree, "event", G_CALLBACK(&OnGtkButton), this);
    g_signal_connect_after(tree, "draw", G_CALLBACK(&OnGtkDrawn), this);
    if (GTK_IS_SCROLLED_WINDOW(ctrl_->GetHandle())) {
        // Scroll bars beside the rows, always there when the rows do not fit,
        // instead of bars that appear only under the pointer, over the last
        // column.
        GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(ctrl_->GetHandle());
        gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
        gtk_scrolled_window_set_policy(scrolled, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    }
    // The list's own activation (Enter, Space) and context events are no
    // commands: the window takes Enter, Delete and the Menu key before the
    // list sees them, and the mouse's commands come from its own events.
    ctrl_->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [](wxDataViewEvent&) {});
    ctrl_->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, [](wxDataViewEvent&) {});
#else
    // Where the mouse cannot be followed directly, the list's own activation
    // and context events stand in for it.
    ctrl_->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent& e) {
        const int row = e.GetItem().IsOk() ? static_cast<int>(model_->GetRow(e.GetItem())) : -1;
        OnMouse(1, false, false, row, false);
        OnMouse(1, false, false, row, false);
        OnMouse(1, true, false, row, false);
        OnMouse(1, false, true, row, false);
    });
    ctrl_->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, [this](wxDataViewEvent& e) {
        const int row = e.GetItem().IsOk() ? static_cast<int>(model_->GetRow(e.GetItem())) : -1;
        OnMouse(3, false, false, row, false);
        OnMouse(3, false, true, row, false);
    });
#endif
    ctrl_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        FitColumns();
    });
    // The columns are not the toolkit's to sort: a heading's click goes to the program.
    ctrl_->Bind(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, [this](wxDataViewEvent& e) {
        const int column = e.GetColumn();
        ctrl_->CallAfter([this, column] {
            if (acceptsInput_() && column >= 0) notify_(LVN_COLUMNCLICK, column);
        });
    });
    appendsSettled_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        appendedLately_ = false;
        TellToolkitEveryRow();
    });
}

ItemList::~ItemList() {
    appendsSettled_.Stop();
    // The control may still ask for cells while it goes away.
    model_->Detach();
    model_->DecRef();
}

// ---------------------------------------------------------------------------
// Columns

void ItemList::InsertColumn(int col, int format, int width, const std::string& header) {
    const int count = static_cast<int>(columns_.size());
    col = std::clamp(col, 0, count);
    int textWidth = 0, textHeight = 0;
    const wxFont font = ctrl_->GetParent()->GetFont();
    ctrl_->GetTextExtent(ToWxText(header), &textWidth, &textHeight, nullptr, nullptr, &font);
    columns_.insert(columns_.begin() + col, Column{format, width, textWidth + kHeaderPadding});
    headers_.insert(headers_.begin() + col, header);
    shown_.InsertColumn(col);
    pending_.InsertColumn(col);
    if (col == count) {
        AppendToolkitColumn(static_cast<std::size_t>(col));
    } else {
        // Columns inserted before others are rare (only at set-up): every
        // column is made again rather than renumbered.
        ctrl_->ClearColumns();
        for (std::size_t i = 0; i < columns_.size(); ++i) AppendToolkitColumn(i);
        if (!shown_.Empty()) model_->Reset(static_cast<unsigned>(shown_.Size()));
    }
    FitColumns();
}

void ItemList::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= static_cast<int>(columns_.size())) return;
    columns_[static_cast<std::size_t>(col)].asked = std::max(0, width);
    FitColumns();
}

// The toolkit's column for column `i` of the rows, at the end.
void ItemList::AppendToolkitColumn(std::size_t i) {
    const Column& c = columns_[i];
    const wxAlignment align = (c.format & LVCFMT_RIGHT) ? wxALIGN_RIGHT : wxALIGN_LEFT;
    auto* renderer = new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT, align);
    // A text longer than its cell ends in an ellipsis, as in the platform's list.
    renderer->EnableEllipsize(wxELLIPSIZE_END);
    ctrl_->AppendColumn(new wxDataViewColumn(ToWxText(headers_[i]), renderer, static_cast<unsigned>(i),
                                             std::max(c.asked, c.headerNeeds), align, wxDATAVIEW_COL_RESIZABLE));
#ifdef __WXGTK__
    GtkTreeView* tree = GTK_TREE_VIEW(ctrl_->GtkGetTreeView());
    if (GtkTreeViewColumn* column = gtk_tree_view_get_column(tree, static_cast<int>(i))) {
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        g_signal_connect(column, "notify::fixed-width", G_CALLBACK(&OnGtkFixedWidth), this);
    }
    // Every row as high as the first: the view then measures only the rows it
    // shows, however many there are.
    gtk_tree_view_set_fixed_height_mode(tree, TRUE);
#endif
}

// A figure is a text of digits in any column (an item's number), or any
// text in a right-aligned column (totals and ranks, and what a run writes
// there instead). A text of digits is taken as wide as that many of the
// font's widest digit, so that loading a long list measures no cell.
int ItemList::FigureNeeds(const Column& column, std::string_view sjis) {
    if (sjis.empty()) return 0;
    const bool digits = IsDigits(sjis);
    if (!digits && !(column.format & LVCFMT_RIGHT)) return 0;
    if (digits) {
        if (widestDigit_ == 0) {
            const wxFont font = ctrl_->GetParent()->GetFont();
            for (char d = '0'; d <= '9'; ++d) {
                int w = 0, h = 0;
                ctrl_->GetTextExtent(wxString(d), &w, &h, nullptr, nullptr, &font);
                widestDigit_ = std::max(widestDigit_, w);
            }
        }
        const long long wanted = static_cast<long long>(sjis.size()) * widestDigit_ + kCellPadding;
        return static_cast<int>(std::min<long long>(wanted, INT_MAX));
    }
    const std::string key(sjis);
    if (auto known = measured_.find(key); known != measured_.end()) return known->second;
    const wxFont font = ctrl_->GetParent()->GetFont();
    int w = 0, h = 0;
    ctrl_->GetTextExtent(ToWxText(sjis), &w, &h, nullptr, nullptr, &font);
    // Bounded: a column of ever-new texts is measured each time instead.
    constexpr std::size_t kMeasuredTexts = 4096;
    if (measured_.size() < kMeasuredTexts) measured_.emplace(key, w + kCellPadding);
    return w + kCellPadding;
}

// The width the columns share: inside the list's edges, beside the vertical
// scroll bar. The bar's room is kept free even while the rows fit, so that
// rows coming or going never move a column.
int ItemList::Room() const {
    int room = ctrl_->GetClientSize().x - 4;
#ifdef __WXGTK__
    if (GTK_IS_SCROLLED_WINDOW(ctrl_->GetHandle())) {
        GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(ctrl_->GetHandle()));
        int minimum = 0, natural = 0;
        if (bar) gtk_widget_get_preferred_width(bar, &minimum, &natural);
        room -= natural;
    }
#endif
    return std::max(room, 1);
}

// A column is never narrower than its header's text (a cut header leaves the
// user guessing what the column holds) nor than the figures in it (an item
// number or a total cut by an ellipsis reads as another number). A width the
// user gave a column stays, widened only where a figure needs it. Longer
// text may still end in an ellipsis, as in the platform's list.
void ItemList::FitColumns() {
    if (columns_.empty() || ctrl_->GetColumnCount() != columns_.size()) return;
    const int room = Room();
    std::vector<ColumnWidthNeed> needs;
    std::vector<int> figures;
    for (const Column& c : columns_) {
        // Never wider than the list, whatever a figure asks.
        figures.push_back(std::min(c.figureNeeds, room));
        if (c.userWidth >= 0) {
            // The user's width is asked for and never given away; a figure
            // wider than it widens it, taking the room from other columns
            // as any figure does.
            needs.push_back({c.userWidth, std::max(c.userWidth, figures.back())});
        } else {
            needs.push_back({c.asked, std::max(c.headerNeeds, figures.back())});
        }
    }
    const std::vector<int> widths = FitColumnWidths(needs, room);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        columns_[i].settingWidth = true;
#ifdef __WXGTK__
        GtkTreeViewColumn* column =
            gtk_tree_view_get_column(GTK_TREE_VIEW(ctrl_->GtkGetTreeView()), static_cast<int>(i));
        if (column) {
            // Dragging its edge cannot cut a figure either.
            gtk_tree_view_column_set_min_width(column, figures[i] > 0 ? figures[i] : -1);
            gtk_tree_view_column_set_fixed_width(column, widths[i]);
        }
#else
        wxDataViewColumn* column = ctrl_->GetColumn(static_cast<unsigned>(i));
        if (column->GetWidth() != widths[i]) column->SetWidth(widths[i]);
#endif
        columns_[i].settingWidth = false;
    }
}

void ItemList::NoteFigure(int col, std::string_view sjis) {
    if (col < 0 || col >= static_cast<int>(columns_.size())) return;
    Column& c = columns_[static_cast<std::size_t>(col)];
    const int needs = FigureNeeds(c, sjis);
    if (needs == 0) return;
    if (loading_) {
        c.loadingNeeds = std::max(c.loadingNeeds, needs);
    } else if (needs > c.figureNeeds) {
        c.figureNeeds = needs;
        FitColumns();
    }
}

#ifdef __WXGTK__
void ItemList::OnGtkFixedWidth(void* columnPtr, void*, void* self) {
    auto* list = static_cast<ItemList*>(self);
    auto* column = static_cast<GtkTreeViewColumn*>(columnPtr);
    GtkTreeView* tree = GTK_TREE_VIEW(list->ctrl_->GtkGetTreeView());
    for (std::size_t i = 0; i < list->columns_.size(); ++i) {
        if (gtk_tree_view_get_column(tree, static_cast<int>(i)) != column) continue;
        Column& c = list->columns_[i];
        // Only the user's drag changes a width while we are not setting one.
        if (!c.settingWidth) c.userWidth = gtk_tree_view_column_get_fixed_width(column);
        return;
    }
}
#endif

// ---------------------------------------------------------------------------
// Rows

void ItemList::StartLoading() {
    before_ = CurrentView();
    loading_ = true;
    for (Column& c : columns_) c.loadingNeeds = 0;
    if (!commitScheduled_) {
        // In case no one else commits before the toolkit is idle again.
        commitScheduled_ = true;
        ctrl_->CallAfter([this] {
            commitScheduled_ = false;
            Commit();
        });
    }
}

void ItemList::SetRowSource(const ListRowSource* source) {
    loading_ = false;
    before_ = ListViewBefore{};
    shown_.Clear();
    pending_.Clear();
    source_ = source;
    model_->SetSource(source);
    // The figures are fitted to from the texts the source names for them.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        Column& c = columns_[i];
        c.figureNeeds = c.loadingNeeds = 0;
        if (!source) continue;
        for (const std::string& text : source->WidthSamples(static_cast<int>(i)))
            c.figureNeeds = std::max(c.figureNeeds, FigureNeeds(c, text));
    }
    std::size_t known = ShownRows();
#ifdef __WXGTK__
    // As for rows of its own: the first picture waits only for the rows it shows.
    if (!gtk_widget_get_mapped(ctrl_->GtkGetTreeView())) known = std::min(known, kFirstScreenRows);
#endif
    model_->Reset(static_cast<unsigned>(std::min<std::size_t>(known, UINT_MAX)));
    FitColumns();
}

void ItemList::DropRowSource() {
    if (!source_) return;
    source_ = nullptr;
    model_->SetSource(nullptr);
    model_->Reset(0);
    for (Column& c : columns_) c.figureNeeds = 0;
}

std::size_t ItemList::ShownRows() const { return source_ ? source_->RowCount() : shown_.Size(); }

void ItemList::DeleteAllItems() {
    DropRowSource();
    if (!loading_) StartLoading();
    pending_.Clear();
    for (Column& c : columns_) c.loadingNeeds = 0;
}

int ItemList::AppendRow(const std::string_view* cells, int count) {
    if (columns_.empty()) return -1;
    DropRowSource();
    if (!loading_ && !shown_.Empty()) {
        // Rows added to those shown: appended in place, not copied with them.
        if (shown_.Size() >= static_cast<std::size_t>(INT_MAX)) return -1;
        const std::size_t row = shown_.Append(cells, count);
        for (int c = 0; c < count && c < shown_.Columns(); ++c) NoteFigure(c, cells[c].substr(0, cells[c].find('\0')));
        appendedInPlace_ = true;
        return static_cast<int>(row);
    }
    if (!loading_) {
        // Rows added without a deletion first: the rows shown, and more.
        StartLoading();
        pending_ = shown_;
        for (Column& c : columns_) c.loadingNeeds = c.figureNeeds;
    }
    if (pending_.Size() >= static_cast<std::size_t>(INT_MAX)) return -1;
    const std::size_t row = pending_.Append(cells, count);
    for (int c = 0; c < count && c < pending_.Columns(); ++c) NoteFigure(c, cells[c].substr(0, cells[c].find('\0')));
    return static_cast<int>(row);
}

void ItemList::SetItemText(int row, int col, const std::string& sjis) {
    if (source_) return;  // the source's rows do not change
    ListRows& rows = Rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.Size() || col < 0 || col >= rows.Columns()) return;
    rows.Set(static_cast<std::size_t>(row), col, sjis);
    // The whole row is reported changed: wx reports a single value only by
    // redrawing its cell, and the tree view would go on telling
    // accessibility tools the old text.
    if (!loading_ && static_cast<std::size_t>(row) < ToolkitRows()) model_->RowChanged(static_cast<unsigned>(row));
    NoteFigure(col, sjis);
}

std::string ItemList::GetItemText(int row, int col) const {
    if (row < 0) return {};
    if (source_) return col < 0 ? std::string() : source_->Cell(static_cast<std::size_t>(row), col);
    return std::string(Rows().Get(static_cast<std::size_t>(row), col));
}

int ItemList::GetItemCount() const {
    return static_cast<int>(std::min<std::size_t>(source_ ? source_->RowCount() : Rows().Size(), INT_MAX));
}

int ItemList::GetFirstSelected() const {
    if (loading_) {
        // The selection these rows will have once shown.
        const ListViewAfter view = KeepView(pending_, before_);
        return view.selected.empty() ? -1 : static_cast<int>(view.selected.front());
    }
    const std::set<int> rows = SelectedRows();
    return rows.empty() ? -1 : *rows.begin();
}

int ItemList::GetNextSelected(int after) const {
    if (loading_) {
        const ListViewAfter view = KeepView(pending_, before_);
        for (auto row : view.selected)
            if (static_cast<long long>(row) > after) return static_cast<int>(row);
        return -1;
    }
    const std::set<int> rows = SelectedRows();
    auto next = rows.upper_bound(after);
    return next == rows.end() ? -1 : *next;
}

void ItemList::Commit() {
    if (!loading_) {
        if (!appendedInPlace_) return;
        appendedInPlace_ = false;
        appendedLately_ = true;
        appendsSettled_.StartOnce(150);
        if (ToolkitRows() > 0 && ToolkitRows() * 2 <= ShownRows()) TellToolkitEveryRow();
        return;
    }

    loading_ = false;
    std::swap(shown_, pending_);
    pending_ = ListRows(shown_.Columns());  // gives the old rows' memory back
    for (Column& c : columns_) c.figureNeeds = c.loadingNeeds;
    const ListViewAfter view = KeepView(shown_, before_);
    before_ = ListViewBefore{};
    std::size_t known = shown_.Size();
#ifdef __WXGTK__
    // Before the list is first on the screen the toolkit hears only of the
    // rows it can show: their picture then comes without waiting for its
    // bookkeeping of every other row, which follows right after it.
    if (!gtk_widget_get_mapped(ctrl_->GtkGetTreeView()) && view.topRow == 0 && view.selected.empty())
        known = std::min(known, kFirstScreenRows);
#endif
    model_->Reset(static_cast<unsigned>(known));
    FitColumns();
    ApplyView(view);
}

std::size_t ItemList::ToolkitRows() const { return model_->GetCount(); }

void ItemList::TellToolkitEveryRow() {
    // A reload under way tells it itself when it is shown.
    if (loading_ || ToolkitRows() >= ShownRows()) return;
    if (source_) {
        // The rows are the same ones: a row chosen meanwhile stays chosen.
        const std::set<int> selected = SelectedRows();
        model_->Reset(static_cast<unsigned>(std::min<std::size_t>(ShownRows(), UINT_MAX)));
        Select(selected);
        return;
    }
    const ListViewBefore before = CurrentView();
    model_->Reset(static_cast<unsigned>(shown_.Size()));
    ApplyView(KeepView(shown_, before));
}

// ---------------------------------------------------------------------------
// The user's view

ListViewBefore ItemList::CurrentView() const {
    ListViewBefore view;
    if (shown_.Empty()) return view;
    for (int row : SelectedRows()) view.selectedKeys.emplace_back(shown_.Get(static_cast<std::size_t>(row), 0));
#ifdef __WXGTK__
    GtkTreeView* tree = GTK_TREE_VIEW(ctrl_->GtkGetTreeView());
    GtkTreePath* start = nullptr;
    if (gtk_tree_view_get_visible_range(tree, &start, nullptr) && start) {
        if (gtk_tree_path_get_depth(start) > 0) {
            const int top = gtk_tree_path_get_indices(start)[0];
            if (top > 0 && static_cast<std::size_t>(top) < shown_.Size()) {
                view.topRow = static_cast<std::size_t>(top);
                view.topKey = std::string(shown_.Get(view.topRow, 0));
            }
        }
        gtk_tree_path_free(start);
    }
#endif
    return view;
}

void ItemList::ApplyView(const ListViewAfter& view) {
    Select(std::set<int>(view.selected.begin(), view.selected.end()));
    if (view.topRow >= ToolkitRows()) return;
#ifdef __WXGTK__
    // The row goes to the top of the rows, below the header; the toolkit
    // does it once the rows have been measured.
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<int>(view.topRow), -1);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(ctrl_->GtkGetTreeView()), path, nullptr, TRUE, 0.0f, 0.0f);
    gtk_tree_path_free(path);
#else
    ctrl_->EnsureVisible(model_->GetItem(static_cast<unsigned>(view.topRow)));
#endif
}

std::set<int> ItemList::SelectedRows() const {
    std::set<int> rows;
    wxDataViewItemArray items;
    ctrl_->GetSelections(items);
    for (const wxDataViewItem& item : items) {
        const unsigned row = model_->GetRow(item);
        if (row < ShownRows()) rows.insert(static_cast<int>(row));
    }
    return rows;
}

void ItemList::SelectRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= ToolkitRows()) return;
    Select({row});
    ctrl_->EnsureVisible(model_->GetItem(static_cast<unsigned>(row)));
}

void ItemList::ScrollToRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= ToolkitRows()) return;
    ctrl_->EnsureVisible(model_->GetItem(static_cast<unsigned>(row)));
}

void ItemList::Select(const std::set<int>& rows) {
    ctrl_->UnselectAll();
#ifdef __WXGTK__
    // Runs of rows in one call each: a long selection stays quick.
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(ctrl_->GtkGetTreeView()));
    for (auto it = rows.begin(); it != rows.end();) {
        const int first = *it;
        int last = first;
        for (++it; it != rows.end() && *it == last + 1; ++it) last = *it;
        if (first < 0 || static_cast<std::size_t>(last) >= ToolkitRows()) continue;
        GtkTreePath* from = gtk_tree_path_new_from_indices(first, -1);
        GtkTreePath* to = gtk_tree_path_new_from_indices(last, -1);
        gtk_tree_selection_select_range(selection, from, to);
        gtk_tree_path_free(from);
        gtk_tree_path_free(to);
    }
#else
    for (int row : rows)
        if (row >= 0 && static_cast<std::size_t>(row) < ToolkitRows())
            ctrl_->Select(model_->GetItem(static_cast<unsigned>(row)));
#endif
}

// ---------------------------------------------------------------------------
// Mouse

// A click in the list, as the platform's list reports it: a right-click on a
// row outside the selection selects that row alone, one inside keeps the
// selection; a click on empty space clears it; a double-click selects as
// SelectionAfterDoubleClick says. The notification goes out once the toolkit
// has finished with the click.
void ItemList::OnMouse(int button, bool doubleClick, bool release, int row, bool ctrl) {
    if (!acceptsInput_()) return;
    if (row >= 0 && static_cast<std::size_t>(row) >= ShownRows()) row = -1;
    if (button == 3) {
        if (!release) {
            if (row < 0) {
                ctrl_->UnselectAll();
            } else if (!ctrl_->IsSelected(model_->GetItem(static_cast<unsigned>(row)))) {
                ctrl_->UnselectAll();
                ctrl_->Select(model_->GetItem(static_cast<unsigned>(row)));
                ctrl_->SetCurrentItem(model_->GetItem(static_cast<unsigned>(row)));
            }
            ctrl_->SetFocus();
            rightClickPending_ = true;
            return;
        }
        if (!rightClickPending_) return;
        rightClickPending_ = false;
        ctrl_->CallAfter([this] {
            if (acceptsInput_()) notify_(NM_RCLICK, -1);
        });
        return;
    }
    if (button != 1) return;
    if (!release) {
        if (doubleClick) {
            // The toolkit has made its own selection from the two clicks by
            // now; what counts is the selection before the first of them.
            doubleClickSelection_ = SelectionAfterDoubleClick(selectionAtEarlierPress_, row, ctrl);
            doubleClickPending_ = true;
        } else {
            selectionAtEarlierPress_ = std::move(selectionAtPress_);
            selectionAtPress_ = SelectedRows();
            if (row < 0) ctrl_->UnselectAll();
        }
        return;
    }
    if (!doubleClickPending_) return;
    doubleClickPending_ = false;
    ctrl_->CallAfter([this] {
        if (!acceptsInput_()) return;
        Select(doubleClickSelection_);
        notify_(NM_DBLCLK, -1);
    });
}

void ItemList::SetEmptyText(const std::string& sjis) {
    emptyText_ = ToWxText(sjis);
    ctrl_->Refresh();
}

#ifdef __WXGTK__
int ItemList::OnGtkDrawn(void* treeWidget, void* cairo, void* self) {
    auto* list = static_cast<ItemList*>(self);
    // An empty list says how to fill it, in its first row's place; screen
    // readers get the same line as the list's description.
    const bool empty = list->ShownRows() == 0 && !list->emptyText_.empty();
    auto* tree = GTK_TREE_VIEW(treeWidget);
    if (empty) {
        int x = 0, y = 0;
        gtk_tree_view_convert_bin_window_to_widget_coords(tree, 0, 0, &x, &y);
        const wxScopedCharBuffer utf8 = list->emptyText_.utf8_str();
        PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(tree), utf8.data());
        gtk_render_layout(gtk_widget_get_style_context(GTK_WIDGET(tree)), static_cast<cairo_t*>(cairo), x + 6, y + 4,
                          layout);
        g_object_unref(layout);
    }
    if (empty != list->emptyTextTold_) {
        list->emptyTextTold_ = empty;
        if (AtkObject* a11y = gtk_widget_get_accessible(GTK_WIDGET(tree)))
            atk_object_set_description(a11y, empty ? list->emptyText_.utf8_str().data() : "");
    }
    // Rows still being appended wait for their next step.
    const bool step = !list->appendedLately_ || list->ToolkitRows() * 2 <= list->ShownRows();
    if (list->ToolkitRows() < list->ShownRows() && step && !list->everyRowScheduled_) {
        list->everyRowScheduled_ = true;
        list->ctrl_->CallAfter([list] {
            list->everyRowScheduled_ = false;
            list->TellToolkitEveryRow();
        });
    }
    return FALSE;
}

int ItemList::OnGtkButton(void* treeWidget, void* eventPtr, void* self) {
    auto* list = static_cast<ItemList*>(self);
    const auto* event = static_cast<const GdkEvent*>(eventPtr);
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type != GDK_BUTTON_PRESS && type != GDK_2BUTTON_PRESS && type != GDK_BUTTON_RELEASE) return FALSE;
    auto* tree = GTK_TREE_VIEW(treeWidget);
    if (gdk_event_get_window(event) != gtk_tree_view_get_bin_window(tree)) return FALSE;  // the header row
    double x = 0, y = 0;
    unsigned button = 0;
    if (!gdk_event_get_coords(event, &x, &y) || !gdk_event_get_button(event, &button)) return FALSE;
    GdkModifierType state = static_cast<GdkModifierType>(0);
    gdk_event_get_state(event, &state);
    int row = -1;
    GtkTreePath* path = nullptr;
    if (gtk_tree_view_get_path_at_pos(tree, static_cast<int>(x), static_cast<int>(y), &path, nullptr, nullptr,
                                      nullptr) &&
        path) {
        if (gtk_tree_path_get_depth(path) > 0) row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    list->OnMouse(static_cast<int>(button), type == GDK_2BUTTON_PRESS, type == GDK_BUTTON_RELEASE, row,
                  (state & GDK_CONTROL_MASK) != 0);
    // The right button is ours alone: the toolkit would start a selection
    // rectangle or a context menu with it.
    return button == 3 ? TRUE : FALSE;
}
#endif

}  // namespace platform::wx
