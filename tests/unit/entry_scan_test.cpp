/*
 * Builds small result pages in code page 932, runs ScanResultHosts over them and compares the CSV
 * rows, the entry counter and the rank. The counter and the rank go in and come out by reference,
 * so a case can start as if earlier pages had been scanned. The page builders put an engine's
 * region marker ahead of its entries, because entries before that marker are not looked at.
 * Further tests call the scan without a file or with a shortened length, and check the helpers
 * EntryNamesItem, StripTags and HostOfUrl directly.
 */
#include "search/entry_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "platform/base/codepage932.h"
#include "platform/system/file_streams.h"
#include "search/rank_match.h"

namespace {

// Pages are scanned as code page 932 bytes, so Japanese text in them has to be converted from the
// UTF-8 of this source.
std::string S(const char* utf8) { return platform::cp932::FromUtf8(utf8); }

const std::string kYahooRegion = S("<h2>ウェブ</h2>");
const std::string kGoogleRegion = S("<h2 class=hd>検索結果</h2>");

// Only the text between the em tags is the entry. The link, title and description around it must
// leave no trace in the rows.
std::string YahooEntry(const std::string& text) {
    return "<li><a href=\"http://x/\">" + S("タイトル") + "</a><div>" + S("説明") + "</div><em class=\"yschurl\">" +
           text + "</em></li>\n";
}

std::string YahooPage(std::initializer_list<std::string> texts) {
    std::string page = "<html><body>" + kYahooRegion + "<ol>";
    for (const std::string& t : texts) page += YahooEntry(t);
    return page + "</ol></body></html>";
}

// The caller passes the cite tags along with the text, so that a case can vary the markers. The
// div after the heading keeps the cite from following the heading's end directly, which would make
// the scan skip it.
std::string GoogleEntry(const std::string& cite) {
    return "<li class=g><h3 class=r><a href=\"/url?q=x\">" + S("題") + "</a></h3><div class=s>" + cite + "</div></li>";
}

std::string GooglePage(std::initializer_list<std::string> cites) {
    std::string page = "<html><body>" + kGoogleRegion + "<ol>";
    for (const std::string& c : cites) page += GoogleEntry(c);
    return page + "</ol></body></html>";
}

struct Outcome {
    std::string csv;
    std::int32_t counter;
    std::int32_t rank;
};

// Takes the counter and the rank by value and returns the changed copies, so the cases in the
// table stay as they are.
Outcome Scan(Engine engine, const std::string& page, const char* url, std::int32_t counter, std::int32_t rank) {
    // Each test has a file of its own: ctest runs the tests of this file side by side.
    std::string path =
        testing::TempDir() + "entry_scan_" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
    platform::CStream* csv = platform::FOpen(path.c_str(), "w");
    // An ASSERT cannot be used in a function that returns a value, so a failed open is only
    // reported here.
    EXPECT_NE(csv, nullptr);
    ScanResultHosts(engine, page.data(), static_cast<int>(page.size()), csv, url, counter, rank);
    platform::FClose(csv);
    // Opened in binary, after the stream is closed, so that the \r\n at the end of each row is
    // compared byte by byte.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this line from being read as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return {bytes, counter, rank};
}

struct ScanCase {
    const char* name;
    Engine engine;
    std::string page;
    const char* url;
    // Where the scan starts: the number of entries already counted, and the rank already found, 0
    // for none. With 12 and 5 a matching entry becomes row 13, and the rank stays 5.
    std::int32_t counterBefore;
    std::int32_t rankBefore;
    std::string csv;
    std::int32_t counter;
    std::int32_t rank;
};

std::string Ten(const char* prefix) {
    std::string csv;
    for (int k = 1; k <= 10; ++k) csv += std::to_string(k) + "," + prefix + std::to_string(k) + ".jp/\r\n";
    return csv;
}

// Each host differs from the one before it, so no entry is dropped as a repeat and only the limit
// of ten can end the scan. That is why a search for site12.jp finds no rank.
std::string HundredEntries() {
    std::string page = "<html>" + kYahooRegion;
    for (int k = 1; k <= 100; ++k) page += YahooEntry("www.site" + std::to_string(k) + ".jp/");
    return page;
}

TEST(EntryScanTest, ScanResultHostsCountsWritesAndRanks) {
    // Holds 512 bytes before its end marker, one more than the longest entry taken in these cases.
    // It gets no row and no number, so the entry after it is number 1.
    const std::string unterminated = "<em class=\"yschurl\">" + std::string(512, 'a') + "</em>";
    // The limit of ten follows the counter, not the entries of the page: a scan that starts at 9
    // ends after one row. The rank is the counter's value at the first match, and an empty entry
    // is counted but not compared, so an empty url matches the second row. For Google the end
    // marker that begins first closes the entry: "a.jp/x - " gives "a.jp/x", while "example.jp
    // &rsaquo;" keeps the space before the reference.
    const ScanCase cases[] = {
        {"no region marker", EngineYahoo, "<html>" + YahooEntry("example.jp/"), "example.jp", 0, 0, "", 0, 0},
        {"entries before the region are not looked at", EngineYahoo,
         YahooEntry("before.jp/") + YahooPage({"example.jp/"}), "", 0, 0, "1,example.jp/\r\n", 1, 1},
        {"repeat of the entry just before", EngineYahoo, YahooPage({"www.example.jp/x/", "www.example.jp/y/"}),
         "none.test", 0, 0, "1,www.example.jp/x/\r\n", 1, 0},
        {"the same host with another between", EngineYahoo, YahooPage({"example.jp/a", "sample.net/b", "example.jp/c"}),
         "none.test", 0, 0, "1,example.jp/a\r\n2,sample.net/b\r\n3,example.jp/c\r\n", 3, 0},
        {"previous host before the first slash", EngineYahoo,
         YahooPage({"example.jp/", "blog.example.jp/x", "www.example.jp/z", "sample.net/example.jp"}), "none.test", 0,
         0, "1,example.jp/\r\n2,sample.net/example.jp\r\n", 2, 0},
        {"first entry is tested against the sentinel", EngineYahoo, YahooPage({"example.jp/"}), "none.test", 3, 0,
         "4,example.jp/\r\n", 4, 0},
        {"entry empty once its tags are gone", EngineYahoo,
         YahooPage({"<b></b>", "example.jp/a", "/path", "sample.net/"}), "none.test", 0, 0, "1,\r\n2,/path\r\n", 2, 0},
        {"entry with empty raw text is taken once", EngineYahoo, YahooPage({"", "example.jp/a", "/p"}), "", 0, 0,
         "1,\r\n2,/p\r\n", 2, 2},
        {"character references and percent signs stay", EngineYahoo, YahooPage({"example.jp/a?b=1&amp;c=%E3"}),
         "none.test", 0, 0, "1,example.jp/a?b=1&amp;c=%E3\r\n", 1, 0},
        {"tags inside the entry", EngineYahoo, YahooPage({"<b>www.example.jp</b>/x/"}), "example.jp", 0, 0,
         "1,www.example.jp/x/\r\n", 1, 1},
        {"a page gives at most ten", EngineYahoo, HundredEntries(), "site12.jp", 0, 0, Ten("www.site"), 10, 0},
        {"ten is reached after the first entry", EngineYahoo, YahooPage({"example.jp/", "sample.net/", "other.org/"}),
         "none.test", 9, 0, "10,example.jp/\r\n", 10, 0},
        {"unterminated entry is passed over", EngineYahoo, YahooPage({}) + unterminated + YahooEntry("example.jp/"),
         "none.test", 0, 0, "1,example.jp/\r\n", 1, 0},
        {"entry of 511 bytes", EngineYahoo, YahooPage({std::string(511, 'a')}), "none.test", 0, 0,
         "1," + std::string(511, 'a') + "\r\n", 1, 0},
        {"text ends with a start marker", EngineYahoo, kYahooRegion + "<em class=\"yschurl\">", "", 0, 0, "", 0, 0},
        {"text ends inside an end marker", EngineYahoo, kYahooRegion + "<em class=\"yschurl\">example.jp/</e", "", 0, 0,
         "", 0, 0},
        {"text ends with the end marker", EngineYahoo, kYahooRegion + "<em class=\"yschurl\">example.jp/</em>", "", 0,
         0, "1,example.jp/\r\n", 1, 1},
        // The go-on test adds the skip count to a position that already holds it:
        // after a long gap before the first entry, the scan ends behind it.
        {"long gap before the first entry ends the scan", EngineYahoo,
         kYahooRegion + std::string(1000, ' ') + "<em class=\"yschurl\">a.jp/</em><em class=\"yschurl\">b.jp/</em>", "",
         0, 0, "1,a.jp/\r\n", 1, 1},
        {"short gap: both entries", EngineYahoo,
         kYahooRegion + "<em class=\"yschurl\">a.jp/</em><em class=\"yschurl\">b.jp/</em>", "", 0, 0,
         "1,a.jp/\r\n2,b.jp/\r\n", 2, 1},
        {"google: cite after a heading's end is skipped", EngineGoogle,
         kGoogleRegion + "<h4>News</h4><cite>skip.jp/</cite>" + GoogleEntry("<cite>example.jp/</cite>"), "skip", 0, 0,
         "1,example.jp/\r\n", 1, 0},
        {"google: other bytes before cite count", EngineGoogle, kGoogleRegion + "</h4 ><cite>news.jp/</cite>", "", 0, 0,
         "1,news.jp/\r\n", 1, 1},
        {"google: &rsaquo ends the entry", EngineGoogle, GooglePage({"<cite>example.jp &rsaquo; a - </cite>"}),
         "none.test", 0, 0, "1,example.jp \r\n", 1, 0},
        {"google: the end marker that begins first", EngineGoogle,
         GooglePage({"<cite>a.jp/x - </cite>", "<cite>b.jp/y</cite>", "<cite><b>www.c.jp</b>/z</cite>"}), "c.jp/z", 0,
         0, "1,a.jp/x\r\n2,b.jp/y\r\n3,www.c.jp/z\r\n", 3, 3},
        {"url matches without www", EngineYahoo, YahooPage({"www.example.jp/top/"}), "example.jp", 0, 0,
         "1,www.example.jp/top/\r\n", 1, 1},
        {"url with www and path matches", EngineYahoo, YahooPage({"www.example.jp/top/"}), "www.example.jp/top", 0, 0,
         "1,www.example.jp/top/\r\n", 1, 1},
        {"url with scheme matches without it", EngineYahoo, YahooPage({"a.jp/", "www.example.jp/top/"}),
         "https://example.jp/", 0, 0, "1,a.jp/\r\n2,www.example.jp/top/\r\n", 2, 2},
        {"first match gives the rank", EngineYahoo,
         YahooPage({"a.jp/", "a.jp/x", "example.jp/1", "b.jp/", "example.jp/2"}), "example.jp", 0, 0,
         "1,a.jp/\r\n2,example.jp/1\r\n3,b.jp/\r\n4,example.jp/2\r\n", 4, 2},
        {"a rank found earlier stays", EngineYahoo, YahooPage({"example.jp/"}), "example.jp", 12, 5,
         "13,example.jp/\r\n", 13, 5},
        {"empty entry is never compared", EngineYahoo, YahooPage({"<i></i>", "/x"}), "", 0, 0, "1,\r\n2,/x\r\n", 2, 2},
    };
    for (const ScanCase& c : cases) {
        Outcome o = Scan(c.engine, c.page, c.url, c.counterBefore, c.rankBefore);
        EXPECT_EQ(o.csv, c.csv) << c.name;
        EXPECT_EQ(o.counter, c.counter) << c.name;
        EXPECT_EQ(o.rank, c.rank) << c.name;
    }
}

// a.jp/b repeats the host before it, so example.jp/ is the second entry counted and gets rank 2,
// just as it would with a file.
TEST(EntryScanTest, WithoutAFileEntriesAreStillCounted) {
    std::string page = YahooPage({"a.jp/", "a.jp/b", "example.jp/"});
    std::int32_t counter = 0;
    std::int32_t rank = 0;
    ScanResultHosts(EngineYahoo, page.data(), static_cast<int>(page.size()), nullptr, "example.jp", counter, rank);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(rank, 2);
}

TEST(EntryScanTest, NothingPastTheLengthIsRead) {
    std::string page = kYahooRegion + "<em class=\"yschurl\">example.jp/</em>";
    // With the last byte changed the end marker is incomplete, so the entry has no end and gives
    // no row.
    Outcome o = Scan(EngineYahoo, page.substr(0, page.size() - 1) + "\xFF", "", 0, 0);
    EXPECT_EQ(o.csv, "");
    std::int32_t counter = 0;
    std::int32_t rank = 0;
    // The closing ">" is still in memory just past the given length. A scan that ran on to the
    // string's end would find it and count one entry.
    ScanResultHosts(EngineYahoo, page.data(), static_cast<int>(page.size()) - 1, nullptr, "", counter, rank);
    EXPECT_EQ(counter, 0);
}

TEST(EntryScanTest, TheItemsUrlIsComparedWithoutItsScheme) {
    struct Case {
        const char* entry;
        const char* url;
        bool names;
    };
    const Case cases[] = {
        {"www.example.jp/top/", "example.jp", true},
        {"www.example.jp/top/", "http://example.jp", true},
        {"www.example.jp/top/", "https://www.example.jp/top/", true},
        {"www.example.jp/top/", "HTTPS://example.jp/", true},
        {"https://example.jp/top/", "https://example.jp/", true},
        {"https://example.jp/top/", "http://example.jp/", true},
        {"www.example.jp/top/", "https://example.jp/other/", false},
        {"www.example.jp/top/", "ftp://example.jp/", false},
        // Only a leading scheme goes.
        {"www.example.jp/top/", "example.jp/http://", false},
        {"www.example.jp/top/", "httpx://example.jp", false},
        // A scheme alone is no address: it names only an entry that shows it.
        {"www.example.jp/top/", "https://", false},
        {"see https:// here", "https://", true},
        {"", "https://example.jp/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryNamesItem(c.entry, std::strlen(c.entry), c.url), c.names) << c.entry << " / " << c.url;
    // A missing url names no entry; 10 is the length of the entry text.
    EXPECT_FALSE(EntryNamesItem("example.jp", 10, nullptr));
}

struct InPlaceCase {
    const char* text;
    const char* result;
};

// A tag runs from a "<" to the next ">", so "<<b>>c" loses "<<b>" and keeps ">c". A tag left open
// is dropped to the end of the text, and a ">" without a "<" stays.
TEST(EntryScanTest, StripTagsDropsTags) {
    const InPlaceCase cases[] = {
        {"<b>www.example.jp</b>/x/", "www.example.jp/x/"},
        {"example.jp/<b", "example.jp/"},
        {"a>b", "a>b"},
        {"<<b>>c", ">c"},
        {"<>", ""},
        {"", ""},
        {"a&amp;b", "a&amp;b"},
    };
    for (const InPlaceCase& c : cases) {
        // The text is changed in place and the new length returned, so each literal is first
        // copied to a writable buffer.
        char text[512];
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(StripTags(text), static_cast<int>(std::strlen(c.result))) << c.text;
        EXPECT_STREQ(text, c.result) << c.text;
    }
}

TEST(EntryScanTest, HostOfUrlKeepsTheHost) {
    const InPlaceCase cases[] = {
        {"www.example.jp/www.x/", "example.jp"},
        {"abcwww.example.jp", "abcexample.jp"},
        {"WWW.example.jp", "WWW.example.jp"},
        {"example.jp and more words", "example.jp"},
        {"www.www.example.jp", "example.jp"},
        {"wwww.example.jp", "wexample.jp"},
        {"/example.jp", ""},
        {"www", "www"},
        {"", ""},
    };
    for (const InPlaceCase& c : cases) {
        char text[512];
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(HostOfUrl(text), static_cast<int>(std::strlen(c.result))) << c.text;
        EXPECT_STREQ(text, c.result) << c.text;
    }
}

}  // namespace
