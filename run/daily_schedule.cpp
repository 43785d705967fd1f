#include "run/daily_schedule.h"

#include <algorithm>

namespace {

// One or two ASCII digits, at most `max`; an empty text gives `empty`.
std::optional<int> SmallNumber(const char* text, int max, std::optional<int> empty) {
    if (text == nullptr || text[0] == '\0') return empty;
    int value = 0;
    int digits = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || ++digits > 2) return std::nullopt;
        value = value * 10 + (*p - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

}  // namespace

std::optional<int> DailyHourOf(const char* text) { return SmallNumber(text, 23, std::nullopt); }
std::optional<int> DailyMinuteOf(const char* text) { return SmallNumber(text, 59, 0); }

std::int32_t DayStamp(int year, int month, int day) { return year * 10000 + month * 100 + day; }

void DailySchedule::Start(bool automaticAtStart, std::optional<int> slotAtStart) {
    *this = DailySchedule{};
    started_ = true;
    automatic_ = automaticAtStart;
    slot_ = slotAtStart;
}

void DailySchedule::Watch(const ScheduleInput& in) {
    if (in.automatic && !automatic_) {
        // Chosen now: a slot passed earlier today waits for tomorrow.
        armed_ = true;
        armedAfter_ = std::max(armedAfter_, in.local);
    } else if (in.automatic && in.slotMinute != slot_) {
        // Edited since the last look: the slot counts from then on. A slot set
        // to a time already gone waits for the next day.
        armed_ = true;
        armedAfter_ = std::max(armedAfter_, started_ && lastSeen_.day != 0 ? lastSeen_ : in.local);
    }
    if (!in.automatic) {
        pendingDay_ = 0;
        retryItems_.clear();
    }
    // A wait longer than it should be is a clock put back.
    if (!retryItems_.empty() && retryAt_ - in.now > kRetryWaitSeconds) retryAt_ = in.now + kRetryWaitSeconds;
    automatic_ = in.automatic;
    slot_ = in.slotMinute;
    lastSeen_ = in.local;
}

std::optional<std::int32_t> DailySchedule::DueDay(const ScheduleInput& in) const {
    if (!in.slotMinute) return std::nullopt;
    const LocalMinute slot{in.local.day, *in.slotMinute};
    // A recorded day after today would silence the schedule until that day.
    const std::int32_t lastRunDay = in.lastRunDay > in.local.day ? 0 : in.lastRunDay;
    const auto ran = [&](std::int32_t day) {
        return std::find(daysRun_.begin(), daysRun_.end(), day) != daysRun_.end();
    };
    // Compared with the day of the last run, not with a time: a clock put
    // back, or an hour lived twice, never brings a slot that ran back.
    if (in.local.day > lastRunDay && !ran(in.local.day) && in.local.minute >= *in.slotMinute &&
        (!armed_ || slot > armedAfter_))
        return in.local.day;
    if (pendingDay_ != 0 && pendingDay_ > lastRunDay && !ran(pendingDay_)) return pendingDay_;
    return std::nullopt;
}

ScheduleDecision DailySchedule::DecideWatched(const ScheduleInput& in) const {
    // Nothing runs until both fields are valid, retries included.
    if (!in.automatic || !in.slotMinute) return {};
    if (const std::optional<std::int32_t> day = DueDay(in))
        return {in.busy ? ScheduleAction::Delayed : ScheduleAction::RunDaily, *day};
    if (!retryItems_.empty() && in.now >= retryAt_)
        return {in.busy ? ScheduleAction::Delayed : ScheduleAction::RunRetry, 0};
    return {};
}

ScheduleDecision DailySchedule::Decide(const ScheduleInput& in) const {
    DailySchedule copy = *this;
    copy.Watch(in);
    return copy.DecideWatched(in);
}

ScheduleDecision DailySchedule::Tick(const ScheduleInput& in) {
    Watch(in);
    const ScheduleDecision d = DecideWatched(in);
    if (d.action == ScheduleAction::Delayed && d.slotDay != 0) pendingDay_ = d.slotDay;
    return d;
}

void DailySchedule::DailyRunStarted(std::int32_t slotDay) {
    daysRun_.push_back(slotDay);
    pendingDay_ = 0;
    retryItems_.clear();
    retriesDone_ = 0;
    retryRunning_ = false;
}

std::vector<std::int32_t> DailySchedule::RetryStarted() {
    retryRunning_ = true;
    std::vector<std::int32_t> items;
    items.swap(retryItems_);
    return items;
}

void DailySchedule::AutomaticRunEnded(const std::vector<std::int32_t>& failedItems, bool stopped, std::int64_t now) {
    if (retryRunning_) {
        ++retriesDone_;
        retryRunning_ = false;
    }
    if (stopped || failedItems.empty() || retriesDone_ >= kMaxRetries) {
        retryItems_.clear();
        return;
    }
    retryItems_ = failedItems;
    retryAt_ = now + kRetryWaitSeconds;
}
