// The item list: a view of the item store. Its rows show the records in use
// and, beside each, the last outcome on each engine as the store holds it;
// nothing is read back from its cells. The outcomes of the items' last runs
// come from the history once the list is loaded, read on a second thread and
// put into the store a slice of rows at a time. A click on a heading puts the
// rows in that column's order; the store keeps its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/item_list_order.h"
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

    // Shows engine `engine`'s cells of `row` (total, rank, 前回比) and the
    // row's 最終確認 from the store's outcomes of the record the row shows.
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

    // The record list row `row` shows, -1 for none; the list row that shows
    // record `record`, -1 for none.
    std::int32_t RecordOfRow(int row) const;
    int RowOfRecord(std::int32_t record) const;

    // The order kept from before; applied once the list is loaded.
    void SetOrder(const ItemListOrder& order) { order_ = order; }
    const ItemListOrder& Order() const { return order_; }
    // A click on the heading of `column`: the rows in its order, or in the
    // reverse when they already were. The new order.
    ItemListOrder ClickColumn(int column);
    // The list was emptied: its rows come back in the store's order.
    void Cleared();

private:
    // The rows again, in the order kept, with the cells the store gives them.
    void ApplyOrder();
    void StartRemembering();
    int ListRowOfStoreRow(int storeRow) const;
    CDialog& window_;
    ItemStore& store_;
    RememberedCells remembered_;
    std::string historyPath_;
    bool firstPictureShown_ = false;
    bool rememberedWanted_ = false;  // a load waits for the first picture
    int templateClientWidth_ = 0;    // the client width the columns were made for
    ItemListOrder order_;
    // While the rows stand in an order of their own: the store's row each
    // list row shows, and the inverse. Empty: the store's order.
    std::vector<std::int32_t> storeRowOf_;
    std::vector<std::int32_t> listRowOf_;
};
