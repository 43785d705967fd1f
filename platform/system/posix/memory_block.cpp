#include "platform/system/memory_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Only hints, and only for the whole pages inside the block. `populate`
// also maps the pages at once, in one call, rather than page by page as
// they are first written.
void AdviseLargePages(void* block, std::size_t bytes, bool populate) {
#ifdef MADV_HUGEPAGE
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || bytes < kLargePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const auto mask = ~static_cast<std::uintptr_t>(page - 1);
    const std::uintptr_t first = (start + static_cast<std::uintptr_t>(page) - 1) & mask;
    const std::uintptr_t end = (start + bytes) & mask;
    if (end <= first) return;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    if (populate) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)populate;
#endif
#else
    (void)block;
    (void)bytes;
    (void)populate;
#endif
}

}  // namespace

void* AllocateZeroedBlock(std::size_t count, std::size_t size) {
    void* block = std::calloc(count ? count : 1, size ? size : 1);
    // calloc has checked the product for overflow.
    if (block != nullptr) AdviseLargePages(block, count * size, false);
    return block;
}

void* AllocateLargeBlock(std::size_t bytes) {
    if (bytes < kLargePage) return std::malloc(bytes ? bytes : 1);
    // Aligned to a large page, so that the whole block can be one.
    void* block = nullptr;
    if (posix_memalign(&block, kLargePage, bytes) != 0) return nullptr;
    AdviseLargePages(block, bytes, false);
    return block;
}

}  // namespace platform
