/*
 * Supplies the current time through a replaceable function pointer and splits a time into local
 * calendar fields, which depend on the process's time zone.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {

namespace {

std::int64_t SystemClock() { return static_cast<std::int64_t>(std::time(nullptr)); }
std::int64_t (*gClock)() = SystemClock;

}  // namespace

std::int64_t CurrentTime() { return gClock(); }
// Passing null puts the system clock back.
void SetClockForTesting(std::int64_t (*clock)()) { gClock = clock ? clock : SystemClock; }

LocalDate LocalDateOf(std::int64_t time) {
    std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

LocalDateTime LocalDateTimeOf(std::int64_t time) {
    std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

}  // namespace platform
