/*
 * Supplies headings, captions, signs and formats for the screens from a compile-time table indexed
 * by the enumerator. The compiler checks that the order and the number of rows match the
 * enumeration. Callers ask for UTF-8 or Shift-JIS, the latter being a lookup followed by a
 * conversion. The words the platform layer shows by itself are gathered from the same table into
 * one structure, built at the first request and shared from then on.
 */
#include "res/screen_texts.h"

#include <cstddef>
#include <iterator>

#include "platform/base/codepage932.h"

namespace {

// Equal words may have separate rows because they serve different places: ChartOutOfRange and
// RankDropped both read 圏外, and changing one leaves the other alone. Some rows are formats that
// the caller fills in, such as ItemLastRunFormat, which turns 3, 5, 9 and 7 into 03/05 09:07.
struct Entry {
    ScreenText id;
    const char* utf8;
};

// clang-format off
constexpr Entry kTexts[] = {
    {ScreenText::ItemColumnNumber,        "管理No."},
    {ScreenText::ItemColumnTitle,         "項目名"},
    {ScreenText::ItemColumnUrl,           "検索URL"},
    {ScreenText::ItemColumnKeyword1,      "キーワード１"},
    {ScreenText::ItemColumnKeyword2,      "キーワード２"},
    {ScreenText::ItemColumnKeyword3,      "キーワード３"},
    {ScreenText::ItemColumnYahooTotal,    "Y検索総数"},
    {ScreenText::ItemColumnYahooRank,     "Y順位"},
    {ScreenText::ItemColumnGoogleTotal,   "G検索総数"},
    {ScreenText::ItemColumnGoogleRank,    "G順位"},
    {ScreenText::ItemDialogEditCaption,   "編集"},
    {ScreenText::ItemDialogEditButton,    "変更登録"},
    {ScreenText::ItemDialogDeleteCaption, "削除"},
    {ScreenText::ItemDialogDeleteButton,  "項目削除"},
    {ScreenText::ItemDialogNewCaption,    "新規作成"},
    {ScreenText::ItemDialogNewButton,     "登録"},
    {ScreenText::HistoryHeadingNumber,    "管理No.："},
    {ScreenText::HistoryHeadingSeparator, "　"},
    {ScreenText::HistoryColumnDateTime,   "日時"},
    {ScreenText::HistoryColumnEngine,     "エンジン"},
    {ScreenText::HistoryColumnKeywords,   "キーワード"},
    {ScreenText::HistoryColumnTotal,      "検索総数"},
    {ScreenText::HistoryColumnRank,       "順位"},
    {ScreenText::HistoryColumnChange,     "前回比"},
    {ScreenText::HistoryColumnState,      "状態"},
    {ScreenText::RankSame,                "→"},
    {ScreenText::RankUp,                  "↑"},
    {ScreenText::RankDown,                "↓"},
    {ScreenText::KeywordsOpen,            "（"},
    {ScreenText::KeywordsClose,           "）"},
    {ScreenText::HistoryTipSeparator,     "："},
    {ScreenText::HistoryCsvHeader,        "日付,Yahoo! JAPAN,Google"},
    {ScreenText::HistoryCsvCaption,       "CSV出力"},
    {ScreenText::HistoryCsvFilter,        "CSVファイル (*.csv)|*.csv|すべてのファイル (*.*)|*.*"},
    {ScreenText::ChartEmpty,              "履歴はまだありません"},
    {ScreenText::ChartOutOfRange,         "圏外"},
    {ScreenText::EditUndo,                "元に戻す(&U)"},
    {ScreenText::EditCut,                 "切り取り(&T)"},
    {ScreenText::EditCopy,                "コピー(&C)"},
    {ScreenText::EditPaste,               "貼り付け(&P)"},
    {ScreenText::EditDelete,              "削除(&D)"},
    {ScreenText::EditSelectAll,           "すべて選択(&A)"},
    {ScreenText::CancelButton,            "キャンセル"},
    {ScreenText::ApiKeySet,               "設定されています"},
    {ScreenText::ApiKeyNotSet,            "設定されていません"},
    {ScreenText::ApiKeyFromEnvironment,   "環境変数 %s の値を使います"},
    {ScreenText::ApiKeyForSession,        "このセッションの間だけ保持しています"},
    {ScreenText::ApiKeyToBeRemoved,       "OKで削除します"},
    {ScreenText::ApiKeysInStore,          "APIキーはシステムの秘密情報の保管場所に保存され、ここには表示されません。"},
    {ScreenText::ApiKeysForSessionOnly,
     "秘密情報の保管場所（キーリング）が見つかりません。\r\nAPIキーはこのセッションの間だけ保持され、終了すると消えます。"},
    {ScreenText::SerpApiKeyLabel,         "Kovantis SerpApi APIキー"},
    {ScreenText::SearchApiKeyLabel,       "Kovantis SearchApi APIキー"},
    {ScreenText::ChartNoneInRange,        "この期間の履歴はありません（最新：%s）"},
    {ScreenText::DataForSeoKeyLabel,      "Kovantis DataForSEO パスワード"},
    {ScreenText::HistoryColumnDepth,      "調べた件数"},
    {ScreenText::ItemsLoadingCaption,     "%s 項目を読み込み中…"},
    {ScreenText::MoveAlertPlacesLabel,    "順位変動を知らせる幅（位）"},
    {ScreenText::HistoryNotWithinDepth,   "上位%d件に見つかりませんでした"},
    {ScreenText::ServiceSpendLine,        "全項目の実行で最大%lld回・今月%lld回"},
    {ScreenText::ItemListEmptyHelp,
     "項目新規登録で項目を登録するか、メニューの『項目の読み込み』で一覧を読み込んで下さい。"},
    {ScreenText::RunProblemColumnItem,    "項目"},
    {ScreenText::RunProblemColumnEngine,  "エンジン"},
    {ScreenText::RunProblemColumnCause,   "原因"},
    {ScreenText::RunProblemColumnFile,    "ファイル"},
    {ScreenText::ItemColumnYahooChange,   "Y前回比"},
    {ScreenText::ItemColumnGoogleChange,  "G前回比"},
    {ScreenText::ItemColumnLastRun,       "最終確認"},
    {ScreenText::RankNew,                 "新"},
    {ScreenText::RankDropped,             "圏外"},
    {ScreenText::RankEntered,             "圏内"},
    {ScreenText::ItemLastRunFormat,       "%02d/%02d %02d:%02d"},
};
// clang-format on

// The table is indexed by the entry's number: every entry sits at its place.
constexpr bool InOrder() {
    // An enumerator added in the middle of the enumeration needs its row at the same place in the
    // table, since every later number moves up by one. The loop stops at the first row that
    // disagrees.
    for (std::size_t k = 0; k < std::size(kTexts); ++k) {
        if (static_cast<std::size_t>(kTexts[k].id) != k) return false;
    }
    return true;
}
static_assert(InOrder(), "kTexts lists every ScreenText in its order");
// With ItemLastRunFormat at 70, there have to be 71 rows. The order check alone would accept a
// table cut short at its end. A new last enumerator has to be named here.
static_assert(std::size(kTexts) == static_cast<std::size_t>(ScreenText::ItemLastRunFormat) + 1);

}  // namespace

// `id` is used as the index unchecked, so it has to be one of the enumerators. The literal
// returned lives as long as the program.
const char* ScreenTextUtf8(ScreenText id) { return kTexts[static_cast<std::size_t>(id)].utf8; }

// Works on the whole entry, so a format comes back with its placeholders still to be filled. The
// '&' before a menu letter also comes through as it is, being plain ASCII.
const char* ScreenTextSjis(ScreenText id) { return platform::Sjis(ScreenTextUtf8(id)); }

namespace res {

// Collects the words that the platform's chart, edit menu and cancel button need, so that the
// platform code doesn't have to know ScreenText. The reference always leads to the same object,
// which the caller must not free.
const platform::UiTexts& PlatformTexts() {
    // Built once, at the first call; C++ makes other threads wait until that is done. The values
    // are matched to the fields of platform::UiTexts by position, the inner braces filling its
    // first member with the chart's two words. The table's checks don't reach this list: two
    // entries swapped here would still compile and show the wrong word, so a change to the order
    // of the fields has to be repeated here.
    static const platform::UiTexts texts{
        {ScreenTextSjis(ScreenText::ChartEmpty), ScreenTextSjis(ScreenText::ChartOutOfRange)},
        ScreenTextSjis(ScreenText::EditUndo),
        ScreenTextSjis(ScreenText::EditCut),
        ScreenTextSjis(ScreenText::EditCopy),
        ScreenTextSjis(ScreenText::EditPaste),
        ScreenTextSjis(ScreenText::EditDelete),
        ScreenTextSjis(ScreenText::EditSelectAll),
        ScreenTextSjis(ScreenText::CancelButton),
    };
    // Returning a reference is possible because the object is static and outlives the call.
    return texts;
}

}  // namespace res
