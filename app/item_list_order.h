// The order a click on a heading of the item list puts its rows in, made
// from the store's records and outcomes (never from the cells): ranks as
// numbers, 「13?」 just after 13, then 「-」, then empty cells, the error word
// last; ties by 管理No. The reverse order is the same one backwards.
#pragma once
#include <cstdint>
#include <vector>

#include "items/item_store.h"

// The list's columns, in their order.
enum ItemListColumn : int {
    kColumnNumber,
    kColumnTitle,
    kColumnUrl,
    kColumnKeyword1,
    kColumnKeyword2,
    kColumnKeyword3,
    kColumnYahooTotal,
    kColumnYahooRank,
    kColumnGoogleTotal,
    kColumnGoogleRank,
    kColumnYahooChange,
    kColumnGoogleChange,
    kColumnLastRun,
    kItemListColumns,
};

// A heading's order, as the settings keep it; a column of -1 is the store's order.
struct ItemListOrder {
    int column = -1;
    bool ascending = true;
    bool Sorted() const { return column >= 0 && column < kItemListColumns; }
    bool operator==(const ItemListOrder&) const = default;
};

// The store's rows (RecordOfRow's numbering) in the order `order` puts them.
std::vector<std::int32_t> SortedRows(const ItemStore& store, const ItemListOrder& order);
