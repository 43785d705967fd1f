// The Execute and Stop commands and the run timer: the rank search of the
// list's first item, shown in the window as it goes.
#include <cstdio>

#include "app/cmolvar_dlg.h"
#include "platform/base/codepage932.h"
#include "platform/base/decimal.h"
#include "res/messages.h"
#include "res/resource.h"
#include "res/run_texts.h"
#include "search/rank_history.h"

namespace {

constexpr int kTotalColumn[kEngineCount] = {6, 8};
constexpr int kRankColumn[kEngineCount] = {7, 9};

// Index of the first record in use, or -1. A deleted first record is passed
// over: the list's first row shows the first record in use.
int FirstRecordInUse(const ItemStore& items) {
    const ItemRecord* records = items.Records();
    if (records == nullptr) return -1;
    for (int i = 0; i < items.Count(); ++i)
        if (records[i].inUse != 0) return i;
    return -1;
}

// The run as the main window shows it: the progress bar and the first row's
// cells, painted while pages transfer.
class WindowRunObserver : public RankSearchObserver {
public:
    explicit WindowRunObserver(CmolvarDlg& window) : window_(window) {}
    void OnProgress(int position) override { window_.ProgressSetPos(IDC_PROGRESS, position); }
    void OnTotalHits(Engine engine, const std::string& digits) override {
        window_.ListSetItemText(IDC_ITEM_LIST, 0, kTotalColumn[engine], digits.c_str());
    }
    void OnRank(Engine engine, const std::string& rankText) override {
        window_.ListSetItemText(IDC_ITEM_LIST, 0, kRankColumn[engine], rankText.c_str());
    }
    void OnProblem(Engine, const std::string&) override {}  // shown together at the run's end
    void PumpPaint() override { window_.PaintPending(); }

private:
    CmolvarDlg& window_;
};

}  // namespace

void CmolvarDlg::OnRun() {
    // Checked before any button changes: with no item there is nothing to search.
    if (FirstRecordInUse(items_) < 0) {
        ShowMessage(*this, MessageId::NoItemToSearch);
        return;
    }
    RunDate = platform::CurrentTime();
    EnableDlgItem(IDC_RUN, false);
    EnableDlgItem(IDC_STOP, true);
    StopRequested = 0;
    SetTimer(TIMER_RUN, TIMER_RUN_MS);
}

void CmolvarDlg::OnStop() {
    StopRequested = 1;
    EnableDlgItem(IDC_STOP, false);
}

void CmolvarDlg::OnRunTimer() {
    KillTimer(TIMER_RUN);
    if (StopRequested) {
        ShowMessage(*this, MessageId::RunStopped);
        return;
    }
    RunRankSearch();
    EnableDlgItem(IDC_STOP, false);
    if (LastRunOutcome.problems.empty()) {
        ShowMessage(*this, MessageId::RunFinished);
        return;
    }
    // A run that met failures never claims success.
    std::string text = MessageText(MessageId::RunFinishedWithProblems);
    for (const std::string& line : LastRunOutcome.problems) text += "\r\n" + line;
    ShowMessage(*this, MessageId::RunFinishedWithProblems, text.c_str());
}

int CmolvarDlg::RunRankSearch() {
    LastRunOutcome = RankSearchOutcome{};
    SearchToMax = IsDlgButtonChecked(IDC_SEARCH_MAX) == BST_CHECKED ? 1 : 0;
    char rangeText[2048];
    GetDlgItemText(IDC_RANGE, rangeText, sizeof rangeText);
    SearchRange = platform::DecimalValue(rangeText);

    const int target = FirstRecordInUse(items_);
    if (target < 0) return -1;
    ItemRecord& item = items_.Records()[target];

    WindowRunObserver observer(*this);
    RankSearch search(InternetLibrary, ProgramDir, RunDate);
    LastRunOutcome = search.Run(item, {SearchToMax != 0, SearchRange}, observer);
    for (int e = 0; e < kEngineCount; ++e) item.lastRank[e] = LastRunOutcome.engines[e].rank;

    // Every run whose search ran is remembered, with its problems. A history
    // that could not be written turns the end message into an error.
    const std::string historyPath = std::string(ProgramDir) + kHistoryFileName;
    if (!AppendRunHistory(historyPath, RunDate, item, LastRunOutcome)) {
        LastRunOutcome.problems.push_back(std::string(RunText(RunTextId::HistoryNotWritten)) +
                                          platform::cp932::FromUtf8(historyPath));
    }
    return 0;
}
