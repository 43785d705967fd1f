/*
 * Fills the item list control from the store and translates between list rows, store rows and
 * record indexes. SetUp comes first; then Loaded and FirstPicture, in either order, start the
 * reading of remembered outcomes, which the timer moves into the store and the cells slice by
 * slice. ApplyOrder rebuilds the rows in the chosen column's order and keeps that permutation and
 * its inverse, through which the row lookups pass. While both vectors are empty, list rows and
 * store rows have the same numbers.
 */
#include "app/item_list_view.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "items/item_record.h"
#include "res/resource.h"
#include "res/screen_texts.h"
#include "search/rank_rules.h"

namespace {

// The table built from this is indexed by ItemListColumn, so its entries must keep that enum's
// order. The widths also serve FitColumns as the smallest widths of the title and URL columns.
struct ColumnSpec {
    ScreenText header;
    int width;
    int format;
};
// clang-format off
const ColumnSpec kColumns[kItemListColumns] = {
    {ScreenText::ItemColumnNumber,      48,  LVCFMT_LEFT},
    {ScreenText::ItemColumnTitle,       110, LVCFMT_LEFT},
    {ScreenText::ItemColumnUrl,         180, LVCFMT_LEFT},
    {ScreenText::ItemColumnKeyword1,    60,  LVCFMT_LEFT},
    {ScreenText::ItemColumnKeyword2,    60,  LVCFMT_LEFT},
    {ScreenText::ItemColumnKeyword3,    60,  LVCFMT_LEFT},
    {ScreenText::ItemColumnYahooTotal,  70,  LVCFMT_RIGHT},
    {ScreenText::ItemColumnYahooRank,   50,  LVCFMT_RIGHT},
    {ScreenText::ItemColumnGoogleTotal, 70,  LVCFMT_RIGHT},
    {ScreenText::ItemColumnGoogleRank,  50,  LVCFMT_RIGHT},
    {ScreenText::ItemColumnYahooChange, 50,  LVCFMT_RIGHT},
    {ScreenText::ItemColumnGoogleChange,50,  LVCFMT_RIGHT},
    {ScreenText::ItemColumnLastRun,     72,  LVCFMT_LEFT},
};
// clang-format on
constexpr int kTotalColumn[kOutcomeEngines] = {kColumnYahooTotal, kColumnGoogleTotal};
constexpr int kRankColumn[kOutcomeEngines] = {kColumnYahooRank, kColumnGoogleRank};
constexpr int kChangeColumn[kOutcomeEngines] = {kColumnYahooChange, kColumnGoogleChange};

// 最終確認 of a last run kept as YYYYMMDDHHMM: "MM/DD HH:MM"; empty for none.
std::string LastRunText(std::int64_t minute) {
    // Zero or less means no run. Otherwise each pair of digits is cut out by a division and a
    // remainder: dividing by 1000000 drops DDHHMM, and the remainder by 100 then leaves MM without
    // the year.
    if (minute <= 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, ScreenTextSjis(ScreenText::ItemLastRunFormat),
                  static_cast<int>(minute / 1000000 % 100), static_cast<int>(minute / 10000 % 100),
                  static_cast<int>(minute / 100 % 100), static_cast<int>(minute % 100));
    return text;
}

// Columns whose cells come from the outcomes, which the history gives after the load.
bool ShowsOutcomes(int column) { return column >= kColumnYahooTotal; }

}  // namespace

void ItemListView::SetUp() {
    int cy = 0;
    // This width is the base that FitColumns measures growth from, so it has to be taken before
    // the window is resized; until then FitColumns does nothing.
    window_.GetClientSize(templateClientWidth_, cy);
    window_.ListSetExtendedStyle(IDC_ITEM_LIST, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < kItemListColumns; ++i)
        window_.ListInsertColumn(IDC_ITEM_LIST, i, kColumns[i].format, kColumns[i].width,
                                 ScreenTextSjis(kColumns[i].header));
    window_.ListSetEmptyText(IDC_ITEM_LIST, ScreenTextSjis(ScreenText::ItemListEmptyHelp));
}

// Titles and URLs are what a narrow list cuts; the other columns hold short
// words and figures. The two share the room in proportion to their widths.
void ItemListView::FitColumns(int clientWidth) {
    if (templateClientWidth_ <= 0 || clientWidth <= 0) return;
    const int extra = std::max(0, clientWidth - templateClientWidth_);
    const int title = kColumns[1].width, url = kColumns[2].width;
    // With widths 110 and 180 and 100 pixels to share, the title gets 100 * 110 / 290 = 37 and the
    // URL the remaining 63. Giving the URL the remainder keeps the sum exact despite the rounding.
    const int titleExtra = extra * title / (title + url);
    window_.ListSetColumnWidth(IDC_ITEM_LIST, 1, title + titleExtra);
    window_.ListSetColumnWidth(IDC_ITEM_LIST, 2, url + extra - titleExtra);
}

void ItemListView::Loaded(const std::string& historyPath) {
    historyPath_ = historyPath;
    // An order by the outcomes waits for the history's; any other is known now.
    if (!ShowsOutcomes(order_.column)) ApplyOrder();
    StartRemembering();
}

// Called for a load and again for the first picture. If the load comes first, only the wish is
// noted and FirstPicture calls back; if the picture is already there, reading starts at once.
void ItemListView::StartRemembering() {
    rememberedWanted_ = true;
    if (!firstPictureShown_) {
        // The rows' figures are not worth holding up the first picture for.
        remembered_.Stop();
        return;
    }
    rememberedWanted_ = false;
    std::vector<HistoryItemKey> keys;
    // The end of the rows is found by RecordOfRow giving a negative index. The keys go in store
    // order, whatever order the list shows.
    for (int row = 0;; ++row) {
        const std::int32_t record = store_.RecordOfRow(row);
        if (record < 0) break;
        keys.push_back(HistoryKeyOf(store_.Records()[record]));
    }
    remembered_.Start(historyPath_, std::move(keys));
    window_.SetTimer(TIMER_REMEMBERED_CELLS, TIMER_REMEMBERED_CELLS_MS);
}

void ItemListView::FirstPicture() {
    firstPictureShown_ = true;
    if (rememberedWanted_) StartRemembering();
}

void ItemListView::OnRememberedTimer() {
    // A slice small enough for the window to stay responsive between two.
    constexpr std::size_t kRowsPerSlice = 2000;
    // True means rows are left, so the timer keeps running. The user may have sorted the list
    // since the reading began, so each store row is mapped to its present list row before its
    // cells are drawn.
    if (remembered_.PutSome(store_, kRowsPerSlice,
                            [this](int row, int engine) { ShowOutcome(ListRowOfStoreRow(row), engine); }))
        return;
    window_.KillTimer(TIMER_REMEMBERED_CELLS);
    // Only now are all the outcomes in the store; sorting by one of their columns earlier would
    // have placed rows by missing figures.
    if (ShowsOutcomes(order_.column)) ApplyOrder();
}

// `row` is a list row and must show a record, as its index goes straight to the store. 最終確認
// belongs to the record rather than to one engine, so it is redrawn for either.
void ItemListView::ShowOutcome(int row, int engine) {
    const ItemOutcomes& outcomes = store_.OutcomesOf(RecordOfRow(row));
    const OutcomeCells cells = CellsOf(outcomes.engines[engine]);
    window_.ListSetItemText(IDC_ITEM_LIST, row, kTotalColumn[engine], cells.total.c_str());
    window_.ListSetItemText(IDC_ITEM_LIST, row, kRankColumn[engine], cells.rank.c_str());
    window_.ListSetItemText(IDC_ITEM_LIST, row, kChangeColumn[engine],
                            MoveText(MoveOf(outcomes.previous[engine], outcomes.engines[engine])).c_str());
    window_.ListSetItemText(IDC_ITEM_LIST, row, kColumnLastRun, LastRunText(outcomes.lastRun).c_str());
}

// Only the cell changes, not the store: the next ShowOutcome or ApplyOrder replaces the text with
// what the store holds.
void ItemListView::ShowTotal(int row, int engine, const std::string& digits) {
    window_.ListSetItemText(IDC_ITEM_LIST, row, kTotalColumn[engine], digits.c_str());
}

std::int32_t ItemListView::RecordOfRow(int row) const {
    if (storeRowOf_.empty()) return store_.RecordOfRow(row);
    if (row < 0 || static_cast<std::size_t>(row) >= storeRowOf_.size()) return -1;
    return store_.RecordOfRow(storeRowOf_[static_cast<std::size_t>(row)]);
}

int ItemListView::ListRowOfStoreRow(int storeRow) const {
    if (listRowOf_.empty()) return storeRow;
    if (storeRow < 0 || static_cast<std::size_t>(storeRow) >= listRowOf_.size()) return -1;
    return listRowOf_[static_cast<std::size_t>(storeRow)];
}

int ItemListView::RowOfRecord(std::int32_t record) const {
    // The store's rows hold their records in file order: a search finds the row.
    int low = 0, high = static_cast<int>(store_.RowCount());
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (store_.RecordOfRow(mid) < record)
            low = mid + 1;
        else
            high = mid;
    }
    // The search stops at the first row whose record is not below the wanted one, which may be a
    // different record or lie past the end.
    if (low >= static_cast<int>(store_.RowCount()) || store_.RecordOfRow(low) != record) return -1;
    return ListRowOfStoreRow(low);
}

ItemListOrder ItemListView::ClickColumn(int column) {
    if (column < 0 || column >= kItemListColumns) return order_;
    // A second click on the same heading reverses the order; a different heading starts ascending.
    order_.ascending = order_.column == column ? !order_.ascending : true;
    order_.column = column;
    // Rows still being loaded stand in the store's order until the load ends.
    if (!store_.Loading()) ApplyOrder();
    return order_;
}

// The mapping has to go together with the rows, or newly loaded rows would be looked up through
// the old permutation. order_ stays, so the next load is sorted the same way.
void ItemListView::Cleared() {
    storeRowOf_.clear();
    listRowOf_.clear();
}

void ItemListView::ApplyOrder() {
    if (!order_.Sorted() || store_.Loading() || store_.Records() == nullptr) return;
    std::vector<std::int32_t> rows = SortedRows(store_, order_);
    const int count = static_cast<int>(rows.size());
    if (window_.ListGetItemCount(IDC_ITEM_LIST) != count) return;  // the list shows no load of the store
    std::vector<std::int32_t> inverse(rows.size());
    // Store rows {2, 0, 1} from top to bottom give the inverse {1, 2, 0}: store row 2 stands in
    // list row 0.
    for (int i = 0; i < count; ++i) inverse[static_cast<std::size_t>(rows[static_cast<std::size_t>(i)])] = i;
    window_.ListDeleteAllItems(IDC_ITEM_LIST);
    // Both vectors are replaced before the rows are added, because RecordOfRow in the loop below
    // reads the new mapping.
    storeRowOf_ = std::move(rows);
    listRowOf_ = std::move(inverse);

    char number[16];
    char texts[kItemTextFieldCount][kItemTextSize];
    std::string cells[kItemListColumns];
    // The number and text entries point at buffers that are overwritten for each row, so these
    // pointers are set just once.
    const char* row[kItemListColumns] = {number};
    for (int c = 0; c < kItemTextFieldCount; ++c) row[c + 1] = texts[c];
    for (int i = 0; i < count; ++i) {
        const std::int32_t record = RecordOfRow(i);
        const ItemRecord& r = store_.Records()[record];
        FormatItemNumber(number, r.number);
        for (int c = 0; c < kItemTextFieldCount; ++c) CopyField(texts[c], sizeof texts[c], r.*kItemTextFields[c]);
        const ItemOutcomes& outcomes = store_.OutcomesOf(record);
        for (int e = 0; e < kOutcomeEngines; ++e) {
            OutcomeCells shown = CellsOf(outcomes.engines[e]);
            cells[kTotalColumn[e]] = std::move(shown.total);
            cells[kRankColumn[e]] = std::move(shown.rank);
            cells[kChangeColumn[e]] = MoveText(MoveOf(outcomes.previous[e], outcomes.engines[e]));
        }
        cells[kColumnLastRun] = LastRunText(outcomes.lastRun);
        // The strings were assigned anew for this row and their storage may have moved, so their
        // pointers are taken again.
        for (int c = kColumnYahooTotal; c < kItemListColumns; ++c) row[c] = cells[c].c_str();
        window_.ListAppendRow(IDC_ITEM_LIST, row, kItemListColumns);
    }
}

std::int32_t ItemListView::SelectedRecord(bool orFirst) const {
    int row = window_.ListGetFirstSelected(IDC_ITEM_LIST);
    // Row 0 is tried even when the list is empty; RecordOfRow then decides whether there is a
    // record.
    if (row < 0 && orFirst) row = 0;
    return RecordOfRow(row);
}

std::vector<RunItem> ItemListView::AllRows() const {
    std::vector<RunItem> rows;
    const int count = window_.ListGetItemCount(IDC_ITEM_LIST);
    for (int row = 0; row < count; ++row) {
        RunItem item;
        // Each item carries both the record and its list row. The row number holds only until the
        // list is reordered or emptied.
        item.recordIndex = RecordOfRow(row);
        item.row = row;
        if (item.recordIndex >= 0) rows.push_back(item);
    }
    return rows;
}

std::vector<RunItem> ItemListView::SelectedRows() const {
    std::vector<RunItem> rows;
    // Starting from -1 finds the first selected row; each later call goes on from the row just
    // found until a negative answer ends the loop.
    for (int row = window_.ListGetNextSelected(IDC_ITEM_LIST, -1); row >= 0;
         row = window_.ListGetNextSelected(IDC_ITEM_LIST, row)) {
        RunItem item;
        item.recordIndex = RecordOfRow(row);
        item.row = row;
        if (item.recordIndex >= 0) rows.push_back(item);
    }
    return rows;
}

bool ItemListView::HasRows() const { return window_.ListGetItemCount(IDC_ITEM_LIST) > 0; }
