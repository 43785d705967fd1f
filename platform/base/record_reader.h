// Whole records read from a stream into a block on a second thread, while
// the caller works on the ones already there: a large file is read and used
// at the same time. The caller only ever touches records that were reported
// read; the thread only ever writes records that were not.
#pragma once
#include <atomic>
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
    // reader's until it is destroyed. With `first` below `count`, the reading
    // pauses after that many records until ReadRest.
    RecordReader(CStream* stream, void* dest, std::size_t size, std::size_t count,
                 std::size_t first = static_cast<std::size_t>(-1));
    // Waits for the reading to end (a paused reading ends where it is).
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Waits until more than `have` records have been read, or the reading has
    // ended; returns the number of whole records read so far.
    std::size_t WaitForMore(std::size_t have);
    // The number of whole records read so far, without waiting; *ended tells
    // whether the reading has ended.
    std::size_t ReadSoFar(bool* ended);
    // Lets a paused reading go on to the end.
    void ReadRest();
    // Ends the reading after the batch under way; what was read stays.
    void Stop();

private:
    void Read();

    CStream* stream_;
    char* dest_;
    std::size_t size_;
    std::size_t count_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t read_ = 0;
    std::size_t limit_;  // where the reading pauses
    bool stop_ = false;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace platform
