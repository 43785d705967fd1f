#include "items/item_record.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ItemRecordTest, FieldLengthStopsAtTheFieldEnd) {
    ItemRecord r{};
    EXPECT_EQ(FieldLength(r.title), 0u);
    std::strcpy(r.url, "http://x/");
    EXPECT_EQ(FieldLength(r.url), 9u);
    std::memset(r.keyword1, 'k', sizeof r.keyword1);
    EXPECT_EQ(FieldLength(r.keyword1), 255u);
    char out[8];
    CopyField(out, sizeof out, r.keyword1);
    EXPECT_STREQ(out, "kkkkkkk");
}
