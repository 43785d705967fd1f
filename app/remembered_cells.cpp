#include "app/remembered_cells.h"

#include <system_error>
#include <utility>

#include "platform/base/clock.h"

void RememberedCells::Start(const std::string& historyPath, std::vector<HistoryItemKey> rowKeys) {
    Stop();
    keys_ = std::move(rowKeys);
    active_ = true;
    // A line dated after the load (a clock that was ahead) is no item's last run.
    const std::int64_t now = platform::CurrentTime();
    auto read = [this, historyPath, now] {
        read_ = ReadLastRuns(historyPath, keys_, &cells_, &cancel_, now);
        done_.store(true, std::memory_order_release);
    };
    try {
        thread_ = std::thread(read);
    } catch (const std::system_error&) {
        read();  // no thread to be had: read here, at once
    }
}

void RememberedCells::Stop() {
    cancel_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
    cancel_.store(false, std::memory_order_relaxed);
    done_.store(false, std::memory_order_relaxed);
    active_ = false;
    read_ = false;
    next_ = 0;
    // The memory of a long list goes back now, not at the next load.
    std::vector<HistoryItemKey>().swap(keys_);
    std::vector<LastRunCells>().swap(cells_);
}

bool RememberedCells::PutSome(ItemStore& store, std::size_t rows,
                              const std::function<void(int row, int engine)>& shown) {
    if (!active_) return false;
    if (!done_.load(std::memory_order_acquire)) return true;
    if (thread_.joinable()) thread_.join();
    // A history that cannot be read shows as none; a list emptied since the
    // load has no rows for these outcomes.
    if (!read_ || store.RowCount() != cells_.size()) {
        Stop();
        return false;
    }
    for (std::size_t n = 0; n < rows && next_ < cells_.size(); ++n, ++next_) {
        const LastRunCells& cells = cells_[next_];
        const int row = static_cast<int>(next_);
        const std::int32_t record = store.RecordOfRow(row);
        ItemOutcomes outcomes = store.OutcomesOf(record);
        bool changed[kEngineCount] = {};
        for (int e = 0; e < kEngineCount; ++e) {
            if (!cells.found[e] || outcomes.engines[e].known) continue;
            outcomes.engines[e] = cells.Outcome(e);
            outcomes.previous[e] = cells.PreviousOutcome(e);
            changed[e] = true;
        }
        // A run since the load ran later than any line read.
        if (outcomes.lastRun == 0) {
            outcomes.lastRun = HistoryMinuteOf(cells.lastRunTime);
            if (outcomes.lastRun != 0) changed[0] = true;
        }
        if (!changed[0] && !changed[1]) continue;
        store.SetRemembered(record, outcomes);
        for (int e = 0; e < kEngineCount; ++e)
            if (changed[e]) shown(row, e);
    }
    if (next_ < cells_.size()) return true;
    Stop();
    return false;
}
