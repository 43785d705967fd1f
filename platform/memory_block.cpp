#include "platform/memory_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Only a hint, and only for the whole pages inside the block.
void AdviseLargePages(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || bytes < kLargePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const auto mask = ~static_cast<std::uintptr_t>(page - 1);
    const std::uintptr_t first = (start + static_cast<std::uintptr_t>(page) - 1) & mask;
    const std::uintptr_t end = (start + bytes) & mask;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace

void* AllocateZeroedBlock(std::size_t count, std::size_t size) {
    void* block = std::calloc(count ? count : 1, size ? size : 1);
    // calloc has checked the product for overflow.
    if (block != nullptr) AdviseLargePages(block, count * size);
    return block;
}

void* AllocateLargeBlock(std::size_t bytes) {
    if (bytes < kLargePage) return std::malloc(bytes ? bytes : 1);
    // Aligned to a large page, so that the whole block can be one.
    void* block = nullptr;
    if (posix_memalign(&block, kLargePage, bytes) != 0) return nullptr;
    AdviseLargePages(block, bytes);
    return block;
}

}  // namespace platform
