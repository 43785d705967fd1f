// The clock and the local calendar date.
#pragma once
#include <cstdint>

namespace platform {

// Clock: seconds since 1970-01-01 UTC. Tests may replace it.
std::int64_t CurrentTime();
void SetClockForTesting(std::int64_t (*clock)());
// Local calendar date of a time.
struct LocalDate {
    int year, month, day;
};
LocalDate LocalDateOf(std::int64_t time);
// Local date and time of day of a time.
struct LocalDateTime {
    int year, month, day, hour, minute;
};
LocalDateTime LocalDateTimeOf(std::int64_t time);

}  // namespace platform
