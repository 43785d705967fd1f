// A run over a queue of items: each item's rank search in turn on a thread of
// its own, the wait between items, the stop request, each item's history
// lines. The window never blocks on it: the run leaves its reports in a
// mailbox the window empties from its run timer, and only the window touches
// controls.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "items/item_record.h"
#include "platform/system/libraries.h"
#include "search/engines.h"
#include "search/page_fetch.h"
#include "search/rank_history.h"
#include "search/rank_rules.h"
#include "search/rank_search.h"
#include "search/result_source.h"
#include "search/source_settings.h"

// One item of the queue: the record's place in the store, its list row and
// its number. The record itself is read when the item's turn comes.
struct RunItem {
    std::int32_t recordIndex = -1;
    int row = -1;
    std::int32_t number = 0;
};

// Gives the record at `recordIndex` as it is now, on the run's thread; false
// when there is none there, or it is deleted: that item is passed over. The
// store stays in place for the run's length (what changes it is refused).
using RunRecordSource = std::function<bool(std::int32_t recordIndex, ItemRecord* record)>;

struct ItemRunSettings {
    platform::LibraryHandle internetLibrary = nullptr;
    std::string folder;  // the program's folder, ending in the path separator
    std::int64_t runDate = 0;
    RankSearchOptions options{};
    // Each item's lines go to its own files, and its problem lines carry its
    // number; otherwise (the first item alone) the day's files.
    bool filesPerItem = false;
    int intervalSeconds = 0;  // the wait between two items
    FetchTimeouts timeouts;   // the limits of every page of the run
    // Where each engine's pages come from, and the keys of the services some
    // engine uses, looked up before the run (a key is never looked up on its thread).
    search::SourceSettings sources;
    ApiKeys keys;
    // Each item's previous run is read from the history before the first
    // search, for the end's count of ranks that moved.
    bool readPreviousRuns = false;
    // Started by the schedule: nothing may ask the user anything.
    bool automatic = false;
    // The rival hosts whose places each engine's line of the competitors file
    // gives; none: that file is not written.
    std::vector<std::string> rivals;
};

// What the run tells the window, in the order it happened.
struct RunReport {
    enum Kind {
        ItemStart,  // the item at `position` is being searched
        Progress,   // `value`: the engine's bar position as the search gives it
        TotalHits,  // `text`: the digits read
        EngineEnd,  // `shown`: what the engine's search came to
        ItemEnd,    // `outcome`: what the item's search came to
        RunEnd,     // `stopped`, and `problems`: what the end message tells
    };
    Kind kind = ItemStart;
    int position = 0;  // the item's place in the queue
    Engine engine = EngineYahoo;
    int value = 0;
    std::string text;
    ShownOutcome shown;
    RankSearchOutcome outcome;
    LastRunCells previous;  // ItemEnd, with readPreviousRuns: the item's run before this one
    bool stopped = false;
    // In a run of several items each carries its item's number.
    std::vector<RunProblem> problems;
};

class ItemRun {
public:
    ItemRun(ItemRunSettings settings, std::vector<RunItem> items, RunRecordSource records);
    // Stops the run and waits for its thread.
    ~ItemRun();
    ItemRun(const ItemRun&) = delete;
    ItemRun& operator=(const ItemRun&) = delete;

    const std::vector<RunItem>& Items() const { return items_; }
    // Starts the thread; false when none could be had (the run then ends at once, stopped).
    bool Start();
    // The page under way is abandoned, the wait between items cut short, and
    // no further item asked for.
    void RequestStop();
    // The reports left since the last call, oldest first.
    std::vector<RunReport> TakeReports();
    // Waits for the thread to end.
    void Join();

private:
    void Work();
    void Post(RunReport report);
    // False when the stop request came first.
    bool WaitBetweenItems();

    ItemRunSettings settings_;
    std::vector<RunItem> items_;
    RunRecordSource records_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable stopSignal_;
    std::vector<RunReport> reports_;
    std::thread thread_;
};

// The lines of an end message: at most `limit`, then one line saying how many
// more there were.
std::vector<std::string> EndMessageLines(const std::vector<RunProblem>& problems, std::size_t limit = 20);
