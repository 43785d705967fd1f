// The list's cells of each item's last run (検索総数 and 順位 of both
// engines), as the history file remembers them: read on a second thread once
// the list is loaded, and written into the rows on the window's thread a few
// thousand rows at a time, so that neither the first picture nor the input
// waits for a long history.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "search/rank_history.h"

class CDialog;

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
    // On the window's thread, once the reading has ended: writes the cells of
    // up to `rows` more rows of the list `listId`. An engine's two cells are
    // written only while both are empty: a run since the load has shown newer
    // figures. True while there is more to do.
    bool WriteSome(CDialog& window, int listId, std::size_t rows);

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
