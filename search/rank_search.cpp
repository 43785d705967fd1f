#include "search/rank_search.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/base/codepage932.h"
#include "search/entry_scan.h"
#include "search/page_decoder.h"
#include "search/page_fetch.h"
#include "search/query_builder.h"
#include "search/result_files.h"
#include "search/total_hits.h"

using platform::Sjis;

namespace {

constexpr int kMaxResults = 100;
constexpr int kPageStep = 10;

const char* CauseText(const FetchOutcome& outcome, char* buffer, std::size_t size) {
    switch (outcome.error) {
        case FetchError::CannotConnect:
            return Sjis("接続できません");
        case FetchError::Timeout:
            return Sjis("応答がありません");
        case FetchError::Other:
            return Sjis("通信エラー");
        case FetchError::None:
            break;
    }
    std::snprintf(buffer, size, "HTTP %ld", outcome.httpStatus);
    return buffer;
}

// Paths are file-system bytes; a message shows them in the program's text.
std::string ShownPath(const std::string& path) { return platform::cp932::FromUtf8(path); }

bool PageFailed(const FetchOutcome& outcome) {
    if (outcome.error != FetchError::None) return true;
    return outcome.httpStatus != 0 && (outcome.httpStatus < 200 || outcome.httpStatus > 299);
}

}  // namespace

RankSearch::RankSearch(platform::LibraryHandle internetLibrary, std::string folder, std::int64_t runDate)
    : internetLibrary_(internetLibrary), folder_(std::move(folder)), runDate_(runDate) {}

RankSearchOutcome RankSearch::Run(const ItemRecord& item, const RankSearchOptions& options,
                                  RankSearchObserver& observer) {
    RankSearchOutcome outcome;
    const PreparedKeywords keywords = PrepareKeywords(item);
    char itemUrl[kItemTextSize];
    CopyField(itemUrl, sizeof itemUrl, item.url);

    InternetHandle* internet = OpenInternet(internetLibrary_);
    // The window keeps painting while a page transfers; input waits for the run's end.
    SetFetchWaitHook(
        internet, [](void* o) { static_cast<RankSearchObserver*>(o)->PumpPaint(); }, &observer);
    for (int e = 0; e < kEngineCount; ++e) {
        const Engine engine = static_cast<Engine>(e);
        const EngineRow& row = EngineRowOf(engine);
        EngineOutcome& result = outcome.engines[e];
        auto report = [&](std::string line) {
            result.problems.push_back(line);
            observer.OnProblem(engine, line);
            outcome.problems.push_back(std::move(line));
        };
        auto reportFileProblem = [&](const std::string& path) {
            report(std::string(Sjis("結果ファイルを作成できません：")) + ShownPath(path));
        };
        observer.OnProgress(0);
        std::int32_t totalHits = 0;
        std::int32_t resultCounter = 0;
        int pageOffset = 0;
        std::int32_t foundRank = 0;
        // A page that failed before the item was found left entries uncounted,
        // so the rank counted after it may be too small.
        bool earlierPageFailed = false;
        bool rankUnsure = false;
        ResultCsv csv;
        StartEngineTime(internet);

        for (;;) {
            const std::string url = BuildQueryUrl(engine, pageOffset, keywords);
            if (pageOffset == 0) {
                csv = OpenResultCsv(ResultCsvPath(folder_.c_str(), runDate_, engine),
                                    PartialResultCsvPath(folder_.c_str(), runDate_, engine));
                if (csv.stream == nullptr) reportFileProblem(csv.dayPath);
            }

            FetchOutcome fetched;
            RequestHandle* request = FetchPage(internet, url.c_str(), &fetched);
            const bool pageFailed = PageFailed(fetched);
            if (pageFailed) {
                char cause[64];
                char line[512];
                std::snprintf(line, sizeof line, "%s %d%s%d%s%s", row.displayName, pageOffset + 1, Sjis("～"),
                              pageOffset + kPageStep, Sjis("件目："), CauseText(fetched, cause, sizeof cause));
                result.hadFailedPage = true;
                report(line);
            }

            int units = 0;
            char16_t* wide = DecodeUtf8(PageBuffer(), &units);
            int length = 0;
            char* pageText = WideToShiftJis(wide, &length);
            ReleaseText(wide);
            const char* text = pageText ? pageText : "";
            if (pageText == nullptr) length = 0;

            if (pageOffset == 0) {
                TotalHitsResult total = ExtractTotalHits(engine, text, length);
                if (total.found) {
                    totalHits = total.number;
                    result.totalFound = true;
                    result.totalText = total.digits;
                    observer.OnTotalHits(engine, result.totalText);
                }
            }
            const bool foundBefore = foundRank != 0;
            ScanResultHosts(engine, text, length, csv.stream, itemUrl, resultCounter, foundRank);
            if (!foundBefore && foundRank != 0) rankUnsure = earlierPageFailed;
            if (pageFailed) earlierPageFailed = true;
            ReleaseText(pageText);
            CloseRequest(request);

            pageOffset += kPageStep;
            const int divisor = options.searchToMax ? kMaxResults : options.searchRange;
            int position = 0;
            if (divisor != 0) {
                double p = static_cast<double>(pageOffset) * 100.0 / static_cast<double>(divisor);
                position = p > INT_MAX ? INT_MAX : (p < INT_MIN ? INT_MIN : static_cast<int>(p));
            }
            observer.OnProgress(position);
            observer.PumpPaint();
            if (!(pageOffset < totalHits && pageOffset < kMaxResults &&
                  (options.searchToMax || pageOffset < options.searchRange)))
                break;
            if (EngineTimeIsUp(internet)) {
                char line[512];
                std::snprintf(line, sizeof line, "%s %d%s", row.displayName, pageOffset + 1,
                              Sjis("件目以降：時間切れのため検索しませんでした"));
                // The pages left out may hold the item: "-" would claim it is not there.
                result.hadFailedPage = true;
                report(line);
                break;
            }
        }

        result.rank = foundRank;
        char rank[32];
        if (foundRank != 0) {
            std::snprintf(rank, sizeof rank, rankUnsure ? "%d?" : "%d", foundRank);
        } else {
            // "-" would claim the item is not in the range, which a failed page left unchecked.
            std::snprintf(rank, sizeof rank, "%s", result.hadFailedPage ? Sjis("エラー") : "-");
        }
        result.rankText = rank;
        observer.OnRank(engine, result.rankText);

        if (csv.stream == nullptr) continue;  // already reported
        const ResultCsvEnd end = CloseResultCsv(csv, result.hadFailedPage);
        if (!end.written) {
            reportFileProblem(end.path);
        } else if (end.keptPrevious) {
            report(std::string(Sjis("前回の結果ファイルを残しました：")) + ShownPath(csv.dayPath) +
                   Sjis("（今回の結果：") + ShownPath(end.path) + Sjis("）"));
        }
    }
    CloseInternet(internet);
    observer.OnProgress(100);
    return outcome;
}
