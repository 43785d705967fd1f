#include "platform/base/clock.h"

#include <ctime>

namespace platform {

namespace {

std::int64_t SystemClock() { return static_cast<std::int64_t>(std::time(nullptr)); }
std::int64_t (*gClock)() = SystemClock;

// The local calendar fields of a time, from the thread-safe call each system has.
std::tm LocalFields(std::int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

}  // namespace

std::int64_t CurrentTime() { return gClock(); }
void SetClockForTesting(std::int64_t (*clock)()) { gClock = clock ? clock : SystemClock; }

LocalDate LocalDateOf(std::int64_t time) {
    const std::tm tm = LocalFields(time);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

LocalDateTime LocalDateTimeOf(std::int64_t time) {
    const std::tm tm = LocalFields(time);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

}  // namespace platform
