#include "items/item_store.h"

bool ItemStore::Load(const RecordSink& sink, std::size_t first) {
    // The old array goes first: a long list is never held twice.
    Free();
    const std::size_t wanted = count_ > 0 ? static_cast<std::size_t>(count_) : 0;
    load_ = file_.StartLoad(count_, first, &records_);
    if (load_ == nullptr) return false;
    rowRecords_.reserve(wanted);
    // Grown as outcomes come: a long list's first picture does not wait for them.
    outcomes_.clear();
    taken_ = 0;
    Take(first, true, sink);
    return true;
}

bool ItemStore::LoadMore(std::size_t most, bool wait, const RecordSink& sink) {
    if (load_ == nullptr) return false;
    load_->ReadRest();
    return Take(most, wait, sink);
}

bool ItemStore::Take(std::size_t most, bool wait, const RecordSink& sink) {
    const std::size_t wanted = count_ > 0 ? static_cast<std::size_t>(count_) : 0;
    const std::size_t target = most < wanted - taken_ ? taken_ + most : wanted;
    bool ended = false;
    while (taken_ < target) {
        const std::size_t read = std::min(load_->Read(taken_, wait, &ended), target);
        for (std::size_t i = taken_; i < read; ++i) {
            if (records_[i].inUse == 0) continue;
            rowRecords_.push_back(static_cast<std::int32_t>(i));
            sink(records_[i]);
        }
        taken_ = std::max(taken_, read);
        if (!wait || ended) break;
    }
    const std::size_t available = load_->Read(taken_, false, &ended);
    if (taken_ < wanted && !(ended && available <= taken_)) return true;
    // Every whole record of the file is in: the count is theirs.
    load_.reset();
    count_ = static_cast<std::int32_t>(taken_);
    if (outcomes_.size() > taken_) outcomes_.resize(taken_);
    return false;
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
    if (records_ == nullptr || index < 0 || index >= count_ || engine < 0 || engine >= kOutcomeEngines) return;
    if (static_cast<std::size_t>(index) >= outcomes_.size()) outcomes_.resize(static_cast<std::size_t>(index) + 1);
    outcomes_[static_cast<std::size_t>(index)].engines[engine] = outcome;
}

void ItemStore::SetRunOutcome(std::int32_t index, int engine, const ShownOutcome& outcome, std::int64_t lastRun) {
    if (records_ == nullptr || index < 0 || index >= count_ || engine < 0 || engine >= kOutcomeEngines) return;
    if (static_cast<std::size_t>(index) >= outcomes_.size()) outcomes_.resize(static_cast<std::size_t>(index) + 1);
    ItemOutcomes& o = outcomes_[static_cast<std::size_t>(index)];
    o.previous[engine] = o.engines[engine];
    o.engines[engine] = outcome;
    if (lastRun > o.lastRun) o.lastRun = lastRun;
}

void ItemStore::SetRemembered(std::int32_t index, const ItemOutcomes& outcomes) {
    if (records_ == nullptr || index < 0 || index >= count_) return;
    if (static_cast<std::size_t>(index) >= outcomes_.size()) outcomes_.resize(static_cast<std::size_t>(index) + 1);
    outcomes_[static_cast<std::size_t>(index)] = outcomes;
}
