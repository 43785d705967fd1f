// Items as CSV: writing the items out, and reading a file of lines as new
// items, checked by the item dialog's rules.
#include "items/item_csv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "items/item_dialog.h"
#include "platform/base/codepage932.h"
#include "res/item_csv_texts.h"

namespace {

constexpr const char* kHeaderUtf8 = "項目名,検索URL,キーワード1,キーワード2,キーワード3";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// How many refused lines the summary names one by one.
constexpr std::size_t kRefusalsShown = 10;

// A field as written: quoted, with its quotes doubled, when it holds a comma,
// a double quote or a line break. None of these bytes is ever the second byte
// of a Shift-JIS character, so a byte-wise look is exact.
void AppendField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// The length of the well-formed UTF-8 sequence at `i` (1 to 4), or 0.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, std::uint32_t* codePoint) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (b < 0x80) {
        *codePoint = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2, cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, cp = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, cp = b & 0x07u;
    } else {
        return 0;
    }
    if (s.size() - i < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    *codePoint = cp;
    return n;
}

// The Shift-JIS form of a UTF-8 text; false when a character has none (or
// the bytes are not UTF-8). No best fit: a character is never silently
// changed into another.
bool Utf8ToSjis(std::string_view in, std::string& out) {
    const std::uint16_t* toSjis = platform::cp932::WideToSjisTable();
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        std::uint32_t cp = 0;
        const std::size_t n = Utf8SequenceAt(in, i, &cp);
        if (n == 0 || cp > 0xFFFF) return false;
        const std::uint16_t code = toSjis[cp];
        if (code == 0) return false;
        if (code >= 0x100) out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
        i += n;
    }
    return true;
}

// One record of the file: its fields as read (quotes undone), the line it
// stands on, and whether a quoted field was still open at the line's end.
struct CsvRecord {
    int line = 0;
    std::vector<std::string> fields;
    bool quoteOpen = false;
};

// Reads the record at `pos` and moves past its line end. CR LF, LF and a
// lone CR all end a line, inside quotes too: a record is one line. A quote
// opens a quoted field only at the field's start; anywhere else it is text.
void ReadRecord(std::string_view b, std::size_t& pos, int& line, CsvRecord& rec) {
    rec.line = line;
    rec.fields.clear();
    rec.quoteOpen = false;
    std::string field;
    bool inQuotes = false;
    bool atFieldStart = true;
    while (pos < b.size()) {
        const char c = b[pos];
        const bool lineEnd = c == '\r' || c == '\n';
        const std::size_t endLength = (c == '\r' && pos + 1 < b.size() && b[pos + 1] == '\n') ? 2 : 1;
        if (inQuotes) {
            if (c == '"') {
                if (pos + 1 < b.size() && b[pos + 1] == '"') {
                    field += '"';
                    pos += 2;
                } else {
                    inQuotes = false;
                    ++pos;
                }
            } else if (lineEnd) {
                // An item's fields hold one line: a quote still open here is a
                // fault of this line alone, and the next line is read on its own.
                pos += endLength;
                ++line;
                rec.quoteOpen = true;
                rec.fields.push_back(std::move(field));
                return;
            } else {
                field += c;
                ++pos;
            }
            continue;
        }
        if (lineEnd) {
            pos += endLength;
            ++line;
            rec.fields.push_back(std::move(field));
            return;
        }
        ++pos;
        if (c == ',') {
            rec.fields.push_back(std::move(field));
            field.clear();
            atFieldStart = true;
            continue;
        }
        if (c == '"' && atFieldStart) {
            inQuotes = true;
        } else {
            field += c;
        }
        atFieldStart = false;
    }
    rec.quoteOpen = inQuotes;
    rec.fields.push_back(std::move(field));
}

bool AllEmpty(const std::vector<std::string>& fields) {
    for (const std::string& f : fields)
        if (!f.empty()) return false;
    return true;
}

// What makes two items the same for an import: the page and what it is
// searched with. The title may differ.
std::string DuplicateKey(std::string_view url, std::string_view k1, std::string_view k2, std::string_view k3) {
    std::string key;
    key.reserve(url.size() + k1.size() + k2.size() + k3.size() + 3);
    key.append(url).append(1, '\0').append(k1).append(1, '\0').append(k2).append(1, '\0').append(k3);
    return key;
}

std::string_view FieldView(const char (&field)[kItemTextSize]) { return {field, FieldLength(field)}; }

const std::vector<std::string>& HeaderFields() {
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> out;
        const std::string& header = ItemCsvHeader();
        std::size_t start = 0;
        for (std::size_t comma; (comma = header.find(',', start)) != std::string::npos; start = comma + 1)
            out.push_back(header.substr(start, comma - start));
        out.push_back(header.substr(start));
        return out;
    }();
    return fields;
}

const char* EncodingName(CsvEncoding encoding) {
    switch (encoding) {
        case CsvEncoding::Utf8:
            return ItemCsvText(ItemCsvTextId::EncodingUtf8);
        case CsvEncoding::Utf8Bom:
            return ItemCsvText(ItemCsvTextId::EncodingUtf8Bom);
        case CsvEncoding::ShiftJis:
        default:
            return ItemCsvText(ItemCsvTextId::EncodingShiftJis);
    }
}

}  // namespace

const std::string& ItemCsvHeader() {
    static const std::string header = platform::cp932::FromUtf8(kHeaderUtf8);
    return header;
}

std::string FormatItemsCsv(const ItemRecord* records, std::int32_t count) {
    std::string out = ItemCsvHeader() + "\r\n";
    for (std::int32_t i = 0; records != nullptr && i < count; ++i) {
        const ItemRecord& r = records[i];
        if (r.inUse == 0) continue;
        for (int k = 0; k < kItemTextFieldCount; ++k) {
            if (k > 0) out += ',';
            AppendField(out, FieldView(r.*kItemTextFields[k]));
        }
        out += "\r\n";
    }
    return out;
}

CsvEncoding DetectCsvEncoding(std::string_view bytes) {
    if (bytes.substr(0, kBom.size()) == kBom) return CsvEncoding::Utf8Bom;
    bool beyondAscii = false;
    for (std::size_t i = 0; i < bytes.size();) {
        std::uint32_t cp = 0;
        const std::size_t n = Utf8SequenceAt(bytes, i, &cp);
        if (n == 0) return CsvEncoding::ShiftJis;
        beyondAscii = beyondAscii || n > 1;
        i += n;
    }
    return beyondAscii ? CsvEncoding::Utf8 : CsvEncoding::ShiftJis;
}

ItemImportPlan PlanItemImport(std::string_view bytes, const ItemRecord* registered, std::int32_t count) {
    ItemImportPlan plan;
    plan.encoding = DetectCsvEncoding(bytes);
    if (plan.encoding == CsvEncoding::Utf8Bom) bytes.remove_prefix(kBom.size());
    const bool utf8 = plan.encoding != CsvEncoding::ShiftJis;

    std::unordered_set<std::string> known;
    for (std::int32_t i = 0; registered != nullptr && i < count; ++i) {
        const ItemRecord& r = registered[i];
        if (r.inUse == 0) continue;
        known.insert(
            DuplicateKey(FieldView(r.url), FieldView(r.keyword1), FieldView(r.keyword2), FieldView(r.keyword3)));
    }

    std::size_t pos = 0;
    int line = 1;
    CsvRecord rec;
    std::string texts[kItemTextFieldCount];
    for (bool first = true; pos < bytes.size(); first = false) {
        ReadRecord(bytes, pos, line, rec);
        // Spreadsheets write trailing empty cells as commas.
        while (rec.fields.size() > static_cast<std::size_t>(kItemTextFieldCount) && rec.fields.back().empty())
            rec.fields.pop_back();
        if (!rec.quoteOpen && AllEmpty(rec.fields)) continue;
        auto refuse = [&](const char* reason) { plan.refused.push_back({rec.line, reason}); };
        if (rec.quoteOpen) {
            refuse(ItemCsvText(ItemCsvTextId::QuoteNotClosed));
            continue;
        }

        // Made Shift-JIS field by field; the first field at fault speaks for
        // the line, as in the item dialog.
        std::optional<MessageId> fault;
        for (int k = 0; k < kItemTextFieldCount; ++k) {
            std::string& text = texts[k];
            text.clear();
            if (static_cast<std::size_t>(k) < rec.fields.size()) {
                if (!utf8) {
                    text = rec.fields[k];
                } else if (!Utf8ToSjis(rec.fields[k], text)) {
                    if (!fault) fault = ItemTextBadCharacter(k);
                    continue;
                }
            }
            if (!fault) fault = ItemTextFault(k, text);
        }
        if (first && rec.fields.size() == HeaderFields().size() &&
            std::equal(texts, texts + kItemTextFieldCount, HeaderFields().begin()))
            continue;
        if (rec.fields.size() > static_cast<std::size_t>(kItemTextFieldCount)) {
            refuse(ItemCsvText(ItemCsvTextId::TooManyColumns));
            continue;
        }
        if (fault) {
            refuse(MessageText(*fault));
            continue;
        }
        if (!known.insert(DuplicateKey(texts[1], texts[2], texts[3], texts[4])).second) {
            ++plan.duplicates;
            continue;
        }
        ItemRecord& item = plan.items.emplace_back();
        std::memset(&item, 0, sizeof item);
        item.inUse = 1;
        // The rules keep every text well inside its field; the bound holds anyway.
        for (int k = 0; k < kItemTextFieldCount; ++k)
            std::memcpy(item.*kItemTextFields[k], texts[k].data(),
                        std::min(texts[k].size(), static_cast<std::size_t>(kItemTextSize - 1)));
    }
    return plan;
}

std::string ImportSummaryText(const ItemImportPlan& plan) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, MessageText(MessageId::ConfirmImportItems), EncodingName(plan.encoding),
                  static_cast<int>(plan.items.size()), plan.duplicates, static_cast<int>(plan.refused.size()));
    std::string text = buffer;
    for (std::size_t i = 0; i < plan.refused.size() && i < kRefusalsShown; ++i) {
        std::snprintf(buffer, sizeof buffer, ItemCsvText(ItemCsvTextId::RefusedLine), plan.refused[i].line,
                      plan.refused[i].reason.c_str());
        text += "\r\n";
        text += buffer;
    }
    if (plan.refused.size() > kRefusalsShown) {
        std::snprintf(buffer, sizeof buffer, ItemCsvText(ItemCsvTextId::MoreRefusedLines),
                      static_cast<int>(plan.refused.size() - kRefusalsShown));
        text += "\r\n";
        text += buffer;
    }
    return text;
}
