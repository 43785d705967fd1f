/*
 * Checks that reading a fixed-size record field stays inside it even when no terminator is
 * present, and that item numbers are formatted exactly as printf's %07d does.
 */
#include "items/item_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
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

TEST(ItemRecordTest, ItemNumberReadsAsPrintfWouldWriteIt) {
    // The sign takes one of the seven places, so -12 gives -000012, and longer numbers are not
    // cut. INT32_MIN is included because its magnitude does not fit in an int32.
    for (std::int32_t n :
         {0, 1, 12, 999999, 1234567, 9999999, 10000000, 2147483647, -1, -12, -123456, -1234567, INT32_MIN}) {
        char want[32];
        std::snprintf(want, sizeof want, "%07d", n);
        char got[16];
        FormatItemNumber(got, n);
        EXPECT_STREQ(got, want) << n;
    }
}
