#include "search/rank_history.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/base/clock.h"
#include "platform/base/codepage932.h"
#include "platform/system/file_bytes.h"
#include "platform/system/file_calls.h"
#include "platform/system/file_streams.h"
#include "platform/ui/chart.h"
#include "res/run_texts.h"
#include "search/problem_lines.h"
#include "search/query_builder.h"
#include "search/rank_rules.h"

using platform::Sjis;

namespace {

constexpr int kFieldCount = 12;
// The fields a line needs: those before 調べた件数, which lines written before
// it lack.
constexpr int kOldFieldCount = 11;
// A line may carry columns a later version adds after ours; a record with more
// than this is not one of ours.
constexpr std::size_t kMaxFields = 24;
// A line longer than this is not one of ours (its texts are bounded by the
// record's fields and a run's problem lines): the reader gives up on it.
constexpr std::size_t kMaxLineBytes = 32 * 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

// The value of 1 to `maxDigits` decimal digits; -1 for anything else.
long DigitsValue(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits || !AllDigits(text)) return -1;
    long value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

bool EngineOfName(std::string_view name, Engine* engine) {
    for (int e = 0; e < kEngineCount; ++e) {
        if (name == EngineRowOf(static_cast<Engine>(e)).displayName) {
            *engine = static_cast<Engine>(e);
            return true;
        }
    }
    return false;
}

// "YYYY/MM/DD HH:MM" with a date that exists.
bool ParseDateTime(std::string_view text, std::int32_t* day, int* minuteOfDay) {
    if (text.size() != 16 || text[4] != '/' || text[7] != '/' || text[10] != ' ' || text[13] != ':') return false;
    const long year = DigitsValue(text.substr(0, 4), 4), month = DigitsValue(text.substr(5, 2), 2);
    const long date = DigitsValue(text.substr(8, 2), 2), hour = DigitsValue(text.substr(11, 2), 2);
    const long minute = DigitsValue(text.substr(14, 2), 2);
    if (year < 1 || month < 1 || month > 12 || date < 1 || date > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59)
        return false;
    const std::int32_t n = platform::DayNumber(static_cast<int>(year), static_cast<int>(month), static_cast<int>(date));
    const platform::CivilDate back = platform::DateOfDay(n);
    if (back.month != month || back.day != date) return false;  // 2026/02/30 and the like
    *day = n;
    *minuteOfDay = static_cast<int>(hour * 60 + minute);
    return true;
}

// One record of the file from `at`: its fields, and where the next one starts.
// False when the bytes there are not a well-formed record. The strings of
// `fields` are reused from record to record: reading a long history costs no
// allocation per field.
bool SplitRecord(std::string_view bytes, std::size_t at, std::vector<std::string>* fields, std::size_t* next,
                 std::size_t maxFields = kMaxFields) {
    std::size_t count = 0;
    const std::size_t limit = std::min(bytes.size(), at + kMaxLineBytes);
    std::size_t i = at;
    for (;;) {
        if (count == maxFields) return false;
        if (count == fields->size()) fields->emplace_back();
        std::string& field = (*fields)[count++];
        field.clear();
        if (i < limit && bytes[i] == '"') {
            ++i;
            for (;;) {
                // The text up to the next quote, at once.
                const std::size_t quote = bytes.substr(0, limit).find('"', i);
                if (quote == std::string_view::npos) return false;  // the quote never closes
                field.append(bytes.data() + i, quote - i);
                i = quote;
                if (i + 1 < limit && bytes[i + 1] == '"') {
                    field += '"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
        } else {
            const std::size_t start = i;
            while (i < limit && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') {
                if (bytes[i] == '"') return false;  // a bare quote inside a field
                ++i;
            }
            field.assign(bytes.data() + start, i - start);
        }
        if (i < limit && bytes[i] == ',') {
            ++i;
            continue;
        }
        fields->resize(count);
        // The record ends with CR LF, a bare LF, or the end of the file.
        if (i < limit && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            *next = i + 2;
            return true;
        }
        if (i < limit && bytes[i] == '\n') {
            *next = i + 1;
            return true;
        }
        if (i == bytes.size()) {
            *next = i;
            return true;
        }
        return false;  // a lone CR, or bytes after a closing quote
    }
}

// The run a record's fields make; `run` is left as it was when they make
// none. Its strings keep their room when it is used again.
bool RunOfFields(const std::vector<std::string>& f, HistoryRun* run) {
    if (f.size() < kOldFieldCount) return false;
    std::int32_t day = 0;
    int minuteOfDay = 0;
    if (!ParseDateTime(f[0], &day, &minuteOfDay)) return false;
    const long number = DigitsValue(f[1], 9);
    if (number < 1) return false;
    Engine engine = EngineYahoo;
    if (!EngineOfName(f[7], &engine)) return false;
    if (!AllDigits(f[8])) return false;  // any length: the figure is shown as the file holds it
    RankValue rank;
    if (!ParseRankText(f[9], &rank)) return false;
    if (f[10].empty()) return false;
    HistoryRun& r = *run;
    HistoryLine& line = r.line;
    r.day = day;
    r.minuteOfDay = minuteOfDay;
    r.itemNumber = static_cast<std::int32_t>(number);
    r.rank = rank;
    line.engine = engine;
    line.dateTime = f[0];
    line.itemNumber = f[1];
    line.title = f[2];
    line.url = f[3];
    for (int k = 0; k < 3; ++k) line.keywords[k] = f[4 + k];
    line.total = f[8];
    line.rank = f[9];
    line.state = f[10];
    // Read by position: an older line has no depth, a depth that is no number is none.
    const long depth = f.size() > kOldFieldCount ? DigitsValue(f[11], 4) : 0;
    line.depth = depth > 0 ? f[11] : std::string();
    r.depth = depth > 0 ? static_cast<int>(depth) : 0;
    return true;
}

}  // namespace

const std::string& HistoryHeaderLine() {
    static const std::string header =
        std::string(Sjis(
            "日時,管理No.,項目名,検索URL,キーワード1,キーワード2,キーワード3,エンジン,検索総数,順位,状態,調べた件数")) +
        "\r\n";
    return header;
}

std::string HistoryDateTime(std::int64_t time) {
    const platform::LocalDateTime t = platform::LocalDateTimeOf(time);
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return text;
}

std::int64_t HistoryMinuteOf(std::string_view t) {
    static constexpr char kShape[] = "0000/00/00 00:00";
    if (t.size() != sizeof kShape - 1) return 0;
    std::int64_t n = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (kShape[i] != '0') {
            if (t[i] != kShape[i]) return 0;
            continue;
        }
        if (t[i] < '0' || t[i] > '9') return 0;
        n = n * 10 + (t[i] - '0');
    }
    return n;
}

std::string HistoryState(const std::vector<RunProblem>& problems, const std::string& serviceName) {
    if (problems.empty() && !serviceName.empty()) {
        char state[256];
        std::snprintf(state, sizeof state, RunText(RunTextId::StateNormalWithService), serviceName.c_str());
        return state;
    }
    if (problems.empty()) return RunText(RunTextId::StateNormal);
    std::string state;
    for (const RunProblem& problem : problems) {
        if (!state.empty()) state += " / ";
        state += ProblemText(problem);
    }
    return state;
}

std::string HistoryField(std::string_view text) {
    // The four bytes lie below 0x40, so none of them is the second byte of a
    // two-byte character: a byte-wise look is exact for Shift-JIS.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string FormatHistoryLine(const HistoryLine& line) {
    const std::string_view fields[kFieldCount] = {
        line.dateTime,    line.itemNumber,  line.title,       line.url,
        line.keywords[0], line.keywords[1], line.keywords[2], EngineRowOf(line.engine).displayName,
        line.total,       line.rank,        line.state,       line.depth};
    std::string out;
    for (int i = 0; i < kFieldCount; ++i) {
        if (i > 0) out += ',';
        out += HistoryField(fields[i]);
    }
    out += "\r\n";
    return out;
}

std::vector<HistoryLine> RunHistoryLines(std::int64_t runStart, const ItemRecord& item,
                                         const RankSearchOutcome& outcome) {
    HistoryLine common;
    common.dateTime = HistoryDateTime(runStart);
    char number[16];
    FormatItemNumber(number, item.number);
    common.itemNumber = number;
    char text[kItemTextSize];
    CopyField(text, sizeof text, item.title);
    common.title = text;
    HistoryItemKey key = HistoryKeyOf(item);
    common.url = std::move(key.url);
    for (int k = 0; k < 3; ++k) common.keywords[k] = std::move(key.keywords[static_cast<std::size_t>(k)]);

    std::vector<HistoryLine> lines;
    for (int e = 0; e < kEngineCount; ++e) {
        const EngineOutcome& engine = outcome.engines[e];
        if (engine.stopped) continue;  // the engine did not end: it has nothing to remember
        HistoryLine line = common;
        line.engine = static_cast<Engine>(e);
        line.total = engine.total.value_or(std::string());
        line.rank = RankCellText(engine.rank);
        line.state = HistoryState(engine.problems, engine.serviceName);
        if (engine.depth > 0) line.depth = std::to_string(engine.depth);
        lines.push_back(std::move(line));
    }
    return lines;
}

bool AppendRunHistory(const std::string& path, std::int64_t runStart, const ItemRecord& item,
                      const RankSearchOutcome& outcome) {
    std::string lines;
    for (const HistoryLine& line : RunHistoryLines(runStart, item, outcome)) lines += FormatHistoryLine(line);
    if (lines.empty()) return true;  // stopped before an engine ended
    return platform::AppendWhole(path.c_str(), [&lines](const platform::AppendContext& file) {
        std::string bytes;
        if (file.formerLength == 0) bytes = HistoryHeaderLine();
        // A file whose last line was cut keeps it apart from ours.
        if (file.formerLength > 0 && file.lastByte != '\n') bytes += "\r\n";
        bytes += lines;
        return bytes;
    });
}

bool AppendEngineHistory(const std::string& path, std::int64_t runStart, const ItemRecord& item, Engine engine,
                         const EngineOutcome& outcome) {
    RankSearchOutcome one;
    for (int e = 0; e < kEngineCount; ++e) one.engines[e].stopped = true;
    one.engines[engine] = outcome;
    return AppendRunHistory(path, runStart, item, one);
}

bool ParseRankText(std::string_view text, RankValue* value) {
    if (text == RunText(RunTextId::RankNotFound)) {
        *value = {RankValue::NotFound, 0};
        return true;
    }
    if (text == RunText(RunTextId::RankError)) {
        *value = {RankValue::Failed, 0};
        return true;
    }
    const bool uncertain = !text.empty() && text.back() == '?';
    if (uncertain) text.remove_suffix(1);
    const long n = DigitsValue(text, 4);
    if (n < 1) return false;
    *value = {uncertain ? RankValue::Uncertain : RankValue::Number, static_cast<int>(n)};
    return true;
}

std::vector<HistoryRun> ParseHistory(std::string_view bytes) {
    std::vector<HistoryRun> runs;
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t next = at;
        HistoryRun run;
        if (SplitRecord(bytes, at, &fields, &next)) {
            // A record of the file's form is passed over whole, line breaks in
            // its quoted fields included: a text inside it is never a line.
            if (RunOfFields(fields, &run)) runs.push_back(std::move(run));
            at = next;
            continue;
        }
        // Not of the file's form: the reading goes on at the next line.
        const std::size_t lf = bytes.find('\n', at);
        if (lf == std::string_view::npos) break;
        at = lf + 1;
    }
    return runs;
}

namespace {

// Streams the history file block by block and hands over the runs whose
// number `wants`, the same runs ParseHistory gives for them: a record is
// parsed only once its whole reach (kMaxLineBytes) is in the buffer, and a
// line that cannot be wanted is passed over at the price of finding its end.
class HistoryStreamReader {
public:
    using Wants = std::function<bool(std::int32_t number)>;
    using Take = std::function<void(HistoryRun&& run)>;

    HistoryStreamReader(Wants wants, Take take, const std::atomic<bool>* cancel)
        : wants_(std::move(wants)), take_(std::move(take)), cancel_(cancel) {}

    bool Read(const std::string& path) {
        platform::CStream* f = platform::FOpen(path.c_str(), "rb");
        if (f == nullptr) return !platform::PathExists(path.c_str());  // a missing file is an empty history
        bool eof = false;
        while (!eof) {
            if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) {
                platform::FClose(f);
                return false;
            }
            const std::size_t kept = buffer_.size() - at_;
            buffer_.erase(0, at_);
            at_ = 0;
            buffer_.resize(kept + kBlockBytes);
            const std::size_t got = platform::FRead(buffer_.data() + kept, 1, kBlockBytes, f);
            buffer_.resize(kept + got);
            eof = got < kBlockBytes;
            if (eof && platform::FError(f)) {
                platform::FClose(f);
                return false;
            }
            Consume(eof);
        }
        platform::FClose(f);
        return true;
    }

private:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

    // Takes every record the buffer holds whole; at the end of the file, all.
    void Consume(bool eof) {
        const std::string_view bytes(buffer_);
        while (at_ < bytes.size()) {
            if (skippingLine_) {
                const std::size_t lf = bytes.find('\n', at_);
                if (lf == std::string_view::npos) {
                    at_ = bytes.size();
                    return;
                }
                at_ = lf + 1;
                skippingLine_ = false;
                continue;
            }
            const std::size_t lf = bytes.find('\n', at_);
            if (lf == std::string_view::npos && !eof) {
                // A line longer than any record is not one of ours.
                if (bytes.size() - at_ > kMaxLineBytes) skippingLine_ = true;
                return;
            }
            const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
            const std::string_view line = bytes.substr(at_, end - at_);
            if (line.find('"') == std::string_view::npos && !NumberMayBeWanted(line)) {
                // Without a quote the record, well-formed or not, ends at this line's end.
                at_ = end == bytes.size() ? end : end + 1;
                continue;
            }
            if (!eof && bytes.size() - at_ <= kMaxLineBytes) return;  // its whole reach is not read yet
            std::size_t next = at_;
            if (SplitRecord(bytes, at_, &fields_, &next)) {
                if (RunOfFields(fields_, &run_) && wants_(run_.itemNumber)) take_(std::move(run_));
                at_ = next;
            } else if (lf != std::string_view::npos) {
                at_ = lf + 1;
            } else {
                at_ = bytes.size();
            }
        }
    }

    // The second field as the record's number: false only when it surely is
    // not a wanted item's (or none at all).
    bool NumberMayBeWanted(std::string_view line) const {
        const std::size_t first = line.find(',');
        if (first == std::string_view::npos) return false;
        const std::size_t second = line.find(',', first + 1);
        if (second == std::string_view::npos) return false;
        const long number = DigitsValue(line.substr(first + 1, second - first - 1), 9);
        return number >= 1 && wants_(static_cast<std::int32_t>(number));
    }

    Wants wants_;
    Take take_;
    const std::atomic<bool>* cancel_;
    std::string buffer_;
    std::size_t at_ = 0;
    bool skippingLine_ = false;
    std::vector<std::string> fields_;
    HistoryRun run_;  // reused: a taker that keeps it moves it away
};

}  // namespace

bool ReadItemHistory(const std::string& path, std::int32_t itemNumber, std::vector<HistoryRun>* runs) {
    runs->clear();
    if (ForEachItemRun(path, itemNumber, [runs](HistoryRun&& run) { runs->push_back(std::move(run)); })) return true;
    runs->clear();
    return false;
}

bool ForEachItemRun(const std::string& path, std::int32_t itemNumber, const std::function<void(HistoryRun&&)>& take) {
    HistoryStreamReader reader([itemNumber](std::int32_t number) { return number == itemNumber; }, take, nullptr);
    return reader.Read(path);
}

bool ReadHistory(const std::string& path, std::vector<HistoryRun>* runs) {
    runs->clear();
    std::string bytes;
    if (!platform::ReadFileBytes(path.c_str(), &bytes)) return false;
    *runs = ParseHistory(bytes);
    return true;
}

HistoryItemKey HistoryKeyOf(const ItemRecord& item) {
    HistoryItemKey key;
    key.number = item.number;
    key.url.assign(item.url, FieldLength(item.url));
    key.keywords = SearchedKeywords(item);
    return key;
}

namespace {

// The fields a line of the backwards reading needs, as views into its bytes
// (or into `owned` for a line with quotes).
struct LineFields {
    std::string_view f[kFieldCount];
};

// Fields past the eleven (a column added later) are read over; past this
// many the line is not one of ours.
constexpr std::size_t kMaxFieldsRead = 64;

// The fields of the line `line` (no quote in it, its line end cut off): false
// when it is not a record of the file's form.
bool SplitPlainLine(std::string_view line, LineFields* out) {
    std::size_t count = 0, start = 0;
    out->f[kFieldCount - 1] = {};  // a line written before 調べた件数 has none
    for (std::size_t i = 0;; ++i) {
        if (i == line.size() || line[i] == ',') {
            if (count < kFieldCount) out->f[count] = line.substr(start, i - start);
            if (++count > kMaxFieldsRead) return false;
            if (i == line.size()) break;
            start = i + 1;
        } else if (line[i] == '\r') {
            return false;  // a lone CR ends no record of ours
        }
    }
    return count >= kOldFieldCount;
}

// The checks RunOfFields makes, on views: the line's day, minute, number,
// engine and rank when it is a run.
struct LineRun {
    std::int32_t day = 0;
    int minuteOfDay = 0;
    Engine engine = EngineYahoo;
    RankValue rank;
};
bool RunOfLine(const LineFields& l, LineRun* run) {
    if (!ParseDateTime(l.f[0], &run->day, &run->minuteOfDay)) return false;
    if (!EngineOfName(l.f[7], &run->engine)) return false;
    if (!AllDigits(l.f[8])) return false;
    if (!ParseRankText(l.f[9], &run->rank)) return false;
    return !l.f[10].empty();
}

// The keys by number: the keys of a number in a run of `byNumber`, found by
// a table when the numbers are dense, else by a binary search.
class KeysByNumber {
public:
    explicit KeysByNumber(const std::vector<HistoryItemKey>& keys) {
        byNumber_.reserve(keys.size());
        std::int32_t most = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            byNumber_.emplace_back(keys[i].number, i);
            most = std::max(most, keys[i].number);
        }
        std::sort(byNumber_.begin(), byNumber_.end());
        if (most >= 0 && static_cast<std::size_t>(most) <= 4 * keys.size() + 1024) {
            firstAt_.assign(static_cast<std::size_t>(most) + 2, 0);
            for (const auto& entry : byNumber_)
                if (entry.first >= 0) ++firstAt_[static_cast<std::size_t>(entry.first) + 1];
            for (std::size_t n = 1; n < firstAt_.size(); ++n) firstAt_[n] += firstAt_[n - 1];
            // Negative numbers sort first: every run of a number lies after them.
            const std::size_t negatives = static_cast<std::size_t>(
                std::lower_bound(byNumber_.begin(), byNumber_.end(), std::make_pair(0, std::size_t{0})) -
                byNumber_.begin());
            for (std::uint32_t& at : firstAt_) at += static_cast<std::uint32_t>(negatives);
        }
    }
    // The positions in Entries() of the keys numbered `number`.
    std::pair<std::size_t, std::size_t> Of(std::int32_t number) const {
        if (!firstAt_.empty()) {
            if (number < 0 || static_cast<std::size_t>(number) + 1 >= firstAt_.size()) return {0, 0};
            return {firstAt_[static_cast<std::size_t>(number)], firstAt_[static_cast<std::size_t>(number) + 1]};
        }
        const auto range = std::equal_range(byNumber_.begin(), byNumber_.end(), std::make_pair(number, std::size_t{0}),
                                            [](const auto& a, const auto& b) { return a.first < b.first; });
        return {static_cast<std::size_t>(range.first - byNumber_.begin()),
                static_cast<std::size_t>(range.second - byNumber_.begin())};
    }
    std::size_t KeyAt(std::size_t position) const { return byNumber_[position].second; }

private:
    std::vector<std::pair<std::int32_t, std::size_t>> byNumber_;
    std::vector<std::uint32_t> firstAt_;  // by number: where its keys start in byNumber_
};

// The last line break in the `size` bytes at `bytes`, or null.
const char* LastLineBreak(const char* bytes, std::size_t size) {
#ifdef __GLIBC__
    return static_cast<const char*>(memrchr(bytes, '\n', size));
#else
    const std::size_t at = std::string_view(bytes, size).rfind('\n');
    return at == std::string_view::npos ? nullptr : bytes + at;
#endif
}

bool CellsComplete(const LastRunCells& cell) {
    for (int e = 0; e < kEngineCount; ++e)
        if (!cell.found[e] || !cell.previousFound[e]) return false;
    return true;
}

}  // namespace

bool ReadLastRuns(const std::string& path, const std::vector<HistoryItemKey>& keys, std::vector<LastRunCells>* cells,
                  const std::atomic<bool>* cancel, std::int64_t now) {
    cells->assign(keys.size(), LastRunCells{});
    // Numbers need not be unique (files joined from outside).
    const KeysByNumber index(keys);
    // The minute of `now` as the lines give it: a line of that minute is not after it.
    std::int32_t nowDay = INT32_MAX;
    int nowMinute = 24 * 60;
    if (now != kAnyTime) {
        const platform::LocalDateTime t = platform::LocalDateTimeOf(now);
        nowDay = platform::DayNumber(t.year, t.month, t.day);
        nowMinute = t.hour * 60 + t.minute;
    }
    std::size_t incomplete = keys.size();
    std::vector<char> complete(keys.size(), 0);

    // Whether some item of `number` still lacks a line.
    auto wanted = [&](std::int32_t number) {
        const auto [first, last] = index.Of(number);
        for (std::size_t p = first; p < last; ++p)
            if (!complete[index.KeyAt(p)]) return true;
        return false;
    };
    // A run read, newest first: the first of an engine is its last run, the next its previous one.
    auto take = [&](std::int32_t number, const LineFields& l, const LineRun& run) {
        if (run.day > nowDay || (run.day == nowDay && run.minuteOfDay > nowMinute)) return;
        const auto [first, last] = index.Of(number);
        for (std::size_t p = first; p < last; ++p) {
            const std::size_t k = index.KeyAt(p);
            if (complete[k]) continue;
            const HistoryItemKey& key = keys[k];
            if (l.f[3] != key.url || l.f[4] != key.keywords[0] || l.f[5] != key.keywords[1] ||
                l.f[6] != key.keywords[2])
                continue;
            LastRunCells& cell = (*cells)[k];
            const int e = run.engine;
            std::optional<std::string> total =
                l.f[8].empty() ? std::nullopt : std::optional<std::string>(std::string(l.f[8]));
            if (cell.lastRunTime.empty()) cell.lastRunTime.assign(l.f[0]);
            if (!cell.found[e]) {
                cell.found[e] = true;
                cell.total[e] = std::move(total);
                cell.rank[e] = run.rank;
            } else if (!cell.previousFound[e]) {
                cell.previousFound[e] = true;
                cell.previousTotal[e] = std::move(total);
                cell.previousRank[e] = run.rank;
                if (CellsComplete(cell)) {
                    complete[k] = 1;
                    --incomplete;
                }
            }
        }
    };

    const int fd = platform::OpenRegularFile(path.c_str(), platform::OpenFor::Read);
    if (fd < 0) return !platform::PathExists(path.c_str());  // a missing file is an empty history
    const long size = platform::FileSize(path.c_str());
    if (size < 0) {
        platform::CloseDescriptor(fd);
        return false;
    }

    // The bytes of the file from `bufStart` on, as far as the lines not yet
    // read need: a record reaches at most kMaxLineBytes past its start.
    constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
    const long long fileSize = size;
    std::string buffer;
    long long bufStart = fileSize;
    long long lineEnd = fileSize;  // the lines from here on are read
    std::vector<std::string> owned;
    LineFields fields;
    bool ok = true;
    while (lineEnd > 0 && incomplete > 0) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            ok = false;
            break;
        }
        // The line before lineEnd: it starts after the LF before its own last byte.
        const long long searched = lineEnd - 1 - bufStart;
        const char* lf = searched > 0 ? LastLineBreak(buffer.data(), static_cast<std::size_t>(searched)) : nullptr;
        if (lf == nullptr && bufStart > 0) {
            // More of the file is needed: the block before, and as much after
            // as the lines not yet read can reach.
            const long long keepEnd = std::min(fileSize, lineEnd + static_cast<long long>(kMaxLineBytes) + 2);
            const long long newStart = std::max(0LL, bufStart - static_cast<long long>(kBlockBytes));
            std::string more(static_cast<std::size_t>(keepEnd - newStart), '\0');
            const std::size_t fresh = static_cast<std::size_t>(bufStart - newStart);
            if (platform::ReadUpToAt(fd, more.data(), fresh, newStart) != static_cast<long long>(fresh)) {
                ok = false;
                break;
            }
            if (keepEnd > bufStart)
                std::memcpy(more.data() + fresh, buffer.data(), static_cast<std::size_t>(keepEnd - bufStart));
            buffer.swap(more);
            bufStart = newStart;
            continue;
        }
        const long long start = lf == nullptr ? bufStart : bufStart + (lf - buffer.data()) + 1;
        const std::string_view all(buffer);
        const std::size_t at = static_cast<std::size_t>(start - bufStart);
        const std::string_view line = all.substr(at, static_cast<std::size_t>(lineEnd - start));
        lineEnd = start;

        // The number first: a line of no item still wanted costs no more.
        const bool quoted = line.find('"') != std::string_view::npos;
        const std::size_t c1 = line.find(',');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
        long number = c2 == std::string_view::npos ? -1 : DigitsValue(line.substr(c1 + 1, c2 - c1 - 1), 9);
        // A number in quotes is read with the rest of its record.
        if (number < 1 && !quoted) continue;
        if (number >= 1 && !wanted(static_cast<std::int32_t>(number))) continue;

        if (!quoted) {
            std::string_view body = line;
            if (!body.empty() && body.back() == '\n') {
                body.remove_suffix(1);
                if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
            }
            // A line longer than any record is not one of ours.
            if (body.size() >= kMaxLineBytes || !SplitPlainLine(body, &fields)) continue;
        } else {
            // Quoted fields, maybe with line breaks: read forward from the line's start.
            std::size_t next = 0;
            if (!SplitRecord(all, at, &owned, &next, kMaxFieldsRead) || owned.size() < kOldFieldCount) continue;
            fields = LineFields{};
            for (std::size_t k = 0; k < owned.size() && k < kFieldCount; ++k) fields.f[k] = owned[k];
            const long inFields = DigitsValue(fields.f[1], 9);
            if (inFields < 1 || (number >= 1 && inFields != number)) continue;
            if (number < 1 && !wanted(static_cast<std::int32_t>(inFields))) continue;
            number = inFields;
        }
        LineRun run;
        if (!RunOfLine(fields, &run)) continue;
        take(static_cast<std::int32_t>(number), fields, run);
    }
    platform::CloseDescriptor(fd);
    return ok;
}
