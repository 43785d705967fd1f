// One whole run (both engines, ten pages each, about 100 KB a page) against
// the fake engine, which waits 50 ms before every answer. Reports the run's
// wall time over the sum of the delays, and the TCP connections it used.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/cmolvar_app.h"
#include "app/cmolvar_dlg.h"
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
    for (auto _ : state) {
        HeadlessBackend ui;
        platform::SetBackend(&ui);
        double seconds = 0;
        int before = engine.ConnectionCount();
        ui.Then([](HeadlessBackend& b) {
            // The box keeps its state between starts through the settings file.
            if (b.Main()->GetCheck(IDC_SEARCH_MAX) == 0) b.Click(IDC_SEARCH_MAX);
            b.Click(IDC_RUN);
        });
        ui.Then([&](HeadlessBackend& b) {
            auto start = std::chrono::steady_clock::now();
            b.FireTimer(TIMER_RUN);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            b.Close();
        });
        CmolvarApp app;
        app.InitInstance();
        platform::SetBackend(nullptr);
        state.SetIterationTime(seconds);
        overheadSum += seconds / (kPages * kDelayMs / 1000.0) - 1.0;
        connections = engine.ConnectionCount() - before;
    }
    state.counters["overhead_pct"] = 100.0 * overheadSum / static_cast<double>(state.iterations());
    state.counters["connections"] = connections;
    state.counters["requests"] =
        static_cast<double>(engine.Requests().size()) / static_cast<double>(state.iterations());
    engine.Stop();
    platform::SetExecutablePathForTesting("");
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_WholeRunOverhead)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
