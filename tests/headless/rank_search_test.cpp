// The rank search on its own: no window and no backend, only the item, the
// options, the internet library and an observer. What it returns is what the
// window shows and what a history would keep.
#include "search/rank_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/codepage932.h"
#include "platform/system/internet_client.h"
#include "platform/system/libraries.h"
#include "search/page_fetch.h"
#include "search/problem_lines.h"
#include "search/rank_rules.h"
#include "tests/support/fake_engine.h"

using testing_support::FakeEngine;

namespace {

// The search gets its time as an argument, so no test clock is needed here; the date returns in
// the name of the file it leaves, 20261215_y.csv.
constexpr std::int64_t kNoon = 1797292800 + 12 * 3600;  // 2026-12-15 12:00:00 UTC

// The search's texts are in code page 932 and the literals of this file in UTF-8, so they are
// converted before they are compared.
std::string U(const std::string& sjis) { return platform::cp932::ToUtf8(sjis); }

// Puts every report into one list as text, so a single comparison checks the order between
// different callbacks as well as their values. Engines appear as numbers, 0 for Yahoo and 1 for
// Google.
struct Recorder : RankSearchObserver {
    std::vector<std::string> events;
    void OnProgress(int position) override { events.push_back("progress " + std::to_string(position)); }
    void OnTotalHits(Engine e, const std::string& digits) override {
        events.push_back("total " + std::to_string(e) + " " + digits);
    }
    void OnEngineEnd(Engine e, const EngineOutcome& outcome) override {
        events.push_back("rank " + std::to_string(e) + " " + U(RankCellText(outcome.rank)));
    }
    void OnProblem(const RunProblem& problem) override {
        events.push_back("problem " + std::to_string(problem.engine) + " " + U(ProblemLine(problem)));
    }
    // Counted apart from the events, because the test sets only a lower bound on the repaints and
    // they would otherwise break the exact list.
    void PumpPaint() override { ++paints; }
    int paints = 0;
};

std::string Entries(int count, int targetAt, const std::string& target) {
    std::string out = "[";
    for (int i = 1; i <= count; ++i) {
        if (i > 1) out += ",";
        out += "\"" + (i == targetAt ? target : "www.site" + std::to_string(i) + ".example/") + "\"";
    }
    return out + "]";
}

class RankSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        // mkdtemp writes the real name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/kovantis-search-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        // The slash is needed because file names are simply appended to dir.
        dir = std::string(tmpl) + "/";
        library = platform::LoadLibraryByName(platform::InternetLibraryName());
        ASSERT_NE(library, nullptr);
        SetFetchTimeouts(FetchTimeouts{});
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp has failed, so the handle may still be
        // null.
        if (library) platform::FreeLibraryHandle(library);
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    platform::LibraryHandle library = nullptr;
};

// Yahoo finds the item on its first page; Google's second page fails before
// the item, so its rank is counted short and marked, and the problem line
// belongs to Google alone.
TEST_F(RankSearchTest, ReturnsPerEngineTotalsRankTextsAndProblemsAndReportsThemAsTheyCome) {
    const std::string target = "www.target.example/x";
    FakeEngine engine;
    // The route catches just the Google request with start=10, which is the second page. Pages one
    // and three are answered normally, and the target, 25th of 30, lies on the third.
    ASSERT_TRUE(
        engine.Start("{\"engines\": {\"yahoo\": {\"total\": 10, \"entries\": " + Entries(10, 3, target) +
                     "}, \"google\": {\"total\": 30, \"entries\": " + Entries(30, 25, target) +
                     "}}, \"routes\": [{\"match\": {\"host\": \"www.google.co.jp\", \"query\": {\"start\": \"10\"}}, "
                     "\"status\": 503, \"body\": \"busy\"}]}"));
    // The braces zero the whole record, so the keywords that are not set below are empty strings.
    ItemRecord item{};
    item.inUse = 1;
    item.number = 1;
    std::strcpy(item.url, target.c_str());
    std::strcpy(item.keyword1, "kw");

    Recorder recorder;
    RankSearch search(library, dir, kNoon);
    const RankSearchOutcome out = search.Run(item, {true, 0}, recorder);

    EXPECT_EQ(out.engines[EngineYahoo].total, "10");
    EXPECT_EQ(out.engines[EngineYahoo].rank, (RankValue{RankValue::Number, 3}));
    EXPECT_EQ(out.engines[EngineYahoo].RecordRank(), 3);
    EXPECT_EQ(out.engines[EngineYahoo].depth, 10);
    EXPECT_TRUE(out.engines[EngineYahoo].problems.empty());
    EXPECT_EQ(out.engines[EngineGoogle].total, "30");
    // Ten entries of page one and five of page three are counted up to the target, which gives 15
    // instead of 25. The ten lost with page two are why it is Uncertain and shown as "15?".
    EXPECT_EQ(out.engines[EngineGoogle].rank, (RankValue{RankValue::Uncertain, 15}));
    EXPECT_EQ(out.engines[EngineGoogle].RecordRank(), 15);
    // The failed page counts towards the depth: 30 is how far the search went, not the 20 entries
    // it could read.
    EXPECT_EQ(out.engines[EngineGoogle].depth, 30);
    const std::string googleLine = "Google 11～20件目：HTTP 503";
    ASSERT_EQ(out.engines[EngineGoogle].problems.size(), 1u);
    const RunProblem& problem = out.engines[EngineGoogle].problems[0];
    EXPECT_EQ(problem.kind, ProblemKind::HttpStatus);
    EXPECT_EQ(problem.httpStatus, 503);
    EXPECT_EQ(problem.engine, EngineGoogle);
    EXPECT_EQ(problem.first, 11);
    EXPECT_EQ(problem.last, 20);
    EXPECT_EQ(U(ProblemLine(problem)), googleLine);
    ASSERT_EQ(out.problems.size(), 1u);

    // Progress starts again at 0 for each engine and rises by 10 a page, also after the failed
    // one. The problem is reported as soon as page two fails, before "progress 20", while the rank
    // waits for the engine's end. The closing 100 comes once, after both engines.
    const std::vector<std::string> expected = {"progress 0",  "total 0 10",  "progress 10", "rank 0 3",
                                               "progress 0",  "total 1 30",  "progress 10", "problem 1 " + googleLine,
                                               "progress 20", "progress 30", "rank 1 15?",  "progress 100"};
    EXPECT_EQ(recorder.events, expected);
    // Four pages are fetched, one from Yahoo and three from Google, and the window must get a
    // chance to repaint at least that often.
    EXPECT_GE(recorder.paints, 4);
    EXPECT_TRUE(std::filesystem::exists(dir + "20261215_y.csv"));
}

}  // namespace
