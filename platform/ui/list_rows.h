// The cells of a list's rows as the program gave them (Shift-JIS bytes), kept
// in a few large blocks of text, so that a list of a hundred thousand items
// costs little more than its text and filling it costs no allocation per row.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/memory_block.h"

namespace platform {

// Storage for a std::vector that may grow large: on large pages once it is
// big enough for them (see AllocateLargeBlock).
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* p = AllocateLargeBlock(n * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const LargeBlockAllocator<U>&) const {
        return false;
    }
};

class ListRows {
public:
    explicit ListRows(int columns = 0) : columns_(columns > 0 ? columns : 0) {}
    ListRows(const ListRows& other);
    ListRows& operator=(const ListRows& other);
    ListRows(ListRows&&) noexcept = default;
    ListRows& operator=(ListRows&&) noexcept = default;

    int Columns() const { return columns_; }
    std::size_t Size() const { return rows_.size(); }
    bool Empty() const { return rows_.empty(); }

    // Drops every row and gives their memory back; the columns stay.
    void Clear();
    // A row whose first `count` cells are `cells` (more are cut to the
    // columns) and whose other cells are empty; its index. Adds nothing
    // without columns, and returns Size() then.
    std::size_t Append(const std::string_view* cells, int count);
    std::size_t Append(std::string_view first) { return Append(&first, 1); }
    // Cells outside the rows or columns are left alone; a text ends at its
    // first zero byte, as the program's texts do.
    void Set(std::size_t row, int col, std::string_view text);
    // Empty outside the rows or columns.
    std::string_view Get(std::size_t row, int col) const;
    // An empty cell at `col` (clamped to the columns) in every row.
    void InsertColumn(int col);

private:
    struct FreeBlock {
        void operator()(char* p) const;
    };
    struct Block {
        std::unique_ptr<char[], FreeBlock> bytes;
        std::size_t size;
        std::size_t used;
    };
    // A row is its cells in order, every cell followed by a zero byte.
    struct Row {
        char* bytes;
        std::size_t length;
    };

    // Room for `length` more bytes at the end of the last block.
    char* Reserve(std::size_t length);
    // Where cell `col` lies inside a row's bytes.
    static void CellBounds(std::string_view row, int col, std::size_t& begin, std::size_t& end);
    // The rows again, packed into fresh blocks; `insertAt` >= 0 adds an empty
    // cell there in each.
    void Repack(int insertAt);

    int columns_;
    std::vector<Row, LargeBlockAllocator<Row>> rows_;
    std::vector<Block> blocks_;
    // Bytes no row uses any more (rows rewritten elsewhere).
    std::size_t unused_ = 0;
    std::size_t used_ = 0;
};

}  // namespace platform
