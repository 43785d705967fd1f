// The store of one management file: what it holds belongs to it alone, a load
// replaces its records, and its count follows its own file.
#include "items/item_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

ItemRecord Record(int number, int inUse, const char* title) {
    ItemRecord r{};
    r.inUse = inUse;
    r.number = number;
    std::snprintf(r.title, sizeof r.title, "%s", title);
    return r;
}

std::string Bytes(const std::vector<ItemRecord>& records) {
    std::string out;
    for (const ItemRecord& r : records) out.append(reinterpret_cast<const char*>(&r), sizeof r);
    return out;
}

std::string Bytes(const ItemStore& store) {
    return std::string(reinterpret_cast<const char*>(store.Records()), store.Count() * sizeof(ItemRecord));
}

// A folder of its own for each store.
class ItemStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kovantis-store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directory(root_ / "a");
        fs::create_directory(root_ / "b");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    std::string Folder(const char* name) const { return (root_ / name).string() + "/"; }
    std::string File(const char* name) const { return Folder(name) + "KOVANTIS.bin"; }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Points `store` at folder `name`, counts and loads it; the titles of the
    // records in use, as the sink was given them.
    std::vector<std::string> OpenAndLoad(ItemStore& store, const char* name) const {
        store.SetPaths(File(name).c_str(), Folder(name).c_str());
        EXPECT_TRUE(store.Open());
        return Load(store);
    }
    static std::vector<std::string> Load(ItemStore& store) {
        std::vector<std::string> seen;
        EXPECT_TRUE(store.Load([&](const ItemRecord& r) { seen.emplace_back(r.title); }));
        return seen;
    }

    fs::path root_;
};

TEST_F(ItemStoreTest, HoldsNothingBeforeTheFirstLoad) {
    ItemStore store;
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.Records(), nullptr);
    EXPECT_FALSE(store.HoldsNumber(1));
    EXPECT_EQ(Bytes({store.Selected()}), Bytes({ItemRecord{}}));

    // Counting alone reads no record.
    const std::vector<ItemRecord> two = {Record(1, 1, "one"), Record(2, 1, "two")};
    Write(File("a"), Bytes(two));
    store.SetPaths(File("a").c_str(), Folder("a").c_str());
    ASSERT_TRUE(store.Open());
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.Records(), nullptr);
    EXPECT_FALSE(store.HoldsNumber(1));
}

TEST_F(ItemStoreTest, TwoStoresShareNothing) {
    const std::vector<ItemRecord> inA = {Record(1, 1, "a1"), Record(2, 0, "a2"), Record(3, 1, "a3")};
    const std::vector<ItemRecord> inB = {Record(1, 1, "b1")};
    Write(File("a"), Bytes(inA));
    Write(File("b"), Bytes(inB));
    Write(Folder("a") + "0000001.csv", "a");
    Write(Folder("b") + "0000001.csv", "b");

    ItemStore a, b;
    EXPECT_EQ(OpenAndLoad(a, "a"), (std::vector<std::string>{"a1", "a3"}));
    EXPECT_EQ(OpenAndLoad(b, "b"), (std::vector<std::string>{"b1"}));
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(Bytes(a), Bytes(inA));
    EXPECT_EQ(Bytes(b), Bytes(inB));

    a.Selected() = Record(3, 1, "picked");
    EXPECT_EQ(Bytes({b.Selected()}), Bytes({ItemRecord{}}));

    // A new item in one store goes to its own file and its own count.
    const ItemRecord added = Record(2, 1, "b2");
    ASSERT_TRUE(b.Append(added));
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(Read(File("a")), Bytes(inA));
    EXPECT_EQ(Read(File("b")), Bytes({inB[0], added}));

    // Deleting everything of one store leaves the other's files and records.
    a.DeleteAll();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_FALSE(fs::exists(File("a")));
    EXPECT_FALSE(fs::exists(Folder("a") + "0000001.csv"));
    EXPECT_EQ(Read(File("b")), Bytes({inB[0], added}));
    EXPECT_EQ(Read(Folder("b") + "0000001.csv"), "b");
    EXPECT_EQ(b.Count(), 2);
    EXPECT_STREQ(b.Records()[0].title, "b1");

    b.Free();
    EXPECT_EQ(b.Records(), nullptr);
    EXPECT_NE(a.Records(), nullptr);  // delete-all keeps the array
    EXPECT_STREQ(a.Selected().title, "picked");
}

TEST_F(ItemStoreTest, ALoadReplacesTheRecordsWithTheFilesOwn) {
    ItemStore store;
    Write(File("a"), Bytes({Record(1, 1, "old1"), Record(2, 1, "old2")}));
    EXPECT_EQ(OpenAndLoad(store, "a"), (std::vector<std::string>{"old1", "old2"}));

    // The file changed behind the store, and one record more was added.
    const std::vector<ItemRecord> now = {Record(1, 0, "new1"), Record(2, 1, "new2"), Record(3, 1, "new3")};
    Write(File("a"), Bytes({now[0], now[1]}));
    ASSERT_TRUE(store.Append(now[2]));
    EXPECT_EQ(Load(store), (std::vector<std::string>{"new2", "new3"}));
    EXPECT_EQ(store.Count(), 3);
    EXPECT_EQ(Bytes(store), Bytes(now));

    // A file cut short from outside: the count becomes what was read.
    Write(File("a"), Bytes({now[0]}) + std::string(100, 'x'));
    EXPECT_EQ(Load(store), std::vector<std::string>{});
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(Bytes(store), Bytes({now[0]}));

    // Saving writes the records in memory, and only those, over the file.
    store.ByNumber(1).inUse = 1;
    ASSERT_TRUE(store.SaveAll());
    EXPECT_EQ(Read(File("a")), Bytes({Record(1, 1, "new1")}));
}

TEST_F(ItemStoreTest, TheCountFollowsTheFile) {
    ItemStore store;
    Write(File("a"), Bytes({Record(1, 1, "one")}));
    OpenAndLoad(store, "a");

    // A record the file does not take is not counted.
    store.SetPaths((Folder("a") + "missing/KOVANTIS.bin").c_str(), Folder("a").c_str());
    EXPECT_FALSE(store.Append(Record(2, 1, "two")));
    EXPECT_EQ(store.Count(), 1);
    EXPECT_FALSE(store.Load([](const ItemRecord&) {}));
    EXPECT_EQ(store.Records(), nullptr);
    EXPECT_EQ(store.Count(), 1);

    store.SetPaths(File("a").c_str(), Folder("a").c_str());
    ASSERT_TRUE(store.Append(Record(2, 1, "two")));
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(Read(File("a")).size(), 2 * sizeof(ItemRecord));
    EXPECT_TRUE(store.Open());
    EXPECT_EQ(store.Count(), 2);
}

}  // namespace
