/*
 * Works in two passes after widening: a proportional cut rounded down, then single units from the
 * left until the excess is gone.
 */
#include "platform/ui/column_widths.h"

#include <algorithm>

namespace platform {

std::vector<int> FitColumnWidths(const std::vector<ColumnWidthNeed>& columns, int room) {
    std::vector<int> widths;
    widths.reserve(columns.size());
    long long asked = 0, total = 0, spare = 0;
    for (const ColumnWidthNeed& c : columns) {
        widths.push_back(std::max(c.asked, c.needs));
        asked += c.asked;
        total += widths.back();
        spare += std::max(0, c.asked - c.needs);
    }
    // Asked 100 and 50, needs 40 and 80, room 150: total is 180, excess 30, and the first column
    // ends at 70. A positive excess implies a positive spare, so the division below has a divisor.
    const long long excess = std::min(total - std::max(asked, static_cast<long long>(room)), spare);
    if (excess <= 0) return widths;
    long long taken = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const int canSpare = std::max(0, columns[i].asked - columns[i].needs);
        const int take = static_cast<int>(excess * canSpare / spare);
        widths[i] -= take;
        taken += take;
    }
    for (std::size_t i = 0; i < widths.size() && taken < excess; ++i) {
        if (widths[i] > columns[i].needs) {
            --widths[i];
            ++taken;
        }
    }
    return widths;
}

}  // namespace platform
