#include "app/remembered_cells.h"

#include <system_error>
#include <utility>

#include "platform/ui/dialog.h"

namespace {
constexpr int kTotalColumn[kEngineCount] = {6, 8};
constexpr int kRankColumn[kEngineCount] = {7, 9};
}  // namespace

void RememberedCells::Start(const std::string& historyPath, std::vector<HistoryItemKey> rowKeys) {
    Stop();
    keys_ = std::move(rowKeys);
    active_ = true;
    auto read = [this, historyPath] {
        read_ = ReadLastRuns(historyPath, keys_, &cells_, &cancel_);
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

bool RememberedCells::WriteSome(CDialog& window, int listId, std::size_t rows) {
    if (!active_) return false;
    if (!done_.load(std::memory_order_acquire)) return true;
    if (thread_.joinable()) thread_.join();
    // A history that cannot be read shows as none; a list emptied since the
    // load has no rows for these cells.
    if (!read_ || static_cast<std::size_t>(window.ListGetItemCount(listId)) != cells_.size()) {
        Stop();
        return false;
    }
    char shown[2][64];
    for (std::size_t n = 0; n < rows && next_ < cells_.size(); ++n, ++next_) {
        const LastRunCells& cells = cells_[next_];
        const int row = static_cast<int>(next_);
        for (int e = 0; e < kEngineCount; ++e) {
            if (!cells.found[e]) continue;
            window.ListGetItemText(listId, row, kTotalColumn[e], shown[0], static_cast<int>(sizeof shown[0]));
            window.ListGetItemText(listId, row, kRankColumn[e], shown[1], static_cast<int>(sizeof shown[1]));
            if (shown[0][0] != '\0' || shown[1][0] != '\0') continue;
            window.ListSetItemText(listId, row, kTotalColumn[e], cells.total[e].c_str());
            window.ListSetItemText(listId, row, kRankColumn[e], cells.rank[e].c_str());
        }
    }
    if (next_ < cells_.size()) return true;
    Stop();
    return false;
}
