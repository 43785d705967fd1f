#include "items/item_store.h"

bool ItemStore::Load(const ItemFile::RecordSink& sink) {
    // The old array goes first: a long list is never held twice.
    records_.reset();
    records_ = file_.Load(count_, sink);
    return records_ != nullptr;
}

bool ItemStore::Append(const ItemRecord& record) {
    if (!file_.Append(record)) return false;
    ++count_;
    return true;
}

void ItemStore::DeleteAll() {
    file_.DeleteAll(count_);
    count_ = 0;
}
