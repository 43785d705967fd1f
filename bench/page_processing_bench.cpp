// Whole-page processing of a result page near PageBuffer's size: the one pass
// from UTF-8 to code page 932, the total hit count and the entry scan.
// Shown beside two yardsticks: a scalar loop that only sums the page's bytes,
// and the same steps written the straightforward way (one iconv call per unit,
// a comparison at every position).
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/base/codepage932.h"
#include "platform/system/file_streams.h"
#include "search/codepage_converter.h"
#include "search/engines.h"
#include "search/entry_scan.h"
#include "search/page_decoder.h"
#include "search/total_hits.h"

namespace {

// ---- A generated Yahoo! JAPAN result page of about 5 MB ----

const char* const kWords[] = {"検索",     "結果",       "ページ",       "の",           "を",       "に",
                              "は",       "が",         "と",           "で",           "情報",     "サイト",
                              "東京",     "大阪",       "株式会社",     "お問い合わせ", "ニュース", "天気",
                              "予報",     "ランキング", "無料",         "ダウンロード", "です",     "ます",
                              "について", "最新",       "価格",         "比較",         "レビュー", "口コミ",
                              "地図",     "公式",       "ホームページ", "ご案内",       "会社概要", "サービス",
                              "ｶﾀｶﾅ",     "２０２４年", "、",           "。",           "「",       "」"};
// Some entries carry an entity or a Japanese character in brackets, so that short ASCII stretches
// and multibyte text meet inside one word too.
const char* const kLatin[] = {"Web", "2024", "PDF", "HTML", "Yahoo!", "Q&amp;A", "(株)", "100%", "3.5", "iPhone"};

// N is deduced from the array, so adding a word to a table needs no other change. The plain
// remainder keeps the choice dependent on the generator's own numbers, where a standard
// distribution could differ between libraries.
template <std::size_t N>
const char* Pick(std::mt19937& rng, const char* const (&words)[N]) {
    return words[rng() % N];
}

// A Japanese sentence of about `bytes` bytes as a result page shows it: mostly
// Japanese, now and then a Latin word or number, the query's words in bold.
std::string Sentence(std::mt19937& rng, std::size_t bytes) {
    std::string s;
    // Whole words are appended until the size is reached, so a multibyte character is not cut; the
    // result may run past `bytes` by part of the last word, at most 17 bytes with an 18-byte word
    // such as ホームページ.
    while (s.size() < bytes) {
        // Of 100 values, 0 to 7 give a Latin word, 8 to 13 the bold query word and the other 86 a
        // Japanese word.
        unsigned r = rng() % 100;
        if (r < 8) {
            s += Pick(rng, kLatin);
        } else if (r < 14) {
            s += std::string("<b>") + "東京" + "</b>";
        } else {
            s += Pick(rng, kWords);
        }
    }
    return s;
}

// Script and style of the page head: ASCII only.
std::string ScriptBlock(std::mt19937& rng, std::size_t bytes) {
    std::string s = "<script type=\"text/javascript\">\n";
    // The opening tag counts towards `bytes`, the closing one does not, so the block ends somewhat
    // above the size asked for.
    while (s.size() < bytes) {
        s += "  YAHOO.conf.set(\"k" + std::to_string(rng() % 10000) + "\", {\"id\": " + std::to_string(rng()) +
             ", \"enabled\": true, \"rd\": \"/r/" + std::to_string(rng() % 997) + "\"});\n";
    }
    return s + "</script>\n";
}

// Related links and advertising between results: markup with short Japanese labels.
std::string LinkBlock(std::mt19937& rng, std::size_t bytes) {
    // With `bytes` at 0 this gives just the empty frame. Otherwise the last item may pass the
    // limit by its own length, for which the caller sets bytes aside.
    std::string s = "<div class=\"ads\"><ul>";
    while (s.size() < bytes) {
        s += "<li class=\"ad\"><a href=\"http://rd.example.co.jp/ad?cid=" + std::to_string(rng()) +
             "&amp;pos=" + std::to_string(rng() % 20) + "\" target=\"_blank\" rel=\"nofollow\">" +
             Sentence(rng, 12 + rng() % 20) + "</a><span class=\"url\">www.ad" + std::to_string(rng() % 500) +
             ".example.jp</span><p class=\"desc\">" + Sentence(rng, 32 + rng() % 64) + "</p></li>\n";
    }
    return s + "</ul></div>\n";
}

// The page together with an address known to be in it, so that the scan has an item whose rank it
// can find.
struct GeneratedPage {
    std::string utf8;
    std::string itemUrl;
};

GeneratedPage MakePage() {
    // The fixed seed gives the same page in each run of one build, so that timings from separate
    // runs can be compared.
    std::mt19937 rng(20240601);
    std::string page = "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"UTF-8\"><title>" +
                       std::string("「株式会社 東京」の検索結果 - Yahoo!検索") + "</title>\n";
    page += ScriptBlock(rng, 40000);
    page += "</head><body><div id=\"hd\">" + LinkBlock(rng, 3000) + "</div>\n";
    page +=
        "<div id=\"inf\"><p>「株式会社 東京」で検索した結果　1～10件目/約<strong>1,234,000</strong>件 - "
        "0.21秒</p></div>\n";
    page += "<div id=\"web\"><h2>ウェブ</h2><ol>\n";
    const std::size_t target = 4'990'000;
    // What the head has left of the target is shared out evenly: about 49,000 bytes for each of
    // the 100 entries, nearly all of it links between results.
    const std::size_t perEntry = (target - page.size()) / 100;
    for (int k = 0; k < 100; ++k) {
        // Results come in runs of one site, so a page gives its ten counted
        // entries only towards its end and the scan walks all of it.
        std::string host = "www.site" + std::to_string(k / 10) + "-example.co.jp";
        std::string path = "/" + std::to_string(k) + "/index.html";
        // The address is split by a bold tag, host outside and path inside, so the scan must strip
        // tags before it can compare it with the item's URL.
        std::string entry = "<li><div class=\"hd\"><h3><a href=\"http://" + host + path + "\" class=\"yschttl spt\">" +
                            Sentence(rng, 60) + "</a></h3></div><div class=\"bd\"><div class=\"abs\">" +
                            Sentence(rng, 300) + "</div></div><em class=\"yschurl\">" + host + "<b>" + path +
                            "</b></em> - <a href=\"http://cache.example.jp/search/cache?p=x&amp;u=" + host + path +
                            "\">" + "キャッシュ</a></li>\n";
        page += entry;
        // The comparison comes first because the subtraction is unsigned and would wrap to a huge
        // size. The 200 bytes leave room for LinkBlock's frame and overshoot: with 49,000 per
        // entry and an entry of 900, the filler is 47,900.
        std::size_t filler = perEntry > entry.size() + 200 ? perEntry - entry.size() - 200 : 0;
        page += LinkBlock(rng, filler);
    }
    page += "</ol></div></body></html>\n";
    // Entry 70 is the first of site7. Sites 0 to 6 count once each before it, so its expected rank
    // is 8; the tenth counted entry is number 90.
    return {page, "www.site7-example.co.jp/70/"};
}

// The page is built at the first call and shared from then on. The benchmarks take their reference
// before the timed loop, so generating it is not measured.
const GeneratedPage& Page() {
    static const GeneratedPage page = MakePage();
    return page;
}

// What one pass over the page yields, in a form that two implementations can be compared by. The
// defaulted comparison takes in every field, so a field added here must be filled by both
// ProcessPage and Straightforward. The text enters by its length alone; SameTextAsTwoSteps
// compares the bytes.
struct Outcome {
    int textLength = 0;
    bool totalFound = false;
    std::int32_t total = 0;
    std::int32_t counter = 0;
    std::int32_t rank = 0;
    bool operator==(const Outcome&) const = default;
};

// The lines go to a file that no longer has a name: the stream takes only
// regular files, and nothing is left behind.
platform::CStream* NullCsv() {
    // The lambda runs once and the stream stays open for the rest of the process, so opening it
    // costs one iteration at most. If no temporary file can be made, the result is null.
    static platform::CStream* csv = [] {
        char path[] = "/tmp/kovantis-bench-csv-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0) return static_cast<platform::CStream*>(nullptr);
        close(fd);
        // The file is opened again by name, so this must come before the unlink; the open stream
        // keeps the file usable after its name is gone.
        platform::CStream* f = platform::FOpen(path, "w");
        unlink(path);
        return f;
    }();
    return csv;
}

// ---- The tool's own processing ----

Outcome ProcessPage(const std::string& page) {
    Outcome o;
    // The page and its terminator, as PageBuffer holds them.
    char* text = PageToShiftJis(page.c_str(), page.size() + 1, &o.textLength);
    TotalHitsResult total = ExtractTotalHits(EngineYahoo, text, o.textLength);
    o.totalFound = total.found;
    o.total = total.number;
    // The counter and the rank are passed by reference and start from the zeros of a new Outcome,
    // so each call scans as for a first page.
    ScanResultHosts(EngineYahoo, text, o.textLength, NullCsv(), Page().itemUrl.c_str(), o.counter, o.rank);
    ReleaseText(text);
    return o;
}

// The one pass gives the text of the two steps it replaced, byte for byte.
bool SameTextAsTwoSteps(const std::string& page) {
    int units = 0;
    const WideText wide(DecodeUtf8(page.c_str(), &units));
    int twoStepLength = 0;
    const SjisText twoStep(WideToShiftJis(wide.get(), &twoStepLength));
    int length = 0;
    const SjisText onePass(PageToShiftJis(page.c_str(), page.size() + 1, &length));
    // The lengths are compared before the bytes, so memcmp stays within both buffers. The one byte
    // more takes in the terminator.
    return twoStep && onePass && length == twoStepLength &&
           std::memcmp(onePass.get(), twoStep.get(), static_cast<std::size_t>(length) + 1) == 0;
}

// ---- The straightforward form of the same steps ----

struct Straightforward {
    // One descriptor serves every unit of every page this object processes. The byte order is
    // named in the encoding, so iconv expects no byte order mark and ToSjis must hand over the low
    // byte first.
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    ~Straightforward() { iconv_close(cd); }

    // A marker that would reach past `len` counts as no match, so callers may probe positions up
    // to and beyond the end; `pos` itself must not be negative.
    static bool At(const char* t, int len, int pos, const char* m) {
        int n = static_cast<int>(std::strlen(m));
        if (pos + n > len) return false;
        for (int k = 0; k < n; ++k)
            if (t[pos + k] != m[k]) return false;
        return true;
    }

    char16_t* Decode(const char* p, int* count) {
        int length = static_cast<int>(std::strlen(p));
        // Positions past the end read as 0, so a sequence cut off at the end of the page is
        // completed with zero bits instead of reading beyond the string.
        auto byte = [&](int k) -> unsigned { return k < length ? static_cast<unsigned char>(p[k]) : 0u; };
        int n = 0;
        // A first pass only counts units. It must step through the bytes by the same lead-byte
        // rule as the loop below, or the buffer would not fit what is written.
        for (int i = 0; i < length; ++n) i += byte(i) < 0x80 ? 1 : (byte(i) & 0xE0) == 0xC0 ? 2 : 3;
        // The zeroed extra unit is the terminator by which ToSjis finds the end. The caller
        // releases the buffer with std::free.
        auto* out = static_cast<char16_t*>(std::calloc(static_cast<std::size_t>(n) + 1, 2));
        int j = 0;
        for (int i = 0; i < length;) {
            unsigned b = byte(i);
            if (b < 0x80) {
                out[j++] = static_cast<char16_t>(b);
                i += 1;
            } else if ((b & 0xE0) == 0xC0) {
                // Five bits of the lead byte and six of the next: C2 A9 gives 2 << 6 | 29 hex,
                // which is U+00A9.
                out[j++] = static_cast<char16_t>(((b & 0x1F) << 6) | (byte(i + 1) & 0x3F));
                i += 2;
            } else {
                // Four bits, then six and six: E6 A4 9C gives 6000 | 900 | 1C hex, which is
                // U+691C, the first character of 検索.
                out[j++] =
                    static_cast<char16_t>(((b & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F));
                i += 3;
            }
        }
        *count = n;
        return out;
    }

    char* ToSjis(const char16_t* w, int* count) {
        int n = 0;
        while (w[n] != 0) ++n;
        int first = 0;
        // A byte order mark in either order at the very start is dropped and gives no output;
        // elsewhere it is converted like any other unit.
        if (n > 0 && (w[0] == 0xFEFF || w[0] == 0xFFFE)) first = 1;
        // A unit gives at most two bytes in code page 932, and the zeroed pair left over
        // terminates the text.
        auto* out = static_cast<char*>(std::calloc(2 * static_cast<std::size_t>(n - first + 1), 1));
        int o = 0;
        for (int k = first; k < n; ++k) {
            char in[2] = {static_cast<char>(w[k] & 0xFF), static_cast<char>(w[k] >> 8)};
            char buf[4];
            char* ip = in;
            char* op = buf;
            std::size_t il = 2, ol = sizeof buf;
            // Puts the descriptor back into its initial state, so that a unit that failed has no
            // effect on the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) {
                // A unit that has no counterpart in code page 932 becomes a single space, and the
                // conversion goes on.
                out[o++] = ' ';
            } else {
                for (char* c = buf; c < op; ++c) out[o++] = *c;
            }
        }
        *count = o;
        return out;
    }

    // Finds the hit count by position: the marker text, then a start mark within 128 bytes of it,
    // then an end mark within 128 bytes of that. The digits between the two marks form the number.
    // Without the marker text or the end mark, `o` keeps its "not found" values.
    static void Total(const char* t, int len, Outcome& o) {
        const char* marker = platform::Sjis("で検索した結果");
        int a = 0;
        while (a < len && !At(t, len, a, marker)) ++a;
        if (a >= len) return;
        // If the start mark does not turn up, f stays at the marker text and the end mark is
        // sought from there.
        int f = a;
        for (int j = 0; j < 128; ++j)
            if (At(t, len, a + j, "\x96\xF1")) {
                f = a + j;
                break;
            }
        int k = 0;
        while (k < 128 && !At(t, len, f + k, "\x8C\x8F")) ++k;
        if (k == 128) return;
        char digits[512];
        // k is below 128 here, so the span and its terminator fit in `digits`.
        std::memcpy(digits, t + f, static_cast<std::size_t>(k));
        digits[k] = 0;
        // Tags and thousands separators have to go first, since the loop below takes each
        // remaining character for a digit: 1,234,000 becomes 1234000.
        KeepDigits(digits);
        long long v = 0;
        // The value is capped at the largest 32-bit integer at each step, so the 64-bit sum cannot
        // overflow however many digits follow: 3000000000 ends as 2147483647.
        for (char* d = digits; *d; ++d) v = v * 10 + (*d - '0') > 2147483647 ? 2147483647 : v * 10 + (*d - '0');
        o.totalFound = true;
        o.total = static_cast<std::int32_t>(v);
    }

    // Walks the entries after the region heading, one per round. An entry whose host part contains
    // the host of the last counted entry is passed over; the others are numbered, written as a
    // line and compared with `url`. Ten counted entries end the walk.
    static void Scan(const char* t, int len, const char* url, Outcome& o) {
        char prev[512];
        // The first entry needs something to be compared with that it does not contain. An empty
        // string would not do: comparing zero characters matches everywhere, and the entry would
        // pass for a repeat.
        std::strcpy(prev, platform::Sjis("１回目にhitしないように入れた"));
        const char* region = platform::Sjis("<h2>ウェブ</h2>");
        const char* start = "<em class=\"yschurl\">";
        const int startLength = static_cast<int>(std::strlen(start));
        // Without the heading pos ends at `len`, and the loop below leaves after one round with
        // nothing counted.
        int pos = 0;
        while (pos < len && !At(t, len, pos, region)) ++pos;
        for (;;) {
            int skip = 0;
            if (pos < len) {
                while (pos + skip < len && !At(t, len, pos + skip, start)) ++skip;
                if (pos + skip < len) {
                    int begin = pos + skip + startLength;
                    int i = 0;
                    while (i < 512 && !At(t, len, begin + i, "</em>")) ++i;
                    if (i == 512) {
                        // No closing tag within 512 bytes: the entry is given up and the search
                        // resumes just behind its opening tag, without the end test at the bottom.
                        pos = begin;
                        continue;
                    }
                    // The position moves on by the entry's length, counted from the start of the
                    // opening tag: tag at 1000, entry of 40 bytes, next search from 1040. For an
                    // empty entry the tag's 20 bytes are used instead, as the same tag would
                    // otherwise be found again without end.
                    pos += skip + (i == 0 ? startLength : i);
                    char entry[512];
                    std::memcpy(entry, t + begin, static_cast<std::size_t>(i));
                    entry[i] = 0;
                    int n = StripTags(entry);
                    bool repeat = false;
                    for (int j = 0; j < n && entry[j] != '/'; ++j)
                        if (std::strncmp(entry + j, prev, std::strlen(prev)) == 0) repeat = true;
                    if (!repeat) {
                        ++o.counter;
                        char line[2048];
                        // The entry has at most 511 characters, so the line is not truncated and w
                        // is the exact number of bytes to write.
                        int w = std::snprintf(line, sizeof line, "%d,%s\n", o.counter, entry);
                        platform::FWrite(line, 1, static_cast<std::size_t>(w), NullCsv());
                        // Done for counted entries alone, so a whole run of one site is measured
                        // against its first entry.
                        std::strcpy(prev, entry);
                        HostOfUrl(prev);
                        // Zero means "not found yet", so the first counted entry that contains the
                        // URL fixes the rank and later ones leave it alone.
                        if (o.rank == 0 && n > 0 && std::strstr(entry, url)) o.rank = o.counter;
                    }
                }
            }
            // Goes on while text remains and the counter is not a multiple of ten. When no further
            // opening tag was found, skip + pos equals `len`, which ends the loop as well.
            if (!(skip + pos < len && o.counter % 10 != 0)) break;
        }
    }

    // The same steps in the same order as ProcessPage, so that the two Outcomes can be compared
    // directly. Both buffers come from calloc and are freed here.
    Outcome Process(const char* pageBuffer) {
        Outcome o;
        int units = 0;
        char16_t* wide = Decode(pageBuffer, &units);
        char* text = ToSjis(wide, &o.textLength);
        std::free(wide);
        Total(text, o.textLength, o);
        Scan(text, o.textLength, Page().itemUrl.c_str(), o);
        std::free(text);
        return o;
    }
};

// ---- Yardstick: every byte read once, no vector instructions ----

__attribute__((noinline, optimize("no-tree-vectorize"))) std::uint64_t SumBytes(const unsigned char* p, std::size_t n) {
    // The sum depends on every byte, and the caller hands it to DoNotOptimize, so none of the
    // reads can be left out.
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}

// Call this after the timed loop, when the iteration count is final. Each benchmark reports
// against the UTF-8 size of the page, whatever it reads itself, so their rates can be set side by
// side.
void SetPageCounters(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(Page().utf8.size()));
}

void BM_ScalarByteSum(benchmark::State& state) {
    const std::string& page = Page().utf8;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SumBytes(reinterpret_cast<const unsigned char*>(page.data()), page.size()));
    }
    SetPageCounters(state);
}
BENCHMARK(BM_ScalarByteSum)->Unit(benchmark::kMillisecond);

void BM_PageProcessing(benchmark::State& state) {
    const std::string& page = Page().utf8;
    Outcome expected = Straightforward().Process(page.c_str());
    Outcome got = ProcessPage(page);
    // Agreement alone is not enough, because two forms that both found nothing would agree as
    // well. The page is built to give ten counted entries, a total and a rank, so these are asked
    // for too.
    if (!SameTextAsTwoSteps(page) || !(got == expected) || got.counter != 10 || !got.totalFound || got.rank == 0) {
        state.SkipWithError("results differ from the straightforward form");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ProcessPage(page));
    SetPageCounters(state);
    std::size_t high = 0;
    std::size_t runs = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        // Counts the non-ASCII bytes and the places where a stretch of them begins: 東京Web大阪 has 12
        // such bytes out of 15, a share of 0.8, in 2 runs.
        bool h = static_cast<unsigned char>(page[i]) >= 0x80;
        high += h;
        runs += h && (i == 0 || static_cast<unsigned char>(page[i - 1]) < 0x80);
    }
    state.counters["japanese_runs"] = static_cast<double>(runs);
    state.counters["page_bytes"] = static_cast<double>(page.size());
    state.counters["japanese_share"] = static_cast<double>(high) / static_cast<double>(page.size());
    state.counters["text_bytes"] = got.textLength;
}
BENCHMARK(BM_PageProcessing)->Unit(benchmark::kMillisecond);

// The same on the paths that a machine without AVX2 takes: the SSSE3 tier
// where the processor has SSSE3 (BM_PageToShiftJisSse2Only shows the one for
// processors without it).
void BM_PageProcessingPlainPaths(benchmark::State& state) {
    const std::string& page = Page().utf8;
    // The setting outlives this function, so it must be switched back before returning. That is
    // why the error case uses an else branch here and not an early return.
    AllowWideDecoderPaths(false);
    Outcome expected = Straightforward().Process(page.c_str());
    if (!SameTextAsTwoSteps(page) || !(ProcessPage(page) == expected)) {
        state.SkipWithError("results differ from the straightforward form");
    } else {
        for (auto _ : state) benchmark::DoNotOptimize(ProcessPage(page));
        SetPageCounters(state);
    }
    AllowWideDecoderPaths(true);
}
BENCHMARK(BM_PageProcessingPlainPaths)->Unit(benchmark::kMillisecond);

void BM_Straightforward(benchmark::State& state) {
    const std::string& page = Page().utf8;
    // Built outside the loop, so opening the iconv descriptor is not part of the measured time.
    Straightforward s;
    for (auto _ : state) benchmark::DoNotOptimize(s.Process(page.c_str()));
    SetPageCounters(state);
}
BENCHMARK(BM_Straightforward)->Unit(benchmark::kMillisecond);

// ---- Where the time goes ----

void BM_PageToShiftJis(benchmark::State& state) {
    const std::string& page = Page().utf8;
    for (auto _ : state) {
        int length = 0;
        // The text's allocation and its release are part of each iteration, as they are in
        // ProcessPage.
        char* text = PageToShiftJis(page.c_str(), page.size() + 1, &length);
        benchmark::DoNotOptimize(text);
        ReleaseText(text);
    }
    SetPageCounters(state);
}
BENCHMARK(BM_PageToShiftJis)->Unit(benchmark::kMillisecond);

void BM_PageToShiftJisPlainPaths(benchmark::State& state) {
    AllowWideDecoderPaths(false);
    // Runs the same loop with the wide paths off; they are allowed again afterwards for the
    // benchmarks that follow.
    BM_PageToShiftJis(state);
    AllowWideDecoderPaths(true);
}
BENCHMARK(BM_PageToShiftJisPlainPaths)->Unit(benchmark::kMillisecond);

// The conversion on processors with neither AVX2 nor SSSE3: SSE2 only.
void BM_PageToShiftJisSse2Only(benchmark::State& state) {
    const std::string& page = Page().utf8;
    // One output buffer, sized for the page with its terminator, serves all iterations. Unlike
    // BM_PageToShiftJis, this leaves allocation out of the time.
    std::vector<char> out(page_text::PageRoom(page.size() + 1));
    const auto* bytes = reinterpret_cast<const unsigned char*>(page.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(page_text::ConvertPage(bytes, page.size() + 1, out.data()));
    SetPageCounters(state);
}
BENCHMARK(BM_PageToShiftJisSse2Only)->Unit(benchmark::kMillisecond);

// The two steps that the one pass replaced: decoding to UTF-16, then the
// conversion of the units.
void BM_TwoStepDecodeAndConvert(benchmark::State& state) {
    const std::string& page = Page().utf8;
    for (auto _ : state) {
        int units = 0;
        char16_t* wide = DecodeUtf8(page.c_str(), &units);
        int length = 0;
        char* text = WideToShiftJis(wide, &length);
        // The units are needed until the second step is done, and their release belongs to the
        // cost of the two-step form.
        ReleaseText(wide);
        benchmark::DoNotOptimize(text);
        ReleaseText(text);
    }
    SetPageCounters(state);
}
BENCHMARK(BM_TwoStepDecodeAndConvert)->Unit(benchmark::kMillisecond);

void BM_TotalAndScan(benchmark::State& state) {
    const std::string& page = Page().utf8;
    int length = 0;
    // Converted once before the loop, so that just the two searches are timed, over the same text
    // in each iteration.
    char* text = PageToShiftJis(page.c_str(), page.size() + 1, &length);
    for (auto _ : state) {
        TotalHitsResult total = ExtractTotalHits(EngineYahoo, text, length);
        // Set to zero anew each time: the scan continues from the values it is given, and a
        // leftover count would change where it stops.
        std::int32_t counter = 0, rank = 0;
        ScanResultHosts(EngineYahoo, text, length, NullCsv(), Page().itemUrl.c_str(), counter, rank);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(counter);
    }
    ReleaseText(text);
    SetPageCounters(state);
}
BENCHMARK(BM_TotalAndScan)->Unit(benchmark::kMillisecond);

}  // namespace
