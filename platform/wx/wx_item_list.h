// A report list on the wx backend: the native tree view (its rows and cells
// are what accessibility tools read) over a model that keeps the cells
// itself, so that the toolkit only ever handles the rows on screen.
#pragma once
// clang-format off
#include "platform/ui/win_types.h"  // the platform's names before wx's
#include <wx/dataview.h>
#include <wx/timer.h>
// clang-format on

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/list_row_source.h"
#include "platform/ui/list_rows.h"
#include "platform/ui/list_view.h"

namespace platform::wx {

class ItemListModel;

class ItemList {
public:
    // `acceptsInput` says whether the window takes input now (no modal child
    // open); `notify` hands a notification code (NM_DBLCLK, NM_RCLICK, and
    // LVN_COLUMNCLICK with its column) on to the dialog once the toolkit has
    // finished with the click.
    ItemList(wxWindow* parent, const wxPoint& pos, const wxSize& size, std::function<bool()> acceptsInput,
             std::function<void(int code, int column)> notify);
    ~ItemList();
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;

    wxDataViewCtrl* Widget() const { return ctrl_; }

    void SetExtendedStyle(UINT style) { exStyle_ = style; }
    void InsertColumn(int col, int format, int width, const std::string& header);
    void SetColumnWidth(int col, int width);
    void DeleteAllItems();
    int AppendRow(const std::string_view* cells, int count);
    void SetItemText(int row, int col, const std::string& sjis);
    std::string GetItemText(int row, int col) const;
    int GetItemCount() const;
    int GetFirstSelected() const;
    int GetNextSelected(int after) const;
    // Selects `row` alone and brings it into view.
    void SelectRow(int row);
    // Scrolls `row` into view, the selection as it is.
    void ScrollToRow(int row);
    // The rows of `source` from now on, in place of the list's own, which
    // are dropped (nullptr: none); asked for only as the toolkit draws them.
    void SetRowSource(const ListRowSource* source);
    // The line shown while the list has no row (Shift-JIS; empty: none).
    void SetEmptyText(const std::string& sjis);

    // Rows deleted and added since the last call reach the screen here, in
    // one step, with the user's view kept. The window calls it whenever the
    // program has finished with the list for the moment (a handler returned,
    // a run repaints, the window is first shown); until then the screen
    // shows the rows as they were.
    void Commit();

private:
    struct Column {
        int format;
        int asked;                  // width the program asked for
        int headerNeeds;            // what the header's text needs
        int figureNeeds = 0;        // what the widest figure in the rows shown needs
        int loadingNeeds = 0;       // the same for the rows being loaded
        int userWidth = -1;         // set by dragging its edge; kept while the program runs
        bool settingWidth = false;  // our own width change, not the user's
    };

    void DropRowSource();
    std::size_t ShownRows() const;
    ListRows& Rows() { return loading_ ? pending_ : shown_; }
    const ListRows& Rows() const { return loading_ ? pending_ : shown_; }
    void AppendToolkitColumn(std::size_t i);
    void NoteFigure(int col, std::string_view sjis);
    int FigureNeeds(const Column& column, std::string_view sjis);
    int Room() const;
    void FitColumns();
    void StartLoading();
    // Rows the toolkit knows of: all of them, except between a start and the
    // list's first picture.
    std::size_t ToolkitRows() const;
    void TellToolkitEveryRow();
    ListViewBefore CurrentView() const;
    void ApplyView(const ListViewAfter& view);
    std::set<int> SelectedRows() const;
    void Select(const std::set<int>& rows);
    void OnMouse(int button, bool doubleClick, bool release, int row, bool ctrl);

#ifdef __WXGTK__
    static int OnGtkButton(void* tree, void* event, void* self);
    static int OnGtkDrawn(void* tree, void* cairo, void* self);
    static void OnGtkFixedWidth(void* column, void* property, void* self);
#endif

    wxDataViewCtrl* ctrl_ = nullptr;
    ItemListModel* model_ = nullptr;  // shared with the control
    std::function<bool()> acceptsInput_;
    std::function<void(int, int)> notify_;
    UINT exStyle_ = 0;
    std::vector<Column> columns_;
    std::vector<std::string> headers_;       // Shift-JIS, as given
    const ListRowSource* source_ = nullptr;  // the rows' keeper, when the program keeps them
    ListRows shown_;                         // what the toolkit shows
    ListRows pending_;                       // rows loaded since the last deletion, not shown yet
    bool loading_ = false;
    // Rows added to those shown since the last commit, and lately: the
    // toolkit hears of a long growing list in steps, each doubling what it
    // knows, and of the rest once the rows stop coming.
    bool appendedInPlace_ = false;
    bool appendedLately_ = false;
    wxTimer appendsSettled_;
    bool commitScheduled_ = false;
    bool everyRowScheduled_ = false;
    ListViewBefore before_;  // the user's view when the rows went away
    int widestDigit_ = 0;    // in the list's font; measured once a figure is shown
    // Other right-aligned texts measured so far: a column of ranks or changes
    // holds a few texts many times over.
    std::unordered_map<std::string, int> measured_;
    // Clicks: the selection before the latest click and the one before it (a
    // double-click's first click), and what a double-click settled on.
    std::set<int> selectionAtPress_, selectionAtEarlierPress_;
    std::set<int> doubleClickSelection_;
    bool doubleClickPending_ = false;
    bool rightClickPending_ = false;
    wxString emptyText_;
    bool emptyTextTold_ = false;  // accessibility tools are told the line while it shows
};

}  // namespace platform::wx
