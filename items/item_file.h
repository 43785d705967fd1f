// The management file and the store: every record of the file in memory
// (deleted ones included), read in batches and written back whole.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "items/item_record.h"

class ItemFile {
public:
    // Takes each record in use as soon as it is read, in file order.
    using RecordSink = std::function<void(const ItemRecord&)>;

    void SetPath(const char* path) { path_ = path; }
    const char* Path() const { return path_.c_str(); }

    // Creates the file when there is none and counts its whole records
    // without reading them. False when it cannot be opened.
    bool Open(std::int32_t& count) const;
    // Reads up to `count` records into a fresh store, passing each record in
    // use to `sink` while the rest is still being read; `count` becomes the
    // number of whole records read. False when the file cannot be read or the
    // store cannot be had.
    bool Load(std::int32_t& count, const RecordSink& sink) const;
    // Writes the first `count` records of the store over the file.
    bool SaveAll(std::int32_t count) const;
    // Adds one record at the end; on failure the file keeps its former length.
    bool Append(const ItemRecord& record) const;
    // Deletes the file and the item files "0000001.csv" … of the `count`
    // numbers in `folder` (which ends in the path separator).
    void DeleteAll(std::int32_t count, const char* folder) const;

private:
    std::string path_;
};
