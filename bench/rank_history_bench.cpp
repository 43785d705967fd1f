// The window 「順位の推移」 over a history file of 10,000 lines, all of one item
// (the most a window ever shows): reading and parsing the file, building the
// chart and the table, and the whole opening of the window on the headless
// backend. The goal is an opening under 0.2 s; the counter `goal_ratio` is
// the opening's time over that goal.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/history_dlg.h"
#include "bench/large_item_history.h"
#include "platform/base/codepage932.h"
#include "platform/headless/headless_backend.h"
#include "platform/system/file_bytes.h"
#include "platform/ui/chart.h"
#include "res/dialog_templates.h"
#include "search/rank_history.h"
#include "search/rank_history_view.h"

namespace fs = std::filesystem;
using platform::Sjis;
using platform::headless::HeadlessBackend;

namespace {

constexpr int kLines = 10000;
constexpr double kGoalSeconds = 0.2;

// Two runs a day for 2,500 days, both engines each: every kind of rank and
// state, a keyword change every 500 days.
std::string HistoryBytes() {
    std::string bytes = HistoryHeaderLine();
    const std::int32_t first = platform::DayNumber(2020, 1, 1);
    for (int run = 0; run < kLines / 2; ++run) {
        const platform::CivilDate d = platform::DateOfDay(first + run / 2);
        char when[32];
        std::snprintf(when, sizeof when, "%04d/%02d/%02d %02d:00", d.year, d.month, d.day, run % 2 ? 18 : 9);
        for (int e = 0; e < kEngineCount; ++e) {
            HistoryLine line;
            line.dateTime = when;
            line.itemNumber = "0000001";
            line.title = Sjis("対象ページ、説明つき");
            line.url = "www.example.co.jp/products/index.html";
            line.keywords[0] = Sjis("検索");
            line.keywords[1] = "seo" + std::to_string(run / 1000);
            line.engine = static_cast<Engine>(e);
            line.total = std::to_string(1000000 + run * 7);
            const int pick = (run * 7 + e * 3) % 23;
            line.rank = pick == 0   ? "-"
                        : pick == 1 ? Sjis("エラー")
                                    : std::to_string(pick * 4) + (pick == 2 ? "?" : "");
            line.state = pick == 1 ? Sjis("Google 11～20件目：HTTP 503") : Sjis("正常");
            bytes += FormatHistoryLine(line);
        }
    }
    return bytes;
}

class HistoryFile {
public:
    HistoryFile() {
        dir_ = fs::temp_directory_path() / ("kovantis-bench-history-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        path_ = (dir_ / kHistoryFileName).string();
        bytes_ = HistoryBytes();
        std::ofstream(path_, std::ios::binary) << bytes_;
    }
    ~HistoryFile() { fs::remove_all(dir_); }
    const std::string& Path() const { return path_; }
    const std::string& Bytes() const { return bytes_; }

private:
    fs::path dir_;
    std::string path_, bytes_;
};

const HistoryFile& File() {
    static const HistoryFile file;
    return file;
}

void BM_ReadAndParseHistory(benchmark::State& state) {
    std::size_t runs = 0;
    for (auto _ : state) {
        std::vector<HistoryRun> parsed;
        ReadHistory(File().Path(), &parsed);
        runs = parsed.size();
        benchmark::DoNotOptimize(parsed.data());
    }
    state.counters["lines"] = static_cast<double>(runs);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().Bytes().size()));
}
BENCHMARK(BM_ReadAndParseHistory)->Unit(benchmark::kMillisecond);

void BM_BuildItemHistory(benchmark::State& state) {
    const std::vector<HistoryRun> runs = ParseHistory(File().Bytes());
    std::size_t points = 0;
    for (auto _ : state) {
        const ItemHistory shown = BuildItemHistory(runs, 1, "www.example.co.jp/products/index.html");
        points = 0;
        for (const auto& s : shown.series) points += s.points.size();
        benchmark::DoNotOptimize(shown.rows.size());
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_BuildItemHistory)->Unit(benchmark::kMillisecond);

// From the menu command to the window's content: the file read, the chart
// and all 10,000 rows handed to the window.
void BM_OpenHistoryWindow(benchmark::State& state) {
    platform::SetProgramResources(&res::Resources());
    std::size_t rows = 0;
    for (auto _ : state) {
        HeadlessBackend ui;
        platform::SetBackend(&ui);
        // No step queued: the window closes as soon as it is up.
        CHistoryDlg dlg(File().Path(), "0000001", Sjis("対象ページ"), "www.example.co.jp/products/index.html");
        dlg.DoModal();
        rows = dlg.Shown().rows.size();
        platform::SetBackend(nullptr);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["goal_ratio"] = benchmark::Counter(static_cast<double>(state.iterations()) * kGoalSeconds,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenHistoryWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// A history of 200 MB kept by 2,000 items: the window of one item reads the
// whole file block by block and keeps that item's lines alone. The goal is at
// most 1 s per 100 MB (`goal_ratio` is the time over it) and memory that goes
// with the item's lines, not the file (`peak_rss_growth_mb`, the process's
// peak resident size gained while the window opened).
class LargeHistoryFile {
public:
    static constexpr std::size_t kBytes = 200u << 20;
    static constexpr int kItems = 2000;
    LargeHistoryFile() {
        dir_ = fs::temp_directory_path() / ("kovantis-bench-large-history-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        path_ = (dir_ / kHistoryFileName).string();
        std::ofstream out(path_, std::ios::binary);
        out << HistoryHeaderLine();
        HistoryLine line;
        line.title = Sjis("対象ページ、説明つき");
        line.url = "www.example.co.jp/products/index.html";
        line.keywords[0] = Sjis("検索");
        line.state = Sjis("正常");
        std::string block;
        for (long run = 0; size_ < kBytes; ++run) {
            const platform::CivilDate d = platform::DateOfDay(platform::DayNumber(2020, 1, 1) + run / kItems);
            char when[32], number[16];
            std::snprintf(when, sizeof when, "%04d/%02d/%02d 09:00", d.year, d.month, d.day);
            std::snprintf(number, sizeof number, "%07ld", run % kItems + 1);
            line.dateTime = when;
            line.itemNumber = number;
            line.engine = static_cast<Engine>(run % kEngineCount);
            line.total = std::to_string(1000000 + run);
            line.rank = std::to_string(run % 100 + 1);
            block += FormatHistoryLine(line);
            if (block.size() > (1u << 20)) {
                out << block;
                size_ += block.size();
                block.clear();
            }
        }
        out << block;
        size_ += block.size();
    }
    ~LargeHistoryFile() { fs::remove_all(dir_); }
    const std::string& Path() const { return path_; }
    std::size_t Size() const { return size_; }

private:
    fs::path dir_;
    std::string path_;
    std::size_t size_ = 0;
};

long PeakRssKb() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_OpenHistoryWindowOverALargeFile(benchmark::State& state) {
    static const LargeHistoryFile file;
    platform::SetProgramResources(&res::Resources());
    const long rssBefore = PeakRssKb();
    std::size_t rows = 0;
    for (auto _ : state) {
        HeadlessBackend ui;
        platform::SetBackend(&ui);
        CHistoryDlg dlg(file.Path(), "0000007", Sjis("対象ページ"), "www.example.co.jp/products/index.html");
        dlg.DoModal();
        rows = dlg.Shown().rows.size();
        platform::SetBackend(nullptr);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["file_mb"] = static_cast<double>(file.Size()) / (1 << 20);
    state.counters["peak_rss_growth_mb"] = static_cast<double>(PeakRssKb() - rssBefore) / 1024;
    const double goalSeconds = static_cast<double>(file.Size()) / (100 << 20);
    state.counters["goal_ratio"] = benchmark::Counter(static_cast<double>(state.iterations()) * goalSeconds,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Size()));
}
BENCHMARK(BM_OpenHistoryWindowOverALargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One item with 563,000 runs in a history of 500 MB (bench/large_item_history.h),
// warm in the page cache: the window reads the file once, keeps the item's
// runs as its table and charts the 90 days it opens on. The goal is an
// opening within 1 s (`goal_ratio` is the time over it) and at most 100 MB
// more at its peak than the window over a history without the item
// (`peak_growth_mb`).
void BM_OpenHistoryWindowOfHalfAMillionRuns(benchmark::State& state) {
    static const bench_support::LargeItemHistory file;
    platform::SetProgramResources(&res::Resources());
    const std::string title = Sjis("対象ページ");
    std::size_t rows = 0, points = 0, listRows = 0;
    auto open = [&](const std::string& path) {
        HeadlessBackend ui;
        platform::SetBackend(&ui);
        CHistoryDlg dlg(path, bench_support::LargeItemHistory::kNumber, title, bench_support::LargeItemHistory::kUrl);
        ui.Then([&](HeadlessBackend& b) {
            listRows = static_cast<std::size_t>(b.Top()->ListGetItemCount(IDC_HISTORY_LIST));
            b.Close();
        });
        dlg.DoModal();
        rows = dlg.Shown().rows.size();
        points = 0;
        for (const auto& s : dlg.Shown().series) points += s.points.size();
        platform::SetBackend(nullptr);
    };
    bench_support::ResetPeakResident();
    open(file.EmptyPath());
    const std::size_t emptyPeak = bench_support::PeakResidentBytes();
    std::size_t growth = 0;
    for (auto _ : state) {
        bench_support::ResetPeakResident();
        open(file.Path());
        growth = std::max(growth,
                          bench_support::PeakResidentBytes() - std::min(emptyPeak, bench_support::PeakResidentBytes()));
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["list_rows"] = static_cast<double>(listRows);
    state.counters["points"] = static_cast<double>(points);
    state.counters["file_mb"] = static_cast<double>(file.Size()) / (1 << 20);
    state.counters["peak_growth_mb"] = static_cast<double>(growth) / (1 << 20);
    state.counters["goal_ratio"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Size()));
}
BENCHMARK(BM_OpenHistoryWindowOfHalfAMillionRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The list's remembered cells after a load: 1,000,000 lines (five days of
// runs of 100,000 items, both engines) read from the end for the last run and
// the one before it of every item. It runs on its own thread once the window
// is shown; this is how long the rows wait for their figures. The keywords of
// the first day differ from the later days': with the later ones (case 0)
// the reading ends after the last two days, with the first day's (case 1)
// every line is read and parsed, to the file's start.
void BM_LastRunsOfEveryItem(benchmark::State& state) {
    const bool toTheStart = state.range(0) == 1;
    constexpr int kItems = 100000, kLines = 1000000;
    static const fs::path dir = fs::temp_directory_path() / ("kovantis-bench-last-runs-" + std::to_string(getpid()));
    // Made once for every case and repetition, removed at the program's end.
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup;
    static const std::string path = [] {
        fs::create_directories(dir);
        const std::string p = (dir / kHistoryFileName).string();
        std::ofstream out(p, std::ios::binary);
        out << HistoryHeaderLine();
        HistoryLine line;
        line.state = Sjis("正常");
        std::string block;
        for (int k = 0; k < kLines; ++k) {
            const int n = k / 2 % kItems + 1;
            char when[32], number[16];
            std::snprintf(when, sizeof when, "2026/12/%02d 09:00", 1 + k / (2 * kItems));
            std::snprintf(number, sizeof number, "%07d", n);
            line.dateTime = when;
            line.itemNumber = number;
            line.keywords[1] = k < 2 * kItems ? Sjis("旧キーワード") : Sjis("キーワード");
            line.title = Sjis("商品ページ その") + std::to_string(n);
            line.url = "http://www.example.co.jp/items/" + std::to_string(n) + ".html";
            line.keywords[0] = Sjis("検索語") + std::to_string(n % 97);
            line.engine = static_cast<Engine>(k % kEngineCount);
            line.total = std::to_string(1000 + n);
            line.rank = std::to_string(k % 100 + 1);
            block += FormatHistoryLine(line);
            if (block.size() > (1u << 20)) {
                out << block;
                block.clear();
            }
        }
        out << block;
        return p;
    }();
    std::vector<HistoryItemKey> keys;
    for (int n = 1; n <= kItems; ++n)
        keys.push_back(
            {n,
             "http://www.example.co.jp/items/" + std::to_string(n) + ".html",
             {Sjis("検索語") + std::to_string(n % 97), Sjis(toTheStart ? "旧キーワード" : "キーワード"), ""}});
    std::size_t found = 0, previous = 0;
    for (auto _ : state) {
        std::vector<LastRunCells> cells;
        ReadLastRuns(path, keys, &cells);
        found = previous = 0;
        for (const LastRunCells& c : cells) {
            found += c.found[0] + c.found[1];
            previous += c.previousFound[0] + c.previousFound[1];
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["engines_found"] = static_cast<double>(found);
    state.counters["previous_found"] = static_cast<double>(previous);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_LastRunsOfEveryItem)
    ->ArgName("to_the_start")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

}  // namespace
