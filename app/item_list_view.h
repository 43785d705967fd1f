// The item list: a view of the item store. Its rows show the records in use
// and, beside each, the last outcome on each engine as the store holds it;
// nothing is read back from its cells. The outcomes of the items' last runs
// come from the history once the list is loaded, read on a second thread and
// put into the store a slice of rows at a time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/remembered_cells.h"
#include "items/item_outcome.h"
#include "items/item_store.h"
#include "platform/ui/dialog.h"
#include "run/item_run.h"

class CDialog;

// Puts the remembered outcomes into the store, a slice at a time.
constexpr UINT_PTR TIMER_REMEMBERED_CELLS = 7;
constexpr UINT TIMER_REMEMBERED_CELLS_MS = 20;

class ItemListView {
public:
    ItemListView(CDialog& window, ItemStore& store) : window_(window), store_(store) {}

    // The columns, made for the window's size as the template gives it.
    void SetUp();
    // The title and URL columns take what the window has grown by.
    void FitColumns(int clientWidth);

    // The list was loaded from the store: the outcomes remembered in the
    // history file at `historyPath` are read once the window's first
    // picture is on the screen.
    void Loaded(const std::string& historyPath);
    void FirstPicture();
    // On its timer: puts a slice of the remembered outcomes into the store
    // and shows them.
    void OnRememberedTimer();
    void StopRemembering() { remembered_.Stop(); }

    // Shows engine `engine`'s cells of `row` from the store's outcome of the
    // record the row shows.
    void ShowOutcome(int row, int engine);
    // Shows a total as soon as it is read, before the engine's search ends.
    void ShowTotal(int row, int engine, const std::string& digits);

    // Every row that shows a record, top to bottom; the selected ones.
    std::vector<RunItem> AllRows() const;
    std::vector<RunItem> SelectedRows() const;

    // The record of the first selected row; with `orFirst`, of the first row
    // when none is selected. -1 when there is none.
    std::int32_t SelectedRecord(bool orFirst) const;
    bool HasRows() const;

private:
    CDialog& window_;
    ItemStore& store_;
    RememberedCells remembered_;
    std::string historyPath_;
    bool firstPictureShown_ = false;
    bool rememberedWanted_ = false;  // a load waits for the first picture
    int templateClientWidth_ = 0;    // the client width the columns were made for
};
