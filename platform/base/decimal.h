// The C runtime's decimal reading (atoi / strtol base 10): leading white space,
// an optional sign, then the digits up to the first other byte; no digits give 0.
// Independent of the process locale, and saturating at the 32-bit limits
// instead of overflowing.
#pragma once
#include <cstdint>

namespace platform {
std::int32_t DecimalValue(const char* text);
}  // namespace platform
