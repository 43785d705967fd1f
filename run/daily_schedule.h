// The daily automatic run: when it is due, worked out from the clock, the
// hour and minute set, the day of the last automatic run and what the program
// is doing. No clock is read here: the caller hands in the time, so the
// schedule can be followed through any day, jump or clock change in a test.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

// The hour field: 0 to 23, one or two ASCII digits.
std::optional<int> DailyHourOf(const char* text);
// The minute field: 0 to 59, one or two ASCII digits; empty means 0.
std::optional<int> DailyMinuteOf(const char* text);

// A local calendar day as the settings file stores it: YYYYMMDD.
std::int32_t DayStamp(int year, int month, int day);

// A moment of the local clock to the minute, ordered by day, then minute.
struct LocalMinute {
    std::int32_t day = 0;  // YYYYMMDD
    int minute = 0;        // minute of the day, 0 to 1439
    auto operator<=>(const LocalMinute&) const = default;
};

struct ScheduleInput {
    std::int64_t now = 0;  // seconds since 1970, for the retries' waits
    LocalMinute local;     // `now` on the local clock
    bool automatic = false;
    std::optional<int> slotMinute;  // 時:分 as a minute of the day; none while a field is invalid
    // The day of the last automatic run (自動実行日), 0 for none. A day after
    // today (a clock that was ahead, a file from another machine) counts as none.
    std::int32_t lastRunDay = 0;
    bool busy = false;  // a run under way or a dialog open
};

enum class ScheduleAction {
    None,
    Delayed,   // a run is due, but waits for the program to be free
    RunDaily,  // every item, for the day `slotDay`
    RunRetry,  // the items that failed last time
};

struct ScheduleDecision {
    ScheduleAction action = ScheduleAction::None;
    std::int32_t slotDay = 0;  // RunDaily, and Delayed by a daily run
    bool operator==(const ScheduleDecision&) const = default;
};

// How long failed items wait before they are tried again, and how often.
constexpr std::int64_t kRetryWaitSeconds = 30 * 60;
constexpr int kMaxRetries = 3;

class DailySchedule {
public:
    // `automaticAtStart`: the program started in automatic mode, so a slot
    // passed earlier today is caught up. `slotAtStart`: the hour and minute
    // as the settings file had them.
    void Start(bool automaticAtStart, std::optional<int> slotAtStart);

    // Notes what changed since the last look (the mode chosen, the time
    // edited: a slot that had passed by then waits for the next day), then
    // decides; a due run that must wait is kept until it can start.
    ScheduleDecision Tick(const ScheduleInput& in);
    // What Tick would decide, without noting anything.
    ScheduleDecision Decide(const ScheduleInput& in) const;

    // An automatic run began: a daily one ends any retries of the day before.
    void DailyRunStarted(std::int32_t slotDay);
    // An automatic run ended; `failedItems` are the numbers of the items
    // whose search failed. They are tried again after the wait, each time only
    // those, up to kMaxRetries times. A stopped run drops its retries.
    void AutomaticRunEnded(const std::vector<std::int32_t>& failedItems, bool stopped, std::int64_t now);

    // A retry begins: the items to search again, taken from the schedule.
    std::vector<std::int32_t> RetryStarted();

    const std::vector<std::int32_t>& RetryItems() const { return retryItems_; }
    int RetriesDone() const { return retriesDone_; }

private:
    void Watch(const ScheduleInput& in);
    ScheduleDecision DecideWatched(const ScheduleInput& in) const;
    std::optional<std::int32_t> DueDay(const ScheduleInput& in) const;

    bool started_ = false;
    bool automatic_ = false;
    std::optional<int> slot_;
    // Slots up to this moment are not run: the mode was chosen or the time
    // changed then. Before any such change, every slot of today may run.
    LocalMinute armedAfter_{};
    bool armed_ = false;
    LocalMinute lastSeen_{};
    std::int32_t pendingDay_ = 0;  // a slot that came due while the program was busy
    // The days this program has run: a clock put back and forward again
    // never runs one of them twice.
    std::vector<std::int32_t> daysRun_;
    std::vector<std::int32_t> retryItems_;
    int retriesDone_ = 0;
    std::int64_t retryAt_ = 0;
    // A retry is under way: its end counts as one more try.
    bool retryRunning_ = false;
};
