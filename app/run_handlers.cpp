// The run commands: Execute (the list's first item, the day's files), the
// runs of every item and of the selected rows (each item its own files), Stop,
// and the run timer that starts a run and shows its reports as they come.
#include <cstdio>
#include <utility>

#include "app/api_keys.h"
#include "app/cmolvar_dlg.h"
#include "platform/base/decimal.h"
#include "res/messages.h"
#include "res/resource.h"
#include "run/end_message_hints.h"
#include "run/item_run.h"

namespace {

constexpr int kTotalColumn[kEngineCount] = {6, 8};
constexpr int kRankColumn[kEngineCount] = {7, 9};

// What a user may change while a run is under way: greyed for its length.
constexpr int kLockedDuringRun[] = {IDC_NEW_ITEM, IDC_DELETE_ALL, IDC_SEARCH_MAX, IDC_RANGE, IDC_MANUAL, IDC_AUTO};

// Index of the first record in use, or -1. A deleted first record is passed
// over: the list's first row shows the first record in use.
int FirstRecordInUse(const ItemStore& items) {
    const ItemRecord* records = items.Records();
    if (records == nullptr) return -1;
    for (int i = 0; i < items.Count(); ++i)
        if (records[i].inUse != 0) return i;
    return -1;
}

// The keys of the services some engine uses, looked up here on the window's
// thread so that a prompt for one has a window to belong to.
ApiKeys KeysForRun(const search::SourceSettings& sources, bool mayPrompt) {
    ApiKeys keys;
    std::optional<search::ApiService> asked;  // asked once per service, found or not
    for (search::ResultSource source : {sources.yahoo, sources.google}) {
        const std::optional<search::ApiService> service = search::ServiceOf(source);
        if (!service || service == asked) continue;
        asked = service;
        if (ApiKeyHasLogin(*service)) {
            if (std::optional<ApiLoginKey> pair = ApiLoginKeyFor(*service, mayPrompt)) {
                keys.dataForSeoLogin = std::move(pair->login);
                keys.Of(*service) = std::move(pair->key);
            }
        } else {
            keys.Of(*service) = ApiKeyFor(*service, mayPrompt);
        }
    }
    return keys;
}

}  // namespace

bool CmolvarDlg::RunUnderWay() const { return runArmed_ || run_ != nullptr; }

void CmolvarDlg::OnRun() {
    if (RunUnderWay()) return;
    // Checked before any button changes: with no item there is nothing to search.
    const int first = FirstRecordInUse(items_);
    if (first < 0) {
        ShowMessage(*this, MessageId::NoItemToSearch);
        return;
    }
    RunItem item;
    item.recordIndex = first;
    item.row = 0;
    ArmRun(RunKind::FirstItem, {item});
}

// Every row of the list, top to bottom, that shows a record.
std::vector<RunItem> CmolvarDlg::QueueOfAllRows() {
    std::vector<RunItem> queue;
    const int rows = ListGetItemCount(IDC_ITEM_LIST);
    for (int row = 0; row < rows; ++row) {
        RunItem item;
        item.recordIndex = items_.RecordOfRow(row);
        item.row = row;
        if (item.recordIndex >= 0) queue.push_back(item);
    }
    return queue;
}

void CmolvarDlg::OnRunAll() {
    if (RunUnderWay()) return;
    std::vector<RunItem> queue = QueueOfAllRows();
    if (!queue.empty()) ArmRun(RunKind::ManyItems, std::move(queue));
}

void CmolvarDlg::OnRunSelected() {
    if (RunUnderWay()) return;
    std::vector<RunItem> queue;
    for (int row = ListGetNextSelected(IDC_ITEM_LIST, -1); row >= 0; row = ListGetNextSelected(IDC_ITEM_LIST, row)) {
        RunItem item;
        item.recordIndex = items_.RecordOfRow(row);
        item.row = row;
        if (item.recordIndex >= 0) queue.push_back(item);
    }
    if (!queue.empty()) ArmRun(RunKind::ManyItems, std::move(queue));
}

void CmolvarDlg::ArmRun(RunKind kind, std::vector<RunItem> queue, bool automatic) {
    RunDate = platform::CurrentTime();
    runKind_ = kind;
    runAutomatic_ = automatic;
    runQueue_ = std::move(queue);
    runArmed_ = true;
    EnableDlgItem(IDC_RUN, false);
    EnableDlgItem(IDC_STOP, true);
    for (std::size_t k = 0; k < std::size(kLockedDuringRun); ++k) {
        lockedEnabled_[k] = IsDlgItemEnabled(kLockedDuringRun[k]);
        EnableDlgItem(kLockedDuringRun[k], false);
    }
    StopRequested = 0;
    SetTimer(TIMER_RUN, TIMER_RUN_MS);
}

void CmolvarDlg::OnStop() {
    StopRequested = 1;
    EnableDlgItem(IDC_STOP, false);
    if (run_) run_->RequestStop();
}

void CmolvarDlg::OnRunTimer() {
    if (runArmed_) {
        runArmed_ = false;
        // A stop before the timer fired: no request is made and no file is touched.
        if (StopRequested || RunRankSearch() < 0) {
            KillTimer(TIMER_RUN);
            EndRun();
            if (runAutomatic_) {
                RunReport end;
                end.kind = RunReport::RunEnd;
                end.stopped = true;
                FinishAutomaticRun(end);
                return;
            }
            ShowMessage(*this, MessageId::RunStopped);
        }
        return;
    }
    if (!run_) {
        KillTimer(TIMER_RUN);
        return;
    }
    for (RunReport& report : run_->TakeReports()) {
        if (report.kind == RunReport::RunEnd) {
            FinishRun(report);
            return;
        }
        ShowRunReport(report);
    }
}

int CmolvarDlg::RunRankSearch() {
    LastRunOutcome = RankSearchOutcome{};
    SearchToMax = IsDlgButtonChecked(IDC_SEARCH_MAX) == BST_CHECKED ? 1 : 0;
    char rangeText[2048];
    GetDlgItemText(IDC_RANGE, rangeText, sizeof rangeText);
    SearchRange = platform::DecimalValue(rangeText);

    // The records are taken as they are now: nothing may change them until the run ends.
    std::vector<RunItem> queue = std::move(runQueue_);
    runQueue_.clear();
    for (RunItem& item : queue) {
        if (item.recordIndex < 0 || item.recordIndex >= items_.Count()) return -1;
        item.record = items_.Records()[item.recordIndex];
    }
    if (queue.empty()) return -1;

    ItemRunSettings settings;
    settings.internetLibrary = InternetLibrary;
    settings.folder = ProgramDir;
    settings.runDate = RunDate;
    settings.options = {SearchToMax != 0, SearchRange};
    settings.filesPerItem = runKind_ == RunKind::ManyItems;
    settings.intervalSeconds = ItemInterval;
    settings.sources = ReadResultSources();
    // Nobody is there to answer a prompt during an automatic run.
    settings.keys = KeysForRun(settings.sources, !runAutomatic_);
    settings.readPreviousRuns = runAutomatic_;
    settings.automatic = runAutomatic_;
    run_ = std::make_unique<ItemRun>(std::move(settings), std::move(queue));
    if (runKind_ == RunKind::ManyItems) {
        runCaption_ = Impl() ? Impl()->GetCaption() : std::string();
        ProgressSetPos(IDC_PROGRESS, 0);
    }
    run_->Start();
    return 0;
}

// A report shown: the cells of the item's row, the bar, and in a run of
// several items the caption. The bar of a run of several items covers the
// whole run: each engine of each item an equal share, filled as its pages go.
void CmolvarDlg::ShowRunReport(const RunReport& report) {
    const RunItem& item = run_->Items()[static_cast<std::size_t>(report.position)];
    const bool many = runKind_ == RunKind::ManyItems;
    switch (report.kind) {
        case RunReport::ItemStart:
            runEngineShown_ = -1;
            break;
        case RunReport::Progress:
            if (!many) {
                ProgressSetPos(IDC_PROGRESS, report.value);
                break;
            }
            {
                const long long slots = static_cast<long long>(run_->Items().size()) * kEngineCount;
                const long long slot = static_cast<long long>(report.position) * kEngineCount + report.engine;
                const int within = report.value < 0 ? 0 : (report.value > 100 ? 100 : report.value);
                ProgressSetPos(IDC_PROGRESS, static_cast<int>((slot * 100 + within) / slots));
            }
            if (runEngineShown_ != report.engine) {
                runEngineShown_ = report.engine;
                char caption[512];
                std::snprintf(caption, sizeof caption, "%s %d/%d %s", runCaption_.c_str(), report.position + 1,
                              static_cast<int>(run_->Items().size()), EngineRowOf(report.engine).displayName);
                SetWindowText(caption);
            }
            break;
        case RunReport::TotalHits:
            // Kept to be put back should the engine be stopped before it ends.
            {
                char before[256];
                ListGetItemText(IDC_ITEM_LIST, item.row, kTotalColumn[report.engine], before, sizeof before);
                runTotalBefore_[report.engine] = before;
            }
            ListSetItemText(IDC_ITEM_LIST, item.row, kTotalColumn[report.engine], report.text.c_str());
            break;
        case RunReport::Rank:
            ListSetItemText(IDC_ITEM_LIST, item.row, kRankColumn[report.engine], report.text.c_str());
            break;
        case RunReport::ItemEnd:
            for (int e = 0; e < kEngineCount; ++e) {
                const EngineOutcome& engine = report.outcome.engines[e];
                if (engine.stopped) {
                    if (engine.totalFound)
                        ListSetItemText(IDC_ITEM_LIST, item.row, kTotalColumn[e], runTotalBefore_[e].c_str());
                    continue;
                }
                items_.Records()[item.recordIndex].lastRank[e] = engine.rank;
            }
            LastRunOutcome = report.outcome;
            if (runAutomatic_) CountAutomaticItem(report);
            break;
        case RunReport::RunEnd:
            break;
    }
}

void CmolvarDlg::EndRun() {
    runArmed_ = false;
    runQueue_.clear();
    if (run_) {
        run_->Join();
        run_.reset();
    }
    if (runKind_ == RunKind::ManyItems && !runCaption_.empty()) SetWindowText(runCaption_.c_str());
    runCaption_.clear();
    EnableDlgItem(IDC_STOP, false);
    // Execute comes back after every run, whatever its end.
    EnableDlgItem(IDC_RUN, true);
    for (std::size_t k = 0; k < std::size(kLockedDuringRun); ++k) EnableDlgItem(kLockedDuringRun[k], lockedEnabled_[k]);
}

void CmolvarDlg::FinishRun(const RunReport& end) {
    KillTimer(TIMER_RUN);
    EndRun();
    // Nobody need be there for an automatic run: its end is a notice, not a box.
    if (runAutomatic_) {
        FinishAutomaticRun(end);
        return;
    }
    // The problems, then what the user can do about their kinds.
    std::vector<std::string> lines = EndMessageLines(end.problems);
    for (std::string& hint : EndMessageHints(end.problems)) lines.push_back(std::move(hint));
    if (end.stopped) {
        std::string text = MessageText(MessageId::RunStopped);
        for (const std::string& line : lines) text += "\r\n" + line;
        ShowMessage(*this, MessageId::RunStopped, text.c_str());
        return;
    }
    if (lines.empty()) {
        ShowMessage(*this, MessageId::RunFinished);
        return;
    }
    // A run that met failures never claims success.
    std::string text = MessageText(MessageId::RunFinishedWithProblems);
    for (const std::string& line : lines) text += "\r\n" + line;
    ShowMessage(*this, MessageId::RunFinishedWithProblems, text.c_str());
}

// Closing the window stops a run first; the items it finished have their files and history lines.
void CmolvarDlg::StopRunForClose() {
    if (!run_) return;
    run_->RequestStop();
    run_->Join();
    KillTimer(TIMER_RUN);
    run_.reset();
    if (runAutomatic_) WriteAutomaticRunResult(AutomaticRunResult::Stopped);
    runAutomatic_ = false;
}
