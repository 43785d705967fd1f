// The management file: counting, loading, saving all records, appending one
// and deleting them all.
#include "items/item_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/record_reader.h"
#include "platform/system/file_bytes.h"
#include "platform/system/file_deletion.h"
#include "platform/system/file_streams.h"
#include "platform/system/memory_block.h"
#include "platform/system/temporary_files.h"

bool ItemFile::Open(std::int32_t& count) const {
    if (platform::CStream* f = platform::FOpen(path_.c_str(), "rb")) {
        platform::FClose(f);
    } else if (!platform::PathExists(path_.c_str())) {
        if (platform::CStream* created = platform::FOpen(path_.c_str(), "wb")) platform::FClose(created);
    }

    platform::CStream* f = platform::FOpen(path_.c_str(), "rb");
    if (f == nullptr) return false;
    count = 0;
    // A regular file holds as many whole records as its size says: counted
    // without reading them, which for a large file would take as long as the
    // whole start-up. Anything else is counted record by record.
    const long size = platform::FileSize(path_.c_str());
    if (size >= 0) {
        const long records = size / static_cast<long>(kItemRecordSize);
        count = static_cast<std::int32_t>(std::min<long>(records, INT32_MAX));
    } else {
        ItemRecord record;
        while (count < INT32_MAX && platform::FRead(&record, kItemRecordSize, 1, f) == 1) ++count;
    }
    platform::FClose(f);
    return true;
}

ItemFileLoad::ItemFileLoad(platform::CStream* stream, ItemRecord* block, std::size_t count, std::size_t first)
    : stream_(stream),
      reader_(std::make_unique<platform::RecordReader>(stream, block, kItemRecordSize, count, first)) {}

ItemFileLoad::~ItemFileLoad() {
    reader_->Stop();
    reader_.reset();
    platform::FClose(stream_);
}

void ItemFileLoad::ReadRest() { reader_->ReadRest(); }

std::size_t ItemFileLoad::Read(std::size_t have, bool wait, bool* ended) {
    if (wait) reader_->WaitForMore(have);
    return reader_->ReadSoFar(ended);
}

std::unique_ptr<ItemFileLoad> ItemFile::StartLoad(std::int32_t count, std::size_t first, RecordBlock* block) const {
    platform::CStream* f = platform::FOpen(path_.c_str(), "rb");
    if (f == nullptr) return nullptr;
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    RecordBlock records(static_cast<ItemRecord*>(platform::AllocateZeroedBlock(wanted, kItemRecordSize)));
    if (records == nullptr) {
        platform::FClose(f);
        return nullptr;
    }
    // Only whole records read from the file are taken: a file cut short from
    // outside gives fewer items, never garbage records.
    auto load = std::make_unique<ItemFileLoad>(f, records.get(), wanted, first);
    *block = std::move(records);
    return load;
}

bool ItemFile::SaveAll(const ItemRecord* records, std::int32_t count) const {
    bool ok = false;
    const std::size_t size = count > 0 ? static_cast<std::size_t>(count) * kItemRecordSize : 0;
    if (!platform::PathExists(path_.c_str())) {
        // Removed from outside: the records make the file afresh, as a replace would.
        return platform::WriteNewFile(path_.c_str(), size ? records : nullptr, size);
    }
    if (platform::CStream* probe = platform::FOpen(path_.c_str(), "r+b")) {
        platform::FClose(probe);
        const std::size_t written = count > 0 ? static_cast<std::size_t>(count) : 0;
        const void* bytes = written ? records : nullptr;
        // Written beside the file and renamed over it, so that a full disk never
        // costs the items already stored.
        platform::ReplaceFailure failure = platform::ReplaceFailure::None;
        ok = platform::ReplaceFileContents(path_.c_str(), bytes, written * kItemRecordSize, &failure);
        // A folder that takes no new file still lets the file itself be written:
        // only the records that changed go in, each in its place.
        if (!ok && failure == platform::ReplaceFailure::FolderRefused)
            ok = platform::OverwriteChangedBlocks(path_.c_str(), bytes, written * kItemRecordSize, kItemRecordSize);
    }
    return ok;
}

bool ItemFile::Append(const ItemRecord& record) const {
    long before = platform::FileSize(path_.c_str());
    // A fragment of a record at the end (never counted) would put the new record
    // out of line: drop the fragment so the record lands on a record boundary.
    const long fragment = before > 0 ? before % static_cast<long>(kItemRecordSize) : 0;
    if (fragment != 0) {
        if (!platform::TruncateFile(path_.c_str(), before - fragment)) return false;
        before -= fragment;
    }
    platform::CStream* f = platform::FOpen(path_.c_str(), "ab");
    if (f == nullptr) return false;
    bool ok = platform::FWrite(&record, kItemRecordSize, 1, f) == 1;
    ok = platform::FSync(f) && ok;
    ok = (platform::FClose(f) == 0) && ok;
    if (!ok && before >= 0) platform::TruncateFile(path_.c_str(), before);
    return ok;
}

bool ItemFile::AppendRecords(std::vector<ItemRecord>& records, std::int32_t& count) const {
    std::string bytes;
    if (!platform::ReadFileBytes(path_.c_str(), &bytes)) return false;
    const std::size_t whole = bytes.size() / kItemRecordSize;
    if (whole + records.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    const std::size_t kept = whole * kItemRecordSize;
    bytes.resize(kept);
    for (std::size_t k = 0; k < records.size(); ++k) records[k].number = static_cast<std::int32_t>(whole + k + 1);
    bytes.append(reinterpret_cast<const char*>(records.data()), records.size() * kItemRecordSize);

    bool ok = false;
    if (!platform::PathExists(path_.c_str())) {
        ok = platform::WriteNewFile(path_.c_str(), bytes.data(), bytes.size());
    } else {
        platform::ReplaceFailure failure = platform::ReplaceFailure::None;
        ok = platform::ReplaceFileContents(path_.c_str(), bytes.data(), bytes.size(), &failure);
        // A folder that takes no new file still lets the file grow: the new
        // records go on its end in one write, cut off again if it fails.
        if (!ok && failure == platform::ReplaceFailure::FolderRefused &&
            (platform::FileSize(path_.c_str()) == static_cast<long>(kept) ||
             platform::TruncateFile(path_.c_str(), static_cast<long>(kept)))) {
            ok = platform::AppendWhole(path_.c_str(),
                                       [&](const platform::AppendContext&) { return bytes.substr(kept); });
        }
    }
    if (ok) count = static_cast<std::int32_t>(whole + records.size());
    return ok;
}

ItemFile::Deletion ItemFile::DeleteAll(std::int32_t count) const {
    Deletion deletion;
    deletion.itemFileDeleted = platform::DeleteFileByPath(path_.c_str()) || !platform::PathExists(path_.c_str());
    if (!deletion.itemFileDeleted) return deletion;
    char path[2048];
    for (std::int32_t n = 1; n <= count; ++n) {
        int len = std::snprintf(path, sizeof path, "%s%07d.csv", folder_.c_str(), n);
        if (len < 0 || static_cast<std::size_t>(len) >= sizeof path) continue;  // would name another file
        if (!platform::DeleteFileByPath(path) && platform::PathExists(path)) deletion.filesLeft.emplace_back(path);
    }
    return deletion;
}
