/*
 * Covers the rank history, a CSV file in Shift-JIS that gains one line per engine for each run.
 * The first tests build lines from values and from run outcomes; the next parse them back, mixed
 * with damaged ones. The file tests then append to a real file in a temporary folder and read it
 * as a whole, by item, or for the last runs of many keys at once. Faster readings are checked
 * against ParseHistory over the same bytes. Two rules return throughout: a bad line costs only
 * itself, and order in the file, not the date, decides which run is last.
 */
#include "search/rank_history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/codepage932.h"
#include "platform/system/file_bytes.h"
#include "platform/ui/chart.h"
#include "search/rank_rules.h"

namespace {

namespace fs = std::filesystem;
using platform::cp932::FromUtf8;
using platform::cp932::ToUtf8;

// Literals here are UTF-8 while the history works in Shift-JIS: S converts what goes in, U what
// comes out.
std::string S(const std::string& utf8) { return FromUtf8(utf8); }
std::string U(const std::string& sjis) { return ToUtf8(sjis); }

// Gives a complete, valid record with only keyword 3 empty, so a test names just the fields it is
// about. The text arguments are UTF-8 and are converted here.
HistoryLine Line(const std::string& rank, const std::string& state = "正常", const std::string& title = "トップ",
                 Engine engine = EngineYahoo) {
    HistoryLine line;
    line.dateTime = "2026/12/15 09:05";
    line.itemNumber = "0000001";
    line.title = S(title);
    line.url = "www.example.jp/";
    line.keywords[0] = S("検索");
    line.keywords[1] = "seo";
    line.engine = engine;
    line.total = "12300";
    line.rank = S(rank);
    line.state = S(state);
    line.depth = "30";
    return line;
}

struct FormatCase {
    const char* name;
    HistoryLine line;
    std::string expected;  // UTF-8
};

// A field is quoted only when it holds a comma, a quote or a line break, and quotes inside are
// doubled: say "hi" becomes "say ""hi""". Each record ends in CRLF.
TEST(RankHistoryTest, LineFormat) {
    const std::string head = "2026/12/15 09:05,0000001,";
    const FormatCase cases[] = {
        {"a rank", Line("7"), head + "トップ,www.example.jp/,検索,seo,,Yahoo! JAPAN,12300,7,正常,30\r\n"},
        {"an uncertain rank", Line("13?"),
         head + "トップ,www.example.jp/,検索,seo,,Yahoo! JAPAN,12300,13?,正常,30\r\n"},
        {"not found", Line("-"), head + "トップ,www.example.jp/,検索,seo,,Yahoo! JAPAN,12300,-,正常,30\r\n"},
        {"no figure, on Google", Line("エラー", "Google 11～20件目：HTTP 503", "トップ", EngineGoogle),
         head + "トップ,www.example.jp/,検索,seo,,Google,12300,エラー,Google 11～20件目：HTTP 503,30\r\n"},
        {"a comma in the title", Line("1", "正常", "A, B"),
         head + "\"A, B\",www.example.jp/,検索,seo,,Yahoo! JAPAN,12300,1,正常,30\r\n"},
        {"quotes doubled", Line("1", "正常", "say \"hi\""),
         head + "\"say \"\"hi\"\"\",www.example.jp/,検索,seo,,Yahoo! JAPAN,12300,1,正常,30\r\n"},
        {"a line break", Line("1", "正常", "a\r\nb"),
         head + "\"a\r\nb\",www.example.jp/,検索,seo,,Yahoo! JAPAN,12300,1,正常,30\r\n"},
        {"a quoted state", Line("1", "a, b / c"),
         head + "トップ,www.example.jp/,検索,seo,,Yahoo! JAPAN,12300,1,\"a, b / c\",30\r\n"},
        // A first page that failed searched nothing; a DataForSEO crawl stopped at the item's page.
        {"no depth",
         [] {
             // An empty depth still leaves its comma, so the line ends in "x," and keeps its
             // twelve fields.
             HistoryLine l = Line("エラー", "x");
             l.depth.clear();
             return l;
         }(),
         head + "トップ,www.example.jp/,検索,seo,,Yahoo! JAPAN,12300,エラー,x,\r\n"},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(U(FormatHistoryLine(c.line)), c.expected) << c.name;
}

TEST(RankHistoryTest, FieldQuotingLooksAtWholeCharacters) {
    // 0x5C and 0x7C are second bytes of two-byte characters ("ソ", "院"): not
    // quotes or commas, so the field stays as it is.
    const std::string so = S("ソース院");
    EXPECT_EQ(HistoryField(so), so);
    EXPECT_EQ(HistoryField(""), "");
    // One quote becomes four: the opening one, the doubled content and the closing one.
    EXPECT_EQ(HistoryField("\""), "\"\"\"\"");
    // A CR alone is enough for quoting; unquoted, it would make the reader drop the line, as the
    // damaged lines further down show.
    EXPECT_EQ(HistoryField("a\rb"), "\"a\rb\"");
}

TEST(RankHistoryTest, HeaderAndState) {
    // Fixes the names and order of the twelve columns. Readers go by position, so a new column can
    // only be added at the end.
    EXPECT_EQ(
        U(HistoryHeaderLine()),
        "日時,管理No.,項目名,検索URL,キーワード1,キーワード2,キーワード3,エンジン,検索総数,順位,状態,調べた件数\r\n");
    RunProblem unreached;
    unreached.kind = ProblemKind::CannotConnect;
    unreached.engine = EngineGoogle;
    unreached.first = 1;
    unreached.last = 10;
    RunProblem later = unreached;
    later.kind = ProblemKind::HttpStatus;
    later.httpStatus = 503;
    later.first = 11;
    later.last = 20;
    RunProblem timeUp = unreached;
    timeUp.kind = ProblemKind::TimeUp;
    // last still holds the 10 copied from unreached; a time-up text names only the start, so it
    // does not show.
    timeUp.first = 21;
    // No problems reads as 正常. Several are joined with " / " in the order given.
    EXPECT_EQ(U(HistoryState({})), "正常");
    EXPECT_EQ(U(HistoryState({unreached})), "Google 1～10件目：接続できません");
    EXPECT_EQ(
        U(HistoryState({unreached, later, timeUp})),
        "Google 1～10件目：接続できません / Google 11～20件目：HTTP 503 / Google 21件目以降：時間切れのため検索しま"
        "せんでした");
    // The item's number of a run of several items is no part of the state.
    unreached.itemNumber = 7;
    EXPECT_EQ(U(HistoryState({unreached})), "Google 1～10件目：接続できません");
    // A clean run through a search API says which one; its problems speak for themselves.
    EXPECT_EQ(U(HistoryState({}, "SerpApi")), "正常（SerpApi）");
    RunProblem quota = unreached;
    quota.kind = ProblemKind::ApiQuotaReached;
    quota.service = "SearchApi";
    // Passing the service name adds nothing once there is a problem: the name in the text comes
    // from the problem's own service field.
    EXPECT_EQ(U(HistoryState({quota}, "SearchApi")), "Google（SearchApi） 1～10件目：APIの利用上限に達しました");
}

// History lines carry local time. With the zone pinned to UTC, a start given in seconds always
// yields the same date text, whatever the machine is set to.
class LocalTimeUtc : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the changed TZ for its local time conversions.
        tzset();
    }
};

ItemRecord Item(int number, const char* k1, const char* k2, const char* k3) {
    // Zeroed first, so fields not set below are empty; snprintf then keeps each text within its
    // field and terminated.
    ItemRecord item{};
    item.inUse = 1;
    item.number = number;
    std::snprintf(item.title, sizeof item.title, "%s", S("店の案内").c_str());
    std::snprintf(item.url, sizeof item.url, "shop.example/");
    std::snprintf(item.keyword1, sizeof item.keyword1, "%s", S(k1).c_str());
    std::snprintf(item.keyword2, sizeof item.keyword2, "%s", S(k2).c_str());
    std::snprintf(item.keyword3, sizeof item.keyword3, "%s", S(k3).c_str());
    return item;
}

// One run with two different results: Yahoo (index 0) has a total, an uncertain rank and a failed
// page, while Google (index 1) has no total and a rank of not found.
RankSearchOutcome Outcome() {
    RankSearchOutcome outcome;
    outcome.engines[0].total = "4560";
    outcome.engines[0].rank = {RankValue::Uncertain, 13};
    RunProblem refused;
    refused.kind = ProblemKind::HttpStatus;
    refused.httpStatus = 500;
    refused.first = 1;
    refused.last = 10;
    outcome.engines[0].problems = {refused};
    outcome.engines[0].depth = 100;
    outcome.engines[1].rank = {RankValue::NotFound, 0};
    outcome.engines[1].depth = 30;
    // The run's own list repeats Yahoo's problem. Google's line must still say 正常, because a
    // line's state comes from its engine's list alone.
    outcome.problems = outcome.engines[0].problems;
    return outcome;
}

TEST_F(LocalTimeUtc, RunLinesOneEngineEachInRunOrder) {
    // 1797292800 is midnight UTC of 2026-12-15. The 59 seconds show that the time is cut to the
    // minute, 09:07, and not rounded up.
    const std::int64_t start = 1797292800 + 9 * 3600 + 7 * 60 + 59;  // 2026-12-15 09:07:59
    const auto lines = RunHistoryLines(start, Item(12, "花", "", "送料"), Outcome());
    ASSERT_EQ(lines.size(), 2u);
    // Keyword 3 goes out only behind keyword 2: this run did not use it.
    EXPECT_EQ(U(FormatHistoryLine(lines[0])),
              "2026/12/15 09:07,0000012,店の案内,shop.example/,花,,,Yahoo! JAPAN,4560,13?,"
              "Yahoo! JAPAN 1～10件目：HTTP 500,100\r\n");
    // Google's missing total stays an empty field between two commas and is not written as 0.
    EXPECT_EQ(U(FormatHistoryLine(lines[1])),
              "2026/12/15 09:07,0000012,店の案内,shop.example/,花,,,Google,,-,正常,30\r\n");
}

// Each engine's outcome as its line's total, rank and state.
TEST_F(LocalTimeUtc, AnOutcomesLineIsMadeFromItsValues) {
    RunProblem quota;
    quota.kind = ProblemKind::ApiQuotaReached;
    quota.engine = EngineGoogle;
    quota.service = "SerpApi";
    quota.first = 11;
    quota.last = 20;
    RunProblem timeUp;
    timeUp.kind = ProblemKind::TimeUp;
    timeUp.engine = EngineGoogle;
    timeUp.first = 31;
    struct Case {
        int line;
        EngineOutcome outcome;
        const char* tail;  // engine, total, rank, state, depth (UTF-8)
    };
    EngineOutcome clean;
    clean.total = "12300";
    clean.rank = {RankValue::Number, 4};
    clean.depth = 10;
    EngineOutcome throughApi = clean;
    throughApi.serviceName = "SerpApi";
    throughApi.rank = {RankValue::NotFound, 0};
    throughApi.depth = 100;
    // Total, rank and depth keep their defaults. The expected tail shows what that gives: empty,
    // エラー and empty.
    EngineOutcome failed;
    failed.serviceName = "SerpApi";
    failed.problems = {quota};
    EngineOutcome unsure;
    unsure.total = "7";
    unsure.rank = {RankValue::Uncertain, 35};
    // The same problem twice appears twice in the state; repeats are not merged.
    unsure.problems = {timeUp, timeUp};
    unsure.depth = 30;
    const Case cases[] = {
        {__LINE__, clean, "Google,12300,4,正常,10"},
        {__LINE__, throughApi, "Google,12300,-,正常（SerpApi）,100"},
        // A failed engine has no total, nor a depth when its first page failed:
        // the line never carries a figure it did not read.
        {__LINE__, failed, "Google,,エラー,Google（SerpApi） 11～20件目：APIの利用上限に達しました,"},
        {__LINE__, unsure,
         "Google,7,35?,Google 31件目以降：時間切れのため検索しませんでした / Google "
         "31件目以降：時間切れのため検索しませんでした,30"},
    };
    const std::int64_t start = 1797292800 + 9 * 3600;  // 2026-12-15 09:00
    for (const Case& c : cases) {
        RankSearchOutcome outcome;
        outcome.engines[EngineYahoo].stopped = true;  // no line
        outcome.engines[EngineGoogle] = c.outcome;
        const auto lines = RunHistoryLines(start, Item(3, "花", "", ""), outcome);
        // Yahoo is marked as stopped and gives no line, so Google's line comes first, at index 0.
        ASSERT_EQ(lines.size(), 1u) << "line " << c.line;
        EXPECT_EQ(U(FormatHistoryLine(lines[0])),
                  std::string("2026/12/15 09:00,0000003,店の案内,shop.example/,花,,,") + c.tail + "\r\n")
            << "line " << c.line;
    }
}

// ---------------------------------------------------------------------------
// Reading

std::string Good(const std::string& date, const std::string& rank) {
    // A line the reader accepts, line end included. Tests put it around damaged text, or cut and
    // edit it themselves.
    HistoryLine line = Line(rank);
    line.dateTime = date;
    return FormatHistoryLine(line);
}

// Writing and parsing must be exact opposites: every field of each record is compared, and the
// header gives no run.
TEST(RankHistoryTest, ReadsBackWhatItWrites) {
    std::string bytes = HistoryHeaderLine();
    // The last record needs quoting in both title and state, and its title runs over a line break,
    // so the reader has to undo all three.
    std::vector<HistoryLine> written = {Line("7"), Line("13?"), Line("-"), Line("エラー", "x", "t", EngineGoogle),
                                        Line("1", "a, \"b\"", "a\r\nb")};
    for (const auto& l : written) bytes += FormatHistoryLine(l);
    const auto runs = ParseHistory(bytes);
    ASSERT_EQ(runs.size(), written.size());
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].line, written[i]) << i;
    EXPECT_EQ(runs[0].itemNumber, 1);
    // 09:05 is minute 545 of the day.
    EXPECT_EQ(runs[0].minuteOfDay, 9 * 60 + 5);
    EXPECT_EQ(runs[0].rank.kind, RankValue::Number);
    EXPECT_EQ(runs[1].rank.kind, RankValue::Uncertain);
    EXPECT_EQ(runs[1].rank.number, 13);
    EXPECT_EQ(runs[2].rank.kind, RankValue::NotFound);
    EXPECT_EQ(runs[3].rank.kind, RankValue::Failed);
}

struct DamageCase {
    const char* name;
    std::string bytes;  // put between two good lines
};

TEST(RankHistoryTest, DamagedOrForeignLinesAreSkipped) {
    const std::string good = Good("2026/12/15 09:05", "7");
    // Most rows are a valid line of eleven fields, without the depth, in which one thing is wrong,
    // so that fault alone explains the rejection. The twenty-five fields are twelve plus thirteen
    // empty ones. The binary row gives its length, 7, because it begins with a zero byte that
    // would otherwise end the string.
    const DamageCase cases[] = {
        {"a blank line", "\r\n"},
        {"a second header", HistoryHeaderLine()},
        {"ten fields", "2026/12/15 09:05,0000001,t,u,k,,,Google,1,2\r\n"},
        {"twenty-five fields", "2026/12/15 09:05,0000001,t,u,k,,,Google,1,2,x,30" + std::string(13, ',') + "\r\n"},
        {"no such day", "2026/02/30 09:05,0000001,t,u,k,,,Google,1,2,x\r\n"},
        {"no such hour", "2026/12/15 24:05,0000001,t,u,k,,,Google,1,2,x\r\n"},
        {"a short date", "2026/12/5 09:05,0000001,t,u,k,,,Google,1,2,x\r\n"},
        {"an unknown engine", "2026/12/15 09:05,0000001,t,u,k,,,Bing,1,2,x\r\n"},
        {"a number that is none", "2026/12/15 09:05,00x0001,t,u,k,,,Google,1,2,x\r\n"},
        {"item number zero", "2026/12/15 09:05,0000000,t,u,k,,,Google,1,2,x\r\n"},
        {"a total with a comma", "2026/12/15 09:05,0000001,t,u,k,,,Google,\"1,000\",2,x\r\n"},
        {"a rank that is none", "2026/12/15 09:05,0000001,t,u,k,,,Google,1,two,x\r\n"},
        {"rank zero", "2026/12/15 09:05,0000001,t,u,k,,,Google,1,0,x\r\n"},
        {"an empty state", "2026/12/15 09:05,0000001,t,u,k,,,Google,1,2,\r\n"},
        {"a quote that never closes", "2026/12/15 09:05,\"0000001,t,u,k,,,Google,1,2,x\r\n"},
        {"a bare quote", "2026/12/15 09:05,0000001,t\"t,u,k,,,Google,1,2,x\r\n"},
        {"bytes after a closing quote", "2026/12/15 09:05,0000001,\"t\"x,u,k,,,Google,1,2,x\r\n"},
        {"a lone CR", "2026/12/15 09:05,0000001,t,u,k,,,Google,1,2,x\rmore\r\n"},
        {"binary", std::string("\0\xff\x81,\x22\r\n", 7)},
    };
    for (const DamageCase& c : cases) {
        // Two runs mean that the damaged part gave none and that the good line behind it was still
        // found. That second point matters for the quote that never closes, which could swallow
        // its neighbour.
        const auto runs = ParseHistory(good + c.bytes + good);
        EXPECT_EQ(runs.size(), 2u) << c.name;
    }
}

// Lines are read by position: one written before 調べた件数 has no depth, one
// with columns after it keeps its depth; a depth that is no number is none.
TEST(RankHistoryTest, TheDepthIsReadByPosition) {
    // Eleven fields and no line end; each tail continues the line from the twelfth field on.
    const std::string head = "2026/12/15 09:05,0000001,t,u,k,,,Google,1,2,x";
    struct Case {
        const char* name;
        std::string tail;
        const char* depth;
    };
    const Case cases[] = {
        {"an older line", "", ""},           {"a depth", ",30", "30"},    {"a first page failed", ",", ""},
        {"a later column", ",100,3", "100"}, {"not a number", ",3x", ""}, {"zero", ",0", ""},
    };
    for (const Case& c : cases) {
        const auto runs = ParseHistory(head + c.tail + "\r\n");
        ASSERT_EQ(runs.size(), 1u) << c.name;
        EXPECT_EQ(runs[0].line.depth, c.depth) << c.name;
        // The chart's 圏外 band and tip take the depth as a number.
        EXPECT_EQ(runs[0].depth, *c.depth ? std::stoi(c.depth) : 0) << c.name;
        // Whatever follows, the state stays in the eleventh field.
        EXPECT_EQ(runs[0].line.state, "x") << c.name;
    }
}

// A title that holds a line break and what looks like a line of the file:
// whether its record is read or passed over, the text in it is never a run.
TEST(RankHistoryTest, ALineBreakInAQuotedFieldNeverStartsALine) {
    // A valid line in itself: if the reader ever started at this point, it would show up as a run
    // titled "forged".
    const std::string forged = "2026/12/01 10:00,0000009,forged,u,k,,,Google,1,1,x";
    const std::string good = FormatHistoryLine(Line("7", "正常", "a\r\n" + forged + "\r\nb"));
    std::string rejected = good;
    // The first ",7," is the rank field, as neither the forged text nor the fields before it
    // contain one.
    rejected.replace(rejected.find(",7,"), 3, ",99999,");  // a rank past any searched
    for (const std::string& record : {good, rejected}) {
        const auto runs = ParseHistory(Good("2026/12/15 09:05", "1") + record + Good("2026/12/15 09:06", "2"));
        // The good record counts and makes three; the rejected one leaves the two around it. In
        // both cases reading must go on after the closing quote, not at the next line end.
        ASSERT_EQ(runs.size(), record == good ? 3u : 2u);
        for (const auto& run : runs) EXPECT_NE(run.line.title, "forged");
    }
}

TEST(RankHistoryTest, ATotalOfAnyLengthIsRead) {
    // Forty digits fit no built-in integer of 64 bits, so the total has to be checked and kept as
    // text.
    const std::string total(40, '9');
    std::string line = Good("2026/12/15 09:05", "3");
    // Skips the leading comma and replaces the five digits of 12300.
    line.replace(line.find(",12300,") + 1, 5, total);
    const auto runs = ParseHistory(line);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].line.total, total);
}

TEST(RankHistoryTest, LastLineWithoutLineEndAndBareLineFeeds) {
    std::string last = Good("2026/12/16 10:00", "3");
    // Drops the CRLF, so the last line ends with the file.
    last.resize(last.size() - 2);
    std::string lf = Good("2026/12/15 10:00", "4");
    // Removes the CR only and leaves a bare line feed.
    lf.erase(lf.size() - 2, 1);
    const auto runs = ParseHistory(lf + last);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].line.rank, "4");
    EXPECT_EQ(runs[1].line.rank, "3");
}

TEST(RankHistoryTest, AStrayQuoteCostsOnlyItsOwnLine) {
    // The quote would take in every line after it up to the next quote.
    std::string bytes = Good("2026/12/15 09:05", "1");
    // The next quote in the file is the one that opens the title of the last line. Taken as the
    // closing quote, it would cost the five good lines between as well.
    bytes += "2026/12/15 09:06,0000001,\"t,u,k,,,Google,1,2,x\r\n";
    for (int i = 0; i < 5; ++i) bytes += Good("2026/12/16 09:05", std::to_string(i + 2));
    bytes += FormatHistoryLine(Line("9", "正常", "q\"q"));
    // One line before the stray quote, five after it and the one with the quoted title: 1 + 5 + 1
    // = 7.
    EXPECT_EQ(ParseHistory(bytes).size(), 7u);
}

// ---------------------------------------------------------------------------
// Appending

class HistoryFileTest : public LocalTimeUtc {
protected:
    void SetUp() override {
        // This override hides the base version, which has to be called for the zone to be UTC.
        LocalTimeUtc::SetUp();
        // Process id and test name make the folder unique, so tests running at the same time do
        // not touch each other's files.
        dir = fs::temp_directory_path() / ("kovantis-history-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the folder exists at this point; a test that needs a file writes it first.
        path = (dir / kHistoryFileName).string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Reads in binary mode, so comparisons see the exact bytes, CR included.
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the whole content. The temporary stream closes at the end of the statement, so the
    // bytes are in the file before the next call opens it.
    void Write(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }

    fs::path dir;
    std::string path;
    // 2026-12-15 08:00 UTC.
    const std::int64_t start = 1797292800 + 8 * 3600;
};

TEST_F(HistoryFileTest, HeaderOnceThenLinesAppended) {
    const ItemRecord item = Item(1, "a", "b", "c");
    ASSERT_TRUE(AppendRunHistory(path, start, item, Outcome()));
    // 86400 seconds later: the same time on the next day.
    ASSERT_TRUE(AppendRunHistory(path, start + 86400, item, Outcome()));
    const std::string bytes = Read();
    // rfind from position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(bytes.rfind(HistoryHeaderLine(), 0), 0u);
    // Searching from 1 passes over the header at the start and finds any second one.
    EXPECT_EQ(bytes.find(HistoryHeaderLine(), 1), std::string::npos);
    const auto runs = ParseHistory(bytes);
    // Two runs of two engines, in the order Yahoo, Google, Yahoo, Google.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].line.dateTime, "2026/12/15 08:00");
    EXPECT_EQ(runs[1].line.engine, EngineGoogle);
    EXPECT_EQ(runs[2].line.dateTime, "2026/12/16 08:00");
    // Keyword 3 is in the line because keyword 2 is set for this item.
    EXPECT_EQ(runs[3].line.keywords[2], "c");
}

TEST_F(HistoryFileTest, AnEmptyFileGetsTheHeaderAndACutLineIsKeptApart) {
    // The file exists but holds nothing; it is treated like a new one and must start with the
    // header.
    Write("");
    ASSERT_TRUE(AppendRunHistory(path, start, Item(1, "a", "", ""), Outcome()));
    EXPECT_EQ(Read().rfind(HistoryHeaderLine(), 0), 0u);

    Write(HistoryHeaderLine() + "2026/12/14 08:00,0000001,t,u,k");  // a line whose end was lost
    ASSERT_TRUE(AppendRunHistory(path, start, Item(1, "a", "", ""), Outcome()));
    const std::string bytes = Read();
    // The append first ends the cut line with CRLF. Without that, the new line would join it and
    // both would be lost.
    EXPECT_NE(bytes.find("k\r\n2026/12/15 08:00,"), std::string::npos);
    // The cut line has only five fields and gives no run; the two are those of the second append.
    EXPECT_EQ(ParseHistory(bytes).size(), 2u);
}

TEST_F(HistoryFileTest, FailuresAreReported) {
    fs::create_directories(path);  // a folder in the file's place
    EXPECT_FALSE(AppendRunHistory(path, start, Item(1, "a", "", ""), Outcome()));
    // A missing parent folder is reported as a failure.
    EXPECT_FALSE(
        AppendRunHistory((dir / "missing" / kHistoryFileName).string(), start, Item(1, "a", "", ""), Outcome()));
    std::vector<HistoryRun> runs;
    // A folder in the file's place is an error, whereas a file that does not exist, below, is a
    // history without runs and reads successfully.
    EXPECT_FALSE(ReadHistory(path, &runs));
    EXPECT_TRUE(ReadHistory((dir / "none.csv").string(), &runs));
    EXPECT_TRUE(runs.empty());
}

// Makes a real write fail partway by limiting the size a file may reach in this process. SIGXFSZ
// is ignored meanwhile, because its default action would end the process instead of letting the
// write return an error.
TEST_F(HistoryFileTest, AShortWriteLeavesTheFileAsItWas) {
    const std::string before = HistoryHeaderLine() + Good("2026/12/14 08:00", "5");
    Write(before);
    // The file may grow by ten bytes only: the write stops short.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Lowers only the soft limit; the hard one stays, so the old value can be restored without
    // privileges.
    small.rlim_cur = before.size() + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = AppendRunHistory(path, start, Item(1, "a", "", ""), Outcome());
    // Restored before the checks, so that the limit no longer affects anything written from here
    // on.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(ok);
    // The few bytes that still fitted have to be taken out again, otherwise the file would end in
    // part of a line.
    EXPECT_EQ(Read(), before);
}

TEST_F(HistoryFileTest, AppendIsOneWriteOfWholeLines) {
    // What the compose step is given, and that nothing else reaches the file.
    Write("abc");
    // Filled by the callback, which AppendWhole calls before writing. Former length and last byte
    // are enough to tell an empty file from one whose last line has no end.
    platform::AppendContext seen{};
    ASSERT_TRUE(platform::AppendWhole(path.c_str(), [&seen](const platform::AppendContext& c) {
        seen = c;
        return std::string("def");
    }));
    EXPECT_EQ(seen.formerLength, 3);
    EXPECT_EQ(seen.lastByte, 'c');
    EXPECT_EQ(Read(), "abcdef");
}

}  // namespace

// One item's runs read block by block are the runs the whole file gives for
// it, whatever falls on a block's edge: quoted line breaks, damaged and foreign
// lines, a line longer than any record, items whose numbers look alike.
TEST_F(HistoryFileTest, OneItemsRunsReadInBlocksAreThoseOfTheWholeFile) {
    std::string bytes = HistoryHeaderLine();
    int k = 0;
    // Well over three megabytes, with an odd remainder, so that block edges fall at many different
    // points within the lines.
    while (bytes.size() < 3u * 1024 * 1024 + 777) {
        // Every seventh line has a quoted state and every fifth a title with a line break; the two
        // rhythms differ, so they also meet in one line.
        HistoryLine line = Line(std::to_string(k % 90 + 1), k % 7 ? "正常" : "a, \"b\"", k % 5 ? "t" : "x\r\ny");
        // Three spellings come close to each other: 0000003 and 00000003 are both item 3, while
        // 0000030 is item 30. A search for the digits alone would mix them up.
        line.itemNumber = k % 4 == 0 ? "0000003" : (k % 4 == 1 ? "0000030" : (k % 4 == 2 ? "00000003" : "0000004"));
        bytes += FormatHistoryLine(line);
        if (k % 997 == 0) bytes += "2026/12/15 09:05,0000003,\"t,u,k,,,Google,1,2,x\r\n";  // a stray quote
        if (k % 1499 == 0) bytes += std::string(40000, 'z') + "\r\n";                      // no record of ours
        if (k % 1777 == 0) bytes += "2026/12/15 09:05,0000003,t,u,k,,,Google,1,2\r\n";     // ten fields
        ++k;
    }
    Write(bytes);
    const std::vector<HistoryRun> all = ParseHistory(bytes);
    // Item 99 occurs in no line and must give an empty list, not a failure.
    for (std::int32_t number : {3, 30, 4, 99}) {
        std::vector<HistoryRun> expected;
        for (const HistoryRun& run : all)
            if (run.itemNumber == number) expected.push_back(run);
        std::vector<HistoryRun> read;
        ASSERT_TRUE(ReadItemHistory(path, number, &read));
        // Stops the test on different counts, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(read.size(), expected.size()) << number;
        for (std::size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i].line, expected[i].line) << number << " " << i;
    }
    std::vector<HistoryRun> none;
    EXPECT_TRUE(ReadItemHistory((dir / "missing.csv").string(), 3, &none));
    EXPECT_TRUE(none.empty());
    // As with ReadHistory, a missing file succeeds without runs and a folder fails.
    EXPECT_FALSE(ReadItemHistory(dir.string(), 3, &none));
}

namespace {

// A line of item `number` at `url` searched with `k1` alone.
std::string RunLine(const std::string& when, const char* number, const std::string& url, const std::string& k1,
                    Engine engine, const std::string& total, const std::string& rank) {
    HistoryLine line = Line(rank, "正常", "トップ", engine);
    line.dateTime = when;
    line.itemNumber = number;
    line.url = url;
    line.keywords[0] = S(k1);
    // Line sets a second keyword, which has to go because a run is matched by all its keywords.
    line.keywords[1] = "";
    line.total = total;
    return FormatHistoryLine(line);
}

// Matches what RunLine writes: the number as a value, the URL unchanged and the keyword in
// Shift-JIS.
HistoryItemKey Key(std::int32_t number, const std::string& url, const std::string& k1) {
    return {number, url, {S(k1), "", ""}};
}

}  // namespace

// The last run per engine of each item, by number, URL and keywords, as 前回比
// pairs runs: the line written last.
TEST_F(HistoryFileTest, LastRunsOfManyItemsInOnePass) {
    const std::string a = "a.example/", b = "b.example/";
    // For item 1, URL a and 花, Yahoo has the totals 100, 110 and 90 in this order. The expected
    // run is the one with 90, although its date is the earliest.
    Write(HistoryHeaderLine() +                                                       //
          RunLine("2026/12/14 09:00", "0000001", a, "花", EngineYahoo, "100", "7") +  //
          RunLine("2026/12/15 09:00", "0000001", a, "花", EngineYahoo, "110", "5") +  //
          RunLine("2026/12/15 09:00", "0000001", a, "花", EngineGoogle, "", "13?") +  //
          // Written last, though dated earlier (the clock was set back): the last run.
          RunLine("2026/12/13 09:00", "0000001", a, "花", EngineYahoo, "90", "9") +
          // Other keywords, another URL: another series of the item.
          RunLine("2026/12/16 09:00", "0000001", a, "木", EngineYahoo, "1", "1") +
          RunLine("2026/12/16 09:00", "0000001", b, "花", EngineYahoo, "2", "2") +
          // Two runs of one minute: the later line.
          RunLine("2026/12/15 10:00", "0000003", b, "木", EngineGoogle, "50", "-") +
          RunLine("2026/12/15 10:00", "0000003", b, "木", EngineGoogle, "51", "エラー") +
          // A number written another way is the same number.
          RunLine("2026/12/15 11:00", "00000004", a, "草", EngineYahoo, "8", "3") +
          "2026/12/17 09:00,0000001,t,a.example/,\"花\r\n");  // damaged: never a run
    // Item 2 and the keyword 土 have no line at all and must come back as not found, each in its
    // own place.
    const std::vector<HistoryItemKey> keys = {
        Key(1, a, "花"), Key(2, a, "花"), Key(1, b, "花"), Key(3, b, "木"), Key(4, a, "草"), Key(1, a, "土"),
    };
    std::vector<LastRunCells> cells;
    ASSERT_TRUE(ReadLastRuns(path, keys, &cells));
    // One result per key in the order of the keys, so cells[i] answers keys[i].
    ASSERT_EQ(cells.size(), keys.size());

    // The arrays are indexed by engine, Yahoo first and Google second.
    struct Expected {
        bool found[2];
        const char* total[2];
        const char* rank[2];
    };
    // A failed run counts as the last one as well: item 3 gives 51 and エラー, not the run with 50
    // before it.
    const Expected expected[] = {
        {{true, true}, {"90", ""}, {"9", "13?"}}, {{false, false}, {"", ""}, {"", ""}},
        {{true, false}, {"2", ""}, {"2", ""}},    {{false, true}, {"", "51"}, {"", "エラー"}},
        {{true, false}, {"8", ""}, {"3", ""}},    {{false, false}, {"", ""}, {"", ""}},
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (int e = 0; e < kEngineCount; ++e) {
            EXPECT_EQ(cells[i].found[e], expected[i].found[e]) << i << " " << e;
            // value_or makes a missing total and an unfound run both compare as an empty text;
            // found, checked above, tells them apart.
            EXPECT_EQ(cells[i].total[e].value_or(""), expected[i].total[e]) << i << " " << e;
            EXPECT_EQ(cells[i].found[e] ? U(RankCellText(cells[i].rank[e])) : "", expected[i].rank[e]) << i << " " << e;
        }
    }
}

// A line dated after now (written while the clock was ahead) stays in the
// file but is never the last run: the latest line written up to now is.
TEST_F(HistoryFileTest, ALineDatedAfterNowIsNeverTheLastRun) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string a = "a.example/";
    // Yahoo's 500 is dated five days ahead, so 110, written after it, is the answer. For Google,
    // 600 and 130 are ahead and 120 remains, although 130 was written last.
    Write(HistoryHeaderLine() +                                                       //
          RunLine("2026/12/14 09:00", "0000001", a, "花", EngineYahoo, "100", "7") +  //
          RunLine("2026/12/20 09:00", "0000001", a, "花", EngineYahoo, "500", "50") +
          RunLine("2026/12/20 09:00", "0000001", a, "花", EngineGoogle, "600", "60") +
          RunLine("2026/12/15 09:00", "0000001", a, "花", EngineYahoo, "110", "5") +
          // The very minute of now is not after it.
          RunLine("2026/12/15 12:00", "0000001", a, "花", EngineGoogle, "120", "4") +
          RunLine("2026/12/15 12:01", "0000001", a, "花", EngineGoogle, "130", "3"));
    // The file records minutes only. At 12:00:59 the line of 12:00 counts and the one of 12:01
    // does not.
    const std::int64_t now = 1797292800 + 12 * 3600 + 59;  // 2026-12-15 12:00:59 UTC
    std::vector<LastRunCells> cells;
    ASSERT_TRUE(ReadLastRuns(path, {Key(1, a, "花")}, &cells, nullptr, now));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].total[EngineYahoo], "110");
    EXPECT_EQ(cells[0].rank[EngineYahoo], (RankValue{RankValue::Number, 5}));
    EXPECT_EQ(cells[0].total[EngineGoogle], "120");
    EXPECT_EQ(cells[0].rank[EngineGoogle], (RankValue{RankValue::Number, 4}));
    // Only future lines: no last run at all.
    ASSERT_TRUE(ReadLastRuns(path, {Key(1, a, "花")}, &cells, nullptr, 1797292800 - 24 * 3600));
    // The limit was midnight of 2026-12-14, nine hours before the earliest line. cells still held
    // the results of the call before, so this also shows that they are reset.
    EXPECT_FALSE(cells[0].found[EngineYahoo] || cells[0].found[EngineGoogle]);
}

// The key a list row looks for is what a run of that item writes: the URL as
// typed and the keywords as searched (keyword 3 only behind keyword 2).
TEST_F(HistoryFileTest, AnItemsKeyFindsTheLinesItsRunsWrite) {
    // Keyword 2 is empty while keyword 3 is set, which is the case where the key could differ from
    // the line written.
    ItemRecord item = Item(12, "花", "", "送料");
    std::snprintf(item.url, sizeof item.url, "https://shop.example/");
    ASSERT_TRUE(AppendRunHistory(path, start, item, Outcome()));
    // Key and line must drop keyword 3 by the same rule, or the list would never find this item's
    // runs.
    const HistoryItemKey key = HistoryKeyOf(item);
    EXPECT_EQ(key.number, 12);
    EXPECT_EQ(key.url, "https://shop.example/");
    EXPECT_EQ(key.keywords, (std::array<std::string, 3>{S("花"), "", ""}));
    std::vector<LastRunCells> cells;
    ASSERT_TRUE(ReadLastRuns(path, {key}, &cells));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_TRUE(cells[0].found[EngineYahoo]);
    EXPECT_EQ(cells[0].total[EngineYahoo], "4560");
    EXPECT_EQ(cells[0].rank[EngineYahoo], (RankValue{RankValue::Uncertain, 13}));
    EXPECT_TRUE(cells[0].found[EngineGoogle]);
    // The run was found but recorded no total: an empty field comes back as nullopt, not as an
    // empty string.
    EXPECT_EQ(cells[0].total[EngineGoogle], std::nullopt);
    EXPECT_EQ(cells[0].rank[EngineGoogle], (RankValue{RankValue::NotFound, 0}));
}

// Read from the end: the last run and the one before it on each engine, of
// the same keywords, and when the item last ran; a line with a field more
// (a column added later) counts, a line dated after now and a shorter line do not.
TEST_F(HistoryFileTest, LastAndPreviousRunsAndTheLastRunsTime) {
    const std::string a = "a.example/";
    std::string extra = RunLine("2026/12/15 08:00", "0000001", a, "花", EngineGoogle, "70", "6");
    // Goes in front of the CRLF and gives the line a thirteenth field.
    extra.insert(extra.size() - 2, ",12");
    // The title holds a comma, quotes and a line break. Coming from the end of the file, the
    // reader meets 二行目 first and must not take it for the start of a line.
    HistoryLine quoted = Line("4", "正常", "題名, \"引用\"\r\n二行目", EngineGoogle);
    quoted.dateTime = "2026/12/15 09:30";
    quoted.url = a;
    quoted.keywords[0] = S("花");
    quoted.keywords[1] = "";
    quoted.total = "80";
    // Of the Yahoo lines for 花, the one dated the 20th lies after now and the one of 10:30 is too
    // short. That leaves "-" at 10:00 as the last run and rank 5 as the one before. For Google
    // they are ranks 4 and 6.
    Write(HistoryHeaderLine() +                                                       //
          RunLine("2026/12/13 09:00", "0000001", a, "花", EngineYahoo, "100", "7") +  //
          RunLine("2026/12/14 09:00", "0000001", a, "花", EngineYahoo, "110", "5") +  //
          extra +                                                                     //
          RunLine("2026/12/15 09:00", "0000001", a, "木", EngineYahoo, "1", "1") +    // other keywords
          FormatHistoryLine(quoted) +                                                 //
          RunLine("2026/12/15 10:00", "0000001", a, "花", EngineYahoo, "", "-") +     //
          "2026/12/15 10:30,0000001,t,a.example/,\xb2\xd4,,,Yahoo! JAPAN,5,5\r\n" +   // ten fields
          RunLine("2026/12/20 09:00", "0000001", a, "花", EngineYahoo, "999", "1") +  // after now
          RunLine("2026/12/16 09:00", "0000002", a, "花", EngineYahoo, "3", "3"));
    const std::int64_t now = 1797292800 + 11 * 3600;  // 2026-12-15 11:00 UTC
    std::vector<LastRunCells> cells;
    ASSERT_TRUE(ReadLastRuns(path, {Key(1, a, "花"), Key(3, a, "花")}, &cells, nullptr, now));
    ASSERT_EQ(cells.size(), 2u);
    const LastRunCells& c = cells[0];
    // The time is that of the last line that counts for the key, on either engine; neither 10:30
    // nor the 20th shows up.
    EXPECT_EQ(c.lastRunTime, "2026/12/15 10:00");
    EXPECT_TRUE(c.found[EngineYahoo] && c.previousFound[EngineYahoo]);
    // The last run recorded no total. The previous run's 110 must not be moved up to fill the gap.
    EXPECT_EQ(c.total[EngineYahoo], std::nullopt);
    EXPECT_EQ(c.rank[EngineYahoo], (RankValue{RankValue::NotFound, 0}));
    EXPECT_EQ(c.previousTotal[EngineYahoo], "110");
    EXPECT_EQ(c.previousRank[EngineYahoo], (RankValue{RankValue::Number, 5}));
    EXPECT_TRUE(c.found[EngineGoogle] && c.previousFound[EngineGoogle]);
    EXPECT_EQ(c.total[EngineGoogle], "80");
    EXPECT_EQ(c.rank[EngineGoogle], (RankValue{RankValue::Number, 4}));
    EXPECT_EQ(c.previousTotal[EngineGoogle], "70");
    EXPECT_EQ(c.previousRank[EngineGoogle], (RankValue{RankValue::Number, 6}));
    // Item 3 has no lines, so its time is empty too.
    EXPECT_FALSE(cells[1].found[EngineYahoo] || cells[1].found[EngineGoogle]);
    EXPECT_EQ(cells[1].lastRunTime, "");
}

// Against the whole file read forward: a history of several megabytes (lines
// across every block's edge, titles with line breaks, damaged lines, lines
// dated after now, numbers shared by two keys) gives each key the last two
// runs per engine that the lines in file order give.
TEST_F(HistoryFileTest, TheBackwardsReadingAgreesWithTheForwardOne) {
    const std::string urls[] = {"a.example/", "b.example/"};
    const std::string words[] = {S("花"), S("木")};
    std::string bytes = HistoryHeaderLine();
    // A fixed seed gives the same file on each run, so a failure can be repeated.
    unsigned seed = 7;
    // A linear congruential generator on wrapping unsigned arithmetic. The shift drops the lowest
    // bits, whose periods are so short that next() % 2 would simply alternate.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    while (bytes.size() < 5u * 1024 * 1024) {
        HistoryLine line = Line(std::to_string(next() % 90 + 1));
        char when[32], number[16];
        std::snprintf(when, sizeof when, "2026/12/%02d %02d:%02d", int(next() % 20 + 1), int(next() % 24),
                      int(next() % 60));
        // Forty item numbers shared by two URLs and two keywords, so lines with the same number
        // often belong to different keys.
        std::snprintf(number, sizeof number, "%07d", int(next() % 40 + 1));
        line.dateTime = when;
        line.itemNumber = number;
        line.url = urls[next() % 2];
        line.keywords[0] = words[next() % 2];
        line.keywords[1] = "";
        line.engine = static_cast<Engine>(next() % 2);
        // About one line in five has no total, which has to be told apart from a line that was not
        // found.
        line.total = next() % 5 ? std::to_string(next() % 100000) : "";
        const unsigned shape = next() % 50;
        // Some records become thousands of bytes long and contain a line break as well as quotes.
        if (shape == 0) line.title = S("改行\r\nのある題名, \"引用\"") + std::string(next() % 3000, 'x');
        std::string text = FormatHistoryLine(line);
        // Cutting the text in half also removes the line end, so the next record joins the
        // remains.
        if (shape == 1) text.resize(text.size() / 2);  // cut short: damaged
        if (shape == 2) text = "\"" + text;            // a quote that breaks the line
        bytes += text;
    }
    Write(bytes);
    std::vector<HistoryItemKey> keys;
    // Items 41 and 42 appear in no line. For each number the two keys differ in both URL and
    // keyword, which gives 84 keys.
    for (int n = 1; n <= 42; ++n)
        for (int u = 0; u < 2; ++u) keys.push_back({n, urls[u], {words[(n + u) % 2], "", ""}});
    keys.push_back({7, urls[0], {words[0], "", ""}});             // the same key twice
    const std::int64_t now = 1797292800 + 9 * 86400 + 12 * 3600;  // 2026-12-24 12:00 UTC
    std::vector<LastRunCells> cells;
    ASSERT_TRUE(ReadLastRuns(path, keys, &cells, nullptr, now));
    ASSERT_EQ(cells.size(), keys.size());

    // The reference: all runs in file order, from which each key's own are picked out below.
    const std::vector<HistoryRun> runs = ParseHistory(bytes);
    // Puts now on the same day count as run.day, so the two can be compared directly.
    const std::int32_t nowDay = platform::DayNumber(2026, 12, 24);
    std::size_t withPrevious = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // Holds pointers into runs, which must therefore stay unchanged while they are in use.
        std::vector<const HistoryRun*> mine[kEngineCount];
        std::string lastTime;
        for (const HistoryRun& run : runs) {
            if (run.day > nowDay || (run.day == nowDay && run.minuteOfDay > 12 * 60)) continue;
            // The same conditions that make a key: number, URL and keywords. The test writes no
            // third keyword, so the second is the last one looked at.
            if (run.itemNumber != keys[k].number || run.line.url != keys[k].url ||
                run.line.keywords[0] != keys[k].keywords[0] || !run.line.keywords[1].empty())
                continue;
            mine[run.line.engine].push_back(&run);
            // Overwritten by each matching line, so it ends as the time of the one written last,
            // which need not be the latest date.
            lastTime = run.line.dateTime;
        }
        EXPECT_EQ(cells[k].lastRunTime, lastTime) << k;
        for (int e = 0; e < kEngineCount; ++e) {
            const std::size_t n = mine[e].size();
            // Stops on a mismatch, because the checks below read from the end of mine[e].
            ASSERT_EQ(cells[k].found[e], n >= 1) << k << " " << e;
            ASSERT_EQ(cells[k].previousFound[e], n >= 2) << k << " " << e;
            if (n >= 1) {
                EXPECT_EQ(cells[k].total[e].value_or(""), mine[e][n - 1]->line.total) << k << " " << e;
                EXPECT_EQ(cells[k].rank[e], mine[e][n - 1]->rank) << k << " " << e;
            }
            if (n >= 2) {
                ++withPrevious;
                EXPECT_EQ(cells[k].previousTotal[e].value_or(""), mine[e][n - 2]->line.total) << k << " " << e;
                EXPECT_EQ(cells[k].previousRank[e], mine[e][n - 2]->rank) << k << " " << e;
            }
        }
    }
    // Counts pairs of key and engine, so 85 keys could give at most 170. Without this, a file that
    // yields hardly any runs would let the comparisons pass unused.
    EXPECT_GT(withPrevious, keys.size());  // the file gives most keys both runs
}

TEST_F(HistoryFileTest, LastRunsOfAMissingAnUnreadableOrAStoppedReading) {
    const std::vector<HistoryItemKey> keys = {Key(1, "a.example/", "花")};
    std::vector<LastRunCells> cells;
    EXPECT_TRUE(ReadLastRuns((dir / "missing.csv").string(), keys, &cells));
    // Even without a file there is one result for each key, so a caller can index them without
    // checking.
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_FALSE(cells[0].found[0] || cells[0].found[1]);
    EXPECT_FALSE(ReadLastRuns(dir.string(), keys, &cells));
    Write(HistoryHeaderLine() + RunLine("2026/12/15 09:00", "0000001", "a.example/", "花", EngineYahoo, "1", "1"));
    // Already set before the call: the reading must give up and return false although the file
    // holds a matching line.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(ReadLastRuns(path, keys, &cells, &cancel));
}
