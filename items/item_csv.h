// Items as CSV, for a spreadsheet: the items in use written out as one line
// each, and a file of such lines read back as new items, every line checked
// by the item dialog's rules first. The file: a header line, then title, URL
// and keywords 1-3 per line, fields quoted when they hold a comma, a double
// quote or a line break. Written in Shift-JIS with CR LF; read in Shift-JIS or
// UTF-8, with or without a byte order mark.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "items/item_record.h"
#include "res/messages.h"

// The header line's fields, joined by commas (Shift-JIS, no line end).
const std::string& ItemCsvHeader();

// The file's bytes for the records in use among `records`, in their order:
// the header, then one line per item, every line ending in CR LF.
std::string FormatItemsCsv(const ItemRecord* records, std::int32_t count);

enum class CsvEncoding { ShiftJis, Utf8, Utf8Bom };
// A byte order mark says UTF-8; so do bytes that are all well-formed UTF-8
// with at least one character beyond ASCII. Anything else is Shift-JIS.
CsvEncoding DetectCsvEncoding(std::string_view bytes);

// What importing a file would do, worked out before anything is written.
struct ItemImportPlan {
    CsvEncoding encoding = CsvEncoding::ShiftJis;
    // The lines to register, in file order, as records in use. Their numbers
    // are given when they are stored.
    std::vector<ItemRecord> items;
    // Lines equal to an item registered or to an earlier line (same URL and
    // keywords), skipped.
    int duplicates = 0;
    struct Refusal {
        int line;            // the line of the file, 1-based
        std::string reason;  // Shift-JIS: the item dialog's message, or why it is no item's line
    };
    std::vector<Refusal> refused;
};

// Reads the file's `bytes` against the `count` records already registered
// (those in use count for duplicates). Blank lines, lines of empty fields and
// a first line equal to the header are passed over; every other line is
// taken, a duplicate or refused (a quoted field never runs past its line).
ItemImportPlan PlanItemImport(std::string_view bytes, const ItemRecord* registered, std::int32_t count);

// The question put to the user before the plan is carried out (Shift-JIS):
// the counts, then the first ten refused lines, then how many more.
std::string ImportSummaryText(const ItemImportPlan& plan);
