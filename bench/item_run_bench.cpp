// Runs of every item against the fake engine, driven on the headless backend.
//
// BM_ManyItemsAgainstOne: the processor time per item (getrusage, both the
// window's thread and the run's) of a run of 1,000 items against that of a run
// of one item, with no delay and no wait between items; and the peak resident
// memory of each run (VmHWM, reset before every run).
//
// BM_RunMemory: the resident memory a run of 1, 1,000 and 10,000 items adds
// while it lasts (VmHWM at its end less VmRSS at its start), the item file
// loaded before.
//
// BM_SyncsPerItem: the fsync calls a run of many items makes, per item (the
// calls are counted by this program's own fsync, which hands each on).
//
// BM_StopToEnd: the wall time from the stop request to the run's end while the
// server gives no answer, its body stalls, or the run waits between items.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cmolvar_app.h"
#include "app/cmolvar_dlg.h"
#include "bench/run_bench_checks.h"
#include "items/item_record.h"
#include "platform/base/codepage932.h"
#include "platform/headless/headless_backend.h"
#include "platform/system/executable_path.h"
#include "res/resource.h"
#include "tests/support/fake_engine.h"

namespace {
std::atomic<long> syncCalls{0};
}  // namespace

// Every fsync of the program, its libraries' included, is counted here and
// then made by the C library's own.
extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    syncCalls.fetch_add(1, std::memory_order_relaxed);
    return real != nullptr ? real(fd) : -1;
}

namespace fs = std::filesystem;
using platform::headless::HeadlessBackend;
using testing_support::FakeEngine;

namespace {

constexpr int kManyItems = 1000;
// Single-item runs are short: their figure is the mean of several.
constexpr int kSingleRuns = 20;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Forgets the process's peak so that the next reading is of what follows.
bool ResetPeakMemory() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

double StatusMegabytes(const char* key) {
    std::ifstream in("/proc/self/status");
    const std::size_t length = std::strlen(key);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, length, key) == 0) return std::atof(line.c_str() + length) / 1024.0;
    return 0;
}

double PeakMegabytes() { return StatusMegabytes("VmHWM:"); }

// A program folder of its own, with `count` items in use and the settings
// that make a run of them one page per engine and no wait between items.
class ProgramFolder {
public:
    ProgramFolder(int count, int intervalSeconds) {
        static int serial = 0;
        dir_ = fs::temp_directory_path() /
               ("kovantis-bench-items-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(dir_ / "rt");
        setenv("XDG_RUNTIME_DIR", (dir_ / "rt").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        platform::SetExecutablePathForTesting((dir_ / "kovantis").string());
        std::string records;
        for (int i = 1; i <= count; ++i) {
            ItemRecord item{};
            item.inUse = 1;
            item.number = i;
            std::snprintf(item.url, sizeof item.url, "item%d.example", i);
            std::snprintf(item.keyword1, sizeof item.keyword1, "word%d", i);
            records.append(reinterpret_cast<const char*>(&item), sizeof item);
        }
        std::ofstream(dir_ / "KOVANTIS.bin", std::ios::binary).write(records.data(), records.size());
        const std::string settings = platform::cp932::FromUtf8(
            "[実行]\r\n検索=0\r\n検索範囲=10\r\n[詳細]\r\n項目間隔=" + std::to_string(intervalSeconds) + "\r\n");
        std::ofstream(dir_ / "KOVANTIS.ini", std::ios::binary).write(settings.data(), settings.size());
    }
    ~ProgramFolder() {
        platform::SetExecutablePathForTesting("");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

private:
    fs::path dir_;
};

// Fires the run timer as the window's loop would until the run ends.
void FireRunTimerToEnd(HeadlessBackend& b) {
    while (b.FireTimer(TIMER_RUN)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct RunCost {
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    double startMegabytes = 0;  // resident when the run was asked for
    long syncs = 0;
    bool ended = false;
};

// One run of every item, measured from the command to the end message.
RunCost MeasureRunOfEveryItem(int count) {
    ProgramFolder folder(count, 0);
    HeadlessBackend ui;
    platform::SetBackend(&ui);
    RunCost cost;
    ui.Then([&](HeadlessBackend& b) {
        // The whole item file in first: a long one is read after the first picture.
        b.FirstPicture();
        while (b.FireTimer(TIMER_LOAD_ITEMS)) {
        }
        ResetPeakMemory();
        cost.startMegabytes = StatusMegabytes("VmRSS:");
        const long syncsBefore = syncCalls.load();
        const double start = CpuSeconds();
        if (!b.ChooseSystemMenuItem(IDM_RUN_ALL)) return b.Close();
        FireRunTimerToEnd(b);
        cost.cpuSeconds = CpuSeconds() - start;
        cost.peakMegabytes = PeakMegabytes();
        cost.syncs = syncCalls.load() - syncsBefore;
        cost.ended = !ui.messageBoxes.empty();
        b.Close();
    });
    CmolvarApp app;
    app.InitInstance();
    platform::SetBackend(nullptr);
    return cost;
}

void BM_ManyItemsAgainstOne(benchmark::State& state) {
    if (!ResetPeakMemory()) {
        state.SkipWithError("the peak memory cannot be reset here");
        return;
    }
    FakeEngine engine;
    const std::string entries = R"(["www.a.example/", "www.b.example/", "www.c.example/"])";
    if (!engine.Start(R"({"engines": {"yahoo": {"total": 3, "entries": )" + entries +
                      R"(}, "google": {"total": 3, "entries": )" + entries + "}}}")) {
        state.SkipWithError("fake engine did not start");
        return;
    }
    // Warms the library, the engine and the file system's caches alike for both.
    MeasureRunOfEveryItem(1);

    double onePerItem = 0, manyPerItem = 0, onePeak = 0, manyPeak = 0;
    for (auto _ : state) {
        double cpu = 0;
        onePeak = 0;
        for (int i = 0; i < kSingleRuns; ++i) {
            const std::size_t asked = engine.Requests().size();
            const RunCost one = MeasureRunOfEveryItem(1);
            if (!one.ended) state.SkipWithError("a run of one item did not end");
            if (!bench_support::RunAskedTheEngine(state, engine.Requests().size() - asked)) return;
            cpu += one.cpuSeconds;
            onePeak = std::max(onePeak, one.peakMegabytes);
        }
        onePerItem = cpu / kSingleRuns;
        const std::size_t asked = engine.Requests().size();
        const RunCost many = MeasureRunOfEveryItem(kManyItems);
        if (!many.ended) state.SkipWithError("the run of many items did not end");
        if (!bench_support::RunAskedTheEngine(state, engine.Requests().size() - asked)) return;
        manyPerItem = many.cpuSeconds / kManyItems;
        manyPeak = many.peakMegabytes;
        state.SetIterationTime(many.cpuSeconds);
    }
    state.counters["cpu_ms_per_item_one"] = onePerItem * 1e3;
    state.counters["cpu_ms_per_item_many"] = manyPerItem * 1e3;
    state.counters["cpu_over_pct"] = 100.0 * (manyPerItem / onePerItem - 1.0);
    state.counters["peak_mb_one"] = onePeak;
    state.counters["peak_mb_many"] = manyPeak;
    state.counters["peak_over_mb"] = manyPeak - onePeak;
    state.counters["requests"] = static_cast<double>(engine.Requests().size());
}
BENCHMARK(BM_ManyItemsAgainstOne)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The engine every run below asks: three entries on each engine, one page.
bool StartThreeEntryEngine(FakeEngine& engine) {
    const std::string entries = R"(["www.a.example/", "www.b.example/", "www.c.example/"])";
    return engine.Start(R"({"engines": {"yahoo": {"total": 3, "entries": )" + entries +
                        R"(}, "google": {"total": 3, "entries": )" + entries + "}}}");
}

void BM_RunMemory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    if (!ResetPeakMemory()) {
        state.SkipWithError("the peak memory cannot be reset here");
        return;
    }
    FakeEngine engine;
    if (!StartThreeEntryEngine(engine)) {
        state.SkipWithError("fake engine did not start");
        return;
    }
    MeasureRunOfEveryItem(1);
    RunCost cost;
    for (auto _ : state) {
        cost = MeasureRunOfEveryItem(count);
        if (!cost.ended) state.SkipWithError("the run did not end");
        state.SetIterationTime(cost.cpuSeconds);
    }
    state.counters["items"] = count;
    state.counters["rss_start_mb"] = cost.startMegabytes;
    state.counters["peak_mb"] = cost.peakMegabytes;
    state.counters["run_adds_mb"] = cost.peakMegabytes - cost.startMegabytes;
}
BENCHMARK(BM_RunMemory)
    ->ArgName("items")
    ->Arg(1)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_SyncsPerItem(benchmark::State& state) {
    FakeEngine engine;
    if (!StartThreeEntryEngine(engine)) {
        state.SkipWithError("fake engine did not start");
        return;
    }
    constexpr int kItems = 200;
    RunCost cost;
    for (auto _ : state) {
        cost = MeasureRunOfEveryItem(kItems);
        if (!cost.ended) state.SkipWithError("the run did not end");
        state.SetIterationTime(cost.cpuSeconds);
    }
    state.counters["syncs_per_item"] = static_cast<double>(cost.syncs) / kItems;
}
BENCHMARK(BM_SyncsPerItem)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Where the run is when 停止 comes.
enum StopCase { kNoAnswer, kStalledBody, kWaitBetweenItems };

void BM_StopToEnd(benchmark::State& state) {
    const auto where = static_cast<StopCase>(state.range(0));
    std::string config;
    switch (where) {
        case kNoAnswer:
            config = R"({"routes": [{"match": {"host": "search.yahoo.co.jp"}, "delayMs": 600000}]})";
            break;
        case kStalledBody:
            config = R"({"routes": [{"match": {"host": "search.yahoo.co.jp"}, "body": [{"repeat": "x", )"
                     R"("size": 100000}], "stallAfterBytes": 1000, "stallMs": 600000}]})";
            break;
        case kWaitBetweenItems:
            config = R"({"engines": {"yahoo": {"total": 1, "entries": ["www.a.example/"]}, )"
                     R"("google": {"total": 1, "entries": ["www.a.example/"]}}})";
            break;
    }
    FakeEngine engine;
    if (!engine.Start(config)) {
        state.SkipWithError("fake engine did not start");
        return;
    }
    double worst = 0, sum = 0;
    int iteration = 0;
    for (auto _ : state) {
        ProgramFolder folder(2, where == kWaitBetweenItems ? 600 : 0);
        const std::size_t before = engine.Requests().size();
        // Under way: the first page asked for, or the first item's two pages answered.
        const std::size_t wanted = before + (where == kWaitBetweenItems ? 2 : 1);
        HeadlessBackend ui;
        platform::SetBackend(&ui);
        double seconds = -1;
        ui.Then([&](HeadlessBackend& b) {
            if (!b.ChooseSystemMenuItem(IDM_RUN_ALL)) return b.Close();
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (engine.Requests().size() < wanted && std::chrono::steady_clock::now() < limit) {
                b.FireTimer(TIMER_RUN);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // Well inside the stall or the wait, a tenth of a second later at
            // each iteration: the library looks in on a stalled transfer about
            // once a second, so the iterations meet every phase of that second.
            std::this_thread::sleep_for(std::chrono::milliseconds(300 + 100 * (iteration % 10)));
            const auto start = std::chrono::steady_clock::now();
            b.Click(IDC_STOP);
            FireRunTimerToEnd(b);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            b.Close();
        });
        CmolvarApp app;
        app.InitInstance();
        platform::SetBackend(nullptr);
        if (!bench_support::RunAskedTheEngine(state, engine.Requests().size() - before)) break;
        if (seconds < 0 || ui.messageBoxes.empty()) {
            state.SkipWithError("the run was not stopped as planned");
            break;
        }
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        sum += seconds;
        ++iteration;
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["mean_ms"] =
        sum / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)) * 1e3;
}
BENCHMARK(BM_StopToEnd)
    ->ArgName("case")
    ->Arg(kNoAnswer)
    ->Arg(kStalledBody)
    ->Arg(kWaitBetweenItems)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
