/*
 * Searches the page's raw bytes for the one Shift-JIS sentence that the engine prints when nothing
 * was found; a null or empty page carries none.
 */
#include "search/no_results_page.h"

#include <cstring>

#include "platform/base/codepage932.h"
#include "search/byte_search.h"

bool CarriesNoResultsSentence(Engine engine, const char* pageText, int length) {
    if (pageText == nullptr || length <= 0) return false;
    static const char* const yahoo = platform::Sjis("に一致するウェブページは見つかりませんでした");
    static const char* const google = platform::Sjis("に一致する情報は見つかりませんでした");
    const char* sentence = engine == EngineGoogle ? google : yahoo;
    const std::size_t size = std::strlen(sentence);
    const auto len = static_cast<std::size_t>(length);
    // A position short of the end is a hit.
    return search_text::Find(pageText, len, sentence, size) < len;
}
