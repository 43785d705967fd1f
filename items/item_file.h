// The management file and the item files beside it: counting, reading all
// records into a block, writing a block back whole, appending one record and
// deleting them all. It holds only where the files lie; the records read are
// the caller's (ItemStore).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "items/item_record.h"

namespace platform {
class RecordReader;
struct CStream;
}  // namespace platform

// A block of records as the file is read into: released with std::free, as
// platform::AllocateZeroedBlock hands it out.
struct RecordBlockRelease {
    void operator()(ItemRecord* records) const { std::free(records); }
};
using RecordBlock = std::unique_ptr<ItemRecord[], RecordBlockRelease>;

// The management file's records being read into their block on a second
// thread, in file order: the first ones at once, the rest when asked for.
class ItemFileLoad {
public:
    ItemFileLoad(platform::CStream* stream, ItemRecord* block, std::size_t count, std::size_t first);
    // Ends the reading where it is and closes the file.
    ~ItemFileLoad();
    ItemFileLoad(const ItemFileLoad&) = delete;
    ItemFileLoad& operator=(const ItemFileLoad&) = delete;

    // Lets the reading go on past the first records.
    void ReadRest();
    // The whole records read so far, waiting first (with `wait`) until there
    // are more than `have` or the reading has ended; *ended tells which.
    std::size_t Read(std::size_t have, bool wait, bool* ended);

private:
    platform::CStream* stream_;
    std::unique_ptr<platform::RecordReader> reader_;
};

class ItemFile {
public:
    // `path` names the management file; `folder` (ending in the path
    // separator) is where the item files "0000001.csv" … lie.
    void SetPaths(const char* path, const char* folder) {
        path_ = path;
        folder_ = folder;
    }
    const char* Path() const { return path_.c_str(); }
    const char* Folder() const { return folder_.c_str(); }

    // Creates the file when there is none and counts its whole records
    // without reading them. False when it cannot be opened.
    bool Open(std::int32_t& count) const;
    // Starts reading up to `count` records into a fresh block, `*block`: the
    // first `first` of them at once, the rest once ReadRest is asked for.
    // Null, with no block, when the file cannot be read or the block cannot
    // be had.
    std::unique_ptr<ItemFileLoad> StartLoad(std::int32_t count, std::size_t first, RecordBlock* block) const;
    // Writes the first `count` records of `records` over the file; a file
    // removed from outside is written afresh.
    bool SaveAll(const ItemRecord* records, std::int32_t count) const;
    // Adds one record at the end; on failure the file keeps its former length.
    bool Append(const ItemRecord& record) const;
    // Adds `records` after the file's whole records in one save, numbering
    // them on from there: the file is written beside and moved over the old
    // one. A fragment of a record at the end is dropped. On failure the file
    // is as it was. `count` becomes the number of records in the file.
    bool AppendRecords(std::vector<ItemRecord>& records, std::int32_t& count) const;
    struct Deletion {
        bool itemFileDeleted = false;        // or already gone
        std::vector<std::string> filesLeft;  // item files that exist and could not be deleted
    };
    // Deletes the file and, once it is gone, the item files of the numbers 1
    // to `count`. A file that stays keeps every item files as well.
    Deletion DeleteAll(std::int32_t count) const;

private:
    std::string path_;
    std::string folder_;
};
