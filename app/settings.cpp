/*
 * Loads the settings file into one value kept in memory, answers from it and writes single changes
 * back as they are made. ReadSettings parses each key's text and TextOf makes the text for the way
 * back, so the two must stay in step. Load comes first, as it sets the path the setters write to.
 * Changes to the [実行] keys go through WriteRunKey, the others through WriteSettings, and
 * SaveAtClose writes a group of both kinds in one go.
 */
#include "app/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/base/codepage932.h"
#include "platform/base/decimal.h"
#include "platform/base/settings_file.h"
#include "res/run_texts.h"
#include "run/daily_schedule.h"
#include "search/rival_places.h"

using platform::Sjis;

namespace {

// Every value is first read into an area of this size (at most 255 bytes kept).
constexpr std::size_t kValueSize = 256;
// The hour and minute are then kept in areas of 128 bytes.
constexpr std::size_t kTimeFieldSize = kStoredFieldBytes + 1;

constexpr std::int32_t kItemIntervalDefault = 5;
constexpr std::int32_t kItemIntervalMax = 600;

// Section and key names, UTF-8 here, Shift-JIS in the file.
constexpr const char* kRunSection = "実行";
constexpr const char* kDetailSection = "詳細";
constexpr const char* kRivalSection = "競合";

struct KeyName {
    SettingKey key;
    const char* section;
    const char* name;
};
// clang-format off
constexpr KeyName kKeyNames[] = {
    {SettingKey::RunMode,       kRunSection,    "方法"},
    {SettingKey::Hour,          kRunSection,    "時"},
    {SettingKey::Minute,        kRunSection,    "分"},
    {SettingKey::StartInTray,   kRunSection,    "タスクトレイ"},
    {SettingKey::SearchToMax,   kRunSection,    "検索"},
    {SettingKey::Range,         kRunSection,    "検索範囲"},
    {SettingKey::ItemInterval,  kDetailSection, "項目間隔"},
    {SettingKey::MainPlace,     kDetailSection, "主画面"},
    {SettingKey::HistoryPlace,  kDetailSection, "推移画面"},
    {SettingKey::AutoRunDay,    kDetailSection, "自動実行日"},
    {SettingKey::AutoRunResult, kDetailSection, "自動実行結果"},
    {SettingKey::MoveAlertPlaces, kDetailSection, "変動通知幅"},
    {SettingKey::ListOrder,     kDetailSection, "一覧の並び"},
};
// clang-format on
// The keys of [実行], in the order the file is given them.
constexpr SettingKey kRunKeys[] = {SettingKey::RunMode,     SettingKey::Hour,        SettingKey::Minute,
                                   SettingKey::StartInTray, SettingKey::SearchToMax, SettingKey::Range};

// A key without a row falls back to the first one, 方法, so a new key needs its row here. Rivals has
// none either: WriteSettings handles it and Sources before this lookup.
const KeyName& NameOf(SettingKey key) {
    for (const KeyName& k : kKeyNames)
        if (k.key == key) return k;
    return kKeyNames[0];  // Sources has names of its own, in search/
}

// One table for both directions: ReadSettings looks for the word, TextOf for the result, so a word
// written is also one that can be read back.
struct ResultWord {
    AutomaticRunResult result;
    const char* (*word)();  // Shift-JIS
};
// The error word is the one the list's rank cells show.
constexpr ResultWord kResultWords[] = {
    {AutomaticRunResult::Normal, [] { return Sjis("正常"); }},
    {AutomaticRunResult::Error, [] { return RunText(RunTextId::RankError); }},
    {AutomaticRunResult::Stopped, [] { return Sjis("停止"); }},
};

// Copies `text` into a string of at most `size` - 1 bytes, cut at a whole character.
std::string WholePrefix(std::string_view text, std::size_t size) {
    // With a size of 128, up to 127 bytes stay; a two-byte character that starts at the 127th byte
    // is dropped whole, leaving 126.
    return std::string(text.substr(0, platform::cp932::WholeCharPrefix(text, size - 1)));
}

std::string Read(const platform::PrivateProfile& file, SettingKey key) {
    char value[kValueSize] = {};
    const KeyName& k = NameOf(key);
    file.GetString(Sjis(k.section), Sjis(k.name), "", value, sizeof value);
    return value;
}

// Missing, empty or not a number reads as the default; outside the range, as its nearest end.
std::int32_t ItemIntervalOf(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // The sign is stepped over only for the digit test, which tells a real 0 from text that is no
    // number: "0" gives 0, "abc" gives 5, "-3" gives 0 and "900" gives 600.
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (*digits < '0' || *digits > '9') return kItemIntervalDefault;
    const std::int32_t value = platform::DecimalValue(text);
    return value < 0 ? 0 : (value > kItemIntervalMax ? kItemIntervalMax : value);
}

constexpr std::int32_t kMoveAlertPlacesDefault = 10;

std::int32_t MoveAlertPlacesIn(std::int32_t places) { return std::clamp(places, 1, kMoveAlertPlacesMax); }

// Missing, empty or not a number reads as the default; outside the range, as its nearest end.
std::int32_t MoveAlertPlacesOf(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (*digits < '0' || *digits > '9') return kMoveAlertPlacesDefault;
    return MoveAlertPlacesIn(platform::DecimalValue(text));
}

// "<column>,<1 ascending | 0 descending>"; anything else is the store's order.
void ListOrderOf(const std::string& text, SettingsValue& v) {
    v.listOrderColumn = -1;
    v.listOrderAscending = true;
    const std::size_t comma = text.find(',');
    // Exactly one character must follow the comma: in "12,0" the comma is at 2 and the length is
    // 4. At most two digits may stand before it, so the number cannot overflow.
    if (comma == std::string::npos || comma == 0 || comma + 2 != text.size()) return;
    for (std::size_t i = 0; i < comma; ++i)
        if (text[i] < '0' || text[i] > '9' || comma > 2) return;
    const char way = text[comma + 1];
    if (way != '0' && way != '1') return;
    const std::int32_t column = platform::DecimalValue(text.substr(0, comma).c_str());
    if (column >= kListOrderColumns) return;
    v.listOrderColumn = column;
    v.listOrderAscending = way == '1';
}

std::optional<platform::WindowPlacement> PlaceOf(const std::string& text) {
    platform::WindowPlacement placement;
    if (!platform::ParseWindowPlacement(text, placement)) return std::nullopt;
    return placement;
}

std::string Number(std::int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
    return text;
}

// The text a key is given; nullopt for a place not known.
std::optional<std::string> TextOf(const SettingsValue& v, SettingKey key) {
    // For the callers nullopt and an empty string differ: the first leaves the file's key as it
    // is, the second overwrites it with nothing.
    switch (key) {
        case SettingKey::RunMode:
            return Number(v.runMode);
        case SettingKey::Hour:
            return WholePrefix(v.hour, kStoredFieldBytes + 1);
        case SettingKey::Minute:
            return WholePrefix(v.minute, kStoredFieldBytes + 1);
        case SettingKey::StartInTray:
            return Number(v.startInTray);
        case SettingKey::SearchToMax:
            return Number(v.searchToMax);
        case SettingKey::Range:
            return WholePrefix(v.range, kStoredFieldBytes + 1);
        case SettingKey::ItemInterval:
            return Number(v.itemInterval);
        case SettingKey::MoveAlertPlaces:
            return Number(v.moveAlertPlaces);
        case SettingKey::ListOrder:
            // Written as empty, not skipped, or the column chosen earlier would stay in the file
            // and come back at the next start.
            if (v.listOrderColumn < 0) return std::string();
            return Number(v.listOrderColumn) + (v.listOrderAscending ? ",1" : ",0");
        case SettingKey::MainPlace:
        case SettingKey::HistoryPlace: {
            const auto& place = key == SettingKey::MainPlace ? v.mainPlace : v.historyPlace;
            if (!place || place->rect.cx <= 0 || place->rect.cy <= 0) return std::nullopt;
            return platform::FormatWindowPlacement(*place);
        }
        case SettingKey::AutoRunDay: {
            char text[16];
            // Eight digits with leading zeros, the only length StoredDayOf accepts. A day of 0
            // becomes "00000000", which reads back as 0.
            std::snprintf(text, sizeof text, "%08d", static_cast<int>(v.lastAutoRunDay));
            return text;
        }
        case SettingKey::AutoRunResult:
            for (const ResultWord& w : kResultWords)
                if (w.result == v.lastAutoRunResult) return std::string(w.word());
            return std::nullopt;
        case SettingKey::Sources:
        case SettingKey::Rivals:
            break;
    }
    return std::nullopt;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

// Gives the day as one number, year * 10000 + month * 100 + day, or 0 for whatever is no calendar
// day. The digits are checked first, so signs and blanks do not get as far as DecimalValue.
std::int32_t StoredDayOf(const char* text) {
    if (text == nullptr || std::strlen(text) != 8) return 0;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p < '0' || *p > '9') return 0;
    const std::int32_t stamp = platform::DecimalValue(text);
    // 20240229 splits into 2024, 2 and 29 and is taken, as February gets 28 + 1 days; 20230229
    // gives 0.
    const int year = stamp / 10000, month = stamp / 100 % 100, day = stamp % 100;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) return 0;
    if (day > kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0)) return 0;
    return stamp;
}

SettingsValue ReadSettings(const char* path) {
    // Read once for all the keys: a padded file of many megabytes costs one read.
    const platform::PrivateProfile file(path);
    SettingsValue v;
    v.runMode = platform::DecimalValue(Read(file, SettingKey::RunMode).c_str());
    v.hour = WholePrefix(Read(file, SettingKey::Hour), kTimeFieldSize);
    v.minute = WholePrefix(Read(file, SettingKey::Minute), kTimeFieldSize);
    v.startInTray = platform::DecimalValue(Read(file, SettingKey::StartInTray).c_str());
    v.searchToMax = platform::DecimalValue(Read(file, SettingKey::SearchToMax).c_str());
    // A first start searches the whole depth: ten results alone would pass for all.
    if (file.Missing()) v.searchToMax = 1;
    v.range = Read(file, SettingKey::Range);
    v.itemInterval = ItemIntervalOf(Read(file, SettingKey::ItemInterval).c_str());
    v.moveAlertPlaces = MoveAlertPlacesOf(Read(file, SettingKey::MoveAlertPlaces).c_str());
    ListOrderOf(Read(file, SettingKey::ListOrder), v);
    v.mainPlace = PlaceOf(Read(file, SettingKey::MainPlace));
    v.historyPlace = PlaceOf(Read(file, SettingKey::HistoryPlace));
    v.lastAutoRunDay = StoredDayOf(Read(file, SettingKey::AutoRunDay).c_str());
    const std::string result = Read(file, SettingKey::AutoRunResult);
    for (const ResultWord& w : kResultWords)
        if (result == w.word()) v.lastAutoRunResult = w.result;
    v.sources = search::ReadSourceSettings(file);
    // A key that is missing or no host name is passed over; the others keep their order.
    for (int i = 1; i <= search::kMaxRivals; ++i) {
        // Gaps close up: hosts under 1 and 3 become the first two entries, and the next write of
        // the rivals puts them under 1 and 2 and empties 3.
        char value[kValueSize] = {};
        file.GetString(Sjis(kRivalSection), std::to_string(i).c_str(), "", value, sizeof value);
        std::string host = search::RivalHostName(value);
        if (!host.empty()) v.rivals.push_back(std::move(host));
    }
    return v;
}

// Sets the named keys and saves once at the end, so false means that the save failed. A key TextOf
// has no text for is passed over and does not count as a failure.
bool WriteSettings(const char* path, const SettingsValue& value, std::initializer_list<SettingKey> keys) {
    platform::PrivateProfile file(path);
    for (SettingKey key : keys) {
        if (key == SettingKey::Sources) {
            search::WriteSourceSettings(file, value.sources);
            continue;
        }
        if (key == SettingKey::Rivals) {
            // Every key of the section is set: a rival taken away leaves its key empty.
            for (std::size_t i = 0; i < static_cast<std::size_t>(search::kMaxRivals); ++i) {
                const std::string name = std::to_string(i + 1);
                if (i >= value.rivals.size() && !file.HasKey(Sjis(kRivalSection), name.c_str())) continue;
                file.SetString(Sjis(kRivalSection), name.c_str(),
                               i < value.rivals.size() ? value.rivals[i].c_str() : "");
            }
            continue;
        }
        const std::optional<std::string> text = TextOf(value, key);
        if (!text) continue;
        const KeyName& k = NameOf(key);
        file.SetString(Sjis(k.section), Sjis(k.name), text->c_str());
    }
    return file.Save();
}

void Settings::Load(const char* path) {
    path_ = path != nullptr ? path : "";
    value_ = ReadSettings(path_.c_str());
}

std::int32_t Settings::SearchRange() const { return platform::DecimalValue(value_.range.c_str()); }

// Minutes since midnight: 9 and 30 give 9 * 60 + 30 = 570. One invalid field means no slot at all.
std::optional<int> Settings::DailySlot() const {
    const std::optional<int> h = DailyHourOf(value_.hour.c_str());
    const std::optional<int> m = DailyMinuteOf(value_.minute.c_str());
    if (!h || !m) return std::nullopt;
    return *h * 60 + *m;
}

const std::optional<platform::WindowPlacement>& Settings::Place(WindowPlace place) const {
    return place == WindowPlace::Main ? value_.mainPlace : value_.historyPlace;
}

void Settings::Write(std::initializer_list<SettingKey> keys) const {
    if (!Loaded()) return;
    WriteSettings(path_.c_str(), value_, keys);  // a failed write is not reported: nobody may be there to read it
}

// One key of [実行] written at once. A file without the section's other keys
// gets them too, in their order, so that the close that follows leaves the
// file as a close alone would have.
namespace {
// The changed key is written whenever it has a text, the others only where the file lacks them, so
// a value already there is not touched by a change elsewhere in the section.
void WriteRunKey(const std::string& path, const SettingsValue& value, SettingKey changed) {
    platform::PrivateProfile file(path.c_str());
    for (SettingKey key : kRunKeys) {
        const KeyName& k = NameOf(key);
        if (key != changed && file.HasKey(Sjis(k.section), Sjis(k.name))) continue;
        if (const std::optional<std::string> text = TextOf(value, key))
            file.SetString(Sjis(k.section), Sjis(k.name), text->c_str());
    }
    file.Save();
}
}  // namespace

// An unchanged value costs no write. The new value holds in memory whether or not the file could
// be written.
void Settings::SetRunMode(std::int32_t mode) {
    if (value_.runMode == mode) return;
    value_.runMode = mode;
    if (Loaded()) WriteRunKey(path_, value_, SettingKey::RunMode);
}

// A text that gives no valid hour is refused and the hour held before stays in use for DailySlot.
// True means accepted, also when nothing changed.
bool Settings::SetHour(const char* text) {
    if (!DailyHourOf(text)) return false;
    if (value_.hour == text) return true;
    value_.hour = text;
    if (Loaded()) WriteRunKey(path_, value_, SettingKey::Hour);
    return true;
}

bool Settings::SetMinute(const char* text) {
    if (!DailyMinuteOf(text)) return false;
    if (value_.minute == text) return true;
    value_.minute = text;
    if (Loaded()) WriteRunKey(path_, value_, SettingKey::Minute);
    return true;
}

void Settings::SetStartInTray(std::int32_t state) {
    if (value_.startInTray == state) return;
    value_.startInTray = state;
    if (Loaded()) WriteRunKey(path_, value_, SettingKey::StartInTray);
}

// The numbers are compared as they are: a stored 2 shows as checked, and setting 1 then still
// counts as a change and is written.
void Settings::SetSearchToMax(std::int32_t state) {
    if (value_.searchToMax == state) return;
    value_.searchToMax = state;
    if (Loaded()) WriteRunKey(path_, value_, SettingKey::SearchToMax);
}

void Settings::SetRange(const char* text) {
    if (value_.range == text) return;
    // Compared as the file would hold them, and before the old text is replaced. A change beyond
    // the stored length counts in memory but causes no write.
    const bool storedSame =
        WholePrefix(value_.range, kStoredFieldBytes + 1) == WholePrefix(text, kStoredFieldBytes + 1);
    value_.range = text;
    if (Loaded() && !storedSame) WriteRunKey(path_, value_, SettingKey::Range);
}

// Unlike the [実行] setters, this one writes a copy first and takes the choice over only when the
// save succeeded, so false leaves the held sources as they were.
bool Settings::SetSources(const search::SourceSettings& sources) {
    SettingsValue chosen = value_;
    chosen.sources = sources;
    if (!Loaded() || !WriteSettings(path_.c_str(), chosen, {SettingKey::Sources})) return false;
    value_.sources = sources;
    return true;
}

bool Settings::SetRivals(const std::vector<std::string>& rivals) {
    SettingsValue chosen = value_;
    chosen.rivals = rivals;
    // WriteSettings stores no more than kMaxRivals, so a longer list is cut here to keep memory
    // and file alike.
    if (chosen.rivals.size() > static_cast<std::size_t>(search::kMaxRivals)) chosen.rivals.resize(search::kMaxRivals);
    if (!Loaded() || !WriteSettings(path_.c_str(), chosen, {SettingKey::Rivals})) return false;
    value_.rivals = std::move(chosen.rivals);
    return true;
}

void Settings::SetMoveAlertPlaces(std::int32_t places) {
    // Limited before the comparison, so that asking for 0 while 1 is held writes nothing.
    places = MoveAlertPlacesIn(places);
    if (value_.moveAlertPlaces == places) return;
    value_.moveAlertPlaces = places;
    Write({SettingKey::MoveAlertPlaces});
}

void Settings::SetListOrder(std::int32_t column, bool ascending) {
    // A column outside the list ends as -1 and ascending, the pair ListOrderOf gives for the
    // store's order, so that the comparison below sees them as equal.
    if (column < 0 || column >= kListOrderColumns) column = -1, ascending = true;
    if (value_.listOrderColumn == column && value_.listOrderAscending == ascending) return;
    value_.listOrderColumn = column;
    value_.listOrderAscending = ascending;
    Write({SettingKey::ListOrder});
}

void Settings::SetPlace(WindowPlace place, const platform::WindowPlacement& placement) {
    (place == WindowPlace::Main ? value_.mainPlace : value_.historyPlace) = placement;
    Write({place == WindowPlace::Main ? SettingKey::MainPlace : SettingKey::HistoryPlace});
}

// Stricter than the reading side: signs, blanks and values above the limit are refused, not bent
// to fit. "600" passes, "601" does not, nor does an empty text.
bool Settings::SetItemInterval(const char* text) {
    std::int32_t value = 0;
    int digits = 0;
    for (const char* c = text; *c != '\0'; ++c, ++digits) {
        // Stopping at the fourth digit keeps the value at 999 or less, so it cannot overflow;
        // "0005" is refused too.
        if (*c < '0' || *c > '9' || digits >= 3) return false;
        value = value * 10 + (*c - '0');
    }
    if (digits == 0 || value > kItemIntervalMax) return false;
    value_.itemInterval = value;
    Write({SettingKey::ItemInterval});
    return true;
}

void Settings::NoteAutomaticRunDay(std::int32_t day) {
    value_.lastAutoRunDay = day;
    Write({SettingKey::AutoRunDay});
}

// A result without a word in kResultWords is held in memory only, as the file then keeps its
// former word.
void Settings::NoteAutomaticRunResult(AutomaticRunResult result) {
    value_.lastAutoRunResult = result;
    Write({SettingKey::AutoRunResult});
}

// Takes the fields' texts as they stand, valid or not, so an unfinished time is there again at the
// next start. The run mode and the item interval are not part of AtClose and come from the held
// value.
void Settings::SaveAtClose(const AtClose& close) {
    value_.hour = close.hour;
    value_.minute = close.minute;
    value_.range = close.range;
    value_.startInTray = close.startInTray;
    value_.searchToMax = close.searchToMax;
    if (close.mainPlace) value_.mainPlace = close.mainPlace;
    // The keys go in one after another, and the file is replaced once with all of them.
    SettingsValue written = value_;
    // Without a place from the window, the copy has none either and TextOf skips the key: the file
    // keeps its place, and so does memory.
    if (!close.mainPlace) written.mainPlace.reset();
    if (!Loaded()) return;
    WriteSettings(path_.c_str(), written,
                  {SettingKey::RunMode, SettingKey::Hour, SettingKey::Minute, SettingKey::StartInTray,
                   SettingKey::SearchToMax, SettingKey::Range, SettingKey::ItemInterval, SettingKey::MainPlace});
}
