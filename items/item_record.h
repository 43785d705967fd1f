// One item as stored in the management file: 1472 bytes, laid out exactly as on disk.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kItemTextSize = 256;

struct ItemRecord {
    std::int32_t inUse;   // non-zero while the item exists
    std::int32_t number;  // 1-based position in the management file
    char reserved[120];
    char title[kItemTextSize];
    char url[kItemTextSize];
    char keyword1[kItemTextSize];
    char keyword2[kItemTextSize];
    char keyword3[kItemTextSize];
    std::int32_t lastRank[2];  // indexed by Engine; 0 = not found
    char reservedTail[56];
};

static_assert(sizeof(ItemRecord) == 1472);
static_assert(offsetof(ItemRecord, inUse) == 0);
static_assert(offsetof(ItemRecord, number) == 4);
static_assert(offsetof(ItemRecord, reserved) == 8);
static_assert(offsetof(ItemRecord, title) == 128);
static_assert(offsetof(ItemRecord, url) == 384);
static_assert(offsetof(ItemRecord, keyword1) == 640);
static_assert(offsetof(ItemRecord, keyword2) == 896);
static_assert(offsetof(ItemRecord, keyword3) == 1152);
static_assert(offsetof(ItemRecord, lastRank) == 1408);
static_assert(offsetof(ItemRecord, reservedTail) == 1416);

constexpr std::size_t kItemRecordSize = sizeof(ItemRecord);

// The five texts of a record in the item list's column order (columns 1-5).
constexpr int kItemTextFieldCount = 5;
constexpr char (ItemRecord::*const kItemTextFields[kItemTextFieldCount])[kItemTextSize] = {
    &ItemRecord::title, &ItemRecord::url, &ItemRecord::keyword1, &ItemRecord::keyword2, &ItemRecord::keyword3};

// A stored text up to its first zero byte, never past its field: a record read
// from a damaged file may hold a field without a terminator.
std::size_t FieldLength(const char (&field)[kItemTextSize]);
// Copies a stored text into a zero-terminated buffer of `size` bytes.
void CopyField(char* dest, std::size_t size, const char (&field)[kItemTextSize]);

// An item's number as the list shows it, "%07d" (12 gives 0000012), written
// directly: a long list formats one for every row it loads.
void FormatItemNumber(char (&dest)[16], std::int32_t number);
