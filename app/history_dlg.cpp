#include "app/history_dlg.h"

#include <utility>

#include "platform/base/decimal.h"
#include "res/screen_texts.h"

namespace {

struct ColumnLayout {
    ScreenText header;
    int width;
    int format;
};
// clang-format off
const ColumnLayout kColumns[kHistoryColumnCount] = {
    {ScreenText::HistoryColumnDateTime, 124, LVCFMT_LEFT},
    {ScreenText::HistoryColumnEngine,   96,  LVCFMT_LEFT},
    {ScreenText::HistoryColumnKeywords, 110, LVCFMT_LEFT},
    {ScreenText::HistoryColumnTotal,    76,  LVCFMT_RIGHT},
    {ScreenText::HistoryColumnRank,     46,  LVCFMT_RIGHT},
    {ScreenText::HistoryColumnChange,   50,  LVCFMT_RIGHT},
    {ScreenText::HistoryColumnState,    190, LVCFMT_LEFT},
};
// clang-format on

}  // namespace

CHistoryDlg::CHistoryDlg(std::string historyPath, std::string itemNumber, std::string title, std::string url)
    : CDialog(IDD_HISTORY),
      historyPath_(std::move(historyPath)),
      itemNumber_(std::move(itemNumber)),
      title_(std::move(title)),
      url_(std::move(url)) {}

BOOL CHistoryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const char* separator = ScreenTextSjis(ScreenText::HistoryHeadingSeparator);
    const std::string heading = std::string(ScreenTextSjis(ScreenText::HistoryHeadingNumber)) + itemNumber_ +
                                separator + title_ + separator + url_;
    SetDlgItemText(IDC_HISTORY_ITEM, heading.c_str());

    ListSetExtendedStyle(IDC_HISTORY_LIST, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < kHistoryColumnCount; ++i)
        ListInsertColumn(IDC_HISTORY_LIST, i, kColumns[i].format, kColumns[i].width,
                         ScreenTextSjis(kColumns[i].header));

    // A file that cannot be read shows as no history: the window is a view,
    // and the runs go on writing to the file whatever it shows.
    const std::int32_t number = platform::DecimalValue(itemNumber_.c_str());
    std::vector<HistoryRun> runs;
    if (!ReadItemHistory(historyPath_, number, &runs)) runs.clear();
    shown_ = BuildItemHistory(runs, number, url_);

    ChartSetSeries(IDC_HISTORY_CHART, shown_.series);
    const char* cells[kHistoryColumnCount];
    for (const HistoryRow& row : shown_.rows) {
        for (int c = 0; c < kHistoryColumnCount; ++c) cells[c] = row[static_cast<std::size_t>(c)].c_str();
        ListAppendRow(IDC_HISTORY_LIST, cells, kHistoryColumnCount);
    }
    return TRUE;
}

void ShowRankHistory(CDialog& owner, int listId, const std::string& historyPath) {
    if (owner.ListGetItemCount(listId) <= 0) return;
    int row = owner.ListGetFirstSelected(listId);
    if (row < 0) row = 0;
    // The row's number (column 0) and URL (column 2) name the item; the
    // title (column 1) only heads the window.
    char number[64], title[256], url[256];
    owner.ListGetItemText(listId, row, 0, number, sizeof number);
    owner.ListGetItemText(listId, row, 1, title, sizeof title);
    owner.ListGetItemText(listId, row, 2, url, sizeof url);
    CHistoryDlg dlg(historyPath, number, title, url);
    dlg.DoModal();
}
