// The texts of bringing items in from a CSV file and taking them out: the
// names of the file's encodings, the pieces of the import summary, why a line
// cannot be read as an item, and the file choosers' words. In one table; call
// sites name an entry. Entries marked as a format are printf formats the
// caller completes.
#pragma once

enum class ItemCsvTextId {
    EncodingShiftJis,
    EncodingUtf8,
    EncodingUtf8Bom,
    RefusedLine,       // a format: the line's number, why it was refused
    MoreRefusedLines,  // a format: how many refused lines were left out
    TooManyColumns,    // a line with a sixth field that is not empty
    QuoteNotClosed,    // a quoted field still open at the end of its line
    ImportCaption,     // the choosers' captions
    ExportCaption,
    FileFilter,  // "description|patterns" pairs joined by '|'
};

// The entry's text as written in the table (UTF-8).
const char* ItemCsvTextUtf8(ItemCsvTextId id);

// The entry's text in Shift-JIS, as the program shows it.
const char* ItemCsvText(ItemCsvTextId id);
