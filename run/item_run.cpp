#include "run/item_run.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/system/temporary_files.h"
#include "res/run_texts.h"
#include "search/competitor_history.h"
#include "search/page_fetch.h"
#include "search/problem_lines.h"
#include "search/rank_history.h"
#include "search/result_files.h"

namespace {

// The search's reports as the run's, with the item's place and the engine
// under way: the engines go in order, and each ends with its rank.
class ReportingObserver : public RankSearchObserver {
public:
    using PostFn = void (*)(void* run, RunReport report);
    // Each engine that ends writes its history line at once: a run killed
    // during the next engine leaves the record a stop there leaves.
    ReportingObserver(int position, PostFn post, void* run, const std::string& historyPath,
                      const std::string& competitorsPath, std::int64_t runDate, const ItemRecord& item)
        : position_(position),
          post_(post),
          run_(run),
          historyPath_(historyPath),
          competitorsPath_(competitorsPath),
          runDate_(runDate),
          item_(item) {}

    // Some engine's line could not be written.
    bool HistoryFailed() const { return historyFailed_; }
    bool CompetitorsFailed() const { return competitorsFailed_; }

    void OnProgress(int value) override {
        RunReport r = Report(RunReport::Progress);
        r.value = value;
        post_(run_, std::move(r));
    }
    void OnTotalHits(Engine engine, const std::string& digits) override {
        RunReport r = Report(RunReport::TotalHits);
        r.engine = engine;
        r.text = digits;
        post_(run_, std::move(r));
    }
    void OnEngineEnd(Engine engine, const EngineOutcome& outcome) override {
        if (!AppendEngineHistory(historyPath_, runDate_, item_, engine, outcome)) historyFailed_ = true;
        if (!AppendEngineCompetitors(competitorsPath_, runDate_, item_, engine, outcome)) competitorsFailed_ = true;
        RunReport r = Report(RunReport::EngineEnd);
        r.engine = engine;
        r.shown = outcome.Shown();
        post_(run_, std::move(r));
        ended_ = static_cast<int>(engine) + 1;
    }
    void OnProblem(const RunProblem&) override {}  // shown together at the run's end
    void PumpPaint() override {}                   // the window paints on its own thread

private:
    RunReport Report(RunReport::Kind kind) const {
        RunReport r;
        r.kind = kind;
        r.position = position_;
        // Past the last engine the progress is the item's end, counted to its last engine.
        r.engine = static_cast<Engine>(ended_ < kEngineCount ? ended_ : kEngineCount - 1);
        return r;
    }

    int position_;
    PostFn post_;
    void* run_;
    const std::string& historyPath_;
    const std::string& competitorsPath_;
    std::int64_t runDate_;
    const ItemRecord& item_;
    bool historyFailed_ = false;
    bool competitorsFailed_ = false;
    int ended_ = 0;  // engines that ended so far
};

}  // namespace

ItemRun::ItemRun(ItemRunSettings settings, std::vector<RunItem> items, RunRecordSource records)
    : settings_(std::move(settings)), items_(std::move(items)), records_(std::move(records)) {}

ItemRun::~ItemRun() {
    RequestStop();
    Join();
}

bool ItemRun::Start() {
    try {
        thread_ = std::thread([this] { Work(); });
        return true;
    } catch (const std::system_error&) {
        RunReport end;
        end.kind = RunReport::RunEnd;
        end.stopped = true;
        Post(std::move(end));
        return false;
    }
}

void ItemRun::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    stopSignal_.notify_all();
}

std::vector<RunReport> ItemRun::TakeReports() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RunReport> out;
    out.swap(reports_);
    return out;
}

void ItemRun::Join() {
    if (thread_.joinable()) thread_.join();
}

void ItemRun::Post(RunReport report) {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back(std::move(report));
}

bool ItemRun::WaitBetweenItems() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopSignal_.wait_for(lock, std::chrono::seconds(settings_.intervalSeconds), [this] { return stop_.load(); });
    return !stop_;
}

void ItemRun::Work() {
    const std::string historyPath = settings_.folder + kHistoryFileName;
    const std::string competitorsPath = settings_.folder + kCompetitorsFileName;
    std::vector<RunProblem> problems;
    bool stopped = false;
    std::vector<LastRunCells> previous;
    if (settings_.readPreviousRuns) {
        std::vector<HistoryItemKey> keys;
        keys.reserve(items_.size());
        ItemRecord record;
        for (const RunItem& item : items_) {
            // An item without a record has no previous run: its key matches no line.
            if (records_(item.recordIndex, &record)) {
                keys.push_back(HistoryKeyOf(record));
            } else {
                keys.emplace_back();
            }
        }
        // An unreadable history leaves every item without a previous run.
        // The run before is the last one written up to this run's start.
        if (!ReadLastRuns(historyPath, keys, &previous, nullptr, settings_.runDate)) previous.clear();
    }
    // One session for the whole run: one connection to each server, kept open between items.
    const Internet internet(OpenInternet(settings_.internetLibrary, settings_.timeouts));
    // The services' spending over the whole run, counted beside the settings.
    search::ServiceSpend spend(settings_.folder + kUsageFileName, settings_.sources);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // The engines are spared a burst: the first item starts at once.
        if (stop_ || (i > 0 && settings_.intervalSeconds > 0 && !WaitBetweenItems())) {
            stopped = true;
            break;
        }
        const RunItem& item = items_[i];
        const int position = static_cast<int>(i);
        // Read now, not when the run was queued: the item is searched as it stands.
        ItemRecord record;
        if (!records_(item.recordIndex, &record)) continue;
        RunReport start;
        start.kind = RunReport::ItemStart;
        start.position = position;
        Post(std::move(start));

        ResultFileNames names = settings_.filesPerItem
                                    ? ItemResultFiles(settings_.folder.c_str(), settings_.runDate, record.number)
                                    : DayResultFiles(settings_.folder.c_str(), settings_.runDate);
        // Each file's bytes reach the disk before it takes its name; the
        // folder's entries are synced once, when the item's engines are done.
        names.folderSyncedByCaller = true;
        ReportingObserver observer(
            position, [](void* run, RunReport r) { static_cast<ItemRun*>(run)->Post(std::move(r)); }, this, historyPath,
            competitorsPath, settings_.runDate, record);
        RankSearch search(settings_.internetLibrary, names);
        search.SetStopFlag(&stop_);
        search.SetInternet(internet.get());
        search.SetSources(settings_.sources, settings_.keys);
        search.SetSpend(&spend);
        search.SetRivals(settings_.rivals);
        RankSearchOutcome outcome = search.Run(record, settings_.options, observer);
        platform::SyncFolderOf(names.day[0]);

        // The engines that ended are remembered, even of an item stopped midway.
        if (observer.HistoryFailed()) {
            RunProblem problem;
            problem.kind = ProblemKind::HistoryNotWritten;
            problem.path = historyPath;
            outcome.problems.push_back(std::move(problem));
        }
        if (observer.CompetitorsFailed()) {
            RunProblem problem;
            problem.kind = ProblemKind::HistoryNotWritten;
            problem.path = competitorsPath;
            outcome.problems.push_back(std::move(problem));
        }
        // An item stopped midway has no lines of its own in the end message.
        if (outcome.stopped) {
            stopped = true;
        } else {
            for (RunProblem problem : outcome.problems) {
                if (settings_.filesPerItem) problem.itemNumber = record.number;
                problems.push_back(std::move(problem));
            }
        }
        RunReport end;
        end.kind = RunReport::ItemEnd;
        end.position = position;
        end.outcome = std::move(outcome);
        if (i < previous.size()) end.previous = std::move(previous[i]);
        Post(std::move(end));
    }
    RunReport end;
    end.kind = RunReport::RunEnd;
    end.stopped = stopped;
    end.problems = std::move(problems);
    Post(std::move(end));
}

std::vector<std::string> EndMessageLines(const std::vector<RunProblem>& problems, std::size_t limit) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < problems.size() && i < limit; ++i) out.push_back(ProblemLine(problems[i]));
    if (problems.size() <= limit) return out;
    char more[64];
    std::snprintf(more, sizeof more, RunText(RunTextId::MoreProblems), static_cast<int>(problems.size() - limit));
    out.emplace_back(more);
    return out;
}
