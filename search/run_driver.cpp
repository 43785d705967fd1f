// The Execute and Stop commands, the run timer and the run over both engines.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/cmolvar_dlg.h"
#include "platform/codepage932.h"
#include "platform/decimal.h"
#include "res/messages.h"
#include "res/resource.h"
#include "search/entry_scan.h"
#include "search/page_decoder.h"
#include "search/page_fetch.h"
#include "search/query_builder.h"
#include "search/result_files.h"
#include "search/total_hits.h"

using platform::Sjis;

namespace {

// Indexed by engine. Totals and ranks alternate in the list: engine 0 fills columns 6 and 7,
// engine 1 fills 8 and 9.
constexpr int kTotalColumn[kEngineCount] = {6, 8};
constexpr int kRankColumn[kEngineCount] = {7, 9};
constexpr int kMaxResults = 100;
constexpr int kPageStep = 10;

// Index of the first record in use, or -1. A deleted first record is passed
// over: the list's first row shows the first record in use.
int FirstRecordInUse(const ItemRecord* store, int count) {
    if (store == nullptr) return -1;
    for (int i = 0; i < count; ++i)
        if (store[i].inUse != 0) return i;
    return -1;
}

// The HTTP case alone writes `buffer`, so the caller keeps it alive while it uses the result.
// Meant for an outcome PageFailed accepts: without a transport error, what is left to name is the
// status.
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

// Status 0 without a transport error does not count as a failure; 204 passes, 302 and 404 fail.
bool PageFailed(const FetchOutcome& outcome) {
    if (outcome.error != FetchError::None) return true;
    return outcome.httpStatus != 0 && (outcome.httpStatus < 200 || outcome.httpStatus > 299);
}

}  // namespace

void CmolvarDlg::OnRun() {
    // Checked before any button changes: with no item there is nothing to search.
    if (FirstRecordInUse(ItemStore, ItemCount) < 0) {
        ShowMessage(*this, MessageId::NoItemToSearch);
        return;
    }
    // Taken once per run: both engines' file names are made from it, so a run that crosses
    // midnight does not split its files between two days.
    RunDate = platform::CurrentTime();
    EnableDlgItem(IDC_RUN, false);
    EnableDlgItem(IDC_STOP, true);
    // A stop left from an earlier run would make OnRunTimer end this one before it searched.
    StopRequested = 0;
    SetTimer(TIMER_RUN, TIMER_RUN_MS);
}

void CmolvarDlg::OnStop() {
    StopRequested = 1;
    EnableDlgItem(IDC_STOP, false);
}

void CmolvarDlg::OnRunTimer() {
    // A window timer repeats until it is killed; left running, it would start the search again.
    KillTimer(TIMER_RUN);
    if (StopRequested) {
        ShowMessage(*this, MessageId::RunStopped);
        return;
    }
    RunRankSearch();
    EnableDlgItem(IDC_STOP, false);
    if (LastRunReport.problems.empty()) {
        ShowMessage(*this, MessageId::RunFinished);
        return;
    }
    // A run that met failures never claims success.
    std::string text = MessageText(MessageId::RunFinishedWithProblems);
    for (const std::string& line : LastRunReport.problems) text += "\r\n" + line;
    ShowMessage(*this, MessageId::RunFinishedWithProblems, text.c_str());
}

// Searches both engines for the first item in use, ten results a page. Returns -1 when there is no
// item and 0 otherwise, even after failed pages: those are told through LastRunReport, which
// OnRunTimer reads afterwards.
int CmolvarDlg::RunRankSearch() {
    LastRunReport.Clear();
    SearchToMax = IsDlgButtonChecked(IDC_SEARCH_MAX) == BST_CHECKED ? 1 : 0;
    char rangeText[2048];
    GetDlgItemText(IDC_RANGE, rangeText, sizeof rangeText);
    SearchRange = platform::DecimalValue(rangeText);

    const int target = FirstRecordInUse(ItemStore, ItemCount);
    if (target < 0) return -1;
    const PreparedKeywords keywords = PrepareKeywords(ItemStore[target]);
    char itemUrl[kItemTextSize];
    CopyField(itemUrl, sizeof itemUrl, ItemStore[target].url);

    InternetHandle* internet = OpenInternet(InternetLibrary);
    // The window keeps painting while a page transfers; input waits for the run's end.
    SetFetchWaitHook(
        internet, [](void* self) { static_cast<CmolvarDlg*>(self)->PaintPending(); }, this);
    // Notes the problem and lets the run go on; serves both a file that could not be opened and
    // one that could not be finished.
    auto reportFileProblem = [this](const std::string& path) {
        LastRunReport.problems.push_back(std::string(Sjis("結果ファイルを作成できません：")) + ShownPath(path));
    };
    for (int e = 0; e < kEngineCount; ++e) {
        const Engine engine = static_cast<Engine>(e);
        const EngineRow& row = EngineRowOf(engine);
        ProgressSetPos(IDC_PROGRESS, 0);
        // These members outlive the engine's turn, so the first engine's values would leak into
        // the second's. TotalHits stays 0 when page one gives no total, and the loop then ends
        // after that page.
        TotalHits = 0;
        ResultCounter = 0;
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
                // Opened on the first pass alone. Without the file the search still runs and the
                // ranks are still shown; only the closing step is passed over.
                csv = OpenResultCsv(ResultCsvPath(ProgramDir, RunDate, engine),
                                    PartialResultCsvPath(ProgramDir, RunDate, engine));
                if (csv.stream == nullptr) reportFileProblem(csv.dayPath);
            }

            FetchOutcome outcome;
            RequestHandle* request = FetchPage(internet, url.c_str(), &outcome);
            const bool pageFailed = PageFailed(outcome);
            // A failure is noted, not acted on: what the page buffer holds is still decoded and
            // scanned, and the loop goes on to the next page as far as the total allows.
            if (pageFailed) {
                char cause[64];
                char line[512];
                // Offsets count from 0, the message from 1: offset 20 is shown as 21～30.
                std::snprintf(line, sizeof line, "%s %d%s%d%s%s", row.displayName, pageOffset + 1, Sjis("～"),
                              pageOffset + kPageStep, Sjis("件目："), CauseText(outcome, cause, sizeof cause));
                LastRunReport.problems.push_back(line);
                LastRunReport.engineHadFailedPage[e] = true;
            }

            int units = 0;
            // The page goes from UTF-8 through UTF-16 to Shift-JIS. `text` points into `pageText`,
            // so that buffer may be released only after the total and the entries have been read;
            // a failed conversion becomes an empty page.
            char16_t* wide = DecodeUtf8(PageBuffer(), &units);
            int length = 0;
            char* pageText = WideToShiftJis(wide, &length);
            ReleaseText(wide);
            const char* text = pageText ? pageText : "";
            if (pageText == nullptr) length = 0;

            if (pageOffset == 0) {
                TotalHitsResult total = ExtractTotalHits(engine, text, length);
                if (total.found) {
                    TotalHits = total.number;
                    ListSetItemText(IDC_ITEM_LIST, 0, kTotalColumn[e], total.digits);
                }
            }
            const bool foundBefore = foundRank != 0;
            ScanResultHosts(engine, text, length, csv.stream, itemUrl, ResultCounter, foundRank);
            // Tested before this page's own failure is added, so only failures on earlier pages
            // make the rank unsure. If page one counts 10 entries, page two fails with none and
            // the item comes first on page three, it is counted as 11 and shown as "11?".
            if (!foundBefore && foundRank != 0) rankUnsure = earlierPageFailed;
            if (pageFailed) earlierPageFailed = true;
            ReleaseText(pageText);
            CloseRequest(request);

            pageOffset += kPageStep;
            const int divisor = SearchToMax ? kMaxResults : SearchRange;
            int position = 0;
            // With a range of 30 the bar goes to 33, 66 and 100. A range of 0 would divide by
            // zero, so the bar stays at 0.
            if (divisor != 0) {
                double p = static_cast<double>(pageOffset) * 100.0 / static_cast<double>(divisor);
                position = p > INT_MAX ? INT_MAX : (p < INT_MIN ? INT_MIN : static_cast<int>(p));
            }
            ProgressSetPos(IDC_PROGRESS, position);
            PaintPending();
            // The offset already names the next page, so whole pages are fetched: a range of 25
            // still takes results 21 to 30, since 20 is below 25. The test comes last, so page one
            // is fetched whatever the range.
            if (!(pageOffset < TotalHits && pageOffset < kMaxResults && (SearchToMax || pageOffset < SearchRange)))
                break;
            // Asked only when another page is due: an engine that has just finished its range is
            // not reported as cut short.
            if (EngineTimeIsUp(internet)) {
                char line[512];
                std::snprintf(line, sizeof line, "%s %d%s", row.displayName, pageOffset + 1,
                              Sjis("件目以降：時間切れのため検索しませんでした"));
                LastRunReport.problems.push_back(line);
                // The pages left out may hold the item: "-" would claim it is not there.
                LastRunReport.engineHadFailedPage[e] = true;
                break;
            }
        }

        // The record keeps the bare number, 0 for not found; the doubt or the error shows only in
        // the list's text.
        ItemStore[target].lastRank[e] = foundRank;
        char rank[32];
        if (foundRank != 0) {
            std::snprintf(rank, sizeof rank, rankUnsure ? "%d?" : "%d", foundRank);
        } else {
            // "-" would claim the item is not in the range, which a failed page left unchecked.
            std::snprintf(rank, sizeof rank, "%s", LastRunReport.engineHadFailedPage[e] ? Sjis("エラー") : "-");
        }
        ListSetItemText(IDC_ITEM_LIST, 0, kRankColumn[e], rank);

        if (csv.stream == nullptr) continue;  // already reported
        // The flag is also set when the time ran out, so a search cut short is closed as one with
        // a failed page.
        const ResultCsvEnd end = CloseResultCsv(csv, LastRunReport.engineHadFailedPage[e]);
        if (!end.written) {
            reportFileProblem(end.path);
        } else if (end.keptPrevious) {
            LastRunReport.problems.push_back(std::string(Sjis("前回の結果ファイルを残しました：")) +
                                             ShownPath(csv.dayPath) + Sjis("（今回の結果：") + ShownPath(end.path) +
                                             Sjis("）"));
        }
    }
    CloseInternet(internet);
    ProgressSetPos(IDC_PROGRESS, 100);
    return 0;
}
