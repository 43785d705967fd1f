// Large blocks of memory, such as the in-memory copy of the item file and the
// texts of a long list. Both are backed by large pages where the system
// offers them: filling a block of many megabytes page by small page costs
// more than writing the bytes into it.
#pragma once
#include <cstddef>

namespace platform {

// `count` × `size` zero bytes, or null when that cannot be had; released with
// std::free.
void* AllocateZeroedBlock(std::size_t count, std::size_t size);

// `bytes` bytes of any content, or null; released with std::free.
void* AllocateLargeBlock(std::size_t bytes);

}  // namespace platform
