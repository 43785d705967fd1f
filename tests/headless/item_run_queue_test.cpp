// The queue of a run of several items names records; each record is read
// when its item's turn comes, so the run searches what the record holds then.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/libraries.h"
#include "run/item_run.h"
#include "search/page_fetch.h"
#include "tests/support/fake_engine.h"

using testing_support::FakeEngine;

namespace {

ItemRecord Item(std::int32_t number, const char* url, const char* keyword) {
    ItemRecord item{};
    item.inUse = 1;
    item.number = number;
    std::snprintf(item.title, sizeof item.title, "t%d", static_cast<int>(number));
    std::snprintf(item.url, sizeof item.url, "%s", url);
    std::snprintf(item.keyword1, sizeof item.keyword1, "%s", keyword);
    return item;
}

class ItemRunQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        char tmpl[] = "/tmp/kovantis-queue-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
        library = platform::LoadLibraryByName(platform::InternetLibraryName());
        ASSERT_NE(library, nullptr);
    }
    void TearDown() override {
        if (library) platform::FreeLibraryHandle(library);
        std::filesystem::remove_all(dir);
    }

    // Runs `queue` over `records` to its end; `atTurn` is called, under the
    // records' lock, as the run reads a record.
    std::vector<RunReport> Run(std::vector<RunItem> queue,
                               const std::function<void(std::int32_t index)>& atTurn = nullptr) {
        ItemRunSettings settings;
        settings.internetLibrary = library;
        settings.folder = dir;
        settings.runDate = 1797292800 + 12 * 3600;
        settings.options = {false, 10};
        settings.filesPerItem = true;
        ItemRun run(settings, std::move(queue), [&](std::int32_t index, ItemRecord* record) {
            std::lock_guard<std::mutex> lock(mutex);
            if (atTurn) atTurn(index);
            if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return false;
            *record = records[static_cast<std::size_t>(index)];
            return record->inUse != 0;
        });
        std::vector<RunReport> reports;
        if (!run.Start()) return reports;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            for (RunReport& r : run.TakeReports()) reports.push_back(std::move(r));
            if (!reports.empty() && reports.back().kind == RunReport::RunEnd) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return reports;
    }

    std::string dir;
    platform::LibraryHandle library = nullptr;
    std::mutex mutex;
    std::vector<ItemRecord> records = {Item(1, "one.example", "abc"), Item(2, "two.example", "def"),
                                       Item(3, "three.example", "ghi")};
};

std::vector<int> Started(const std::vector<RunReport>& reports) {
    std::vector<int> out;
    for (const RunReport& r : reports)
        if (r.kind == RunReport::ItemStart) out.push_back(r.position);
    return out;
}

// While the first item is searched, the second record takes other keywords
// and the third is deleted: the second is searched with its new keywords,
// the third not at all, and it writes no file.
TEST_F(ItemRunQueueTest, EachRecordIsReadAtItsTurnAndADeletedOneIsPassedOver) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(R"({"engines": {"yahoo": {"total": 1, "entries": ["www.one.example/"]},)"
                             R"( "google": {"total": 1, "entries": ["www.one.example/"]}}})"));
    const std::vector<RunItem> queue = {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}};
    const std::vector<RunReport> reports = Run(queue, [&](std::int32_t index) {
        if (index != 0) return;
        std::snprintf(records[1].keyword1, sizeof records[1].keyword1, "xyz");
        records[2].inUse = 0;
    });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().kind, RunReport::RunEnd);
    EXPECT_FALSE(reports.back().stopped);
    EXPECT_EQ(testing_support::KeywordsAsked(engine), "abc abc xyz xyz");
    EXPECT_EQ(Started(reports), (std::vector<int>{0, 1}));
    EXPECT_TRUE(std::filesystem::exists(dir + "20261215_0000002_y.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir + "20261215_0000003_y.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir + "20261215_0000003_g.csv"));
}

// A queue entry whose record is gone (the store holds fewer) is passed over;
// the others run in queue order.
TEST_F(ItemRunQueueTest, AnEntryWithoutARecordIsPassedOver) {
    FakeEngine engine;
    ASSERT_TRUE(engine.Start(R"({"engines": {"yahoo": {"total": 1, "entries": ["www.x.example/"]},)"
                             R"( "google": {"total": 1, "entries": ["www.x.example/"]}}})"));
    const std::vector<RunReport> reports = Run({{2, 0, 3}, {7, 1, 8}, {0, 2, 1}});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().kind, RunReport::RunEnd);
    EXPECT_EQ(testing_support::KeywordsAsked(engine), "ghi ghi abc abc");
    EXPECT_EQ(Started(reports), (std::vector<int>{0, 2}));
}

}  // namespace
