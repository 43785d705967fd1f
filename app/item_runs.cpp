#include "app/item_runs.h"

#include <cstdio>
#include <iterator>
#include <utility>

#include "platform/base/clock.h"
#include "res/resource.h"
#include "search/rank_history.h"

namespace {

// What a user may change while a run is under way: greyed for its length.
constexpr int kLockedDuringRun[] = {IDC_NEW_ITEM, IDC_DELETE_ALL, IDC_SEARCH_MAX, IDC_RANGE, IDC_MANUAL, IDC_AUTO};

}  // namespace

ItemRuns::~ItemRuns() = default;

void ItemRuns::Arm(Kind kind, std::vector<RunItem> queue, bool automatic) {
    runDate_ = platform::CurrentTime();
    kind_ = kind;
    automatic_ = automatic;
    tally_ = AutomaticTally{};
    tally_.queued = static_cast<int>(queue.size());
    position_ = 0;
    options_ = RankSearchOptions{true, 0};
    itemCount_ = static_cast<int>(queue.size());
    queue_ = std::move(queue);
    armed_ = true;
    window_.EnableDlgItem(IDC_RUN, false);
    window_.EnableDlgItem(IDC_STOP, true);
    static_assert(std::size(kLockedDuringRun) == std::size(decltype(lockedEnabled_){}));
    for (std::size_t k = 0; k < std::size(kLockedDuringRun); ++k) {
        lockedEnabled_[k] = window_.IsDlgItemEnabled(kLockedDuringRun[k]);
        window_.EnableDlgItem(kLockedDuringRun[k], false);
    }
    stopRequested_ = false;
    window_.SetTimer(TIMER_RUN, TIMER_RUN_MS);
}

void ItemRuns::RequestStop() {
    stopRequested_ = true;
    window_.EnableDlgItem(IDC_STOP, false);
    if (run_) run_->RequestStop();
}

bool ItemRuns::Start(ItemRunSettings settings) {
    armed_ = false;
    // The queue names the records; the run reads each when its turn comes.
    std::vector<RunItem> queue = std::move(queue_);
    queue_.clear();
    bool runnable = !stopRequested_ && !queue.empty();
    for (RunItem& item : queue) {
        if (item.recordIndex < 0 || item.recordIndex >= store_.Count() || store_.Records() == nullptr) runnable = false;
        if (runnable) item.number = store_.Records()[item.recordIndex].number;
    }
    if (!runnable) {
        // A stop before the timer fired: no request is made and no file is touched.
        window_.KillTimer(TIMER_RUN);
        End();
        return false;
    }
    options_ = settings.options;
    settings.runDate = runDate_;
    settings.filesPerItem = kind_ == Kind::ManyItems;
    // The automatic run's counts compare each rank with the item's run before.
    settings.readPreviousRuns = automatic_;
    settings.automatic = automatic_;
    // Read on the run's thread: while the run lasts nothing moves or frees the
    // records, and the window writes only the ranks of items already done.
    const ItemStore& store = store_;
    run_ = std::make_unique<ItemRun>(std::move(settings), std::move(queue),
                                     [&store](std::int32_t index, ItemRecord* record) {
                                         if (index < 0 || index >= store.Count() || store.Records() == nullptr)
                                             return false;
                                         *record = store.Records()[index];
                                         return record->inUse != 0;
                                     });
    if (kind_ == Kind::ManyItems) {
        caption_ = window_.Impl() ? window_.Impl()->GetCaption() : std::string();
        window_.ProgressSetPos(IDC_PROGRESS, 0);
    }
    run_->Start();
    return true;
}

void ItemRuns::Cancel() {
    if (!armed_) return;
    window_.KillTimer(TIMER_RUN);
    End();
}

std::optional<RunReport> ItemRuns::ShowReports() {
    if (!run_) {
        window_.KillTimer(TIMER_RUN);
        return std::nullopt;
    }
    for (RunReport& report : run_->TakeReports()) {
        if (report.kind == RunReport::RunEnd) {
            window_.KillTimer(TIMER_RUN);
            End();
            return std::move(report);
        }
        Show(report);
    }
    return std::nullopt;
}

// The bar of a run of several items covers the whole run: each engine of
// each item an equal share, filled as its pages go.
void ItemRuns::Show(const RunReport& report) {
    const RunItem& item = run_->Items()[static_cast<std::size_t>(report.position)];
    const bool many = kind_ == Kind::ManyItems;
    switch (report.kind) {
        case RunReport::ItemStart:
            engineShown_ = -1;
            position_ = report.position + 1;
            break;
        case RunReport::Progress:
            if (!many) {
                window_.ProgressSetPos(IDC_PROGRESS, report.value);
                break;
            }
            {
                const long long slots = static_cast<long long>(run_->Items().size()) * kEngineCount;
                const long long slot = static_cast<long long>(report.position) * kEngineCount + report.engine;
                const int within = report.value < 0 ? 0 : (report.value > 100 ? 100 : report.value);
                window_.ProgressSetPos(IDC_PROGRESS, static_cast<int>((slot * 100 + within) / slots));
            }
            if (engineShown_ != report.engine) {
                engineShown_ = report.engine;
                char caption[512];
                std::snprintf(caption, sizeof caption, "%s %d/%d %s", caption_.c_str(), report.position + 1,
                              static_cast<int>(run_->Items().size()), EngineRowOf(report.engine).displayName);
                window_.SetWindowText(caption);
            }
            break;
        case RunReport::TotalHits:
            list_.ShowTotal(list_.RowOfRecord(item.recordIndex), report.engine, report.text);
            break;
        case RunReport::EngineEnd:
            store_.SetRunOutcome(item.recordIndex, report.engine, report.shown,
                                 HistoryMinuteOf(HistoryDateTime(runDate_)));
            list_.ShowOutcome(list_.RowOfRecord(item.recordIndex), report.engine);
            break;
        case RunReport::ItemEnd:
            for (int e = 0; e < kEngineCount; ++e) {
                const EngineOutcome& engine = report.outcome.engines[e];
                // An engine stopped before its end shows what the store held before.
                if (engine.stopped) {
                    list_.ShowOutcome(list_.RowOfRecord(item.recordIndex), e);
                    continue;
                }
                store_.Records()[item.recordIndex].lastRank[e] = engine.RecordRank();
            }
            {
                // Every run's tally counts its ranks found; the automatic run's notice also names falls.
                char title[kItemTextSize];
                CopyField(title, sizeof title, store_.Records()[item.recordIndex].title);
                tally_.Add(item.number, report.outcome, report.previous, title);
            }
            break;
        case RunReport::RunEnd:
            break;
    }
}

void ItemRuns::End() {
    armed_ = false;
    queue_.clear();
    if (run_) {
        run_->Join();
        run_.reset();
    }
    if (kind_ == Kind::ManyItems && !caption_.empty()) window_.SetWindowText(caption_.c_str());
    caption_.clear();
    window_.EnableDlgItem(IDC_STOP, false);
    // Execute comes back after every run, whatever its end.
    window_.EnableDlgItem(IDC_RUN, true);
    for (std::size_t k = 0; k < std::size(kLockedDuringRun); ++k)
        window_.EnableDlgItem(kLockedDuringRun[k], lockedEnabled_[k]);
}

bool ItemRuns::StopForClose() {
    if (!run_) return false;
    run_->RequestStop();
    run_->Join();
    window_.KillTimer(TIMER_RUN);
    run_.reset();
    const bool automatic = automatic_;
    automatic_ = false;
    return automatic;
}
