#include "search/entry_scan.h"

#include <cstdio>
#include <cstring>

#include "platform/base/codepage932.h"
#include "search/byte_search.h"
#include "search/rank_match.h"
#include "search/result_line.h"

namespace {

constexpr std::size_t kTextSize = 512;     // an entry's text, the previous host, the host work text
constexpr std::size_t kEntryWindow = 512;  // offsets at which an entry's end may begin

struct Marker {
    const char* bytes;
    std::size_t length;
};

struct EngineMarkers {
    Marker region;
    Marker entryStart;
    Marker entryEnd[3];
    int entryEndCount;
};

Marker MarkerOf(const char* bytes) { return {bytes, std::strlen(bytes)}; }

const EngineMarkers& MarkersOf(Engine engine) {
    static const EngineMarkers yahoo = {MarkerOf(platform::Sjis("<h2>ウェブ</h2>")),
                                        MarkerOf("<em class=\"yschurl\">"),
                                        {MarkerOf("</em>"), {}, {}},
                                        1};
    static const EngineMarkers google = {MarkerOf(platform::Sjis("<h2 class=hd>検索結果</h2>")),
                                         MarkerOf("<cite>"),
                                         {MarkerOf(" - </cite>"), MarkerOf("&rsaquo"), MarkerOf("</cite>")},
                                         3};
    return engine == EngineGoogle ? google : yahoo;
}

// A Google "<cite>" right behind a heading's end is not a result's address.
constexpr char kHeadingEnd[] = "</h4>";
constexpr std::size_t kHeadingEndLength = 5;

// First start position from `from` at which the engine's entry-start marker
// counts, or `length` when there is none.
std::size_t FindEntryStart(Engine engine, const EngineMarkers& m, const char* text, std::size_t length,
                           std::size_t from) {
    while (from < length) {
        std::size_t at = from + search_text::Find(text + from, length - from, m.entryStart.bytes, m.entryStart.length);
        if (at >= length) return length;
        bool afterHeading = engine == EngineGoogle && at >= kHeadingEndLength &&
                            std::memcmp(text + at - kHeadingEndLength, kHeadingEnd, kHeadingEndLength) == 0;
        if (!afterHeading) return at;
        from = at + 1;
    }
    return length;
}

// Offset from `begin` at which the first of the entry-end markers begins, if
// one begins at an offset below 512; otherwise kEntryWindow.
std::size_t FindEntryEnd(const EngineMarkers& m, const char* text, std::size_t length, std::size_t begin) {
    std::size_t best = kEntryWindow;
    for (int k = 0; k < m.entryEndCount; ++k) {
        const Marker& end = m.entryEnd[k];
        // Start offsets 0..best-1 only: a later hit could not be the first.
        std::size_t span = length - begin;
        if (span > best - 1 + end.length) span = best - 1 + end.length;
        std::size_t at = search_text::Find(text + begin, span, end.bytes, end.length);
        if (at < span) best = at;
    }
    return best;
}

// A repeat when the previous host stands in the entry before its first "/".
bool RepeatsHost(const char* entry, std::size_t entryLength, const char* host, std::size_t hostLength) {
    for (std::size_t j = 0; j < entryLength && entry[j] != '/'; ++j) {
        if (entryLength - j >= hostLength && std::memcmp(entry + j, host, hostLength) == 0) return true;
    }
    return false;
}

}  // namespace

int StripTags(char* text) {
    // Bytes only ever move towards the front, so the text is rewritten in place.
    int w = 0;
    bool inTag = false;
    for (std::size_t r = 0; r < kTextSize - 1 && text[r] != 0; ++r) {
        char c = text[r];
        if (inTag) {
            if (c == '>') inTag = false;
        } else if (c == '<') {
            inTag = true;
        } else {
            text[w++] = c;
        }
    }
    text[w] = 0;
    return w;
}

int HostOfUrl(char* text) {
    // Every "www." goes, wherever it stands; the comparison reads ahead only
    // bytes not yet rewritten, and a terminator never matches.
    std::size_t w = 0;
    std::size_t r = 0;
    while (r < kTextSize - 1 && text[r] != 0) {
        if (r + 4 <= kTextSize - 1 && std::strncmp(text + r, "www.", 4) == 0) {
            r += 4;
            continue;
        }
        text[w++] = text[r++];
    }
    text[w] = 0;
    std::size_t n = 0;
    while (text[n] != 0 && text[n] != '/' && text[n] != ' ') ++n;
    text[n] = 0;
    return static_cast<int>(n);
}

void ScanResultHosts(Engine engine, const char* pageText, int length, platform::CStream* resultCsv, const char* itemUrl,
                     std::int32_t& resultCounter, std::int32_t& foundRank, search::RivalTally* rivals) {
    if (pageText == nullptr || length <= 0) return;
    const EngineMarkers& m = MarkersOf(engine);
    const auto len = static_cast<std::size_t>(length);

    // Keeps the page's first entry from counting as a repeat.
    char previousHost[kTextSize];
    std::snprintf(previousHost, sizeof previousHost, "%s", platform::Sjis("１回目にhitしないように入れた"));
    std::size_t previousLength = std::strlen(previousHost);

    std::size_t pos = search_text::Find(pageText, len, m.region.bytes, m.region.length);
    for (;;) {
        std::size_t skip = 0;
        if (pos < len) {
            std::size_t start = FindEntryStart(engine, m, pageText, len, pos);
            skip = start - pos;  // every position tried when none was found
            if (start < len) {
                std::size_t begin = start + m.entryStart.length;
                std::size_t i = FindEntryEnd(m, pageText, len, begin);
                if (i == kEntryWindow) {
                    // No end within reach: nothing taken from this marker; go on behind it.
                    pos = begin;
                    continue;
                }
                // The next search begins inside the entry just taken. An empty
                // entry would leave it on the same marker, so it moves past the marker.
                pos += skip + (i == 0 ? m.entryStart.length : i);

                char entryText[kTextSize];
                std::memcpy(entryText, pageText + begin, i);
                entryText[i] = 0;
                std::size_t n = static_cast<std::size_t>(StripTags(entryText));

                if (!RepeatsHost(entryText, n, previousHost, previousLength)) {
                    ++resultCounter;
                    if (resultCsv != nullptr) WriteResultLine(resultCsv, resultCounter, entryText);
                    char host[kTextSize];
                    std::memcpy(host, entryText, n + 1);
                    previousLength = static_cast<std::size_t>(HostOfUrl(host));
                    std::memcpy(previousHost, host, previousLength + 1);

                    if (foundRank == 0 && EntryNamesItem(entryText, n, itemUrl)) foundRank = resultCounter;
                    if (rivals != nullptr && !rivals->Done()) rivals->NotePageEntry(entryText, n, resultCounter);
                }
            }
        }
        // The skip count is added to the position that already includes it.
        if (!(skip + pos < len && resultCounter % 10 != 0)) break;
    }
}
