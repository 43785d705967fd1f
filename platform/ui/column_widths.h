// Widths for a list's columns when some need more than was asked for.
#pragma once

#include <vector>

namespace platform {

struct ColumnWidthNeed {
    int asked;  // the width the program asked for
    int needs;  // the least that shows what must not be cut (header, figures)
};

// Each column gets at least what it needs. The room that takes comes from
// columns asked wider than they need, in proportion to what they can spare,
// so that columns that fit `room` as asked still fit it; where the asked
// widths were already wider than the room, only the widening is taken back.
// What rounding leaves over comes from the first columns that can spare it.
std::vector<int> FitColumnWidths(const std::vector<ColumnWidthNeed>& columns, int room);

}  // namespace platform
