// Any file offered for import: every line is counted at most once, each line
// with text beyond the first is counted, every line taken as an item obeys the
// item dialog's rules, and the items written out again read back as the same
// items, none refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "items/item_csv.h"
#include "items/item_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ItemImportPlan plan = PlanItemImport(bytes, nullptr, 0);
    if (ImportSummaryText(plan).empty()) std::abort();
    // The file's lines (CR LF, LF and a lone CR end one), and those after the
    // first with a byte that no line of empty fields holds.
    std::size_t lines = 0, withText = 0;
    bool text = false;
    for (std::size_t i = 0; i < size;) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            i += (c == '\r' && i + 1 < size && bytes[i + 1] == '\n') ? 2 : 1;
            withText += (text && lines > 0) ? 1 : 0;
            ++lines, text = false;
            continue;
        }
        text = text || (c != ',' && c != '"');
        ++i;
    }
    if (size > 0 && bytes.back() != '\r' && bytes.back() != '\n') withText += (text && lines > 0) ? 1 : 0, ++lines;
    const std::size_t counted = plan.items.size() + static_cast<std::size_t>(plan.duplicates) + plan.refused.size();
    if (counted > lines || counted < withText) std::abort();
    for (std::size_t i = 1; i < plan.refused.size(); ++i)
        if (plan.refused[i].line <= plan.refused[i - 1].line) std::abort();
    for (const ItemRecord& item : plan.items) {
        for (int k = 0; k < kItemTextFieldCount; ++k) {
            const char(&field)[kItemTextSize] = item.*kItemTextFields[k];
            if (ItemTextFault(k, std::string_view(field, FieldLength(field)))) std::abort();
        }
    }
    const std::string written = FormatItemsCsv(plan.items.data(), static_cast<std::int32_t>(plan.items.size()));
    const ItemImportPlan again = PlanItemImport(written, nullptr, 0);
    if (again.items.size() != plan.items.size() || !again.refused.empty() || again.duplicates != 0) std::abort();
    for (std::size_t i = 0; i < plan.items.size(); ++i)
        if (std::memcmp(&again.items[i], &plan.items[i], sizeof(ItemRecord)) != 0) std::abort();
    return 0;
}
