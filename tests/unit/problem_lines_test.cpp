#include "search/problem_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/base/codepage932.h"
#include "res/run_texts.h"

namespace {

using platform::cp932::ToUtf8;

FetchOutcome Outcome(FetchError error, long status) {
    FetchOutcome o;
    o.error = error;
    o.httpStatus = status;
    o.reason = "the library's own words, never shown";
    return o;
}

TEST(ProblemLinesTest, FailureCause) {
    struct Case {
        int line;
        FetchOutcome outcome;
        const char* expected;  // UTF-8
    };
    const Case cases[] = {
        {__LINE__, Outcome(FetchError::CannotConnect, 0), "接続できません"},
        {__LINE__, Outcome(FetchError::Timeout, 200), "応答がありません"},
        {__LINE__, Outcome(FetchError::Other, 0), "通信エラー"},
        {__LINE__, Outcome(FetchError::None, 503), "HTTP 503"},
        {__LINE__, Outcome(FetchError::None, 302), "HTTP 302"},
        {__LINE__, Outcome(FetchError::None, 2147483647), "HTTP 2147483647"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUtf8(FailureCause(c.outcome)), c.expected) << "line " << c.line;
}

TEST(ProblemLinesTest, Lines) {
    struct Case {
        int line;
        std::string produced;  // Shift-JIS
        std::string expected;  // UTF-8
    };
    const std::string busy = FailureCause(Outcome(FetchError::None, 503));
    const std::string noResponse = FailureCause(Outcome(FetchError::Timeout, 0));
    // A path's bytes are UTF-8 on disk; the line shows them in the program's text.
    const std::string path = "/home/u/結果 100%s/20261215_y.csv";
    const std::string longPath = "/" + std::string(1000, 'd') + "/20261215_g.csv";
    const Case cases[] = {
        {__LINE__, FailedPageLine("Google", 10, busy), "Google 11～20件目：HTTP 503"},
        {__LINE__, FailedPageLine("Yahoo! JAPAN", 0, noResponse), "Yahoo! JAPAN 1～10件目：応答がありません"},
        {__LINE__, FailedPageLine("Google", 90, noResponse), "Google 91～100件目：応答がありません"},
        {__LINE__, TimeUpLine("Google", 20), "Google 21件目以降：時間切れのため検索しませんでした"},
        {__LINE__, TimeUpLine("Yahoo! JAPAN", 0), "Yahoo! JAPAN 1件目以降：時間切れのため検索しませんでした"},
        {__LINE__, ResultFileProblemLine(path), "結果ファイルを作成できません：" + path},
        {__LINE__, ResultFileProblemLine(longPath), "結果ファイルを作成できません：" + longPath},
        {__LINE__, PreviousResultKeptLine(path, "/tmp/20261215_y_partial.csv"),
         "前回の結果ファイルを残しました：" + path + "（今回の結果：/tmp/20261215_y_partial.csv）"},
        {__LINE__, PreviousResultKeptLine(longPath, longPath),
         "前回の結果ファイルを残しました：" + longPath + "（今回の結果：" + longPath + "）"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUtf8(c.produced), c.expected) << "line " << c.line;
}

// The formats are completed in Shift-JIS: no byte of a converted character may
// read as a conversion of its own.
TEST(ProblemLinesTest, FormatsKeepTheirConversionsInShiftJis) {
    for (RunTextId id :
         {RunTextId::HttpStatus, RunTextId::FailedPage, RunTextId::TimeUp, RunTextId::PreviousResultKept}) {
        const std::string utf8 = RunTextUtf8(id);
        const std::string sjis = RunText(id);
        EXPECT_EQ(std::count(sjis.begin(), sjis.end(), '%'), std::count(utf8.begin(), utf8.end(), '%')) << utf8;
        EXPECT_EQ(ToUtf8(sjis), utf8);
    }
}

}  // namespace
