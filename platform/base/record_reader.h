// Whole records read from a stream into a block on a second thread, while
// the caller works on the ones already there: a large file is read and used
// at the same time. The caller only ever touches records that were reported
// read; the thread only ever writes records that were not.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "platform/system/file_streams.h"

namespace platform {

class RecordReader {
public:
    // Reads up to `count` records of `size` bytes from `stream` into `dest`,
    // in order, stopping at the first that is not whole. The stream is the
    // reader's until it is destroyed.
    RecordReader(CStream* stream, void* dest, std::size_t size, std::size_t count);
    // Waits for the reading to end.
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Waits until more than `have` records have been read, or the reading has
    // ended; returns the number of whole records read so far.
    std::size_t WaitForMore(std::size_t have);

private:
    void Read();

    CStream* stream_;
    char* dest_;
    std::size_t size_;
    std::size_t count_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t read_ = 0;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace platform
