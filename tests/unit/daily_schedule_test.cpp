#include "run/daily_schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kDay = 20261217;
constexpr std::int32_t kNextDay = 20261218;
constexpr std::int32_t kDayBefore = 20261216;

int Minute(int h, int m) { return h * 60 + m; }

// The caller of the schedule: it ticks, and when a daily run starts it
// records the slot's day, as the program writes 自動実行日.
struct Caller {
    DailySchedule schedule;
    bool automatic = true;
    std::optional<int> slot = Minute(9, 0);
    std::int32_t lastRunDay = 0;
    bool busy = false;
    std::int64_t now = 1'000'000;
    std::vector<std::string> runs;  // "daily 20261217" or "retry"

    void Start(bool automaticAtStart) {
        automatic = automaticAtStart;
        schedule.Start(automaticAtStart, slot);
    }
    ScheduleDecision At(std::int32_t day, int h, int m, std::int64_t seconds = 0) {
        if (seconds != 0) now = seconds;
        ScheduleInput in;
        in.now = now;
        in.local = {day, Minute(h, m)};
        in.automatic = automatic;
        in.slotMinute = slot;
        in.lastRunDay = lastRunDay;
        in.busy = busy;
        const ScheduleDecision d = schedule.Tick(in);
        if (d.action == ScheduleAction::RunDaily) {
            lastRunDay = d.slotDay;
            schedule.DailyRunStarted(d.slotDay);
            runs.push_back("daily " + std::to_string(d.slotDay));
        } else if (d.action == ScheduleAction::RunRetry) {
            runs.push_back("retry");
        }
        return d;
    }
};

TEST(DailyHourAndMinute, AcceptOneOrTwoAsciiDigitsInRange) {
    struct Case {
        const char* text;
        std::optional<int> hour, minute;
    };
    const Case cases[] = {
        {"0", 0, 0},    {"9", 9, 9},    {"09", 9, 9},   {"23", 23, 23},       {"24", {}, 24},
        {"59", {}, 59}, {"60", {}, {}}, {"", {}, 0},    {"007", {}, {}},      {"-1", {}, {}},
        {" 9", {}, {}}, {"9 ", {}, {}}, {"+9", {}, {}}, {"\x82\x4f", {}, {}},  // a full-width digit
        {"1a", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DailyHourOf(c.text), c.hour) << "[" << c.text << "]";
        EXPECT_EQ(DailyMinuteOf(c.text), c.minute) << "[" << c.text << "]";
    }
}

TEST(DailySchedule, DecidesFromTheClockAtStartInAutomaticMode) {
    struct Case {
        const char* what;
        int h, m;
        std::int32_t lastRunDay;
        bool busy;
        std::optional<int> slot;
        ScheduleDecision expected;
    };
    const ScheduleDecision none{};
    const ScheduleDecision runToday{ScheduleAction::RunDaily, kDay};
    const Case cases[] = {
        {"before the time", 8, 59, kDayBefore, false, Minute(9, 0), none},
        {"at the time", 9, 0, kDayBefore, false, Minute(9, 0), runToday},
        {"after the time: caught up", 15, 0, kDayBefore, false, Minute(9, 0), runToday},
        {"never run before", 15, 0, 0, false, Minute(9, 0), runToday},
        {"restart after today's run", 15, 0, kDay, false, Minute(9, 0), none},
        {"a run under way", 9, 0, kDayBefore, true, Minute(9, 0), {ScheduleAction::Delayed, kDay}},
        {"a field invalid", 15, 0, kDayBefore, false, std::nullopt, none},
        // A clock that was ahead wrote it: today has not run.
        {"the last run's day ahead of the clock", 15, 0, kNextDay, false, Minute(9, 0), runToday},
        {"midnight", 0, 0, kDayBefore, false, Minute(0, 0), runToday},
        {"a minute before midnight", 23, 58, kDayBefore, false, Minute(23, 59), none},
    };
    for (const Case& c : cases) {
        Caller caller;
        caller.slot = c.slot;
        caller.Start(true);
        caller.lastRunDay = c.lastRunDay;
        caller.busy = c.busy;
        EXPECT_EQ(caller.At(kDay, c.h, c.m), c.expected) << c.what;
    }
}

TEST(DailySchedule, RunsOncePerDayWhileTheProgramRuns) {
    Caller c;
    c.Start(true);
    c.lastRunDay = kDayBefore;
    for (int m = Minute(8, 50); m < Minute(24, 0); m += 1) c.At(kDay, m / 60, m % 60);
    for (int m = 0; m < Minute(9, 1); m += 1) c.At(kNextDay, m / 60, m % 60);
    EXPECT_EQ(c.runs, (std::vector<std::string>{"daily 20261217", "daily 20261218"}));
}

TEST(DailySchedule, EarlierDaysAreNeverCaughtUp) {
    Caller c;
    c.slot = Minute(23, 59);
    c.Start(true);
    c.lastRunDay = kDayBefore - 1;
    EXPECT_EQ(c.At(kDay, 0, 5).action, ScheduleAction::None);  // yesterday's 23:59 passed unseen
    EXPECT_EQ(c.At(kDay, 23, 59).action, ScheduleAction::RunDaily);
}

TEST(DailySchedule, ChoosingAutomaticAfterTheTimeWaitsForTomorrow) {
    Caller c;
    c.Start(false);
    c.lastRunDay = kDayBefore;
    EXPECT_EQ(c.At(kDay, 8, 0).action, ScheduleAction::None);  // manual: nothing
    c.automatic = true;
    EXPECT_EQ(c.At(kDay, 9, 30).action, ScheduleAction::None);
    EXPECT_EQ(c.At(kDay, 23, 59).action, ScheduleAction::None);
    EXPECT_EQ(c.At(kNextDay, 8, 59).action, ScheduleAction::None);
    EXPECT_EQ(c.At(kNextDay, 9, 0), (ScheduleDecision{ScheduleAction::RunDaily, kNextDay}));

    Caller before;
    before.Start(false);
    before.automatic = true;
    EXPECT_EQ(before.At(kDay, 8, 59).action, ScheduleAction::None);
    EXPECT_EQ(before.At(kDay, 9, 0).action, ScheduleAction::RunDaily);
    // Back to manual and to automatic again after the time: today's slot ran.
    before.automatic = false;
    before.At(kDay, 10, 0);
    before.automatic = true;
    EXPECT_EQ(before.At(kDay, 10, 1).action, ScheduleAction::None);
}

TEST(DailySchedule, AChangedTimeCountsFromTheChange) {
    // Set to a time already gone: tomorrow.
    Caller earlier;
    earlier.Start(true);
    earlier.lastRunDay = kDayBefore;
    earlier.At(kDay, 8, 0);
    earlier.slot = Minute(7, 0);
    EXPECT_EQ(earlier.At(kDay, 8, 1).action, ScheduleAction::None);
    EXPECT_EQ(earlier.At(kNextDay, 7, 0).action, ScheduleAction::RunDaily);

    // Set to a time still ahead: today.
    Caller later;
    later.Start(true);
    later.lastRunDay = kDayBefore;
    later.At(kDay, 8, 0);
    later.slot = Minute(8, 30);
    EXPECT_EQ(later.At(kDay, 8, 29).action, ScheduleAction::None);
    EXPECT_EQ(later.At(kDay, 8, 30).action, ScheduleAction::RunDaily);

    // Moved after today's run: no second run that day.
    later.slot = Minute(11, 0);
    EXPECT_EQ(later.At(kDay, 11, 0).action, ScheduleAction::None);
    // Cleared by hand, then typed again: nothing runs while it is invalid.
    later.slot = std::nullopt;
    EXPECT_EQ(later.At(kNextDay, 11, 30).action, ScheduleAction::None);
}

// Asleep over the time: the first look after waking catches the slot up, as
// long as the mode was automatic before the sleep.
TEST(DailySchedule, AWakeAfterTheTimeCatchesTheDayUp) {
    Caller before;
    before.Start(false);
    before.lastRunDay = kDayBefore;
    before.automatic = true;
    before.At(kDay, 8, 0);
    EXPECT_EQ(before.At(kDay, 11, 0), (ScheduleDecision{ScheduleAction::RunDaily, kDay}));

    Caller overnight;
    overnight.Start(true);
    overnight.lastRunDay = kDayBefore;
    overnight.At(kDay, 9, 0);
    overnight.At(kDay, 22, 0);
    EXPECT_EQ(overnight.At(kNextDay, 10, 0), (ScheduleDecision{ScheduleAction::RunDaily, kNextDay}));
}

TEST(DailySchedule, ARunOrDialogDelaysTheSlotWithoutLosingIt) {
    Caller c;
    c.Start(true);
    c.lastRunDay = kDayBefore;
    c.busy = true;
    EXPECT_EQ(c.At(kDay, 9, 0).action, ScheduleAction::Delayed);
    EXPECT_EQ(c.At(kDay, 9, 40).action, ScheduleAction::Delayed);
    c.busy = false;
    EXPECT_EQ(c.At(kDay, 9, 41), (ScheduleDecision{ScheduleAction::RunDaily, kDay}));
    EXPECT_EQ(c.At(kDay, 9, 42).action, ScheduleAction::None);

    // Busy past midnight: the slot of the day it came due still runs, for that day.
    Caller late;
    late.slot = Minute(23, 50);
    late.Start(true);
    late.lastRunDay = kDayBefore;
    late.busy = true;
    late.At(kDay, 23, 50);
    late.busy = false;
    EXPECT_EQ(late.At(kNextDay, 0, 10), (ScheduleDecision{ScheduleAction::RunDaily, kDay}));
    EXPECT_EQ(late.At(kNextDay, 23, 50), (ScheduleDecision{ScheduleAction::RunDaily, kNextDay}));
}

TEST(DailySchedule, ClockChangesNeverRunASlotTwice) {
    // An hour lived twice (daylight saving ends) over the slot.
    Caller fallBack;
    fallBack.slot = Minute(1, 30);
    fallBack.Start(true);
    fallBack.lastRunDay = kDayBefore;
    for (int m = Minute(1, 0); m < Minute(2, 0); ++m) fallBack.At(kDay, m / 60, m % 60);
    for (int m = Minute(1, 0); m < Minute(3, 0); ++m) fallBack.At(kDay, m / 60, m % 60);
    EXPECT_EQ(fallBack.runs, (std::vector<std::string>{"daily 20261217"}));

    // An hour skipped (daylight saving starts) that held the slot: it runs once.
    Caller springForward;
    springForward.slot = Minute(2, 30);
    springForward.Start(true);
    springForward.lastRunDay = kDayBefore;
    springForward.At(kDay, 1, 59);
    springForward.At(kDay, 3, 0);
    springForward.At(kDay, 3, 1);
    EXPECT_EQ(springForward.runs, (std::vector<std::string>{"daily 20261217"}));

    // The clock put back a day after today's run, then forward again: the
    // day recorded is after the day the clock shows, which runs once; the
    // day that ran is not run again.
    Caller back;
    back.Start(true);
    back.lastRunDay = kDayBefore;
    back.At(kDay, 9, 0);
    back.At(kDayBefore, 10, 0);
    back.At(kDayBefore, 10, 1);
    back.At(kDay, 10, 0);
    EXPECT_EQ(back.runs, (std::vector<std::string>{"daily 20261217", "daily 20261216"}));

    // A jump over midnight past the time: the new day's slot, once; the day skipped is not caught up.
    Caller jump;
    jump.Start(true);
    jump.lastRunDay = kDayBefore;
    jump.At(kDay, 8, 0);
    jump.At(kNextDay, 10, 0);
    jump.At(kNextDay, 10, 1);
    EXPECT_EQ(jump.runs, (std::vector<std::string>{"daily 20261218"}));
}

// A recorded day after today (a clock that was ahead, a file from another
// machine) never silences the schedule: today's slot runs once.
TEST(DailySchedule, ARecordedDayAfterTodayCountsAsNotRunToday) {
    for (const std::int32_t recorded : {kNextDay, 20261220, 99991231, 2147483647}) {
        SCOPED_TRACE(recorded);
        Caller atStart;
        atStart.lastRunDay = recorded;
        atStart.Start(true);
        atStart.At(kDay, 10, 0);
        atStart.At(kDay, 10, 1);
        atStart.At(kDay, 23, 59);
        EXPECT_EQ(atStart.runs, (std::vector<std::string>{"daily 20261217"}));

        Caller waiting;
        waiting.lastRunDay = recorded;
        waiting.Start(true);
        waiting.At(kDay, 8, 59);
        waiting.At(kDay, 9, 0);
        waiting.At(kNextDay, 9, 0);
        EXPECT_EQ(waiting.runs, (std::vector<std::string>{"daily 20261217", "daily 20261218"}));
    }
}

TEST(DailySchedule, FailedItemsAreTriedAgainThreeTimesAtMost) {
    Caller c;
    c.Start(true);
    c.lastRunDay = kDayBefore;
    const std::int64_t t0 = 2'000'000;
    ASSERT_EQ(c.At(kDay, 9, 0, t0).action, ScheduleAction::RunDaily);
    c.schedule.AutomaticRunEnded({3, 5}, false, t0 + 60);

    EXPECT_EQ(c.At(kDay, 9, 30, t0 + 60 + kRetryWaitSeconds - 1).action, ScheduleAction::None);
    c.busy = true;
    EXPECT_EQ(c.At(kDay, 9, 31, t0 + 60 + kRetryWaitSeconds).action, ScheduleAction::Delayed);
    c.busy = false;
    EXPECT_EQ(c.At(kDay, 9, 32, t0 + 60 + kRetryWaitSeconds + 5).action, ScheduleAction::RunRetry);
    EXPECT_EQ(c.schedule.RetryStarted(), (std::vector<std::int32_t>{3, 5}));

    std::int64_t t = t0 + 2 * kRetryWaitSeconds;
    for (int retry = 2; retry <= kMaxRetries; ++retry) {
        c.schedule.AutomaticRunEnded({5}, false, t);
        ASSERT_EQ(c.At(kDay, 12, 0, t + kRetryWaitSeconds).action, ScheduleAction::RunRetry) << retry;
        EXPECT_EQ(c.schedule.RetryStarted(), (std::vector<std::int32_t>{5}));
        t += 2 * kRetryWaitSeconds;
    }
    c.schedule.AutomaticRunEnded({5}, false, t);
    EXPECT_EQ(c.schedule.RetriesDone(), kMaxRetries);
    EXPECT_EQ(c.At(kDay, 23, 0, t + 10 * kRetryWaitSeconds).action, ScheduleAction::None);
}

TEST(DailySchedule, RetriesEndWithAStopTheNextSlotOrManualMode) {
    const std::int64_t t0 = 3'000'000;
    Caller stopped;
    stopped.Start(true);
    stopped.lastRunDay = kDayBefore;
    stopped.At(kDay, 9, 0, t0);
    stopped.schedule.AutomaticRunEnded({1}, true, t0);
    EXPECT_EQ(stopped.At(kDay, 11, 0, t0 + 2 * kRetryWaitSeconds).action, ScheduleAction::None);

    Caller manual;
    manual.Start(true);
    manual.lastRunDay = kDayBefore;
    manual.At(kDay, 9, 0, t0);
    manual.schedule.AutomaticRunEnded({1}, false, t0);
    manual.automatic = false;
    manual.At(kDay, 9, 10, t0 + 600);
    manual.automatic = true;
    EXPECT_EQ(manual.At(kDay, 11, 0, t0 + 2 * kRetryWaitSeconds).action, ScheduleAction::None);

    // Due at the next day's slot: the daily run wins and the retries end.
    Caller next;
    next.slot = Minute(23, 50);
    next.Start(true);
    next.lastRunDay = kDayBefore;
    next.At(kDay, 23, 50, t0);
    next.schedule.AutomaticRunEnded({1}, false, t0);
    next.busy = true;
    next.At(kNextDay, 23, 50, t0 + 86400);
    next.busy = false;
    EXPECT_EQ(next.At(kNextDay, 23, 51, t0 + 86460).action, ScheduleAction::RunDaily);
    EXPECT_TRUE(next.schedule.RetryItems().empty());

    // The clock put back by hours: the retry still comes half an hour on.
    // (Put back by a day, the day shown has not run: its daily run comes
    // instead, and ends the retries.)
    Caller back;
    back.Start(true);
    back.lastRunDay = kDayBefore;
    back.At(kDay, 9, 0, t0);
    back.schedule.AutomaticRunEnded({1}, false, t0);
    back.At(kDay, 4, 1, t0 - 5 * 3600);
    EXPECT_EQ(back.At(kDay, 4, 31, t0 - 5 * 3600 + kRetryWaitSeconds).action, ScheduleAction::RunRetry);
}

}  // namespace
