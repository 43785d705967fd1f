#include "items/item_record.h"

#include <cstring>

std::size_t FieldLength(const char (&field)[kItemTextSize]) {
    const void* zero = std::memchr(field, 0, kItemTextSize);
    return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : kItemTextSize - 1;
}

void CopyField(char* dest, std::size_t size, const char (&field)[kItemTextSize]) {
    if (size == 0) return;
    std::size_t n = FieldLength(field);
    if (n > size - 1) n = size - 1;
    std::memcpy(dest, field, n);
    dest[n] = '\0';
}

void FormatItemNumber(char (&dest)[16], std::int32_t number) {
    // Digits from the right; the sign, where there is one, counts in the width.
    char digits[16];
    int n = 0;
    std::uint32_t magnitude = number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const int width = number < 0 ? 6 : 7;
    while (n < width) digits[n++] = '0';
    int out = 0;
    if (number < 0) dest[out++] = '-';
    while (n > 0) dest[out++] = digits[--n];
    dest[out] = '\0';
}
