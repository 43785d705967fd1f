// Each item's last run on both engines as the history file remembers it:
// read on a second thread once the list is loaded, and put into the item
// store on the window's thread a few thousand rows at a time, so that neither
// the first picture nor the input waits for a long history.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "items/item_store.h"
#include "search/rank_history.h"

class RememberedCells {
public:
    RememberedCells() = default;
    // Stops a reading under way.
    ~RememberedCells() { Stop(); }
    RememberedCells(const RememberedCells&) = delete;
    RememberedCells& operator=(const RememberedCells&) = delete;

    // Starts reading the history file at `historyPath` for the list's rows,
    // one key per row in row order; a reading under way is dropped.
    void Start(const std::string& historyPath, std::vector<HistoryItemKey> rowKeys);
    // Drops a reading under way and what it found.
    void Stop();
    // On the window's thread, once the reading has ended: puts the outcomes
    // of up to `rows` more rows into `store` and calls `shown` for each
    // engine put there. An engine's outcome is put there only while the
    // store knows none: a run since the load has newer figures. True while
    // there is more to do.
    bool PutSome(ItemStore& store, std::size_t rows, const std::function<void(int row, int engine)>& shown);

private:
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    bool active_ = false;
    bool read_ = false;  // the file was read to its end
    std::vector<HistoryItemKey> keys_;
    std::vector<LastRunCells> cells_;
    std::size_t next_ = 0;  // the next row to write
};
