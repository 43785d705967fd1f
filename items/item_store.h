// The items of one management file in memory: every record of the file in
// file order (deleted ones included), their count, the file they came from,
// beside each record its last outcome on each engine, and the record that the
// edit and delete commands work on. The main window owns one and hands it to
// whoever works on the items; the list is a view of it. Two stores share
// nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "items/item_file.h"
#include "items/item_outcome.h"
#include "items/item_record.h"

class ItemStore {
public:
    ItemStore() = default;
    // The reading of a load under way ends before its array goes.
    ~ItemStore() { Free(); }
    ItemStore(const ItemStore&) = delete;
    ItemStore& operator=(const ItemStore&) = delete;

    // Where the items lie: the management file `path`, the item files in
    // `folder` (ending in the path separator). Nothing is read.
    void SetPaths(const char* path, const char* folder) { file_.SetPaths(path, folder); }
    const ItemFile& File() const { return file_; }

    // The item count: the records in the file, in use and deleted alike. Set
    // by Open and Load, one more with each Append, 0 after DeleteAll.
    std::int32_t Count() const { return count_; }
    // The records, Count() of them; null until the first Load (and after Free).
    ItemRecord* Records() { return records_.get(); }
    const ItemRecord* Records() const { return records_.get(); }
    // Whether `number` (1-based) names a record in memory. Only a file changed
    // from outside gives the list a row with any other number.
    bool HoldsNumber(std::int32_t number) const { return records_ != nullptr && number >= 1 && number <= count_; }
    // The record of item `number`, which HoldsNumber.
    ItemRecord& ByNumber(std::int32_t number) { return records_[number - 1]; }

    // The record a row of the list shows: the list holds the records in use in
    // file order, so row k is the k-th of them since the last Load, whatever
    // number the record carries. -1 for a row that shows none.
    std::int32_t RecordOfRow(int row) const {
        return row >= 0 && static_cast<std::size_t>(row) < rowRecords_.size()
                   ? rowRecords_[static_cast<std::size_t>(row)]
                   : -1;
    }

    // The last outcome of record `index` on each engine: from the history
    // when the list was loaded, then from the runs as they go. None is known
    // after a Load until one is put there.
    const ItemOutcomes& OutcomesOf(std::int32_t index) const;
    // Sets the outcome of record `index` on engine `engine` (0 or 1); an
    // index outside the records changes nothing.
    void SetOutcome(std::int32_t index, int engine, const ShownOutcome& outcome);
    // A run of record `index` on engine `engine` came to `outcome`: the last
    // outcome becomes the previous one, and `lastRun` (YYYYMMDDHHMM) the
    // item's last run.
    void SetRunOutcome(std::int32_t index, int engine, const ShownOutcome& outcome, std::int64_t lastRun);
    // The outcomes the history remembers for record `index`, put there whole.
    void SetRemembered(std::int32_t index, const ItemOutcomes& outcomes);

    // The rows of the list since the last Load.
    std::size_t RowCount() const { return rowRecords_.size(); }

    // The selected item: the record the edit and delete commands work on, all
    // zero at first, then whatever was last put there.
    ItemRecord& Selected() { return selected_; }
    const ItemRecord& Selected() const { return selected_; }

    // Creates the file when there is none and counts its whole records
    // without reading them. False when it cannot be opened.
    bool Open() { return file_.Open(count_); }
    using RecordSink = std::function<void(const ItemRecord&)>;
    // Releases the records, then reads the file's into a fresh array, passing
    // each record in use to `sink` as it comes. With `first`, only that many
    // records are read before it returns, and the rest by LoadMore; until
    // then Loading() holds, the count is the file's, and only the records
    // passed on so far may be looked at. Once every record is read the count
    // becomes the number of whole records read. False, with no records, when
    // the file cannot be read or the array cannot be had.
    bool Load(const RecordSink& sink, std::size_t first = static_cast<std::size_t>(-1));
    bool Loading() const { return load_ != nullptr; }
    // Passes up to `most` more records on to `sink`, those read by now (with
    // `wait`, waiting for them); the reading of the rest goes on meanwhile.
    // True while there is more to load.
    bool LoadMore(std::size_t most, bool wait, const RecordSink& sink);
    // Writes the records over the file.
    bool SaveAll() const { return file_.SaveAll(records_.get(), count_); }
    // Adds `record` at the end of the file and counts it; on failure the file
    // and the count stay as they were. The records in memory are not touched.
    bool Append(const ItemRecord& record);
    // Adds `records` after the file's records in one save, numbered on from
    // the file's count, which becomes the store's. On failure the file and the
    // count stay as they were. The records in memory are not touched.
    bool AppendRecords(std::vector<ItemRecord>& records) { return file_.AppendRecords(records, count_); }
    // Deletes the file and the item files of every number counted. Once the
    // file is gone the count becomes 0 and the list's rows name no record (the
    // records stay in memory, never read again); a file that stays keeps all.
    ItemFile::Deletion DeleteAll();
    // Releases the records; nothing when there are none.
    void Free() {
        load_.reset();
        records_.reset();
        rowRecords_.clear();
        outcomes_.clear();
    }

private:
    // Passes on up to `most` more records of the load; ends it at the file's end.
    bool Take(std::size_t most, bool wait, const RecordSink& sink);

    ItemFile file_;
    std::unique_ptr<ItemFileLoad> load_;  // the rest of the records, while they are being read
    std::size_t taken_ = 0;               // records passed on by the load so far
    RecordBlock records_;
    std::int32_t count_ = 0;
    ItemRecord selected_{};
    std::vector<std::int32_t> rowRecords_;  // the index of each row's record
    std::vector<ItemOutcomes> outcomes_;    // by record index, up to the last one given an outcome
};
