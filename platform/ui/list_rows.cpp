#include "platform/ui/list_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/system/memory_block.h"

namespace platform {

namespace {
// One large page: a block is filled with one page fault where the system
// offers large pages.
constexpr std::size_t kBlockSize = std::size_t{2} << 20;
// Rewritten rows leave their old bytes behind; past this much, and past half
// of what the rows take, the rows are packed again without them.
constexpr std::size_t kUnusedLimit = std::size_t{1} << 20;

// A text ends at its first zero byte.
std::string_view Cut(std::string_view text) { return text.substr(0, text.find('\0')); }
}  // namespace

void ListRows::FreeBlock::operator()(char* p) const { std::free(p); }

ListRows::ListRows(const ListRows& other) : columns_(other.columns_), rows_(other.rows_) {
    // The rows still point into the other's blocks; packed, they get their own.
    Repack(-1);
}

ListRows& ListRows::operator=(const ListRows& other) {
    if (this != &other) {
        ListRows copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void ListRows::Clear() {
    decltype(rows_)().swap(rows_);
    blocks_.clear();
    unused_ = 0;
    used_ = 0;
}

char* ListRows::Reserve(std::size_t length) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < length) {
        const std::size_t size = std::max(kBlockSize, length);
        char* bytes = static_cast<char*>(AllocateLargeBlock(size));
        if (bytes == nullptr) throw std::bad_alloc();
        blocks_.push_back({std::unique_ptr<char[], FreeBlock>(bytes), size, 0});
    }
    Block& block = blocks_.back();
    char* at = block.bytes.get() + block.used;
    block.used += length;
    used_ += length;
    return at;
}

std::size_t ListRows::Append(const std::string_view* cells, int count) {
    if (columns_ == 0) return rows_.size();
    count = std::clamp(count, 0, columns_);
    // Room for the texts as given; what their zero bytes cut off goes back.
    std::size_t room = static_cast<std::size_t>(columns_);
    for (int c = 0; c < count; ++c) room += cells[c].size();
    char* const start = Reserve(room);
    char* at = start;
    for (int c = 0; c < count; ++c) {
        const std::string_view text = Cut(cells[c]);
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        at += text.size();
        *at++ = '\0';
    }
    std::memset(at, 0, static_cast<std::size_t>(columns_ - count));
    at += columns_ - count;
    const std::size_t length = static_cast<std::size_t>(at - start);
    blocks_.back().used -= room - length;
    used_ -= room - length;
    rows_.push_back({start, length});
    return rows_.size() - 1;
}

void ListRows::CellBounds(std::string_view row, int col, std::size_t& begin, std::size_t& end) {
    // Cells are short: a plain walk beats a search call per cell.
    std::size_t i = 0;
    for (int c = 0; c < col && i < row.size(); ++i)
        if (row[i] == '\0') ++c;
    begin = i;
    while (i < row.size() && row[i] != '\0') ++i;
    end = i;
}

std::string_view ListRows::Get(std::size_t row, int col) const {
    if (row >= rows_.size() || col < 0 || col >= columns_) return {};
    const std::string_view bytes(rows_[row].bytes, rows_[row].length);
    std::size_t begin = 0, end = 0;
    CellBounds(bytes, col, begin, end);
    return bytes.substr(begin, end - begin);
}

void ListRows::Set(std::size_t row, int col, std::string_view text) {
    if (row >= rows_.size() || col < 0 || col >= columns_) return;
    text = Cut(text);
    Row& r = rows_[row];
    std::size_t begin = 0, end = 0;
    CellBounds(std::string_view(r.bytes, r.length), col, begin, end);
    if (std::string_view(r.bytes + begin, end - begin) == text) return;
    const std::size_t length = r.length - (end - begin) + text.size();
    Block& last = blocks_.back();
    const bool newest = r.bytes + r.length == last.bytes.get() + last.used;
    if (newest && length <= r.length + (last.size - last.used)) {
        // The newest row (the one being filled) changes where it is.
        std::memmove(r.bytes + begin + text.size(), r.bytes + end, r.length - end);
        if (!text.empty()) std::memcpy(r.bytes + begin, text.data(), text.size());
        last.used = last.used - r.length + length;
        used_ = used_ - r.length + length;
    } else {
        char* at = Reserve(length);
        std::memcpy(at, r.bytes, begin);
        if (!text.empty()) std::memcpy(at + begin, text.data(), text.size());
        std::memcpy(at + begin + text.size(), r.bytes + end, r.length - end);
        unused_ += r.length;
        r.bytes = at;
    }
    r.length = length;
    if (unused_ > kUnusedLimit && unused_ > used_ / 2) Repack(-1);
}

void ListRows::Repack(int insertAt) {
    // The old blocks live until every row has been copied out of them.
    std::vector<Block> old;
    old.swap(blocks_);
    used_ = 0;
    unused_ = 0;
    for (Row& r : rows_) {
        std::size_t begin = r.length, end = 0;
        if (insertAt >= 0) CellBounds(std::string_view(r.bytes, r.length), insertAt, begin, end);
        const std::size_t extra = insertAt >= 0 ? 1 : 0;
        char* at = Reserve(r.length + extra);
        std::memcpy(at, r.bytes, begin);
        if (extra) at[begin] = '\0';
        std::memcpy(at + begin + extra, r.bytes + begin, r.length - begin);
        r = {at, r.length + extra};
    }
}

void ListRows::InsertColumn(int col) {
    Repack(std::clamp(col, 0, columns_));
    ++columns_;
}

}  // namespace platform
