/*
 * Turns one engine's rival places into a CSV line, appends it, and reads such lines back for one
 * item. Writing goes from FormatCompetitorsLine to an append callback, which looks at the file's
 * former length and last byte before choosing the bytes. Reading splits the bytes at line ends and
 * skips a line that does not fit the layout. Both directions share the column order, the engines'
 * display names and the not-found text, so a change to one of them affects how lines already on
 * disk are read.
 */
#include "search/competitor_history.h"

#include <cstdio>

#include "platform/base/codepage932.h"
#include "platform/system/file_bytes.h"
#include "res/run_texts.h"
#include "search/rank_history.h"

namespace {

constexpr std::size_t kFixedFields = 4;
constexpr std::size_t kFieldCount = kFixedFields + 2 * search::kMaxRivals;

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

long DigitsValue(std::string_view text, std::size_t maxDigits) {
    // -1 cannot be mistaken for a value, since digits alone never give a negative. The callers'
    // limits of 4 and 9 digits keep the sum within a 32-bit long (at most 999999999).
    if (text.empty() || text.size() > maxDigits || !AllDigits(text)) return -1;
    long value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

// The fields of one line; none when it is not one of ours (ours never need quoting).
bool SplitLine(std::string_view line, std::vector<std::string_view>* fields) {
    fields->clear();
    if (line.find('"') != std::string_view::npos) return false;
    for (;;) {
        // Empty fields are kept, so columns hold their positions: "a,,b," gives four fields, the
        // last one empty. The views point into the caller's bytes.
        const std::size_t comma = line.find(',');
        fields->push_back(line.substr(0, comma));
        if (comma == std::string_view::npos) return true;
        line.remove_prefix(comma + 1);
    }
}

}  // namespace

// clang-format off
const std::string& CompetitorsHeaderLine() {
    // The rival columns are spelled out here, while the lines take their number from
    // search::kMaxRivals; the two have to agree.
    static const std::string header = std::string(platform::Sjis("日時,管理No.,エンジン,調べた件数,競合1,順位1,競合2,順位2,競合3,順位3,競合4,順位4,競合5,順位5,競合6,順位6,競合7,順位7,競合8,順位8,競合9,順位9,競合10,順位10")) + "\r\n";
    return header;
}
// clang-format on

std::string RivalPlaceText(std::int32_t place, int depth) {
    if (place > 0) return std::to_string(place);
    // ParseItemCompetitors compares with this same text; if it changes, older lines no longer read
    // as NotFound.
    if (depth > 0) return RunText(RunTextId::RankNotFound);
    return {};
}

std::string FormatCompetitorsLine(std::int64_t runStart, const ItemRecord& item, Engine engine,
                                  const EngineOutcome& outcome) {
    if (outcome.rivals.empty() || outcome.stopped) return {};
    char number[16];
    FormatItemNumber(number, item.number);
    std::string line = HistoryDateTime(runStart);
    line += ',';
    line += number;
    line += ',';
    line += EngineRowOf(engine).displayName;
    line += ',';
    if (outcome.depth > 0) line += std::to_string(outcome.depth);
    // Runs over every rival column, not just those in use, so a line with two rivals still has
    // kFieldCount fields.
    for (std::size_t i = 0; i < static_cast<std::size_t>(search::kMaxRivals); ++i) {
        line += ',';
        if (i < outcome.rivals.size()) line += HistoryField(outcome.rivals[i].host);
        line += ',';
        if (i < outcome.rivals.size()) line += RivalPlaceText(outcome.rivals[i].place, outcome.depth);
    }
    return line + "\r\n";
}

bool AppendEngineCompetitors(const std::string& path, std::int64_t runStart, const ItemRecord& item, Engine engine,
                             const EngineOutcome& outcome) {
    const std::string line = FormatCompetitorsLine(runStart, item, engine, outcome);
    if (line.empty()) return true;
    return platform::AppendWhole(path.c_str(), [&line](const platform::AppendContext& file) {
        std::string bytes;
        if (file.formerLength == 0) bytes = CompetitorsHeaderLine();
        // A file whose last line was cut keeps it apart from ours.
        if (file.formerLength > 0 && file.lastByte != '\n') bytes += "\r\n";
        bytes += line;
        return bytes;
    });
}

std::vector<CompetitorsRun> ParseItemCompetitors(std::string_view bytes, std::int32_t itemNumber) {
    std::vector<CompetitorsRun> runs;
    std::vector<std::string_view> f;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!SplitLine(line, &f) || f.size() < kFixedFields || f.size() > kFieldCount) continue;
        // Only the length of the date is checked, not its form. The header line drops out here
        // too, its first field being shorter.
        if (f[0].size() != 16 || DigitsValue(f[1], 9) != itemNumber) continue;
        CompetitorsRun run;
        bool engineKnown = false;
        for (int e = 0; e < kEngineCount; ++e) {
            if (f[2] == EngineRowOf(static_cast<Engine>(e)).displayName) {
                run.engine = static_cast<Engine>(e);
                engineKnown = true;
            }
        }
        if (!engineKnown) continue;
        run.dateTime = std::string(f[0]);
        run.itemNumber = itemNumber;
        const long depth = DigitsValue(f[3], 4);
        run.depth = depth > 0 ? static_cast<int>(depth) : 0;
        for (std::size_t i = kFixedFields; i + 1 < f.size(); i += 2) {
            // A column pair without a host is skipped whole, which keeps hosts and places the same
            // length.
            if (f[i].empty()) continue;
            RankValue place;
            const long n = DigitsValue(f[i + 1], 4);
            if (n > 0) {
                place = {RankValue::Number, static_cast<int>(n)};
            } else if (f[i + 1] == RunText(RunTextId::RankNotFound)) {
                place = {RankValue::NotFound, 0};
            }
            run.hosts.emplace_back(f[i]);
            run.places.push_back(place);
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

bool ReadItemCompetitors(const std::string& path, std::int32_t itemNumber, std::vector<CompetitorsRun>* runs) {
    // Cleared before reading, so a failed read leaves no runs from an earlier call.
    runs->clear();
    std::string bytes;
    if (!platform::ReadFileBytes(path.c_str(), &bytes)) return false;
    *runs = ParseItemCompetitors(bytes, itemNumber);
    return true;
}
