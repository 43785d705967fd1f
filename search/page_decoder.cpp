// PLACEHOLDER: replaced by the page-decoding work.
#include "search/page_decoder.h"
#include <cstdlib>
char16_t* DecodeUtf8(const char*, int* count) { *count = 0; return static_cast<char16_t*>(std::calloc(1, 2)); }
char* WideToShiftJis(const char16_t*, int* count) { *count = 0; return static_cast<char*>(std::calloc(1, 2)); }
void ReleaseText(void* text) { std::free(text); }
