#include "app/item_list_view.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "res/resource.h"
#include "res/screen_texts.h"
#include "search/rank_rules.h"

namespace {

struct ColumnSpec {
    ScreenText header;
    int width;
    int format;
};
// clang-format off
const ColumnSpec kColumns[10] = {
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
};
// clang-format on
constexpr int kTotalColumn[kOutcomeEngines] = {6, 8};
constexpr int kRankColumn[kOutcomeEngines] = {7, 9};

}  // namespace

void ItemListView::SetUp() {
    int cy = 0;
    window_.GetClientSize(templateClientWidth_, cy);
    window_.ListSetExtendedStyle(IDC_ITEM_LIST, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < 10; ++i)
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
    const int titleExtra = extra * title / (title + url);
    window_.ListSetColumnWidth(IDC_ITEM_LIST, 1, title + titleExtra);
    window_.ListSetColumnWidth(IDC_ITEM_LIST, 2, url + extra - titleExtra);
}

void ItemListView::Loaded(const std::string& historyPath) {
    historyPath_ = historyPath;
    rememberedWanted_ = true;
    if (!firstPictureShown_) {
        // The rows' figures are not worth holding up the first picture for.
        remembered_.Stop();
        return;
    }
    rememberedWanted_ = false;
    std::vector<HistoryItemKey> keys;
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
    if (rememberedWanted_) Loaded(historyPath_);
}

void ItemListView::OnRememberedTimer() {
    // A slice small enough for the window to stay responsive between two.
    constexpr std::size_t kRowsPerSlice = 2000;
    if (!remembered_.PutSome(store_, kRowsPerSlice, [this](int row, int engine) { ShowOutcome(row, engine); }))
        window_.KillTimer(TIMER_REMEMBERED_CELLS);
}

void ItemListView::ShowOutcome(int row, int engine) {
    const OutcomeCells cells = CellsOf(store_.OutcomesOf(store_.RecordOfRow(row)).engines[engine]);
    window_.ListSetItemText(IDC_ITEM_LIST, row, kTotalColumn[engine], cells.total.c_str());
    window_.ListSetItemText(IDC_ITEM_LIST, row, kRankColumn[engine], cells.rank.c_str());
}

void ItemListView::ShowTotal(int row, int engine, const std::string& digits) {
    window_.ListSetItemText(IDC_ITEM_LIST, row, kTotalColumn[engine], digits.c_str());
}

std::int32_t ItemListView::SelectedRecord(bool orFirst) const {
    int row = window_.ListGetFirstSelected(IDC_ITEM_LIST);
    if (row < 0 && orFirst) row = 0;
    return store_.RecordOfRow(row);
}

std::vector<RunItem> ItemListView::AllRows() const {
    std::vector<RunItem> rows;
    const int count = window_.ListGetItemCount(IDC_ITEM_LIST);
    for (int row = 0; row < count; ++row) {
        RunItem item;
        item.recordIndex = store_.RecordOfRow(row);
        item.row = row;
        if (item.recordIndex >= 0) rows.push_back(item);
    }
    return rows;
}

std::vector<RunItem> ItemListView::SelectedRows() const {
    std::vector<RunItem> rows;
    for (int row = window_.ListGetNextSelected(IDC_ITEM_LIST, -1); row >= 0;
         row = window_.ListGetNextSelected(IDC_ITEM_LIST, row)) {
        RunItem item;
        item.recordIndex = store_.RecordOfRow(row);
        item.row = row;
        if (item.recordIndex >= 0) rows.push_back(item);
    }
    return rows;
}

bool ItemListView::HasRows() const { return window_.ListGetItemCount(IDC_ITEM_LIST) > 0; }
