/*
 * Supplies the wording of a search run from a compile-time table: causes of failure, hints,
 * summaries, notices and tray tips. The enumerator is the row's index, checked by the compiler and
 * not at run time. A caller gets the text as UTF-8 or converted to Shift-JIS, and fills in any
 * placeholders itself.
 */
#include "res/run_texts.h"

#include <cstddef>
#include <iterator>

#include "platform/base/codepage932.h"

namespace {

// Formats differ in the argument types they expect: HttpStatus takes a long, SerpApiSearchesLeft
// two long longs, DataForSeoBalance a double. They are looked up at run time, so changing a
// placeholder here means changing its callers too. AutoRunTip with 3, 5, 12 and 1 gives 前回 03/05
// 12項目 エラー1.
struct Entry {
    RunTextId id;
    const char* text;  // UTF-8
};

// clang-format off
constexpr Entry kRunTexts[] = {
    {RunTextId::CannotConnect,        "接続できません"},
    {RunTextId::NoResponse,           "応答がありません"},
    {RunTextId::CommunicationError,   "通信エラー"},
    {RunTextId::HttpStatus,           "HTTP %ld"},
    {RunTextId::NotAResultPage,       "検索結果のページではありません"},
    {RunTextId::FailedPage,           "%s %d～%d件目：%s"},
    {RunTextId::TimeUp,               "%s %d件目以降：時間切れのため検索しませんでした"},
    {RunTextId::ResultFileNotCreated, "結果ファイルを作成できません："},
    {RunTextId::PreviousResultKept,   "前回の結果ファイルを残しました：%s（今回の結果：%s）"},
    {RunTextId::PreviousResultKeptLinesLost, "前回の結果ファイルを残しました：%s（今回の結果は保存できませんでした）"},
    {RunTextId::RankError,            "エラー"},
    {RunTextId::RankNotFound,         "-"},
    {RunTextId::HistoryNotWritten,    "履歴ファイルに書き込めませんでした："},
    {RunTextId::MoreProblems,         "ほか%d件"},
    {RunTextId::ApiKeyInvalid,        "APIキーが無効です"},
    {RunTextId::ApiQuotaReached,      "APIの利用上限に達しました"},
    {RunTextId::ApiUnreadable,        "APIの応答を読み取れません"},
    {RunTextId::ApiKeyMissing,        "APIキーが設定されていません"},
    {RunTextId::ApiUrlNotHttps,       "APIのURLはhttpsで指定してください"},
    {RunTextId::CertificateFailed,    "証明書を確認できません"},
    {RunTextId::EngineWithService,    "%s（%s）"},
    {RunTextId::StateNormalWithService, "正常（%s）"},
    {RunTextId::HintNetwork,          "ネットワークとプロキシの設定を確認してください。"},
    {RunTextId::HintTryLater,         "時間をおいて、もう一度実行してください。"},
    {RunTextId::HintConsiderApi,      "検索元の設定で、検索APIの利用を検討してください。"},
    {RunTextId::HintCheckApiKey,      "検索元の設定で、APIキーを確認してください。"},
    {RunTextId::HintCheckApiPlan,     "検索APIの契約内容を確認してください。"},
    {RunTextId::HintCheckFolder,      "フォルダーの空き容量と書き込み権限を確認してください。"},
    {RunTextId::AutoRunSummary,       "順位を確認しました：%d項目（上昇%d・下降%d・エラー%d）"},
    {RunTextId::AutoRunTip,           "前回 %02d/%02d %d項目 エラー%d"},
    {RunTextId::AutoRunTimeInvalidTip, "Kovantis 自動：時刻を確認して下さい"},
    {RunTextId::HintCheckApiAddress,  "検索元の設定で、APIのURLを確認してください。"},
    {RunTextId::HintApiUnreadable,    "検索元の設定で、APIのURLが選んだ検索APIのものか確認してください。"},
    {RunTextId::AutoRunStoppedSummary, "順位を確認しました：%d項目中%d項目で停止（上昇%d・下降%d・エラー%d）"},
    {RunTextId::AutoRunStoppedTip,    "前回 %02d/%02d %d項目中%d項目で停止 エラー%d"},
    {RunTextId::StateNormal,          "正常"},
    {RunTextId::ApiResultsUnreadable, "検索結果を読み取れません"},
    {RunTextId::UnreadableLink,       "リンク先を確認できない結果があります"},
    {RunTextId::PlaceDisagrees,       "APIの示す順位と数えた順位が異なります"},
    {RunTextId::ApiServiceCode,       "APIのエラー（%ld）"},
    {RunTextId::SerpApiSearchesLeft,  "今月の残り %lld回・全体の残り %lld回"},
    {RunTextId::DataForSeoBalance,    "残高 %.2f USD"},
    {RunTextId::ApiMonthLimit,        "今月の上限（%ld回）に達しました"},
    {RunTextId::AlertLeftTopTen,      "トップ10から外れました：%s"},
    {RunTextId::AlertOutOfRange,      "圏外になりました：%s"},
    {RunTextId::AlertFell,            "%d位下がりました：%s"},
    {RunTextId::TrayTipName,          "Kovantis"},
    {RunTextId::TrayTipRunning,       "Kovantis 実行中 %d/%d"},
    {RunTextId::TrayTipNextRun,       "次回 %02d/%02d %02d:%02d"},
    {RunTextId::TrayTipSeparator,     "／"},
    {RunTextId::ShortTimeUp,          "時間切れ"},
    {RunTextId::ShortResultFileNotCreated, "結果ファイルを作成できません"},
    {RunTextId::ShortPreviousResultKept, "前回の結果ファイルを残しました"},
    {RunTextId::ShortHistoryNotWritten, "履歴ファイルに書き込めませんでした"},
    {RunTextId::ShortProblemSeparator, "："},
    {RunTextId::DepthNote,            "上位%d件まで調べました。"},
};
// clang-format on

// The table is indexed by the entry's number: every entry sits at its place.
constexpr bool InOrder() {
    // The table's own size is the bound, so this can't notice rows missing at the end; that is
    // left to the size check.
    for (std::size_t k = 0; k < std::size(kRunTexts); ++k) {
        // Position k has to hold the enumerator numbered k. HttpStatus is 3 and so must be the
        // fourth row; a row inserted above it without its enumerator would push it to 4 and stop
        // the build.
        if (static_cast<std::size_t>(kRunTexts[k].id) != k) return false;
    }
    return true;
}
static_assert(InOrder(), "kRunTexts lists every RunTextId in its order");
// DepthNote is 55, which calls for 56 rows. It stands for the end of the enumeration, so an entry
// added after it has to replace it here.
static_assert(std::size(kRunTexts) == static_cast<std::size_t>(RunTextId::DepthNote) + 1);

}  // namespace

// Indexes without a range check, relying on the two checks above. The pointer is to a string
// literal: valid for the whole run, and not to be changed or freed.
const char* RunTextUtf8(RunTextId id) { return kRunTexts[static_cast<std::size_t>(id)].text; }

// Converts after the lookup, so the table stays in a single encoding. Placeholders survive the
// conversion, and string arguments put into the result should be Shift-JIS too, or the finished
// line would mix two encodings.
const char* RunText(RunTextId id) { return platform::Sjis(RunTextUtf8(id)); }
