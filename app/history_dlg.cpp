#include "app/history_dlg.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "app/window_places.h"
#include "platform/base/clock.h"
#include "platform/base/decimal.h"
#include "platform/system/file_streams.h"
#include "res/messages.h"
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
    {ScreenText::HistoryColumnDepth,    70,  LVCFMT_RIGHT},
};
// clang-format on
constexpr int kStateColumn = 6;

struct RangeButton {
    HistoryRange range;
    int id;
};
constexpr RangeButton kRangeButtons[] = {
    {HistoryRange::Days30, IDC_HISTORY_30_DAYS},
    {HistoryRange::Days90, IDC_HISTORY_90_DAYS},
    {HistoryRange::Year, IDC_HISTORY_1_YEAR},
    {HistoryRange::All, IDC_HISTORY_ALL_DAYS},
};

std::int32_t Today() {
    const platform::LocalDate d = platform::LocalDateOf(platform::CurrentTime());
    return platform::DayNumber(d.year, d.month, d.day);
}

}  // namespace

CHistoryDlg::CHistoryDlg(std::string historyPath, std::string itemNumber, std::string title, std::string url,
                         Settings* settings)
    : CDialog(IDD_HISTORY),
      historyPath_(std::move(historyPath)),
      itemNumber_(std::move(itemNumber)),
      title_(std::move(title)),
      url_(std::move(url)),
      settings_(settings) {}

BEGIN_ROUTES(CHistoryDlg)
ON_BN_CLICKED(IDC_HISTORY_30_DAYS, OnRange30Days)
ON_BN_CLICKED(IDC_HISTORY_90_DAYS, OnRange90Days)
ON_BN_CLICKED(IDC_HISTORY_1_YEAR, OnRangeYear)
ON_BN_CLICKED(IDC_HISTORY_ALL_DAYS, OnRangeAll)
ON_BN_CLICKED(IDC_HISTORY_CSV, OnExportCsv)
ON_NOTIFY(NM_HOVER, IDC_HISTORY_CHART, OnChartHover)
ON_WM_SIZE()
ON_WM_DESTROY()
END_ROUTES(CHistoryDlg)

BOOL CHistoryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const char* separator = ScreenTextSjis(ScreenText::HistoryHeadingSeparator);
    const std::string heading = std::string(ScreenTextSjis(ScreenText::HistoryHeadingNumber)) + itemNumber_ +
                                separator + title_ + separator + url_;
    SetDlgItemText(IDC_HISTORY_ITEM, heading.c_str());

    int cy = 0;
    GetClientSize(templateClientWidth_, cy);
    ListSetExtendedStyle(IDC_HISTORY_LIST, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < kHistoryColumnCount; ++i)
        ListInsertColumn(IDC_HISTORY_LIST, i, kColumns[i].format, kColumns[i].width,
                         ScreenTextSjis(kColumns[i].header));

    // A file that cannot be read shows as no history: the window is a view,
    // and the runs go on writing to the file whatever it shows. The table
    // holds every run whatever the days chosen, and the list asks it for the
    // rows it shows.
    const std::int32_t number = platform::DecimalValue(itemNumber_.c_str());
    ReadItemTable(historyPath_, number, url_, &shown_.rows);
    ListSetRowSource(IDC_HISTORY_LIST, &shown_.rows);
    today_ = Today();
    ShowRange(HistoryRange::Days90);
    if (settings_ != nullptr) RestoreWindowPlace(*this, *settings_, WindowPlace::History);
    return TRUE;
}

void CHistoryDlg::ShowRange(HistoryRange range) {
    range_ = range;
    for (const RangeButton& b : kRangeButtons) CheckDlgButton(b.id, b.range == range ? 1 : 0);
    const std::int32_t firstDay = RangeFirstDay(range, today_);
    // Nothing after today is charted: the axis ends today.
    ChartItemHistory(firstDay, today_, &shown_);

    // The axis spans the chosen days; everything spans the days there are.
    if (range == HistoryRange::All)
        ChartSetDays(IDC_HISTORY_CHART, 1, 0);
    else
        ChartSetDays(IDC_HISTORY_CHART, firstDay, today_);
    ChartSetMessage(IDC_HISTORY_CHART, ChartMessage(shown_));
    ChartSetSeries(IDC_HISTORY_CHART, shown_.series);
    // The newest run heads the table: the days just chosen end with it.
    if (!shown_.rows.empty()) ListEnsureVisible(IDC_HISTORY_LIST, 0);
}

// The table shows the run of the point the pointer rests on.
void CHistoryDlg::OnChartHover(NMHDR*, LRESULT*) {
    int series = -1;
    const int point = ChartGetHotPoint(IDC_HISTORY_CHART, series);
    if (point < 0 || series < 0 || series >= static_cast<int>(shown_.pointRows.size())) return;
    const std::vector<int>& rows = shown_.pointRows[static_cast<std::size_t>(series)];
    if (point >= static_cast<int>(rows.size())) return;
    ListSelectRow(IDC_HISTORY_LIST, rows[static_cast<std::size_t>(point)]);
}

void CHistoryDlg::OnExportCsv() {
    std::string path;
    const std::string defaultName = "rank_history_" + itemNumber_ + ".csv";
    if (!AskSaveFileName(ScreenTextSjis(ScreenText::HistoryCsvCaption), ScreenTextSjis(ScreenText::HistoryCsvFilter),
                         defaultName.c_str(), path))
        return;
    // Everything is every day there is, as the chart shows it.
    const std::int32_t lastDay = range_ == HistoryRange::All ? INT32_MAX : today_;
    const std::string text = HistoryCsvText(HistoryDayLines(shown_.rows, RangeFirstDay(range_, today_), lastDay));
    // Written beside and moved over: a failed write leaves the chosen file as it was.
    if (!platform::WriteNewFile(path.c_str(), text.data(), text.size()))
        ShowMessage(*this, MessageId::HistoryCsvNotWritten);
}

// The state column, which holds the longest texts, takes the room the window
// has grown by.
void CHistoryDlg::OnSize(UINT type, int cx, int) {
    Default();
    if (type == SIZE_MINIMIZED || templateClientWidth_ <= 0 || cx <= 0) return;
    ListSetColumnWidth(IDC_HISTORY_LIST, kStateColumn,
                       kColumns[kStateColumn].width + std::max(0, cx - templateClientWidth_));
}

void CHistoryDlg::OnDestroy() {
    if (settings_ != nullptr) SaveWindowPlace(*this, *settings_, WindowPlace::History);
    ListSetRowSource(IDC_HISTORY_LIST, nullptr);
    Default();
}

void ShowRankHistory(const ItemRecord& item, const std::string& historyPath, Settings* settings) {
    // The item's number and URL name it; the title only heads the window.
    char number[16], title[kItemTextSize], url[kItemTextSize];
    FormatItemNumber(number, item.number);
    CopyField(title, sizeof title, item.title);
    CopyField(url, sizeof url, item.url);
    CHistoryDlg dlg(historyPath, number, title, url, settings);
    dlg.DoModal();
}
