/*
 * Turns made-up fetch outcomes and run problems into text and compares it with the wording a user
 * reads. The first test maps a failed fetch to a kind of problem and that kind to its short cause;
 * the second takes whole problems and checks the finished line, with engine, service, range or
 * path in place. Both keep their cases in tables whose expected texts are UTF-8, so results pass
 * through ToUtf8 before they are compared. The last test checks the format strings themselves,
 * since the lines are completed after conversion to Shift-JIS.
 */
#include "search/problem_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/base/codepage932.h"
#include "res/run_texts.h"

namespace {

using platform::cp932::ToUtf8;

// Fills the reason with a text that no expected string contains, so a cause that let it through
// would fail its comparison.
FetchOutcome Outcome(FetchError error, long status) {
    FetchOutcome o;
    o.error = error;
    o.httpStatus = status;
    o.reason = "the library's own words, never shown";
    return o;
}

TEST(ProblemLinesTest, FailureCause) {
    struct Case {
        // Holds __LINE__ of the table row; the rows are all checked in one loop, so this is what
        // tells the failing one apart.
        int line;
        FetchOutcome outcome;
        const char* expected;  // UTF-8
    };
    // The Timeout row carries status 200 and must still read as no answer: the error wins over the
    // status. A 302 without an error counts as a failure too. 2147483647 shows that a large status
    // is printed in full.
    const Case cases[] = {
        {__LINE__, Outcome(FetchError::CannotConnect, 0), "接続できません"},
        {__LINE__, Outcome(FetchError::Timeout, 200), "応答がありません"},
        {__LINE__, Outcome(FetchError::Certificate, 0), "証明書を確認できません"},
        {__LINE__, Outcome(FetchError::Other, 0), "通信エラー"},
        {__LINE__, Outcome(FetchError::None, 503), "HTTP 503"},
        {__LINE__, Outcome(FetchError::None, 302), "HTTP 302"},
        {__LINE__, Outcome(FetchError::None, 2147483647), "HTTP 2147483647"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUtf8(CauseText(FailureCause(c.outcome))), c.expected) << "line " << c.line;
}

RunProblem Page(ProblemKind kind, Engine engine, int first, long status = 0, const char* service = "") {
    RunProblem p;
    p.kind = kind;
    p.engine = engine;
    p.first = first;
    // Ranges are ten places with both ends included: first 11 gives 11～20. Cases with another
    // range overwrite last afterwards.
    p.last = first + 9;
    p.httpStatus = status;
    p.service = service;
    return p;
}

RunProblem File(ProblemKind kind, const std::string& path, const std::string& writtenTo = {}) {
    RunProblem p;
    p.kind = kind;
    p.path = path;
    p.writtenTo = writtenTo;
    return p;
}

// Every kind of problem has its line, made from its values alone.
TEST(ProblemLinesTest, Lines) {
    struct Case {
        int line;
        RunProblem problem;
        std::string expected;  // UTF-8
    };
    // A path's bytes are UTF-8 on disk; the line shows them in the program's text.
    const std::string path = "/home/u/結果 100%s/20261215_y.csv";
    // 1 + 1000 + 15 = 1016 bytes: the line has to carry the whole path, and one case has it twice.
    const std::string longPath = "/" + std::string(1000, 'd') + "/20261215_g.csv";
    // last becomes 30 here, yet the expected line gives only the start, 21件目以降.
    RunProblem timeUp = Page(ProblemKind::TimeUp, EngineGoogle, 21);
    RunProblem serviceCode = Page(ProblemKind::ApiServiceCode, EngineGoogle, 1, 0, "DataForSEO");
    serviceCode.code = 40501;
    serviceCode.last = 100;  // one answer for the whole range
    RunProblem placeNote = Page(ProblemKind::PlaceDisagrees, EngineYahoo, 11, 0, "SearchApi");
    RunProblem numbered = Page(ProblemKind::HttpStatus, EngineGoogle, 1, 429);
    // Adds the seven-digit prefix 0000003; the other problems leave the number unset and get no
    // prefix.
    numbered.itemNumber = 3;
    const Case cases[] = {
        {__LINE__, Page(ProblemKind::HttpStatus, EngineGoogle, 11, 503), "Google 11～20件目：HTTP 503"},
        {__LINE__, Page(ProblemKind::NoResponse, EngineYahoo, 1), "Yahoo! JAPAN 1～10件目：応答がありません"},
        {__LINE__, Page(ProblemKind::NoResponse, EngineGoogle, 91), "Google 91～100件目：応答がありません"},
        {__LINE__, Page(ProblemKind::CannotConnect, EngineGoogle, 1), "Google 1～10件目：接続できません"},
        {__LINE__, Page(ProblemKind::CertificateFailed, EngineGoogle, 1), "Google 1～10件目：証明書を確認できません"},
        {__LINE__, Page(ProblemKind::CommunicationError, EngineGoogle, 1), "Google 1～10件目：通信エラー"},
        {__LINE__, Page(ProblemKind::NotAResultPage, EngineYahoo, 1),
         "Yahoo! JAPAN 1～10件目：検索結果のページではありません"},
        {__LINE__, Page(ProblemKind::ApiKeyInvalid, EngineGoogle, 1, 0, "SerpApi"),
         "Google（SerpApi） 1～10件目：APIキーが無効です"},
        {__LINE__, Page(ProblemKind::ApiQuotaReached, EngineYahoo, 11, 0, "SearchApi"),
         "Yahoo! JAPAN（SearchApi） 11～20件目：APIの利用上限に達しました"},
        {__LINE__, Page(ProblemKind::ApiUnreadable, EngineGoogle, 1, 0, "SerpApi"),
         "Google（SerpApi） 1～10件目：APIの応答を読み取れません"},
        {__LINE__, Page(ProblemKind::ApiKeyMissing, EngineGoogle, 1, 0, "SerpApi"),
         "Google（SerpApi） 1～10件目：APIキーが設定されていません"},
        {__LINE__, Page(ProblemKind::ApiUrlNotHttps, EngineGoogle, 1, 0, "SerpApi"),
         "Google（SerpApi） 1～10件目：APIのURLはhttpsで指定してください"},
        {__LINE__, Page(ProblemKind::HttpStatus, EngineGoogle, 1, 404, "SerpApi"),
         "Google（SerpApi） 1～10件目：HTTP 404"},
        {__LINE__, Page(ProblemKind::ApiResultsUnreadable, EngineGoogle, 1, 0, "SerpApi"),
         "Google（SerpApi） 1～10件目：検索結果を読み取れません"},
        {__LINE__, serviceCode, "Google（DataForSEO） 1～100件目：APIのエラー（40501）"},
        {__LINE__, Page(ProblemKind::UnreadableLink, EngineGoogle, 1, 0, "SerpApi"),
         "Google（SerpApi） 1～10件目：リンク先を確認できない結果があります"},
        {__LINE__, placeNote, "Yahoo! JAPAN（SearchApi） 11～20件目：APIの示す順位と数えた順位が異なります"},
        {__LINE__, timeUp, "Google 21件目以降：時間切れのため検索しませんでした"},
        {__LINE__, Page(ProblemKind::TimeUp, EngineYahoo, 1),
         "Yahoo! JAPAN 1件目以降：時間切れのため検索しませんでした"},
        {__LINE__, File(ProblemKind::ResultFileNotCreated, path), "結果ファイルを作成できません：" + path},
        {__LINE__, File(ProblemKind::ResultFileNotCreated, longPath), "結果ファイルを作成できません：" + longPath},
        {__LINE__, File(ProblemKind::PreviousResultKept, path, "/tmp/20261215_y_partial.csv"),
         "前回の結果ファイルを残しました：" + path + "（今回の結果：/tmp/20261215_y_partial.csv）"},
        {__LINE__, File(ProblemKind::PreviousResultKept, longPath, longPath),
         "前回の結果ファイルを残しました：" + longPath + "（今回の結果：" + longPath + "）"},
        {__LINE__, File(ProblemKind::PreviousResultKeptLinesLost, path),
         "前回の結果ファイルを残しました：" + path + "（今回の結果は保存できませんでした）"},
        {__LINE__, File(ProblemKind::HistoryNotWritten, "/d/KOVANTIS_history.csv"),
         "履歴ファイルに書き込めませんでした：/d/KOVANTIS_history.csv"},
        // In a run of several items the line starts with the item's number.
        {__LINE__, numbered, "0000003 Google 1～10件目：HTTP 429"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUtf8(ProblemLine(c.problem)), c.expected) << "line " << c.line;
    // For the same problem ProblemText leaves the item number out.
    EXPECT_EQ(ToUtf8(ProblemText(numbered)), "Google 1～10件目：HTTP 429");
}

// The formats are completed in Shift-JIS: no byte of a converted character may
// read as a conversion of its own.
TEST(ProblemLinesTest, FormatsKeepTheirConversionsInShiftJis) {
    for (RunTextId id :
         {RunTextId::HttpStatus, RunTextId::FailedPage, RunTextId::TimeUp, RunTextId::PreviousResultKept}) {
        const std::string utf8 = RunTextUtf8(id);
        const std::string sjis = RunText(id);
        // A surplus % byte would make the formatting step look for an argument nobody passed, so
        // both encodings must hold the same count.
        EXPECT_EQ(std::count(sjis.begin(), sjis.end(), '%'), std::count(utf8.begin(), utf8.end(), '%')) << utf8;
        // The way back must give the same text, which shows that no character was lost in the
        // conversion.
        EXPECT_EQ(ToUtf8(sjis), utf8);
    }
}

}  // namespace
