// Large blocks on Windows: plain heap blocks, released with std::free as the
// header promises (large pages there need a privilege users do not have).
#include "platform/system/memory_block.h"

#include <cstdlib>

namespace platform {

void* AllocateZeroedBlock(std::size_t count, std::size_t size) {
    return std::calloc(count ? count : 1, size ? size : 1);
}

void* AllocateLargeBlock(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }

}  // namespace platform
