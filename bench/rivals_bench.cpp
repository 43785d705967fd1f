// What ten rivals add to a run of 1,000 items: each item's two engines scan
// ten result pages of about 100 KB (a hundred counted entries, none on a
// rival, so every rival is looked for at every entry) and append their history
// lines; with rivals each engine also notes every entry's host and appends its
// competitors line. Reports the processor time per item without and with
// rivals and the share the rivals add (rivals_extra_pct). The fetch and the
// page's decoding, which the run also does, are left out: the share measured
// is of the entry work alone, larger than a real run's.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "items/item_record.h"
#include "search/competitor_history.h"
#include "search/entry_scan.h"
#include "search/rank_history.h"

namespace fs = std::filesystem;

namespace {

constexpr int kItems = 1000;
constexpr int kPagesPerEngine = 10;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A Yahoo! JAPAN page of ten entries of `firstEntry` on, padded to about 100 KB.
std::string MakePage(int firstEntry) {
    std::string page = "<html><head><script>" + std::string(40000, 'x') + "</script></head><body>";
    page += "<h2>\x83\x45\x83\x46\x83\x75</h2><ol>\n";
    for (int k = firstEntry; k < firstEntry + 10; ++k) {
        const std::string host = "www.site" + std::to_string(k) + "-example.co.jp";
        page += "<li><h3><a href=\"http://" + host + "/\">" + std::string(60, 'a') + "</a></h3><div>" +
                std::string(5500, 'b') + "</div><em class=\"yschurl\">" + host + "<b>/" + std::to_string(k) +
                "/index.html</b></em></li>\n";
    }
    return page + "</ol></body></html>";
}

struct Folder {
    Folder() {
        dir = fs::temp_directory_path() / ("kovantis-bench-rivals-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// The run's work over the entries for every item; its processor time.
double RunOfItems(const std::vector<std::string>& pages, const std::vector<std::string>& rivals, const fs::path& dir) {
    const std::string history = (dir / kHistoryFileName).string();
    const std::string competitors = (dir / kCompetitorsFileName).string();
    fs::remove(history);
    fs::remove(competitors);
    const double start = CpuSeconds();
    for (int i = 1; i <= kItems; ++i) {
        ItemRecord item{};
        item.inUse = 1;
        item.number = i;
        std::snprintf(item.url, sizeof item.url, "item%d.example", i);
        for (int e = 0; e < kEngineCount; ++e) {
            EngineOutcome outcome;
            std::int32_t counter = 0, rank = 0;
            search::RivalTally tally(rivals);
            search::RivalTally* noted = tally.Count() > 0 ? &tally : nullptr;
            for (const std::string& page : pages)
                ScanResultHosts(EngineYahoo, page.data(), static_cast<int>(page.size()), nullptr, item.url, counter,
                                rank, noted);
            outcome.depth = counter;
            outcome.rank = {RankValue::NotFound, 0};
            for (int r = 0; r < tally.Count(); ++r) outcome.rivals.push_back({tally.Host(r), tally.Place(r)});
            const auto engine = static_cast<Engine>(e);
            AppendEngineHistory(history, 0, item, engine, outcome);
            AppendEngineCompetitors(competitors, 0, item, engine, outcome);
        }
    }
    return CpuSeconds() - start;
}

void BM_TenRivalsOverThousandItems(benchmark::State& state) {
    std::vector<std::string> pages;
    for (int p = 0; p < kPagesPerEngine; ++p) pages.push_back(MakePage(p * 10 + 1));
    std::vector<std::string> rivals;
    for (int r = 1; r <= 10; ++r) rivals.push_back("rival" + std::to_string(r) + ".example.jp");
    Folder folder;
    double without = 0, with = 0;
    for (auto _ : state) {
        // The lower of three each, taken in turn: what the machine's other work adds is left out.
        without = with = 1e9;
        for (int k = 0; k < 3; ++k) {
            without = std::min(without, RunOfItems(pages, {}, folder.dir));
            with = std::min(with, RunOfItems(pages, rivals, folder.dir));
        }
        state.SetIterationTime(with);
    }
    state.counters["cpu_ms_per_item"] = without / kItems * 1e3;
    state.counters["cpu_ms_per_item_rivals"] = with / kItems * 1e3;
    state.counters["rivals_extra_pct"] = 100.0 * (with / without - 1.0);
}
BENCHMARK(BM_TenRivalsOverThousandItems)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
