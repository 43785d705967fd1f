/*
 * Turns a chosen column into a list of store row numbers, leaving the store itself untouched.
 * SortedRows reduces each row's record and outcomes to one SortKey through KeyOf, which picks the
 * key builder for the column, and then sorts the row numbers by those keys with Before. The
 * meaning of a cell is settled while its key is built, so the comparison knows nothing of columns.
 */
#include "app/item_list_order.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "items/item_record.h"
#include "search/rank_rules.h"

namespace {

// What a row is compared by: its group first (figures, then 「-」, then empty,
// then the error word), then a figure, then a tie-break within the figure
// (「13?」 after 13), then a text.
struct SortKey {
    std::int32_t group = 0;
    std::int64_t value = 0;
    std::int32_t after = 0;
    std::string_view text;
    std::int32_t number = 0;  // 管理No.
};

// The enumerators' order is the sort order, since Before compares groups as numbers: moving one
// here moves its rows in the list.
enum Group : std::int32_t { kFigure, kNotFound, kEmpty, kError };

SortKey Key(std::int32_t group, std::int64_t value = 0, std::int32_t after = 0, std::string_view text = {}) {
    SortKey key;
    key.group = group;
    key.value = value;
    key.after = after;
    key.text = text;
    return key;
}

SortKey RankKey(const ShownOutcome& o) {
    if (!o.known) return Key(kEmpty);
    switch (o.rank.kind) {
        case RankValue::Number:
            return Key(kFigure, o.rank.number, 0);
        case RankValue::Uncertain:
            return Key(kFigure, o.rank.number, 1);
        case RankValue::NotFound:
            return Key(kNotFound);
        case RankValue::Failed:
            // Failed leaves the switch and shares the error key below with any kind not listed
            // here.
            break;
    }
    return Key(kError);
}

SortKey TotalKey(const ShownOutcome& o) {
    if (!o.known || !o.total || o.total->empty()) return Key(kEmpty);
    std::int64_t value = 0;
    for (char c : *o.total) {
        if (c < '0' || c > '9') continue;
        // Characters other than digits are skipped, so "1,230" becomes 1230. A figure too long for
        // 64 bits stops at INT64_MAX and stays there, because the same test holds again for each
        // further digit.
        value = value > (INT64_MAX - 9) / 10 ? INT64_MAX : value * 10 + (c - '0');
    }
    return Key(kFigure, value);
}

// 前回比 from the worst move to the best: 圏外, falls, the same place, rises,
// 圏内, 新; then none.
SortKey MoveKey(const ItemOutcomes& o, int engine) {
    const RankMove move = MoveOf(o.previous[engine], o.engines[engine]);
    switch (move.kind) {
        case RankMove::None:
            break;
        case RankMove::Dropped:
            return Key(kFigure, INT32_MIN);
        case RankMove::Places:
            return Key(kFigure, move.rise);
        case RankMove::Entered:
            // The constants frame the 32-bit range: a fall of 5 places (-5) sorts above Dropped,
            // and a rise of 5 below Entered. The cast comes before the addition because INT32_MAX
            // + 1 would overflow an int.
            return Key(kFigure, static_cast<std::int64_t>(INT32_MAX) + 1);
        case RankMove::First:
            return Key(kFigure, static_cast<std::int64_t>(INT32_MAX) + 2);
    }
    return Key(kEmpty);
}

SortKey TextKey(const ItemRecord& r, int field) {
    // The key's text is a view into the record's own buffer, not a copy, so the records must stay
    // in place until the sort is done.
    const char(&text)[kItemTextSize] = r.*kItemTextFields[field];
    const std::string_view view(text, FieldLength(text));
    if (view.empty()) return Key(kEmpty);
    return Key(kFigure, 0, 0, view);
}

SortKey KeyOf(const ItemRecord& r, const ItemOutcomes& o, int column) {
    switch (column) {
        case kColumnNumber:
            return Key(kFigure, r.number);
        case kColumnTitle:
        case kColumnUrl:
        case kColumnKeyword1:
        case kColumnKeyword2:
        case kColumnKeyword3:
            // The text columns must stay contiguous and in the order of kItemTextFields: the title
            // gives field 0, the URL 1 and the third keyword 4.
            return TextKey(r, column - kColumnTitle);
        case kColumnYahooTotal:
            return TotalKey(o.engines[0]);
        case kColumnYahooRank:
            return RankKey(o.engines[0]);
        case kColumnGoogleTotal:
            return TotalKey(o.engines[1]);
        case kColumnGoogleRank:
            return RankKey(o.engines[1]);
        case kColumnYahooChange:
            return MoveKey(o, 0);
        case kColumnGoogleChange:
            return MoveKey(o, 1);
        case kColumnLastRun:
            return o.lastRun > 0 ? Key(kFigure, o.lastRun) : Key(kEmpty);
        default:
            break;
    }
    return Key(kEmpty);
}

bool Before(const SortKey& a, const SortKey& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.value != b.value) return a.value < b.value;
    if (a.after != b.after) return a.after < b.after;
    if (a.text != b.text) return a.text < b.text;  // bytes, as the file holds them
    return a.number < b.number;
}

}  // namespace

std::vector<std::int32_t> SortedRows(const ItemStore& store, const ItemListOrder& order) {
    const std::size_t count = store.RowCount();
    std::vector<std::int32_t> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    if (!order.Sorted() || store.Records() == nullptr) return rows;
    // Keys are built once per row, so the comparisons during the sort only read them.
    std::vector<SortKey> keys(count);
    for (std::size_t row = 0; row < count; ++row) {
        const std::int32_t record = store.RecordOfRow(static_cast<int>(row));
        keys[row] = KeyOf(store.Records()[record], store.OutcomesOf(record), order.column);
        // KeyOf leaves the number at 0; it is filled in here for any column, as Before's last
        // tie-break.
        keys[row].number = store.Records()[record].number;
    }
    // Rows of one 管理No. (a file joined from outside) keep the store's order.
    std::stable_sort(rows.begin(), rows.end(), [&](std::int32_t a, std::int32_t b) {
        const SortKey &ka = keys[static_cast<std::size_t>(a)], &kb = keys[static_cast<std::size_t>(b)];
        // Descending swaps the arguments instead of negating the result: a negated Before would be
        // true for equal keys, which std::stable_sort does not allow.
        return order.ascending ? Before(ka, kb) : Before(kb, ka);
    });
    return rows;
}
