// The rivals' places of every run, one line per item and engine, appended to
// KOVANTIS_competitors.csv beside the history as the history is (Shift-JIS,
// CR LF, a header line when the file is new, one write, never rewritten). A
// run with no rival writes nothing here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "items/item_record.h"
#include "search/engines.h"
#include "search/rank_search.h"
#include "search/rival_places.h"

constexpr const char* kCompetitorsFileName = "KOVANTIS_competitors.csv";

// The header line, CR LF included.
const std::string& CompetitorsHeaderLine();
// A rival's place as written: its number, 「-」 when it was not within the
// `depth` results read, empty when nothing was read.
std::string RivalPlaceText(std::int32_t place, int depth);
// The engine's line, CR LF included; empty when it looked for no rival.
std::string FormatCompetitorsLine(std::int64_t runStart, const ItemRecord& item, Engine engine,
                                  const EngineOutcome& outcome);
// Appends the engine's line to the file at `path` in one write (with the
// header when the file is new or empty). True, writing nothing, when the
// engine looked for no rival or did not end.
bool AppendEngineCompetitors(const std::string& path, std::int64_t runStart, const ItemRecord& item, Engine engine,
                             const EngineOutcome& outcome);

// A line read back.
struct CompetitorsRun {
    std::string dateTime;  // "YYYY/MM/DD HH:MM"
    std::int32_t itemNumber = 0;
    Engine engine = EngineYahoo;
    int depth = 0;  // 0: not known
    std::vector<std::string> hosts;
    std::vector<RankValue> places;  // beside hosts: Number, NotFound, or Failed when empty
};
// Every well-formed line of `bytes` for the item numbered `itemNumber`, in file order.
std::vector<CompetitorsRun> ParseItemCompetitors(std::string_view bytes, std::int32_t itemNumber);
// The same from the file at `path`; a missing file has no lines. False when it cannot be read.
bool ReadItemCompetitors(const std::string& path, std::int32_t itemNumber, std::vector<CompetitorsRun>* runs);
