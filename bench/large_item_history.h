// A history file of 500 MB in which one item (0000007) has 563,000 runs, a
// run every five minutes on both engines for the last 978 days up to today,
// between the lines of 2,000 other items. Written once per process, removed
// at its end; read from the page cache once written.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/codepage932.h"
#include "platform/ui/chart.h"
#include "search/rank_history.h"

namespace bench_support {

class LargeItemHistory {
public:
    static constexpr std::size_t kBytes = 500u << 20;
    static constexpr long kItemRuns = 563000;
    static constexpr const char* kNumber = "0000007";
    static constexpr const char* kUrl = "www.example.co.jp/products/index.html";

    LargeItemHistory() {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / ("kovantis-bench-item-history-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        path_ = (dir_ / kHistoryFileName).string();
        emptyPath_ = (dir_ / "empty.csv").string();
        std::ofstream(emptyPath_, std::ios::binary) << HistoryHeaderLine();

        std::ofstream out(path_, std::ios::binary);
        std::string block = HistoryHeaderLine();
        const platform::LocalDate today = platform::LocalDateOf(platform::CurrentTime());
        constexpr long kRunsADay = 24 * 12;
        const std::int32_t firstDay =
            platform::DayNumber(today.year, today.month, today.day) - (kItemRuns / 2 - 1) / kRunsADay;
        HistoryLine mine;
        mine.itemNumber = kNumber;
        mine.title = platform::Sjis("対象ページ、説明つき");
        mine.url = kUrl;
        mine.keywords[0] = platform::Sjis("検索");
        HistoryLine other = mine;
        other.state = platform::Sjis("正常");
        long written = 0;
        for (long run = 0; run < kItemRuns; ++run) {
            const long time = run / 2;
            const platform::CivilDate d = platform::DateOfDay(firstDay + static_cast<std::int32_t>(time / kRunsADay));
            const int minute = static_cast<int>(time % kRunsADay) * 5;
            char when[32];
            std::snprintf(when, sizeof when, "%04d/%02d/%02d %02d:%02d", d.year, d.month, d.day, minute / 60,
                          minute % 60);
            mine.dateTime = when;
            mine.keywords[1] = "seo" + std::to_string(run / 100000);  // a change of keywords now and then
            mine.engine = static_cast<Engine>(run % kEngineCount);
            mine.total = std::to_string(1000000 + run * 7);
            const int pick = static_cast<int>((run * 7) % 23);
            mine.rank = pick == 0   ? "-"
                        : pick == 1 ? platform::Sjis("エラー")
                                    : std::to_string(pick * 4) + (pick == 2 ? "?" : "");
            mine.state = pick == 1 ? platform::Sjis("Google 11～20件目：HTTP 503") : platform::Sjis("正常");
            block += FormatHistoryLine(mine);
            // The other items' lines fill the file evenly around this item's.
            const std::size_t until = static_cast<std::size_t>((static_cast<double>(run + 1) / kItemRuns) * kBytes);
            other.dateTime = when;
            while (size_ + block.size() < until) {
                char number[16];
                std::snprintf(number, sizeof number, "%07ld", 8 + written % 2000);
                other.itemNumber = number;
                other.engine = static_cast<Engine>(written % kEngineCount);
                other.total = std::to_string(2000000 + written);
                other.rank = std::to_string(written % 100 + 1);
                block += FormatHistoryLine(other);
                ++written;
            }
            if (block.size() > (1u << 20)) {
                out << block;
                size_ += block.size();
                block.clear();
            }
        }
        out << block;
        size_ += block.size();
    }
    ~LargeItemHistory() { std::filesystem::remove_all(dir_); }
    LargeItemHistory(const LargeItemHistory&) = delete;
    LargeItemHistory& operator=(const LargeItemHistory&) = delete;

    const std::string& Path() const { return path_; }
    // A history with no line of the item: the window as small as it comes.
    const std::string& EmptyPath() const { return emptyPath_; }
    std::size_t Size() const { return size_; }

private:
    std::filesystem::path dir_;
    std::string path_, emptyPath_;
    std::size_t size_ = 0;
};

// The process's peak resident size (VmHWM) in bytes, and starting it again
// from the present size, so that one step's peak can be read on its own.
inline std::size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            std::size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}
inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace bench_support
