#include "platform/base/record_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::RecordReader;

constexpr std::size_t kSize = 1472;

struct Case {
    const char* name;
    std::size_t records;  // whole records in the file
    std::size_t extra;    // bytes of a record cut short after them
    std::size_t asked;
    std::size_t read;  // whole records reported read
};

class RecordReaderTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kovantis-records-XXXXXX";
        const int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = tmpl;
    }
    void TearDown() override { unlink(path_.c_str()); }
    std::string path_;
};

TEST_P(RecordReaderTest, ReportsEveryWholeRecordInOrderAndNothingMore) {
    const Case& c = GetParam();
    std::string bytes(c.records * kSize + c.extra, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / kSize);
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    // Room for what was asked and one record more, which must stay as it was.
    std::vector<char> dest((c.asked + 1) * kSize, 'z');
    platform::CStream* f = platform::FOpen(path_.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::size_t> seen;
    {
        RecordReader reader(f, dest.data(), kSize, c.asked);
        std::size_t have = 0;
        for (std::size_t more; (more = reader.WaitForMore(have)) > have; have = more) {
            // Records reported read are whole and final.
            ASSERT_EQ(std::string(dest.data() + have * kSize, (more - have) * kSize),
                      bytes.substr(have * kSize, (more - have) * kSize));
            seen.push_back(more);
        }
        EXPECT_EQ(have, c.read);
    }
    platform::FClose(f);
    EXPECT_EQ(std::string(dest.data(), c.read * kSize), bytes.substr(0, c.read * kSize));
    // Past the last record it may have started, nothing was written.
    const std::size_t touched = std::min(c.asked, c.read + (c.extra ? 1 : 0));
    EXPECT_EQ(std::string(dest.begin() + static_cast<std::ptrdiff_t>(touched * kSize), dest.end()),
              std::string(dest.size() - touched * kSize, 'z'));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

INSTANTIATE_TEST_SUITE_P(Table, RecordReaderTest,
                         ::testing::Values(Case{"several_reads", 600, 0, 600, 600},
                                           Case{"fragment_after_them", 600, 100, 600, 600},
                                           Case{"file_shorter_than_asked", 300, 100, 600, 300},
                                           Case{"fewer_asked_than_there", 600, 0, 10, 10},
                                           Case{"none_asked", 5, 0, 0, 0}, Case{"empty_file", 0, 0, 5, 0}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A reading told to pause after its first records reads no further until
// the rest is asked for, and ends where it is when it is dropped or stopped.
TEST_F(RecordReaderTest, PausesAfterTheFirstRecordsUntilTheRestIsAskedFor) {
    constexpr std::size_t kRecords = 3000, kFirst = 300;
    std::string bytes(kRecords * kSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / kSize);
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::vector<char> dest(kRecords * kSize, 'z');
    for (int ending = 0; ending < 3; ++ending) {
        std::fill(dest.begin(), dest.end(), 'z');
        platform::CStream* f = platform::FOpen(path_.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        {
            RecordReader reader(f, dest.data(), kSize, kRecords, kFirst);
            std::size_t have = 0;
            while (have < kFirst) have = reader.WaitForMore(have);
            bool ended = true;
            EXPECT_EQ(reader.ReadSoFar(&ended), kFirst);
            EXPECT_FALSE(ended);
            EXPECT_EQ(dest[kFirst * kSize], 'z');  // nothing past the pause
            if (ending == 1) {
                reader.ReadRest();
                while (!ended) {
                    have = reader.WaitForMore(have);
                    reader.ReadSoFar(&ended);
                }
                EXPECT_EQ(have, kRecords);
                EXPECT_EQ(std::string(dest.data(), dest.size()), bytes);
            }
            if (ending == 2) {
                reader.Stop();
                reader.ReadRest();
                EXPECT_LE(reader.WaitForMore(have), kFirst + 256);
            }
            // ending 0: dropped while paused, which must not wait for a ReadRest.
        }
        platform::FClose(f);
    }
}

}  // namespace
