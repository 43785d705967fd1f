#include "items/item_record.h"

#include <cstdlib>
#include <cstring>

ItemRecord* ItemStore = nullptr;
ItemRecord SelectedItem{};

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

void FreeItemStore() {
    std::free(ItemStore);
    ItemStore = nullptr;
}
