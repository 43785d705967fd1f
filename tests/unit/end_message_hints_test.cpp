#include "run/end_message_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/codepage932.h"

namespace {

using platform::cp932::ToUtf8;

const char kNetwork[] = "ネットワークとプロキシの設定を確認してください。";
const char kLater[] = "時間をおいて、もう一度実行してください。";
const char kApi[] = "検索元の設定で、検索APIの利用を検討してください。";
const char kKey[] = "検索元の設定で、APIキーを確認してください。";
const char kAddress[] = "検索元の設定で、APIのURLを確認してください。";
const char kUnreadable[] = "検索元の設定で、APIのURLが選んだ検索APIのものか確認してください。";
const char kPlan[] = "検索APIの契約内容を確認してください。";
const char kFolder[] = "フォルダーの空き容量と書き込み権限を確認してください。";

RunProblem P(ProblemKind kind, long status = 0, const char* service = "") {
    RunProblem p;
    p.kind = kind;
    p.engine = EngineGoogle;
    p.first = 1;
    p.last = 10;
    p.httpStatus = status;
    p.service = service;
    p.path = "/d/x.csv";
    return p;
}

// A file problem whose path holds a cause's words.
RunProblem InPath(ProblemKind kind) {
    RunProblem p = P(kind);
    p.path = platform::cp932::FromUtf8("/接続できません/HTTP 503/x.csv");
    return p;
}

std::vector<std::string> Hints(const std::vector<RunProblem>& problems) {
    std::vector<std::string> out;
    for (const std::string& h : EndMessageHints(problems)) out.push_back(ToUtf8(h));
    return out;
}

struct Case {
    int line;
    std::vector<RunProblem> problems;
    std::vector<std::string> hints;
};

// Each kind of cause has its hint, and a hint comes only from its cause.
TEST(EndMessageHints, EveryKindOfCauseHasItsHint) {
    using K = ProblemKind;
    const Case cases[] = {
        {__LINE__, {}, {}},
        {__LINE__, {P(K::CannotConnect)}, {kNetwork}},
        {__LINE__, {P(K::CertificateFailed)}, {kNetwork}},
        {__LINE__, {P(K::NoResponse)}, {kLater}},
        {__LINE__, {P(K::CommunicationError)}, {kLater}},
        {__LINE__, {P(K::HttpStatus, 503)}, {kLater}},
        // A result page that is not there is the engine's for now; a search
        // API's address that is not there is the settings'.
        {__LINE__, {P(K::HttpStatus, 404)}, {kLater}},
        {__LINE__, {P(K::HttpStatus, 404, "SerpApi")}, {kAddress}},
        {__LINE__, {P(K::HttpStatus, 500, "SerpApi")}, {kLater}},
        {__LINE__, {P(K::ApiUrlNotHttps, 0, "SearchApi")}, {kAddress}},
        {__LINE__, {P(K::NotAResultPage)}, {kApi}},
        {__LINE__, {P(K::ApiKeyInvalid, 0, "SerpApi")}, {kKey}},
        {__LINE__, {P(K::ApiKeyMissing, 0, "SerpApi")}, {kKey}},
        {__LINE__, {P(K::ApiUnreadable, 0, "SerpApi")}, {kUnreadable}},
        {__LINE__, {P(K::ApiQuotaReached, 0, "SerpApi")}, {kPlan}},
        // An answer that claims results and gives none is not the chosen service's.
        {__LINE__, {P(K::ApiResultsUnreadable, 0, "SerpApi")}, {kUnreadable}},
        {__LINE__, {P(K::ApiServiceCode, 0, "DataForSEO")}, {kLater}},
        // A rank made unsure by a link or a place needs nothing of the user.
        {__LINE__, {P(K::UnreadableLink, 0, "SerpApi")}, {}},
        {__LINE__, {P(K::PlaceDisagrees, 0, "SerpApi")}, {}},
        {__LINE__, {P(K::ResultFileNotCreated)}, {kFolder}},
        {__LINE__, {P(K::HistoryNotWritten)}, {kFolder}},
        {__LINE__, {P(K::PreviousResultKeptLinesLost)}, {kFolder}},
        // The day's file kept beside an incomplete run's is no folder problem;
        // an engine whose time ran out needs nothing of the user.
        {__LINE__, {P(K::PreviousResultKept)}, {}},
        {__LINE__, {P(K::TimeUp)}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Hints(c.problems), c.hints) << "line " << c.line;
}

TEST(EndMessageHints, MixedRunsGiveOneHintPerKindInTheTablesOrder) {
    using K = ProblemKind;
    RunProblem numbered = P(K::HttpStatus, 429);
    numbered.itemNumber = 3;
    const Case cases[] = {
        // A service busy, another out of searches, and an earlier file kept: no folder hint.
        {__LINE__,
         {P(K::HttpStatus, 503), P(K::ApiQuotaReached, 0, "SerpApi"), P(K::PreviousResultKept)},
         {kLater, kPlan}},
        // Two causes of one kind give one hint; kinds come in the table's order, whatever the problems' order.
        {__LINE__, {P(K::HttpStatus, 503), P(K::NoResponse), P(K::CannotConnect)}, {kNetwork, kLater}},
        {__LINE__, {numbered, P(K::ResultFileNotCreated)}, {kLater, kFolder}},
        {__LINE__,
         {P(K::HistoryNotWritten), P(K::ApiQuotaReached, 0, "SerpApi"), P(K::ApiKeyInvalid, 0, "SerpApi"),
          P(K::NotAResultPage), P(K::CommunicationError), P(K::CannotConnect), P(K::ApiUnreadable, 0, "SerpApi"),
          P(K::HttpStatus, 404, "SearchApi")},
         {kNetwork, kLater, kApi, kKey, kAddress, kUnreadable, kPlan, kFolder}},
        // The cause is the problem's kind: words in a file's path are no cause.
        {__LINE__, {InPath(K::PreviousResultKept)}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Hints(c.problems), c.hints) << "line " << c.line;
}

// A hint counts every problem, also those the message summarises as 「ほか%d件」.
TEST(EndMessageHints, CountsTheProblemsBeyondTheMessagesLimit) {
    std::vector<RunProblem> problems(25, P(ProblemKind::HttpStatus, 503));
    problems.push_back(P(ProblemKind::CannotConnect));
    EXPECT_EQ(Hints(problems), (std::vector<std::string>{kNetwork, kLater}));
}

}  // namespace
