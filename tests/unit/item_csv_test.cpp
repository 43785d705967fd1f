// Items as CSV: the bytes written out, the encoding a file is read in, and
// what each kind of line becomes when a file is brought in.
#include "items/item_csv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/codepage932.h"

namespace {

using namespace std::string_literals;
using platform::cp932::FromUtf8;
using platform::cp932::ToUtf8;

// Literals here are UTF-8, while records and exported files hold code page 932 bytes, so Japanese
// text goes through this before it is stored in a record or compared with an export.
std::string S(const std::string& utf8) { return FromUtf8(utf8); }

// Copies the bytes with neither a terminator nor a length check: the field must already be zeroed,
// and the text must be at most kItemTextSize - 1 bytes for a zero to remain after it.
void Put(char (&field)[kItemTextSize], const std::string& sjis) { std::memcpy(field, sjis.data(), sjis.size()); }

// The record starts zeroed, which is what terminates the texts Put copies in. Members not set
// here, such as the number, stay 0, and a keyword left out stays empty.
ItemRecord Item(int inUse, const std::string& title, const std::string& url, const std::string& k1,
                const std::string& k2 = "", const std::string& k3 = "") {
    ItemRecord r{};
    r.inUse = inUse;
    Put(r.title, S(title));
    Put(r.url, S(url));
    Put(r.keyword1, S(k1));
    Put(r.keyword2, S(k2));
    Put(r.keyword3, S(k3));
    return r;
}

const std::string kHeaderUtf8 = "項目名,検索URL,キーワード1,キーワード2,キーワード3";

// An imported item's five texts, as UTF-8.
std::vector<std::string> Texts(const ItemRecord& r) {
    return {ToUtf8(r.title), ToUtf8(r.url), ToUtf8(r.keyword1), ToUtf8(r.keyword2), ToUtf8(r.keyword3)};
}

// Holds a refusal with its reason in UTF-8 and a member-wise ==, so that a whole list can be
// compared with readable literals in one EXPECT_EQ.
struct Refused {
    int line;
    std::string reason;  // UTF-8
    bool operator==(const Refused&) const = default;
};
// Keeps the plan's own order, so comparing the result also checks that refusals come in file
// order.
std::vector<Refused> RefusedOf(const ItemImportPlan& plan) {
    std::vector<Refused> out;
    for (const auto& r : plan.refused) out.push_back({r.line, ToUtf8(r.reason)});
    return out;
}

TEST(ItemCsvExport, WritesTheItemsInUseAsShiftJisLinesQuotedWhereNeeded) {
    std::vector<ItemRecord> records = {
        Item(1, "一番", "http://one.example/", "鍵"),
        Item(0, "消した", "http://gone.example/", "x"),
        Item(1, "a,b", "http://two.example/?q=\"x\"", "k1", "", "改\r\n行"),
    };
    // A field of a damaged record has no terminator: only its 256 bytes count.
    ItemRecord full = Item(1, "", "http://full.example/", "k");
    // Overwrites the whole field, its last byte included. The export is still expected to give 255
    // characters, one less than the field holds, and then go on with the URL.
    std::memset(full.title, 'T', sizeof full.title);
    records.push_back(full);

    // The item not in use leaves no line, and empty keywords still get their commas. Quotes appear
    // only around a text with a comma, a quote or a line break, and an inner quote is doubled:
    // ?q="x" ends in three quotes, two for the inner one and one that closes the field.
    const std::string expected = S(kHeaderUtf8) + "\r\n" + S("一番,http://one.example/,鍵,,\r\n") +
                                 "\"a,b\",\"http://two.example/?q=\"\"x\"\"\",k1,," + S("\"改\r\n行\"") + "\r\n" +
                                 std::string(255, 'T') + ",http://full.example/,k,,\r\n";
    EXPECT_EQ(FormatItemsCsv(records.data(), static_cast<std::int32_t>(records.size())), expected);
    // With no records the header line is still written, and the null array is accepted because the
    // count is 0.
    EXPECT_EQ(FormatItemsCsv(nullptr, 0), S(kHeaderUtf8) + "\r\n");
}

TEST(ItemCsvEncoding, IsToldFromTheBytes) {
    // Only a mark or a well-formed multi-byte sequence makes a file UTF-8; anything else falls
    // back to Shift-JIS, where plain ASCII reads the same. E9 A0 lacks its third byte, C0 AF is a
    // two-byte form of '/', and ED A0 80 would be U+D800. The first case splits its literal
    // because "\xBFabc" would be taken as one long hex escape.
    struct Case {
        const char* name;
        std::string bytes;
        CsvEncoding expected;
    } cases[] = {
        {"byte order mark",
         "\xEF\xBB\xBF"
         "abc",
         CsvEncoding::Utf8Bom},
        {"mark alone", "\xEF\xBB\xBF", CsvEncoding::Utf8Bom},
        {"Japanese in UTF-8", "項目,http://x/", CsvEncoding::Utf8},
        {"a character past the basic plane", "a,\xF0\x9F\x98\x80", CsvEncoding::Utf8},
        {"Japanese in Shift-JIS", S("項目,http://x/"), CsvEncoding::ShiftJis},
        {"half-width kana in Shift-JIS", "\xB1\xB2\xB3", CsvEncoding::ShiftJis},
        {"ASCII only", "a,b,c\r\n", CsvEncoding::ShiftJis},
        {"empty", "", CsvEncoding::ShiftJis},
        {"UTF-8 cut in a character", "\xE9\xA0", CsvEncoding::ShiftJis},
        {"overlong form", "\xC0\xAF", CsvEncoding::ShiftJis},
        {"surrogate", "\xED\xA0\x80", CsvEncoding::ShiftJis},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectCsvEncoding(c.bytes), c.expected) << c.name;
}

// Every kind of line in one Shift-JIS file, against one registered item.
TEST(ItemCsvImport, TakesGoodLinesAndSaysWhyEveryOtherIsRefused) {
    const std::vector<ItemRecord> registered = {
        Item(1, "登録済み", "http://known.example/", "鍵", "k2"),
        Item(0, "削除済み", "http://deleted.example/", "鍵"),
    };
    // The limit counts code page 932 bytes, not characters: 63 wide letters make 126 bytes and
    // pass, while 64 make 128 and are refused, just as 127 and 128 ASCII letters are.
    const std::string a127(127, 'a');
    const std::string a128(128, 'a');
    std::string wide63, wide64;
    for (int i = 0; i < 63; ++i) wide63 += "あ";
    wide64 = wide63 + "あ";
    const std::string file = S(kHeaderUtf8 + "\r\n" +                                   // 1 header
                               "良い,http://good.example/,順位,,\r\n" +                 // 2
                               a127 + ",http://a127.example/," + wide63 + "\r\n" +      // 3 at the limits
                               a128 + ",http://a128.example/,k\r\n" +                   // 4 title too long
                               "t,http://w64.example/,k,," + wide64 + "\r\n" +          // 5 keyword 3 too long
                               "題,,k\r\n" +                                            // 6 no URL
                               "題,http://nokw.example/\r\n" +                          // 7 no keyword 1
                               "\"題,引用\",\"http://q.example/?a=\"\"b\"\"\",k\r\n" +  // 8 quoted
                               "\"改\r\n行\",http://br.example/,k\r\n" +                // 9-10 quote open at 9
                               "\r\n" +                                                 // 11 blank
                               ",,,,\r\n" +                                             // 12 empty cells
                               "別名,http://known.example/,鍵,k2,\r\n" +                // 13 registered
                               "別名,http://deleted.example/,鍵\r\n" +                  // 14 only deleted
                               "再び,http://good.example/,順位,,\n" +                   // 15 earlier line
                               "t,http://six.example/,k,,,,\r\n" +                      // 16 empty sixth
                               "t,http://seven.example/,k,,,x\r" +                      // 17 sixth field
                               "t,\"http://open.example/,k\r\n" +                       // 18 quote left open
                               "next,http://next.example/,k\r\n" +                      // 19 read on its own
                               "t,\"http://eof.example/,k");                            // 20 open at the end
    const ItemImportPlan plan = PlanItemImport(file, registered.data(), 2);

    EXPECT_EQ(plan.encoding, CsvEncoding::ShiftJis);
    std::vector<std::vector<std::string>> items;
    for (const ItemRecord& r : plan.items) {
        EXPECT_EQ(r.inUse, 1);
        items.push_back(Texts(r));
    }
    EXPECT_EQ(items, (std::vector<std::vector<std::string>>{
                         {"良い", "http://good.example/", "順位", "", ""},
                         {a127, "http://a127.example/", wide63, "", ""},
                         {"題,引用", "http://q.example/?a=\"b\"", "k", "", ""},
                         {"行\"", "http://br.example/", "k", "", ""},  // a quote inside a field is text
                         {"別名", "http://deleted.example/", "鍵", "", ""},
                         {"t", "http://six.example/", "k", "", ""},
                         {"next", "http://next.example/", "k", "", ""},
                     }));
    EXPECT_EQ(plan.duplicates, 2);
    EXPECT_EQ(RefusedOf(plan), (std::vector<Refused>{
                                   {4, "項目名は１２７文字以内で入力して下さい。"},
                                   {5, "キーワード３は１２７文字以内で入力して下さい。"},
                                   {6, "ＵＲＬが入力されていません。"},
                                   {7, "キーワード１が入力されていません。"},
                                   {9, "引用符（\"）が閉じられていません。"},
                                   {17, "列が多すぎます（項目名、検索URL、キーワード1～3の5列です）。"},
                                   {18, "引用符（\"）が閉じられていません。"},
                                   {20, "引用符（\"）が閉じられていません。"},
                               }));
}

TEST(ItemCsvImport, ReadsUtf8AndRefusesWhatCodePage932CannotHold) {
    const std::string lines = kHeaderUtf8 + "\n" +                               // 1 header, in UTF-8
                              "日本語,http://jp.example/,検索\n" +               // 2
                              "ok,http://emoji.example/,k,\xF0\x9F\x98\x80\n" +  // 3 keyword 2 past the basic plane
                              "한국어,http://ko.example/,k\n" +                  // 4 title with no code page 932 form
                              "ok,http://e.example/,caf\xC3\xA9\n";              // 5 é: refused, never best-fit to e
    for (const std::string& file : {lines, "\xEF\xBB\xBF" + lines}) {
        const ItemImportPlan plan = PlanItemImport(file, nullptr, 0);
        EXPECT_EQ(plan.encoding, file == lines ? CsvEncoding::Utf8 : CsvEncoding::Utf8Bom);
        ASSERT_EQ(plan.items.size(), 1u);
        EXPECT_EQ(Texts(plan.items[0]), (std::vector<std::string>{"日本語", "http://jp.example/", "検索", "", ""}));
        // The line is refused as a whole for one bad field, even an optional one such as keyword
        // 2, and the reason names the column.
        EXPECT_EQ(RefusedOf(plan), (std::vector<Refused>{
                                       {3, "キーワード２に使えない文字が含まれています。"},
                                       {4, "項目名に使えない文字が含まれています。"},
                                       {5, "キーワード１に使えない文字が含まれています。"},
                                   }));
    }
}

TEST(ItemCsvImport, RefusesShiftJisBytesThatAreNoCharacter) {
    // A lead byte cut off by the comma, an undefined code, a zero byte.
    const std::string file =
        "t\x82,http://a.example/,k\r\n"
        "t,http://b.example/,\x85\x40\r\n"
        "t,http://c.example/,k\r\n"
        "t,http://d.example/,k\0k\r\n"s;
    const ItemImportPlan plan = PlanItemImport(file, nullptr, 0);
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(ToUtf8(plan.items[0].url), "http://c.example/");
    EXPECT_EQ(RefusedOf(plan), (std::vector<Refused>{
                                   {1, "項目名に使えない文字が含まれています。"},
                                   {2, "キーワード１に使えない文字が含まれています。"},
                                   {4, "キーワード１に使えない文字が含まれています。"},
                               }));
}

TEST(ItemCsvImport, HeaderIsSkippedOnlyOnTheFirstLine) {
    const std::string header = S(kHeaderUtf8) + "\r\n";
    EXPECT_TRUE(PlanItemImport(header, nullptr, 0).items.empty());
    EXPECT_TRUE(PlanItemImport(header, nullptr, 0).refused.empty());
    // Further down it is a line like any other: a well-formed item.
    const ItemImportPlan plan = PlanItemImport(S("t,http://a.example/,k\r\n") + header, nullptr, 0);
    // The header's words fill the title, URL and keyword 1 cells, which is all an item needs. The
    // URL cell is not checked for the form of a URL, since 検索URL is accepted there.
    EXPECT_EQ(plan.items.size(), 2u);
}

TEST(ItemCsvImport, WhatIsExportedComesBackUnchanged) {
    // Chosen for what could be lost on the way: a comma and quotes in the title, a comma in the
    // URL, single-byte kana, and an empty keyword between two filled ones.
    const std::vector<ItemRecord> records = {
        Item(1, "題,\"引用\"", "http://a.example/", "鍵", "", "三"),
        Item(1, "ｶﾅ", "http://b.example/?x=1,2", "k1", "k2", "k3"),
    };
    const std::string bytes = FormatItemsCsv(records.data(), 2);
    const ItemImportPlan plan = PlanItemImport(bytes, nullptr, 0);
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_TRUE(plan.refused.empty());
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(Texts(plan.items[i]), Texts(records[i]));
    // Against the same items registered, every line is a duplicate.
    EXPECT_EQ(PlanItemImport(bytes, records.data(), 2).duplicates, 2);
}

TEST(ItemCsvImport, SummaryNamesTheFirstTenRefusedLinesAndCountsTheRest) {
    std::string file = S(kHeaderUtf8) + "\r\n" + "t,http://a.example/,k\r\n";
    for (int i = 0; i < 12; ++i) file += "t,,k\r\n";
    const ItemImportPlan plan = PlanItemImport(file, nullptr, 0);
    std::string expected =
        "Shift-JISのファイルです。\r\n1件を登録します。0件は登録済みのため飛ばします。12件は登録できません。";
    for (int line = 3; line <= 12; ++line)
        expected += "\r\n" + std::to_string(line) + "行目：ＵＲＬが入力されていません。";
    expected += "\r\nほか2件";
    EXPECT_EQ(ToUtf8(ImportSummaryText(plan)), expected);

    // A file with nothing but the mark still gets its encoding named and all three counts as 0,
    // with no lines listed and no closing count.
    ItemImportPlan bom = PlanItemImport("\xEF\xBB\xBF", nullptr, 0);
    EXPECT_EQ(
        ToUtf8(ImportSummaryText(bom)),
        "UTF-8（BOM付き）のファイルです。\r\n0件を登録します。0件は登録済みのため飛ばします。0件は登録できません。");
}

}  // namespace
