// A list whose rows the program keeps itself: the list asks for the cells of
// the rows it shows, and only for those, so that a table of half a million
// rows costs the window no more than the rows on the screen.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class ListRowSource {
public:
    virtual ~ListRowSource() = default;
    virtual std::size_t RowCount() const = 0;
    // Shift-JIS; empty outside the rows or columns.
    virtual std::string Cell(std::size_t row, int col) const = 0;
    // Texts that stand for a column's cells when its width is fitted to the
    // figures in it: every text of a different width that the column holds
    // (the list does not read every cell of a long table to learn them).
    virtual std::vector<std::string> WidthSamples(int col) const = 0;
};

}  // namespace platform
