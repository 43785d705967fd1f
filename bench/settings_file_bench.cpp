// Settings files of tens of megabytes, read by a whole start-up and written
// back by the shutdown: millions of empty lines before the section, or
// millions of other keys in it before the program's own. Reports the time of
// each and the most heap the program held on top of what it held before, over
// the file's size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "app/cmolvar_app.h"
#include "platform/base/clock.h"
#include "platform/base/codepage932.h"
#include "platform/headless/headless_backend.h"
#include "platform/system/executable_path.h"
#include "platform/system/file_deletion.h"
#include "platform/system/instance_guard.h"
#include "platform/system/libraries.h"

namespace fs = std::filesystem;
using platform::headless::HeadlessBackend;

// ---- Heap accounting: every operator new of the program goes through here ----

namespace {
std::atomic<std::size_t> gHeapNow{0};
std::atomic<std::size_t> gHeapPeak{0};

void* Allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    std::size_t now = gHeapNow += malloc_usable_size(p);
    std::size_t peak = gHeapPeak.load();
    while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Release(void* p) {
    if (p == nullptr) return;
    gHeapNow -= malloc_usable_size(p);
    std::free(p);
}

// Starts a new high-water mark from what is held now.
std::size_t ResetPeak() {
    std::size_t now = gHeapNow.load();
    gHeapPeak = now;
    return now;
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

struct Folder {
    fs::path dir;
    std::string settings;

    // Either `bytes` of empty lines before the section, or of other keys
    // inside it, before the program's own.
    Folder(std::size_t bytes, bool otherKeys) {
        dir = fs::temp_directory_path() / ("kovantis-bench-ini-" + std::to_string(getpid()));
        fs::create_directories(dir / "rt");
        setenv("XDG_RUNTIME_DIR", (dir / "rt").c_str(), 1);
        platform::SetExecutablePathForTesting((dir / "kovantis").string());
        const std::string section = platform::cp932::FromUtf8("[実行]\r\n");
        const std::string padding = otherKeys ? "a=1\r\n" : "\r\n";
        settings.reserve(bytes + 200);
        if (otherKeys) settings += section;
        while (settings.size() < bytes) settings += padding;
        if (!otherKeys) settings += section;
        settings += platform::cp932::FromUtf8("方法=0\r\n時=9\r\n分=30\r\nタスクトレイ=0\r\n検索=1\r\n検索範囲=50\r\n");
        std::ofstream(dir / "KOVANTIS.ini", std::ios::binary).write(settings.data(), settings.size());
    }
    ~Folder() {
        platform::SetExecutablePathForTesting("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

using Clock = std::chrono::steady_clock;

// One start and close of the program on the headless backend: the time from
// the start to the window's first step (start-up, which reads the settings),
// and from the close to the end (shutdown, which writes them).
struct Timings {
    double startup = 0, shutdown = 0;
    std::size_t startupPeak = 0, shutdownPeak = 0;
};

Timings StartAndClose() {
    Timings t;
    Clock::time_point closing;
    std::size_t base = 0;
    HeadlessBackend ui;
    platform::SetBackend(&ui);
    ui.Then([&](HeadlessBackend& b) {
        t.startupPeak = gHeapPeak.load() - base;
        base = ResetPeak();
        closing = Clock::now();
        b.Close();
    });
    base = ResetPeak();
    Clock::time_point start = Clock::now();
    {
        CmolvarApp app;
        app.InitInstance();
    }
    Clock::time_point end = Clock::now();
    t.shutdownPeak = gHeapPeak.load() - base;
    platform::SetBackend(nullptr);
    t.startup = std::chrono::duration<double>(closing - start).count();
    t.shutdown = std::chrono::duration<double>(end - closing).count();
    return t;
}

enum class Phase { Startup, Shutdown };

void RunPhase(benchmark::State& state, Phase phase) {
    Folder folder(static_cast<std::size_t>(state.range(0)) * 1024 * 1024, state.range(1) != 0);
    const double fileSize = static_cast<double>(folder.settings.size());
    double worstRatio = 0;
    for (auto _ : state) {
        Timings t = StartAndClose();
        state.SetIterationTime(phase == Phase::Startup ? t.startup : t.shutdown);
        const std::size_t peak = phase == Phase::Startup ? t.startupPeak : t.shutdownPeak;
        worstRatio = std::max(worstRatio, static_cast<double>(peak) / fileSize);
    }
    std::ifstream in(folder.dir / "KOVANTIS.ini", std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (after != folder.settings) state.SkipWithError("the settings file changed");
    state.counters["file_MB"] = fileSize / (1024 * 1024);
    state.counters["peak_heap_per_file_byte"] = worstRatio;
}

void BM_StartupReadsSettings(benchmark::State& state) { RunPhase(state, Phase::Startup); }
void BM_ShutdownWritesSettings(benchmark::State& state) { RunPhase(state, Phase::Shutdown); }

// The file's size in MB, and 0 for empty lines, 1 for other keys.
BENCHMARK(BM_StartupReadsSettings)
    ->ArgsProduct({{10, 50}, {0, 1}})
    ->ArgNames({"MB", "other_keys"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShutdownWritesSettings)
    ->ArgsProduct({{10, 50}, {0, 1}})
    ->ArgNames({"MB", "other_keys"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
