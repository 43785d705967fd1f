// The program's settings: one value, read once from the settings file, and one
// writer that changes only the lines of the keys it is given, keeping every
// other line of the file as it is. The window's controls write into the value
// when they change and hold a valid value; the schedule and the runs read it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/window_layout.h"
#include "search/source_settings.h"

enum class WindowPlace { Main, History };
enum class AutomaticRunResult { None, Normal, Error, Stopped };

// Everything the settings file keeps, as read (texts as stored, numbers as
// the program takes them).
struct SettingsValue {
    // [実行]
    std::int32_t runMode = 0;      // 方法: 0 manual, any other number automatic
    std::string hour;              // 時: the text as stored or last typed valid
    std::string minute;            // 分: the same
    std::int32_t startInTray = 0;  // タスクトレイ: the stored number
    std::int32_t searchToMax = 0;  // 検索: the stored number
    std::string range;             // 検索範囲: the text of the field
    // [詳細]
    std::int32_t itemInterval = 5;  // 項目間隔: seconds between two items
    std::optional<platform::WindowPlacement> mainPlace;
    std::optional<platform::WindowPlacement> historyPlace;
    std::int32_t lastAutoRunDay = 0;  // 自動実行日 as YYYYMMDD; 0 for none or not a date
    AutomaticRunResult lastAutoRunResult = AutomaticRunResult::None;
    std::int32_t moveAlertPlaces = 10;  // 変動通知幅: the fewest places a fall the notice names
    // 一覧の並び: the column the item list is sorted by (from 0), -1 for the
    // store's order; and whether the order ascends.
    std::int32_t listOrderColumn = -1;
    bool listOrderAscending = true;
    // [検索元]
    search::SourceSettings sources;
    // [競合] 1= … 10=: the rival hosts, as search::RivalHostName gives them, in order
    std::vector<std::string> rivals;
};

// The keys the writer can be given, in the order a close writes them.
enum class SettingKey {
    RunMode,
    Hour,
    Minute,
    StartInTray,
    SearchToMax,
    Range,
    ItemInterval,
    MainPlace,
    HistoryPlace,
    AutoRunDay,
    AutoRunResult,
    Sources,
    MoveAlertPlaces,
    Rivals,
    ListOrder,
};

// The value of the file at `path`; a missing or unreadable file reads as the defaults.
SettingsValue ReadSettings(const char* path);
// Sets `keys` of the file at `path` from `value`, every other line kept. False
// when the file may not or could not be written; it is then left as it was.
bool WriteSettings(const char* path, const SettingsValue& value, std::initializer_list<SettingKey> keys);

// The columns 一覧の並び can name.
constexpr std::int32_t kListOrderColumns = 13;

// The widest fall 変動通知幅 can ask for: no rank is lower.
constexpr std::int32_t kMoveAlertPlacesMax = 9999;

// The longest hour, minute or range text the file is given: a longer field is
// written cut, at a whole character.
constexpr std::size_t kStoredFieldBytes = 127;
// The day as the file stores it: eight digits of a real date, else 0.
std::int32_t StoredDayOf(const char* text);

// The settings part of the main window: it owns the value, and what an
// unattended run depends on is written as soon as it changes.
class Settings {
public:
    // Reads the file once; until then nothing is written.
    void Load(const char* path);
    bool Loaded() const { return !path_.empty(); }
    const SettingsValue& Value() const { return value_; }

    bool Automatic() const { return value_.runMode != 0; }
    std::int32_t RunMode() const { return value_.runMode; }
    // Start-up hides the window in the tray in automatic mode with the box's stored 1.
    bool StartsInTray() const { return value_.runMode != 0 && value_.startInTray == 1; }
    bool SearchesToMax() const { return value_.searchToMax == 1; }
    std::int32_t SearchToMax() const { return value_.searchToMax; }
    std::int32_t SearchRange() const;
    std::int32_t ItemInterval() const { return value_.itemInterval; }
    std::int32_t MoveAlertPlaces() const { return value_.moveAlertPlaces; }
    std::int32_t ListOrderColumn() const { return value_.listOrderColumn; }
    bool ListOrderAscending() const { return value_.listOrderAscending; }
    std::int32_t LastAutoRunDay() const { return value_.lastAutoRunDay; }
    // 時:分 as a minute of the day; none while either is invalid.
    std::optional<int> DailySlot() const;
    const search::SourceSettings& Sources() const { return value_.sources; }
    const std::vector<std::string>& Rivals() const { return value_.rivals; }
    const std::optional<platform::WindowPlacement>& Place(WindowPlace place) const;

    // Changes from the window, each written at once (a failed write is not
    // reported, as at the close). The hour and the minute are taken only when
    // valid; false when refused.
    void SetRunMode(std::int32_t mode);
    bool SetHour(const char* text);
    bool SetMinute(const char* text);
    void SetStartInTray(std::int32_t state);
    void SetSearchToMax(std::int32_t state);
    void SetRange(const char* text);
    // 項目間隔 from its field: 0 to 600 seconds in ASCII
    // digits, written at once; false (and nothing changed) otherwise.
    bool SetItemInterval(const char* text);
    // The sources chosen in their dialog; false when they could not be
    // written, and the value then keeps the old ones.
    bool SetSources(const search::SourceSettings& sources);
    // The rivals chosen in their dialog (host names, at most ten); false when
    // they could not be written, and the value then keeps the old ones.
    bool SetRivals(const std::vector<std::string>& rivals);
    // 順位変動を知らせる幅（位）: a value outside 1..kMoveAlertPlacesMax is taken as its nearest end.
    void SetMoveAlertPlaces(std::int32_t places);
    // The item list's order (column -1: the store's), written when it changed.
    void SetListOrder(std::int32_t column, bool ascending);
    void SetPlace(WindowPlace place, const platform::WindowPlacement& placement);
    void NoteAutomaticRunDay(std::int32_t day);
    void NoteAutomaticRunResult(AutomaticRunResult result);

    // What the close writes: the fields' texts as they stand (an invalid one
    // too), the check boxes, the wait between items and the window's place.
    struct AtClose {
        std::string hour, minute, range;
        std::int32_t startInTray = 0;
        std::int32_t searchToMax = 0;
        std::optional<platform::WindowPlacement> mainPlace;
    };
    void SaveAtClose(const AtClose& close);

private:
    void Write(std::initializer_list<SettingKey> keys) const;

    std::string path_;
    SettingsValue value_;
};
