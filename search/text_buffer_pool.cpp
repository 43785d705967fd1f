#include "search/text_buffer_pool.h"

#include <cstdlib>
#include <mutex>

#include "search/page_decoder.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KOVANTIS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KOVANTIS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KOVANTIS_POISON(p, n) ((void)(p), (void)(n))
#define KOVANTIS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Text buffers of pages. A run holds at most a page's two texts at a time, and
// page after page needs about the same sizes, so released buffers are kept and
// handed out again: a fresh multi-megabyte area costs more in page faults than
// the whole conversion. Each buffer carries its capacity and the size asked
// for in a header, which also keeps the text 16-byte aligned. Buffers handed
// out are remembered, so that a text of ours can be read in whole blocks up
// to the size asked for.
struct alignas(16) BlockHeader {
    std::size_t capacity;  // bytes usable behind the header
    std::size_t size;      // bytes asked for by the text it holds now
};
static_assert(sizeof(BlockHeader) == 16);

constexpr int kKeptBlocks = 2;
constexpr int kLiveBlocks = 8;

struct BlockCache {
    std::mutex mutex;
    BlockHeader* kept[kKeptBlocks] = {};
    BlockHeader* live[kLiveBlocks] = {};  // handed out, as many as fit
};

BlockCache& Cache() {
    static BlockCache* cache = new BlockCache;  // never destroyed: used until exit
    return *cache;
}

BlockHeader* HeaderOf(const void* text) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(text)) - sizeof(BlockHeader));
}

void* DataOf(BlockHeader* h) { return reinterpret_cast<char*>(h) + sizeof(BlockHeader); }

}  // namespace

namespace page_text {

void* AcquireBlock(std::size_t bytes) {
    BlockCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    BlockHeader* h = nullptr;
    int best = -1;
    for (int k = 0; k < kKeptBlocks; ++k) {
        BlockHeader* c = cache.kept[k];
        if (c != nullptr && c->capacity >= bytes && (best < 0 || c->capacity < cache.kept[best]->capacity)) best = k;
    }
    if (best >= 0) {
        h = cache.kept[best];
        cache.kept[best] = nullptr;
        // Only the bytes asked for: the sanitizer then sees any access past them.
        KOVANTIS_UNPOISON(DataOf(h), bytes);
    } else {
        if (bytes > static_cast<std::size_t>(-1) - sizeof(BlockHeader)) return nullptr;
        h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes));
        if (h == nullptr) return nullptr;
        h->capacity = bytes;
    }
    h->size = bytes;
    for (BlockHeader*& slot : cache.live) {
        if (slot == nullptr) {
            slot = h;
            break;
        }
    }
    return DataOf(h);
}

std::size_t LiveSize(const void* text) {
    BlockCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    for (BlockHeader* h : cache.live) {
        if (h != nullptr && DataOf(h) == text) return h->size;
    }
    return 0;
}

}  // namespace page_text

void ReleaseText(void* text) {
    if (text == nullptr) return;
    BlockHeader* h = HeaderOf(text);
    BlockCache& cache = Cache();
    BlockHeader* drop = h;
    {
        std::lock_guard lock(cache.mutex);
        for (BlockHeader*& slot : cache.live) {
            if (slot == h) slot = nullptr;
        }
        // Keep the largest buffers; let the smallest go.
        int slot = -1;
        for (int k = 0; k < kKeptBlocks; ++k) {
            if (cache.kept[k] == nullptr) {
                slot = k;
                break;
            }
            if (cache.kept[k]->capacity < drop->capacity &&
                (slot < 0 || cache.kept[k]->capacity < cache.kept[slot]->capacity))
                slot = k;
        }
        if (slot >= 0) {
            drop = cache.kept[slot];
            cache.kept[slot] = h;
            KOVANTIS_POISON(DataOf(h), h->capacity);
        }
    }
    std::free(drop);
}
