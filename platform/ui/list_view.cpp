#include "platform/ui/list_view.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace platform {

ListViewAfter KeepView(const ListRows& rows, const ListViewBefore& before) {
    ListViewAfter after;
    if (rows.Empty()) return after;
    const bool findTop = before.topRow > 0;
    if (!findTop && before.selectedKeys.empty()) return after;
    const std::unordered_set<std::string_view> selected(before.selectedKeys.begin(), before.selectedKeys.end());
    bool topFound = false;
    for (std::size_t r = 0; r < rows.Size(); ++r) {
        const std::string_view key = rows.Get(r, 0);
        if (findTop && !topFound && key == before.topKey) {
            after.topRow = r;
            topFound = true;
        }
        if (!selected.empty() && selected.count(key) != 0) after.selected.push_back(r);
    }
    if (findTop && !topFound) after.topRow = std::min(before.topRow, rows.Size() - 1);
    return after;
}

std::set<int> SelectionAfterDoubleClick(const std::set<int>& before, int row, bool ctrl) {
    if (row < 0) return {};
    if (ctrl) {
        std::set<int> after = before;
        after.insert(row);
        return after;
    }
    if (before.count(row) != 0) return before;
    return {row};
}

}  // namespace platform
