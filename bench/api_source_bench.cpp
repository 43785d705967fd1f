// The search APIs beside the result pages.
//
// BM_ReadPage/0 and /1: reading one page of ten results of about 30 KB, as
// the result pages' source does it (decode, total, entry scan) and as an
// API's source does it (JSON, total, entries), the entries written to a file.
//
// BM_HundredItemsAt300ms/0 and /1: a run of 100 items (項目間隔=0, one page
// per engine) against the fake engine answering every request after 300 ms,
// through the result pages and through the APIs. Reports the wall time over
// 100 × pages × 300 ms and the TCP connections used.
//
// BM_HundredItemsAtOnce/0 and /1: 100 items with MAX, Yahoo! JAPAN through
// SearchApi finding each item on its first page of a thousand results, Google
// through DataForSEO (/0) or SearchApi（100件） (/1), every answer after 300 ms:
// one request per item and engine, the wall time against 200 × 300 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/cmolvar_app.h"
#include "app/cmolvar_dlg.h"
#include "bench/run_bench_checks.h"
#include "items/item_record.h"
#include "platform/base/codepage932.h"
#include "platform/headless/headless_backend.h"
#include "platform/system/executable_path.h"
#include "platform/system/file_streams.h"
#include "res/resource.h"
#include "search/api_page.h"
#include "search/entry_scan.h"
#include "search/page_decoder.h"
#include "search/result_source.h"
#include "search/total_hits.h"
#include "tests/support/fake_engine.h"

namespace fs = std::filesystem;
using platform::headless::HeadlessBackend;
using testing_support::FakeEngine;

namespace {

constexpr std::size_t kPageBytes = 30'000;
const char* kFiller = "検索結果の説明文がここに入ります。";

platform::CStream* NullCsv() {
    static platform::CStream* csv = [] {
        char path[] = "/tmp/kovantis-bench-api-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) return static_cast<platform::CStream*>(nullptr);
        close(fd);
        platform::CStream* f = platform::FOpen(path, "w");
        unlink(path);
        return f;
    }();
    return csv;
}

// The fixture's first Google page, padded in its head to kPageBytes.
std::string ResultPage() {
    std::ifstream in(FakeEngine::FixtureDir() + "/google_first_page.html", std::ios::binary);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string pad = "<!--";
    while (page.size() + pad.size() + 3 < kPageBytes) pad += kFiller;
    pad += "-->";
    const std::size_t head = page.find("<head>");
    page.insert(head == std::string::npos ? 0 : head + 6, pad);
    return page;
}

// Ten results in an API's shape, their snippets grown to make kPageBytes.
std::string ApiPageJson() {
    std::string snippet;
    while (snippet.size() < (kPageBytes - 2000) / 10) snippet += kFiller;
    std::string json = R"({"search_metadata":{"status":"Success"},"search_information":{"total_results":1230000},)"
                       R"("organic_results":[)";
    for (int i = 1; i <= 10; ++i) {
        const std::string link = "https://www.site" + std::to_string(i) + ".example.co.jp/page/" + std::to_string(i);
        json += (i > 1 ? "," : "") + std::string(R"({"position":)") + std::to_string(i) + R"(,"title":"結果 )" +
                std::to_string(i) + R"(","link":")" + link + R"(","displayed_link":")" + link + R"(","snippet":")" +
                snippet + "\"}";
    }
    return json + "]}";
}

void BM_ReadPage(benchmark::State& state) {
    const bool api = state.range(0) == 1;
    const std::string body = api ? ApiPageJson() : ResultPage();
    std::int32_t entries = 0;
    const search::ItemAddress item = search::ReadItemAddress("nowhere.example");
    for (auto _ : state) {
        EntryTally tally;
        if (api) {
            const ApiPage page = ReadApiPage(body.data(), body.size(), 200);
            for (const ApiEntry& entry : page.entries)
                RecordEntry(entry.text, search::LinkMatchesItem(entry.link, item), NullCsv(), tally);
            benchmark::DoNotOptimize(page.totalHits);
        } else {
            int units = 0, length = 0;
            char16_t* wide = DecodeUtf8(body.c_str(), &units);
            char* text = WideToShiftJis(wide, &length);
            ReleaseText(wide);
            const TotalHitsResult total = ExtractTotalHits(EngineGoogle, text, length);
            benchmark::DoNotOptimize(total.number);
            ScanResultHosts(EngineGoogle, text, length, NullCsv(), "nowhere.example", tally.resultCounter,
                            tally.foundRank);
            ReleaseText(text);
        }
        entries = tally.resultCounter;
    }
    state.counters["bytes"] = static_cast<double>(body.size());
    state.counters["entries"] = entries;
}
BENCHMARK(BM_ReadPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

constexpr int kItems = 100;
constexpr int kDelayMs = 300;

void BM_HundredItemsAt300ms(benchmark::State& state) {
    const bool api = state.range(0) == 1;
    const fs::path dir = fs::temp_directory_path() /
                         ("kovantis-bench-api-" + std::to_string(getpid()) + "-" + std::to_string(state.range(0)));
    fs::create_directories(dir / "rt");
    setenv("XDG_RUNTIME_DIR", (dir / "rt").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("SERPAPI_API_KEY", "bench-key", 1);
    setenv("SEARCHAPI_API_KEY", "bench-key", 1);
    platform::SetExecutablePathForTesting((dir / "kovantis").string());
    std::string records;
    for (int i = 1; i <= kItems; ++i) {
        ItemRecord item{};
        item.inUse = 1;
        item.number = i;
        std::snprintf(item.url, sizeof item.url, "item%d.example", i);
        std::snprintf(item.keyword1, sizeof item.keyword1, "word%d", i);
        records.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
    std::ofstream(dir / "KOVANTIS.bin", std::ios::binary).write(records.data(), records.size());

    FakeEngine engine;
    const std::string links = R"(["https://www.a.example/", "https://www.b.example/", "https://www.c.example/"])";
    const std::string shown = R"(["www.a.example/", "www.b.example/", "www.c.example/"])";
    const std::string delay = std::to_string(kDelayMs);
    const std::string config =
        api ? R"({"apis": {"yahoo": {"total": 3, "delayMs": )" + delay + R"(, "entries": )" + links +
                  R"(}, "google": {"total": 3, "delayMs": )" + delay + R"(, "entries": )" + links + "}}}"
            : R"({"routes": [{"match": {"host": "search.yahoo.co.jp"}, "delayMs": )" + delay +
                  R"(, "body": [{"page": {"engine": "yahoo", "total": 3, "entries": )" + shown +
                  R"(}}]}, {"match": {"host": "www.google.co.jp"}, "delayMs": )" + delay +
                  R"(, "body": [{"page": {"engine": "google", "total": 3, "entries": )" + shown + "}}]}]}";
    if (!engine.Start(config)) {
        state.SkipWithError("fake engine did not start");
        return;
    }
    const std::string local = "http://127.0.0.1:" + std::to_string(engine.Port()) + "/search";
    const std::string settings =
        platform::cp932::FromUtf8("[実行]\r\n検索=0\r\n検索範囲=10\r\n[詳細]\r\n項目間隔=0\r\n[検索元]\r\nYahoo=" +
                                  std::string(api ? "SearchApi" : "標準") + "\r\nGoogle=" + (api ? "SerpApi" : "標準") +
                                  "\r\nSerpApiURL=" + local + "\r\nSearchApiURL=" + local + "\r\n");

    double seconds = 0;
    int connections = 0;
    std::size_t requests = 0;
    for (auto _ : state) {
        std::ofstream(dir / "KOVANTIS.ini", std::ios::binary).write(settings.data(), settings.size());
        HeadlessBackend ui;
        platform::SetBackend(&ui);
        const int before = engine.ConnectionCount();
        const std::size_t asked = engine.Requests().size();
        ui.Then([&](HeadlessBackend& b) {
            const auto start = std::chrono::steady_clock::now();
            if (!b.ChooseSystemMenuItem(IDM_RUN_ALL)) return b.Close();
            while (b.FireTimer(TIMER_RUN)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            b.Close();
        });
        CmolvarApp app;
        app.InitInstance();
        platform::SetBackend(nullptr);
        connections = engine.ConnectionCount() - before;
        requests = engine.Requests().size() - asked;
        if (!bench_support::RunAskedTheEngine(state, requests)) break;
        state.SetIterationTime(seconds);
    }
    const double expected = static_cast<double>(requests) * kDelayMs / 1000.0;
    state.counters["wall_s"] = seconds;
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["expected_s"] = expected;
    state.counters["over_pct"] = expected > 0 ? 100.0 * (seconds / expected - 1.0) : 0;
    state.counters["connections"] = connections;
    platform::SetExecutablePathForTesting("");
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_HundredItemsAt300ms)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_HundredItemsAtOnce(benchmark::State& state) {
    const bool dataForSeo = state.range(0) == 0;
    const fs::path dir = fs::temp_directory_path() /
                         ("kovantis-bench-once-" + std::to_string(getpid()) + "-" + std::to_string(state.range(0)));
    fs::create_directories(dir / "rt");
    setenv("XDG_RUNTIME_DIR", (dir / "rt").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("SEARCHAPI_API_KEY", "bench-key", 1);
    setenv("DATAFORSEO_LOGIN", "bench-login", 1);
    setenv("DATAFORSEO_PASSWORD", "bench-password", 1);
    platform::SetExecutablePathForTesting((dir / "kovantis").string());
    std::string records;
    for (int i = 1; i <= kItems; ++i) {
        ItemRecord item{};
        item.inUse = 1;
        item.number = i;
        // Every item's host is among the first page's results.
        std::snprintf(item.url, sizeof item.url, "item%d.example", i % 10 + 1);
        std::snprintf(item.keyword1, sizeof item.keyword1, "word%d", i);
        records.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
    std::ofstream(dir / "KOVANTIS.bin", std::ios::binary).write(records.data(), records.size());

    std::string links = "[";
    for (int i = 1; i <= 100; ++i)
        links += (i > 1 ? ", \"" : "\"") + std::string("https://www.item") + std::to_string(i) + ".example/\"";
    links += "]";
    const std::string delay = std::to_string(kDelayMs);
    const std::string yahoo = R"({"total": 1000, "delayMs": )" + delay + R"(, "entries": )" + links + "}";
    const std::string config =
        dataForSeo ? R"({"apis": {"yahoo": )" + yahoo +
                         R"(}, "dataforseo": {"login": "bench-login", "password": "bench-password", "total": 1000, )"
                         R"("delayMs": )" +
                         delay + R"(, "entries": )" + links + "}}"
                   : R"({"apis": {"yahoo": )" + yahoo +
                         R"(, "google_rank_tracking": {"total": 1000, "perPage": 100, )"
                         R"("delayMs": )" +
                         delay + R"(, "entries": )" + links + "}}}";
    FakeEngine engine;
    if (!engine.Start(config)) {
        state.SkipWithError("fake engine did not start");
        return;
    }
    const std::string local = "http://127.0.0.1:" + std::to_string(engine.Port());
    const std::string settings = platform::cp932::FromUtf8(
        "[実行]\r\n検索=1\r\n[詳細]\r\n項目間隔=0\r\n[検索元]\r\nYahoo=SearchApi\r\nGoogle=" +
        std::string(dataForSeo ? "DataForSEO" : "SearchApi100") + "\r\nSearchApiURL=" + local +
        "/api/v1/search\r\nDataForSEOURL=" + local + "/v3/serp/google/organic/live/advanced\r\n");

    double seconds = 0;
    std::size_t requests = 0;
    for (auto _ : state) {
        std::ofstream(dir / "KOVANTIS.ini", std::ios::binary).write(settings.data(), settings.size());
        HeadlessBackend ui;
        platform::SetBackend(&ui);
        const std::size_t asked = engine.Requests().size();
        ui.Then([&](HeadlessBackend& b) {
            const auto start = std::chrono::steady_clock::now();
            if (!b.ChooseSystemMenuItem(IDM_RUN_ALL)) return b.Close();
            while (b.FireTimer(TIMER_RUN)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            b.Close();
        });
        CmolvarApp app;
        app.InitInstance();
        platform::SetBackend(nullptr);
        requests = engine.Requests().size() - asked;
        state.SetIterationTime(seconds);
    }
    const double expected = 2.0 * kItems * kDelayMs / 1000.0;
    state.counters["wall_s"] = seconds;
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["expected_s"] = expected;
    state.counters["over_pct"] = 100.0 * (seconds / expected - 1.0);
    platform::SetExecutablePathForTesting("");
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_HundredItemsAtOnce)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
