// The runs of the main window: Execute's run of the list's first item, the
// runs of every item and of the selected rows, and the daily automatic run;
// one at a time. A run is armed, started on the run timer with the settings
// the window gives it, and shown as its reports come: the store takes each
// engine's outcome and the list shows it. The automatic run's counts are kept
// as its items end.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/item_list_view.h"
#include "items/item_store.h"
#include "platform/ui/dialog.h"
#include "run/item_run.h"
#include "run/rank_moves.h"

constexpr UINT_PTR TIMER_RUN = 2;
constexpr UINT TIMER_RUN_MS = 10;

class ItemRuns {
public:
    // The list's first item to the day's files, or each item to its own.
    enum class Kind { FirstItem, ManyItems };

    ItemRuns(CDialog& window, ItemStore& store, ItemListView& list) : window_(window), store_(store), list_(list) {}
    ~ItemRuns();
    ItemRuns(const ItemRuns&) = delete;
    ItemRuns& operator=(const ItemRuns&) = delete;

    // Armed or running: what changes the items or the run is refused meanwhile.
    bool UnderWay() const { return armed_ || run_ != nullptr; }
    bool Armed() const { return armed_; }
    // The run armed, under way or last ended was started by the schedule:
    // nobody may be there, so nothing may prompt and no box is shown.
    bool Automatic() const { return automatic_; }
    Kind RunKind() const { return kind_; }
    // How deep the run started last looked (to the full depth for one that never started).
    const RankSearchOptions& Options() const { return options_; }
    // The run's counts so far (the moves only in an automatic run), and its start.
    const AutomaticTally& Tally() const { return tally_; }
    std::int64_t Started() const { return runDate_; }
    // The item being searched (from 1; 0 before the first) and the run's items.
    int Position() const { return position_; }
    int ItemCount() const { return itemCount_; }

    // Arms a run of `queue`: the commands that would change the items are
    // greyed for its length, and the run timer set.
    void Arm(Kind kind, std::vector<RunItem> queue, bool automatic);
    // 停止: the page under way is abandoned and no further item asked for.
    void RequestStop();
    bool StopRequested() const { return stopRequested_; }
    // Starts the armed run on its thread with `settings` (the run's date,
    // files and the automatic run's needs are filled in here); false when a
    // stop came first or there is nothing to run: the run has then ended.
    bool Start(ItemRunSettings settings);
    // Ends an armed run that was not started.
    void Cancel();
    // Shows the reports left since the last call: the cells of the item's
    // row, the bar and, in a run of several items, the caption. The run's end
    // report once it ended; the commands are back then.
    std::optional<RunReport> ShowReports();
    // Closing the window: stops a run under way and waits for it; the items
    // it finished keep their files and history lines. True when it was automatic.
    bool StopForClose();

private:
    void Show(const RunReport& report);
    void End();

    CDialog& window_;
    ItemStore& store_;
    ItemListView& list_;
    Kind kind_ = Kind::FirstItem;
    bool armed_ = false;
    bool automatic_ = false;
    bool stopRequested_ = false;
    std::int64_t runDate_ = 0;
    std::vector<RunItem> queue_;
    std::unique_ptr<ItemRun> run_;
    std::string caption_;
    int engineShown_ = -1;
    int position_ = 0;
    RankSearchOptions options_{true, 0};
    int itemCount_ = 0;
    bool lockedEnabled_[6] = {};
    AutomaticTally tally_;
};
