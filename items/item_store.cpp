#include "items/item_store.h"

bool ItemStore::Load(const std::function<void(const ItemRecord&)>& sink) {
    // The old array goes first: a long list is never held twice.
    Free();
    rowRecords_.reserve(count_ > 0 ? static_cast<std::size_t>(count_) : 0);
    records_ = file_.Load(count_, [&](std::size_t index, const ItemRecord& record) {
        rowRecords_.push_back(static_cast<std::int32_t>(index));
        sink(record);
    });
    if (records_ == nullptr) rowRecords_.clear();
    if (records_ != nullptr) outcomes_.assign(static_cast<std::size_t>(count_), ItemOutcomes{});
    return records_ != nullptr;
}

bool ItemStore::Append(const ItemRecord& record) {
    if (!file_.Append(record)) return false;
    ++count_;
    return true;
}

ItemFile::Deletion ItemStore::DeleteAll() {
    ItemFile::Deletion deletion = file_.DeleteAll(count_);
    if (deletion.itemFileDeleted) {
        count_ = 0;
        rowRecords_.clear();
    }
    return deletion;
}

const ItemOutcomes& ItemStore::OutcomesOf(std::int32_t index) const {
    static const ItemOutcomes kNone{};
    return index >= 0 && static_cast<std::size_t>(index) < outcomes_.size() ? outcomes_[static_cast<std::size_t>(index)]
                                                                            : kNone;
}

void ItemStore::SetOutcome(std::int32_t index, int engine, const ShownOutcome& outcome) {
    if (index < 0 || static_cast<std::size_t>(index) >= outcomes_.size() || engine < 0 || engine >= kOutcomeEngines)
        return;
    outcomes_[static_cast<std::size_t>(index)].engines[engine] = outcome;
}
