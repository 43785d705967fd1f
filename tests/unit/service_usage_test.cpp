// The count of paid requests per month and service, and the file it lives in.
#include "search/service_usage.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/codepage932.h"

namespace fs = std::filesystem;
using search::ServiceUsage;
using Line = ServiceUsage::Line;

namespace {

std::string Header() { return std::string(platform::Sjis("年月,サービス,回数")) + "\r\n"; }

TEST(ServiceUsageTest, LinesReadAndLinesLeftOut) {
    const std::string text = Header() +
                             "2026/11,SerpApi,120\r\n"
                             "2026/12,SerpApi,7\r\n"
                             "2026/12,DataForSEO,30\n"      // a line feed alone still ends a line
                             "2026/12,SerpApi,3\r\n"        // the same month and service again: added up
                             "2026/13,SerpApi,1\r\n"        // no such month
                             "2026-12,SerpApi,1\r\n"        // not the file's form of a month
                             "2026/12,SearchApi,-4\r\n"     // no negative count
                             "2026/12,SearchApi,1x\r\n"     //
                             "2026/12,SearchApi,1,2\r\n"    // a field too many
                             "2026/12,\"SearchApi\",1\r\n"  // quoted: not ours
                             "2026/12,,1\r\n"
                             "2026/12,SearchApi,99999999999999999999\r\n"  // past any count
                             "\r\n"
                             "2026/12,SearchApi,2";  // the last line without its end
    const ServiceUsage usage = ServiceUsage::Parse(text);
    EXPECT_EQ(usage.Lines(), (std::vector<Line>{{"2026/11", "SerpApi", 120},
                                                {"2026/12", "SerpApi", 10},
                                                {"2026/12", "DataForSEO", 30},
                                                {"2026/12", "SearchApi", 2}}));
    EXPECT_EQ(usage.Count("2026/12", "SerpApi"), 10);
    EXPECT_EQ(usage.Count("2027/01", "SerpApi"), 0);
    EXPECT_TRUE(ServiceUsage::Parse("").Lines().empty());
    EXPECT_TRUE(ServiceUsage::Parse(std::string("\0\0,\xff", 4)).Lines().empty());
}

TEST(ServiceUsageTest, FormatIsTheHeaderAndALinePerMonthAndService) {
    ServiceUsage usage;
    EXPECT_EQ(usage.Format(), Header());
    usage.Add("2026/12", "SerpApi", 2);
    usage.Add("2026/12", "DataForSEO", 10);
    usage.Add("2026/12", "SerpApi", 1);
    usage.Add("2027/01", "SerpApi", 1);
    EXPECT_EQ(usage.Format(), Header() + "2026/12,SerpApi,3\r\n2026/12,DataForSEO,10\r\n2027/01,SerpApi,1\r\n");
    // What it writes it reads back.
    EXPECT_EQ(ServiceUsage::Parse(usage.Format()).Lines(), usage.Lines());
}

TEST(ServiceUsageTest, TheMonthIsTheLocalOneAcrossAMonthsEnd) {
    const char* saved = std::getenv("TZ");
    const std::string old = saved != nullptr ? saved : "";
    setenv("TZ", "JST-9", 1);
    tzset();
    constexpr std::int64_t kNewYearJst = 1798729200;  // 2027-01-01 00:00:00 +09:00
    EXPECT_EQ(search::UsageMonth(kNewYearJst - 1), "2026/12");
    EXPECT_EQ(search::UsageMonth(kNewYearJst), "2027/01");
    if (saved != nullptr)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(ServiceUsageTest, DataForSeoBillsPagesOfTen) {
    EXPECT_EQ(search::BilledPagesOfTen(0), 0);
    EXPECT_EQ(search::BilledPagesOfTen(10), 1);
    EXPECT_EQ(search::BilledPagesOfTen(30), 3);
    EXPECT_EQ(search::BilledPagesOfTen(95), 10);
    EXPECT_EQ(search::BilledPagesOfTen(100), 10);
}

class ServiceUsageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kovantis-usage-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / kUsageFileName).string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Bytes() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(ServiceUsageFileTest, WrittenWholeBesideItsNameAndReadBack) {
    ServiceUsage usage;
    ASSERT_TRUE(ServiceUsage::Read(path_, &usage));  // none yet: no count
    EXPECT_TRUE(usage.Lines().empty());
    usage.Add("2026/12", "SearchApi", 4);
    ASSERT_TRUE(usage.Write(path_));
    EXPECT_EQ(Bytes(), Header() + "2026/12,SearchApi,4\r\n");

    ServiceUsage again;
    ASSERT_TRUE(ServiceUsage::Read(path_, &again));
    again.Add("2026/12", "SearchApi", 1);
    ASSERT_TRUE(again.Write(path_));
    EXPECT_EQ(Bytes(), Header() + "2026/12,SearchApi,5\r\n");
    // Nothing is left beside it.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(ServiceUsageFileTest, AFileThatCannotBeReadOrWrittenKeepsWhatItHeld) {
    fs::create_directory(path_);  // a folder where the file should be
    ServiceUsage usage;
    EXPECT_FALSE(ServiceUsage::Read(path_, &usage));
    usage.Add("2026/12", "SerpApi", 1);
    EXPECT_FALSE(usage.Write(path_));
    EXPECT_TRUE(fs::is_directory(path_));

    fs::remove(path_);
    { std::ofstream(path_, std::ios::binary) << Header() << "2026/12,SerpApi,8\r\n"; }
    chmod(dir_.c_str(), 0500);  // the folder takes no file beside it
    if (::access(dir_.c_str(), W_OK) != 0) {
        EXPECT_FALSE(usage.Write(path_));
        EXPECT_EQ(Bytes(), Header() + "2026/12,SerpApi,8\r\n");
    }
    chmod(dir_.c_str(), 0700);
}

}  // namespace
