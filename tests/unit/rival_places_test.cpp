#include "search/rival_places.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "items/item_record.h"
#include "platform/base/codepage932.h"
#include "search/competitor_history.h"
#include "search/entry_scan.h"

namespace {

std::string S(const char* utf8) { return platform::cp932::FromUtf8(utf8); }

TEST(RivalPlacesTest, HostNamesAreCheckedAndLowerCased) {
    struct Case {
        const char* typed;
        const char* kept;  // empty: refused
    };
    const Case cases[] = {
        {"example.jp", "example.jp"},
        {"  Shop.Example.JP\t", "shop.example.jp"},
        {"www.example.jp", "www.example.jp"},
        {"a-b.example", "a-b.example"},
        {"localhost", "localhost"},
        {"", ""},
        {"http://example.jp", ""},
        {"example.jp/page", ""},
        {"example .jp", ""},
        {"-example.jp", ""},
        {"example-.jp", ""},
        {"example..jp", ""},
        {"example.jp.", ""},
        {".example.jp", ""},
        {"example.jp:8080", ""},
        {"ex_ample.jp", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(search::RivalHostName(c.typed), c.kept) << c.typed;
    EXPECT_EQ(search::RivalHostName(std::string(64, 'a') + ".jp"), "");
    EXPECT_EQ(search::RivalHostName(std::string(63, 'a') + ".jp"), std::string(63, 'a') + ".jp");
    EXPECT_EQ(search::RivalHostName(S("例え.jp")), "");
}

TEST(RivalPlacesTest, TheHostRuleMatchesTheHostWwwAndSubdomainsOnly) {
    struct Case {
        const char* host;
        const char* rival;
        bool matches;
    };
    const Case cases[] = {
        {"rival.jp", "rival.jp", true},
        {"www.rival.jp", "rival.jp", true},
        {"rival.jp", "www.rival.jp", true},
        {"shop.rival.jp", "rival.jp", true},
        {"a.b.rival.jp", "rival.jp", true},
        {"myrival.jp", "rival.jp", false},
        {"rival.jp.evil.example", "rival.jp", false},
        {"ival.jp", "rival.jp", false},
        {"rival.jp", "shop.rival.jp", false},
        {"", "rival.jp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(search::HostMatchesRival(c.host, c.rival), c.matches) << c.host;
}

TEST(RivalPlacesTest, EachRivalTakesTheFirstEntryOnItsHost) {
    // The entries of a run as the API sources give their links.
    const std::vector<std::string> links = {
        "https://myrival.jp/",          // 1: only ends with the rival's name
        "https://www.other.example/a",  // 2
        "https://shop.rival.jp/item",   // 3: a subdomain
        "https://WWW.Rival.JP/",        // 4: www., any case: the first is already met
        "https://www.other.example/b",  // 5
        "http://rival.jp:8080/x",       // 6
        "https://third.example/",       // 7
    };
    search::RivalTally tally({"rival.jp", "www.other.example", "absent.example", "third.example"});
    ASSERT_EQ(tally.Count(), 4);
    for (std::size_t i = 0; i < links.size(); ++i) tally.NoteLink(links[i], static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(tally.Place(0), 3);
    EXPECT_EQ(tally.Place(1), 2);
    EXPECT_EQ(tally.Place(2), 0);
    EXPECT_EQ(tally.Place(3), 7);
    EXPECT_FALSE(tally.Done());
    EXPECT_EQ(tally.Host(1), "www.other.example");

    // A result page's entry: its text up to the first '/', space or tab, lower-cased.
    struct Entry {
        const char* text;
        std::int32_t place;  // the rival's place after it, 0: not met
    };
    const Entry entries[] = {
        {"myrival.jp/", 0},
        {"notrival.jp rival.jp/", 0},
        {"Www.RIVAL.jp\tpage", 3},
    };
    search::RivalTally pages({"rival.jp"});
    std::int32_t place = 0;
    for (const Entry& e : entries) {
        pages.NotePageEntry(e.text, std::strlen(e.text), ++place);
        EXPECT_EQ(pages.Place(0), e.place) << e.text;
    }
    EXPECT_TRUE(pages.Done());
    // Only the first ten count.
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i) many.push_back("r" + std::to_string(i) + ".example");
    EXPECT_EQ(search::RivalTally(many).Count(), search::kMaxRivals);
}

TEST(RivalPlacesTest, ThePageScanNotesTheRivalsOfTheEntriesItCounts) {
    const std::string region = S("<h2>ウェブ</h2>");
    std::string page = "<html><body>" + region + "<ol>";
    for (const char* text : {"www.a.example/1", "www.a.example/2", "b.rival.jp/x", "www.item.jp/", "rival.jp/"})
        page += std::string("<li><em class=\"yschurl\">") + text + "</em></li>\n";
    page += "</ol></body></html>";
    std::int32_t counter = 0, rank = 0;
    search::RivalTally rivals({"rival.jp", "a.example", "item.jp", "none.example"});
    ScanResultHosts(EngineYahoo, page.data(), static_cast<int>(page.size()), nullptr, "item.jp", counter, rank,
                    &rivals);
    // The repeat of a.example is not counted: the places are the counted ones.
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(rank, 3);
    EXPECT_EQ(rivals.Place(0), 2);
    EXPECT_EQ(rivals.Place(1), 1);
    EXPECT_EQ(rivals.Place(2), 3);
    EXPECT_EQ(rivals.Place(3), 0);
}

TEST(CompetitorsFileTest, ALineGivesEachRivalAndItsPlaceThenEmptyPairs) {
    EXPECT_EQ(CompetitorsHeaderLine(),
              S("日時,管理No.,エンジン,調べた件数,競合1,順位1,競合2,順位2,競合3,順位3,競合4,順位4,競合5,順位5,"
                "競合6,順位6,競合7,順位7,競合8,順位8,競合9,順位9,競合10,順位10\r\n"));
    ItemRecord item{};
    item.number = 42;
    EngineOutcome outcome;
    EXPECT_EQ(FormatCompetitorsLine(0, item, EngineGoogle, outcome), "");  // no rival: no line
    outcome.depth = 100;
    outcome.rivals = {{"rival.jp", 7}, {"other.example", 0}};
    const std::string line = FormatCompetitorsLine(0, item, EngineGoogle, outcome);
    const std::string date = line.substr(0, 16);
    EXPECT_EQ(line, date + ",0000042,Google,100,rival.jp,7,other.example,-,,,,,,,,,,,,,,,,\r\n");
    // Nothing read: no place can be claimed.
    outcome.depth = 0;
    outcome.rivals[0].place = 0;
    EXPECT_EQ(FormatCompetitorsLine(0, item, EngineGoogle, outcome),
              date + ",0000042,Google,,rival.jp,,other.example,,,,,,,,,,,,,,,,,\r\n");
    outcome.rivals[0].place = 7;
    outcome.stopped = true;
    EXPECT_EQ(FormatCompetitorsLine(0, item, EngineGoogle, outcome), "");

    // Read back: the item's lines only, foreign lines passed over.
    outcome.stopped = false;
    outcome.depth = 30;
    std::string bytes = CompetitorsHeaderLine() + FormatCompetitorsLine(0, item, EngineYahoo, outcome);
    bytes += "garbage,\"x\r\n";
    ItemRecord other{};
    other.number = 43;
    bytes += FormatCompetitorsLine(0, other, EngineYahoo, outcome);
    const std::vector<CompetitorsRun> runs = ParseItemCompetitors(bytes, 42);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].engine, EngineYahoo);
    EXPECT_EQ(runs[0].depth, 30);
    ASSERT_EQ(runs[0].hosts, (std::vector<std::string>{"rival.jp", "other.example"}));
    EXPECT_EQ(runs[0].places[0], (RankValue{RankValue::Number, 7}));
    EXPECT_EQ(runs[0].places[1].kind, RankValue::NotFound);
}

}  // namespace
