// What a list keeps of the user's view when its rows are loaded again, and
// what a double-click selects. A row is known by its first cell (an item's
// number), the only link from a row back to what it shows.
#pragma once
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/list_rows.h"

namespace platform {

// The view before the rows went away.
struct ListViewBefore {
    std::size_t topRow = 0;  // the first row shown
    std::string topKey;      // its first cell
    std::vector<std::string> selectedKeys;
};

struct ListViewAfter {
    std::size_t topRow = 0;
    std::vector<std::size_t> selected;  // ascending
};

// The same row stays first where it still exists; otherwise the row now at
// its place, or the last one. A list shown from its first row stays so. The
// rows selected before stay selected where they still exist.
ListViewAfter KeepView(const ListRows& rows, const ListViewBefore& before);

// The rows selected once a double-click on `row` (-1: below the rows) is
// done, given those selected before its first click. Inside the selection it
// keeps it; with Ctrl it adds the row; elsewhere the row alone; below the
// rows nothing.
std::set<int> SelectionAfterDoubleClick(const std::set<int>& before, int row, bool ctrl);

}  // namespace platform
