#include "platform/base/record_reader.h"

#include <algorithm>
#include <system_error>

namespace platform {

namespace {
// Records per read: a few hundred kilobytes, still in the processor's cache
// when the caller turns to them.
constexpr std::size_t kBatch = 256;
}  // namespace

RecordReader::RecordReader(CStream* stream, void* dest, std::size_t size, std::size_t count, std::size_t first)
    : stream_(stream),
      dest_(static_cast<char*>(dest)),
      size_(size),
      count_(stream && dest && size ? count : 0),
      limit_(first) {
    if (count_ == 0) {
        done_ = true;
        return;
    }
    try {
        thread_ = std::thread([this] { Read(); });
    } catch (const std::system_error&) {
        // No thread to be had: the records are read here, all at once.
        limit_ = count_;
        Read();
    }
}

RecordReader::~RecordReader() {
    {
        // A reading that would pause ends where it is, never waiting for a ReadRest.
        std::lock_guard<std::mutex> lock(mutex_);
        if (limit_ < count_) stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void RecordReader::ReadRest() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        limit_ = count_;
    }
    changed_.notify_all();
}

void RecordReader::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

std::size_t RecordReader::ReadSoFar(bool* ended) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended != nullptr) *ended = done_;
    return read_;
}

void RecordReader::Read() {
    std::size_t read = 0;
    while (read < count_) {
        std::size_t limit = 0;
        {
            // Paused after the first records until the rest is wanted.
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || read < limit_; });
            if (stop_) break;
            limit = limit_;
        }
        const std::size_t wanted = std::min({kBatch, count_ - read, limit - read});
        const std::size_t got = FRead(dest_ + read * size_, size_, wanted, stream_);
        read += got;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            read_ = read;
        }
        changed_.notify_all();
        if (got < wanted) break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    changed_.notify_all();
}

std::size_t RecordReader::WaitForMore(std::size_t have) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return read_ > have || done_; });
    return read_;
}

}  // namespace platform
