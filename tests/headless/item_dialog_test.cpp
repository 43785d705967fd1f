// The item dialog on its own: what it shows in each mode, which input it
// refuses, and that only its buttons and close box end it.
#include "items/item_dialog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/codepage932.h"
#include "platform/headless/headless_backend.h"
#include "res/dialog_templates.h"
#include "res/resource.h"

namespace {

using platform::cp932::FromUtf8;
using platform::cp932::ToUtf8;
using platform::headless::HeadlessBackend;
using platform::headless::HeadlessWindow;

// Opens the item dialog without the main window and plays scripted input into it. A test sets the
// mode and the record, queues steps with Then and calls DoModal, which runs the steps and returns
// the button that ended the dialog. What has to be seen while the dialog is open is copied out
// inside a step; the record and the message boxes are checked afterwards. The backend is one
// global pointer, so a test that loops over cases installs a fresh one for each and puts the
// fixture's back at the end.
std::string Ascii(int n) { return std::string(static_cast<std::size_t>(n), 'a'); }
// n double-byte characters (2n Shift-JIS bytes), as UTF-8.
std::string Wide(int n) {
    std::string s;
    // This character takes three bytes in UTF-8 but two in Shift-JIS, so 63 of them make 126 bytes
    // and 64 make 128, either side of the limit of 127.
    for (int i = 0; i < n; ++i) s += "あ";
    return s;
}

// Copies only the converted bytes and no terminator, so the field has to be zero beforehand and
// the text shorter than the field.
void Put(char (&field)[kItemTextSize], const std::string& utf8) {
    std::string s = FromUtf8(utf8);
    std::memcpy(field, s.data(), s.size());
}

class ItemDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetBackend(&ui);
        platform::SetProgramResources(&res::Resources());
    }
    // The pointer is cleared before the member it points to is destroyed.
    void TearDown() override { platform::SetBackend(nullptr); }

    // The first window created, which is the item dialog here. It can still be read after DoModal
    // has returned; null if no window was made.
    HeadlessWindow* Window() const { return ui.all.empty() ? nullptr : ui.all.front(); }
    std::string Text(int id) const { return ToUtf8(Window()->controls.at(id).text); }

    HeadlessBackend ui;
};

TEST_F(ItemDialogTest, EachModeShowsItsCaptionButtonAndTheRecord) {
    struct Case {
        ItemDialogMode mode;
        const char* caption;
        const char* okText;
    };
    const Case cases[] = {
        {ModeNew, "新規作成", "登録"},
        {ModeEdit, "編集", "変更登録"},
        {ModeDelete, "削除", "項目削除"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        HeadlessBackend local;
        platform::SetBackend(&local);
        Cdlg_sinki dlg;
        dlg.mode = c.mode;
        // Keyword 2 is left out between two filled ones, to show that an empty field stays empty
        // and the third keyword does not move up.
        dlg.record.number = 12;
        Put(dlg.record.title, "題名");
        Put(dlg.record.url, "http://a.example/");
        Put(dlg.record.keyword1, "一");
        Put(dlg.record.keyword3, "三");
        std::vector<std::string> seen;
        local.Then([&](HeadlessBackend& b) {
            HeadlessWindow* w = b.Top();
            // The texts are read while the dialog is open. The number 12 is expected as 0000012,
            // padded to seven digits.
            seen = {ToUtf8(w->caption),          ToUtf8(w->GetText(IDOK)),
                    w->GetText(IDC_ITEM_NUMBER), ToUtf8(w->GetText(IDC_ITEM_NAME)),
                    w->GetText(IDC_ITEM_URL),    ToUtf8(w->GetText(IDC_KEYWORD1)),
                    w->GetText(IDC_KEYWORD2),    ToUtf8(w->GetText(IDC_KEYWORD3))};
            b.Click(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(seen, (std::vector<std::string>{c.caption, c.okText, "0000012", "題名", "http://a.example/", "一", "",
                                                  "三"}));
        EXPECT_TRUE(local.messageBoxes.empty());
    }
    // Each local backend is destroyed with its pass of the loop, so the pointer must not be left
    // on the last one.
    platform::SetBackend(&ui);
}

TEST_F(ItemDialogTest, FieldWithoutTerminatorIsShownOnlyUpToItsEnd) {
    Cdlg_sinki dlg;
    dlg.mode = ModeEdit;
    // Every byte is filled, so no terminator is left in the field and the dialog has to stop at
    // the field's end by itself.
    std::memset(dlg.record.title, 'T', sizeof dlg.record.title);
    Put(dlg.record.url, "u");
    ui.Then([](HeadlessBackend& b) { b.Close(); });
    dlg.DoModal();
    EXPECT_EQ(Text(IDC_ITEM_NAME), std::string(255, 'T'));
    EXPECT_EQ(Text(IDC_ITEM_URL), "u");
}

// OK with the five texts typed: accepted (copied into the record, IDOK) or
// refused with exactly one message, the dialog staying open with the input.
TEST_F(ItemDialogTest, OkChecksTheFieldsInOrder) {
    // A row that names no mode runs in ModeNew; only the last one asks for ModeEdit.
    struct Case {
        const char* name;
        std::vector<std::string> texts;  // title, URL, keyword 1..3 (UTF-8)
        const char* message;             // nullptr: accepted
        ItemDialogMode mode = ModeNew;
    };
    const std::string u = "http://a.example/";
    // The limit counts Shift-JIS bytes, not characters: 64 double-byte characters are refused
    // although they are far fewer than 127. Fields are checked from the title down, so the row
    // with a long title, empty URL and keyword 1 and a long keyword 2 reports the title alone. An
    // empty keyword 2 does not end the checks, as a long keyword 3 after it is still refused.
    const Case cases[] = {
        {"all empty", {"", "", "", "", ""}, "項目名が入力されていません。"},
        {"url empty", {"t", "", "k", "", ""}, "ＵＲＬが入力されていません。"},
        {"keyword 1 empty", {"t", u, "", "k2", "k3"}, "キーワード１が入力されていません。"},
        {"keyword 2 empty, keyword 3 filled", {"t", u, "k1", "", "k3"}, nullptr},
        {"only the three required", {"t", u, "k1", "", ""}, nullptr},
        {"spaces are not empty", {" ", " ", " ", "", ""}, nullptr},
        {"127 ascii everywhere", {Ascii(127), Ascii(127), Ascii(127), Ascii(127), Ascii(127)}, nullptr},
        {"title 128 ascii", {Ascii(128), u, "k", "", ""}, "項目名は１２７文字以内で入力して下さい。"},
        {"url 128 ascii", {"t", Ascii(128), "k", "", ""}, "ＵＲＬは１２７文字以内で入力して下さい。"},
        {"keyword 1 128 ascii", {"t", u, Ascii(128), "", ""}, "キーワード１は１２７文字以内で入力して下さい。"},
        {"keyword 2 128 ascii", {"t", u, "k", Ascii(128), ""}, "キーワード２は１２７文字以内で入力して下さい。"},
        {"keyword 3 128 ascii", {"t", u, "k", "", Ascii(128)}, "キーワード３は１２７文字以内で入力して下さい。"},
        {"63 double-byte characters", {Wide(63), u, Wide(63), Wide(63), Wide(63)}, nullptr},
        {"title 64 double-byte", {Wide(64), u, "k", "", ""}, "項目名は１２７文字以内で入力して下さい。"},
        {"keyword 3 64 double-byte", {"t", u, "k", "", Wide(64)}, "キーワード３は１２７文字以内で入力して下さい。"},
        {"longer than the read area", {"t", Ascii(5000), "k", "", ""}, "ＵＲＬは１２７文字以内で入力して下さい。"},
        {"first failure only", {Ascii(128), "", "", Ascii(200), ""}, "項目名は１２７文字以内で入力して下さい。"},
        {"too long after an empty optional",
         {"t", u, "k", "", Wide(100)},
         "キーワード３は１２７文字以内で入力して下さい。"},
        {"edit mode refuses an emptied title", {"", u, "k", "", ""}, "項目名が入力されていません。", ModeEdit},
    };
    // The same order as the texts of a case and as kItemTextFields; the loops below pair them by
    // index.
    const int ids[5] = {IDC_ITEM_NAME, IDC_ITEM_URL, IDC_KEYWORD1, IDC_KEYWORD2, IDC_KEYWORD3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessBackend local;
        platform::SetBackend(&local);
        Cdlg_sinki dlg;
        dlg.mode = c.mode;
        dlg.record.number = 7;
        // Old values are in place so that an accepted case shows they were really replaced by the
        // typed ones.
        Put(dlg.record.title, "old title");
        Put(dlg.record.url, "old url");
        Put(dlg.record.keyword1, "old keyword");
        bool stayedOpen = false;
        std::vector<std::string> left;
        local.Then([&](HeadlessBackend& b) {
            for (int i = 0; i < 5; ++i) b.TypeUtf8(ids[i], c.texts[i]);
            b.Click(IDOK);
            // This has to be noted inside the step, since by the time DoModal returns the dialog
            // has ended in either case.
            stayedOpen = !b.Top()->ended;
            for (int id : ids) left.push_back(ToUtf8(b.Top()->GetText(id)));
            // A refused dialog is still waiting and would not return by itself. The close box ends
            // it, which is why a refusal is expected to give IDCANCEL.
            if (stayedOpen) b.Close();
        });
        int result = dlg.DoModal();
        if (c.message == nullptr) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(local.messageBoxes.empty());
            for (int i = 0; i < kItemTextFieldCount; ++i)
                EXPECT_EQ(ToUtf8(dlg.record.*kItemTextFields[i]), c.texts[i]) << i;
            // The number makes the trip through its text field and back unchanged.
            EXPECT_EQ(dlg.record.number, 7);
        } else {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_EQ(local.messageBoxes.size(), 1u);
            EXPECT_EQ(local.messageBoxes[0].TextUtf8(), c.message);
            EXPECT_EQ(local.messageBoxes[0].CaptionUtf8(), "入力エラー");
            EXPECT_EQ(local.messageBoxes[0].type, MB_OK | MB_ICONWARNING);
            // Shown over the item dialog, not over some other window.
            EXPECT_EQ(local.messageBoxes[0].ownerCaption, local.all.front()->caption);
            // The refused input is kept whole, even the 5000 characters of the overlong URL.
            EXPECT_EQ(left, c.texts);
        }
    }
    platform::SetBackend(&ui);
}

// In the delete mode the fields show the record and take no typing; OK hands
// the record back as it came, even one a damaged file left without a keyword.
TEST_F(ItemDialogTest, DeleteModeShowsTheRecordReadOnlyAndHandsItBackAsItCame) {
    Cdlg_sinki dlg;
    dlg.mode = ModeDelete;
    dlg.record.number = 4;
    dlg.record.inUse = 1;
    Put(dlg.record.title, "stored title");
    Put(dlg.record.url, "stored url");
    // A copy of the whole record for the byte comparison at the end. Its keyword 1 is empty, which
    // OK refuses in the new mode but must let pass here.
    const ItemRecord handedIn = dlg.record;
    const int ids[5] = {IDC_ITEM_NAME, IDC_ITEM_URL, IDC_KEYWORD1, IDC_KEYWORD2, IDC_KEYWORD3};
    std::vector<bool> readOnly;
    std::string nameAfterTyping;
    ui.Then([&](HeadlessBackend& b) {
        // Six fields are looked at, one more than are typed into, because the number field is
        // read-only too.
        for (int id : {IDC_ITEM_NUMBER, IDC_ITEM_NAME, IDC_ITEM_URL, IDC_KEYWORD1, IDC_KEYWORD2, IDC_KEYWORD3})
            readOnly.push_back(b.Top()->controls.at(id).readOnly);
        for (int id : ids) b.TypeUtf8(id, "typed");
        nameAfterTyping = ToUtf8(b.Top()->GetText(IDC_ITEM_NAME));
        b.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(readOnly, std::vector<bool>(6, true));
    EXPECT_EQ(nameAfterTyping, "stored title");
    EXPECT_TRUE(ui.messageBoxes.empty());
    // The comparison covers inUse as well, still 1 after OK: the dialog confirms the deletion but
    // does not mark the record itself.
    EXPECT_EQ(std::memcmp(&dlg.record, &handedIn, sizeof handedIn), 0);
}

TEST_F(ItemDialogTest, OkTakesTheNumberFromTheNumberField) {
    Cdlg_sinki dlg;
    dlg.record.number = 3;
    ui.Then([](HeadlessBackend& b) {
        // The number is set straight into the control, and it replaces the 3 the record came with.
        b.Top()->SetText(IDC_ITEM_NUMBER, "0000012");
        b.TypeUtf8(IDC_ITEM_NAME, "t");
        b.TypeUtf8(IDC_ITEM_URL, "u");
        b.TypeUtf8(IDC_KEYWORD1, "k");
        b.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.record.number, 12);
}

TEST_F(ItemDialogTest, NumberTextGivesItsLeadingDecimalValue) {
    // Reading stops at the first character that is no digit, so 12abc gives 12, and a text with no
    // leading number gives 0. Values beyond 32 bits stop at the nearest end of the range:
    // 99999999999 gives 2147483647.
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"0000012", 12},
        {"0000000", 0},
        {"-000005", -5},
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ItemNumberFromText(c.text), c.value) << c.text;
}

TEST_F(ItemDialogTest, OnlyTheButtonsAndTheCloseBoxEndTheDialog) {
    struct Case {
        const char* name;
        HeadlessBackend::Step end;
    };
    const Case cases[] = {
        {"cancel button", [](HeadlessBackend& b) { b.Click(IDCANCEL); }},
        {"close box", [](HeadlessBackend& b) { b.Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessBackend local;
        platform::SetBackend(&local);
        Cdlg_sinki dlg;
        dlg.mode = ModeEdit;
        Put(dlg.record.title, "t");
        Put(dlg.record.url, "u");
        Put(dlg.record.keyword1, "k");
        local.Then([](HeadlessBackend& b) {
            b.TypeUtf8(IDC_ITEM_NAME, "typed");
            // The two buttons are in the list as well, so Enter on a focused OK or Cancel must not
            // press it.
            for (int id : {IDC_ITEM_NAME, IDC_KEYWORD3, IDOK, IDCANCEL}) {
                b.Key(id, VK_RETURN);
                b.Key(id, VK_ESCAPE);
            }
        });
        // A step of its own, so the dialog is looked at after the keys of the step before have
        // been dealt with.
        local.Then([](HeadlessBackend& b) { EXPECT_FALSE(b.Top()->ended); });
        local.Then(c.end);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_FALSE(local.scriptExhausted);
        EXPECT_TRUE(local.messageBoxes.empty());
        // The keys reached the focused control instead of the dialog keys.
        EXPECT_EQ(local.all.front()->keysDelivered.size(), 8u);
        // The typed title is dropped with the dialog; the record changes only through OK.
        EXPECT_EQ(ToUtf8(dlg.record.title), "t");
    }
    platform::SetBackend(&ui);
}

}  // namespace
