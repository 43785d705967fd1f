// One whole run (both engines, ten pages each, about 100 KB a page) against
// the fake engine, which waits 50 ms before every answer. Reports the run's
// wall time, from its start on the first tick of the run timer to its end,
// over the sum of the delays of the pages it asked for, and the TCP
// connections it used.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/cmolvar_app.h"
#include "app/cmolvar_dlg.h"
#include "bench/run_bench_checks.h"
#include "items/item_record.h"
#include "platform/base/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/system/executable_path.h"
#include "platform/system/file_deletion.h"
#include "platform/system/instance_guard.h"
#include "platform/system/libraries.h"
#include "res/resource.h"
#include "tests/support/fake_engine.h"

namespace fs = std::filesystem;
using platform::headless::HeadlessBackend;
using testing_support::FakeEngine;

namespace {

constexpr int kDelayMs = 50;
constexpr int kPages = 20;

std::string RouteFor(const char* host, const char* engine, const std::string& entries) {
    return std::string("{\"match\": {\"host\": \"") + host + "\"}, \"delayMs\": " + std::to_string(kDelayMs) +
           ", \"body\": [{\"page\": {\"engine\": \"" + engine +
           "\", \"total\": 1000, \"perPage\": 10, \"padding\": " + "95000, \"sentences\": 3, \"entries\": " + entries +
           "}}]}";
}

void BM_WholeRunOverhead(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("kovantis-bench-run-" + std::to_string(getpid()));
    fs::create_directories(dir / "rt");
    setenv("XDG_RUNTIME_DIR", (dir / "rt").c_str(), 1);
    platform::SetExecutablePathForTesting((dir / "kovantis").string());
    ItemRecord item{};
    item.inUse = 1;
    item.number = 1;
    std::snprintf(item.url, sizeof item.url, "nowhere.example");
    std::snprintf(item.keyword1, sizeof item.keyword1, "benchmark");
    std::ofstream(dir / "KOVANTIS.bin", std::ios::binary).write(reinterpret_cast<const char*>(&item), sizeof item);

    std::string entries = "[";
    for (int i = 1; i <= 10; ++i) entries += (i > 1 ? ",\"www.site" : "\"www.site") + std::to_string(i) + ".example/\"";
    entries += "]";
    FakeEngine engine;
    if (!engine.Start("{\"routes\": [" + RouteFor("search.yahoo.co.jp", "yahoo", entries) + ", " +
                      RouteFor("www.google.co.jp", "google", entries) + "]}")) {
        state.SkipWithError("fake engine did not start");
        return;
    }

    double overheadSum = 0;
    int connections = 0;
    std::size_t requests = 0;
    for (auto _ : state) {
        HeadlessBackend ui;
        platform::SetBackend(&ui);
        double seconds = 0;
        const int before = engine.ConnectionCount();
        const std::size_t asked = engine.Requests().size();
        ui.Then([](HeadlessBackend& b) {
            // The box keeps its state between starts through the settings file.
            if (b.Main()->GetCheck(IDC_SEARCH_MAX) == 0) b.Click(IDC_SEARCH_MAX);
            b.Click(IDC_RUN);
        });
        ui.Then([&](HeadlessBackend& b) {
            // The run timer ticks as the window's loop would until the run ends.
            const auto start = std::chrono::steady_clock::now();
            while (b.FireTimer(TIMER_RUN)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            b.Close();
        });
        CmolvarApp app;
        app.InitInstance();
        platform::SetBackend(nullptr);
        requests = engine.Requests().size() - asked;
        if (!bench_support::RunAskedTheEngine(state, requests)) break;
        state.SetIterationTime(seconds);
        overheadSum += seconds / (static_cast<double>(requests) * kDelayMs / 1000.0) - 1.0;
        connections = engine.ConnectionCount() - before;
    }
    state.counters["overhead_pct"] =
        100.0 * overheadSum / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["connections"] = connections;
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["pages_expected"] = kPages;
    engine.Stop();
    platform::SetExecutablePathForTesting("");
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_WholeRunOverhead)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
