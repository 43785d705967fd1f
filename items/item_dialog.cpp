#include "items/item_dialog.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/base/codepage932.h"
#include "platform/base/decimal.h"
#include "platform/ui/key_filter.h"
#include "res/messages.h"
#include "res/resource.h"
#include "res/screen_texts.h"

using platform::Sjis;

namespace {

// Texts are read into areas of this size, so at most 1023 bytes of a field are seen.
constexpr int kReadBufferSize = 1024;
// The longest text, in Shift-JIS bytes, that fits an item field with room to spare.
constexpr std::size_t kMaxTextBytes = 127;

struct ModeTexts {
    const char* caption;
    const char* okButton;
};

ModeTexts TextsFor(ItemDialogMode mode) {
    switch (mode) {
        case ModeEdit:
            return {ScreenTextUtf8(ScreenText::ItemDialogEditCaption),
                    ScreenTextUtf8(ScreenText::ItemDialogEditButton)};
        case ModeDelete:
            return {ScreenTextUtf8(ScreenText::ItemDialogDeleteCaption),
                    ScreenTextUtf8(ScreenText::ItemDialogDeleteButton)};
        case ModeNew:
        default:
            return {ScreenTextUtf8(ScreenText::ItemDialogNewCaption), ScreenTextUtf8(ScreenText::ItemDialogNewButton)};
    }
}

// The five text fields in the order they are checked, with their messages.
struct TextField {
    int id;
    std::optional<MessageId> emptyMessage;  // none: an empty text is accepted
    MessageId tooLongMessage;
    MessageId lineBreakMessage;
    MessageId badCharacterMessage;
};

// In the order of kItemTextFields.
const TextField kTextFields[kItemTextFieldCount] = {
    {IDC_ITEM_NAME, MessageId::ItemNameEmpty, MessageId::ItemNameTooLong, MessageId::ItemNameLineBreak,
     MessageId::ItemNameBadCharacter},
    {IDC_ITEM_URL, MessageId::UrlEmpty, MessageId::UrlTooLong, MessageId::UrlLineBreak, MessageId::UrlBadCharacter},
    {IDC_KEYWORD1, MessageId::Keyword1Empty, MessageId::Keyword1TooLong, MessageId::Keyword1LineBreak,
     MessageId::Keyword1BadCharacter},
    {IDC_KEYWORD2, std::nullopt, MessageId::Keyword2TooLong, MessageId::Keyword2LineBreak,
     MessageId::Keyword2BadCharacter},
    {IDC_KEYWORD3, std::nullopt, MessageId::Keyword3TooLong, MessageId::Keyword3LineBreak,
     MessageId::Keyword3BadCharacter},
};

// Whether every byte of `text` belongs to a character code page 932 defines.
// A zero byte is none: it would end the stored text.
bool AllCodePage932(std::string_view text) {
    const std::uint16_t* toWide = platform::cp932::SjisToWideTable();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        unsigned code = b;
        if (platform::cp932::IsLeadByte(b)) {
            if (i + 1 == text.size()) return false;
            code = (code << 8) | static_cast<unsigned char>(text[++i]);
        }
        if (toWide[code] == 0) return false;
    }
    return true;
}

// An item's texts are one line each (the history file and the result pages
// know no other): every line break, CR LF, CR or LF, becomes one space.
void OneLine(char* text) {
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (*in == '\r' && in[1] == '\n') ++in;
        *out++ = (*in == '\r' || *in == '\n') ? ' ' : *in;
    }
    *out = '\0';
}

}  // namespace

std::int32_t ItemNumberFromText(const char* text) { return platform::DecimalValue(text); }

std::optional<MessageId> ItemTextFault(int field, std::string_view text) {
    const TextField& f = kTextFields[field];
    if (text.empty()) return f.emptyMessage;
    if (!AllCodePage932(text)) return f.badCharacterMessage;
    if (text.find_first_of("\r\n") != std::string_view::npos) return f.lineBreakMessage;
    if (text.size() > kMaxTextBytes) return f.tooLongMessage;
    return std::nullopt;
}

MessageId ItemTextBadCharacter(int field) { return kTextFields[field].badCharacterMessage; }

Cdlg_sinki::Cdlg_sinki() : CDialog(IDD_ITEM) {}

BEGIN_ROUTES(Cdlg_sinki)
ON_BN_CLICKED(IDOK, OnOkClicked)
ON_BN_CLICKED(IDCANCEL, OnCancelClicked)
END_ROUTES(Cdlg_sinki)

BOOL Cdlg_sinki::OnInitDialog() {
    CDialog::OnInitDialog();

    ModeTexts texts = TextsFor(mode);
    SetWindowText(Sjis(texts.caption));
    SetDlgItemText(IDOK, Sjis(texts.okButton));

    char number[16];
    std::snprintf(number, sizeof number, "%07d", record.number);
    SetDlgItemText(IDC_ITEM_NUMBER, number);

    // A record handed in may come from a damaged file: never read past a field.
    char text[kItemTextSize];
    for (int k = 0; k < kItemTextFieldCount; ++k) {
        CopyField(text, sizeof text, record.*kItemTextFields[k]);
        SetDlgItemText(kTextFields[k].id, text);
        // What is deleted is the stored record: nothing typed could change it.
        if (mode == ModeDelete) SetDlgItemReadOnly(kTextFields[k].id, true);
    }
    return TRUE;
}

BOOL Cdlg_sinki::PreTranslateMessage(MSG* msg) {
    if (IsEnterOrEscapeKeyDown(msg)) return FALSE;
    return CDialog::PreTranslateMessage(msg);
}

void Cdlg_sinki::OnOkClicked() {
    // The record to delete is the one handed in, whatever its texts are.
    if (mode == ModeDelete) {
        OnOK();
        return;
    }
    char text[kReadBufferSize];
    GetDlgItemText(IDC_ITEM_NUMBER, text, sizeof text);
    record.number = ItemNumberFromText(text);

    for (int k = 0; k < kItemTextFieldCount; ++k) {
        GetDlgItemText(kTextFields[k].id, text, sizeof text);
        OneLine(text);
        const std::size_t length = std::strlen(text);
        if (std::optional<MessageId> fault = ItemTextFault(k, std::string_view(text, length))) {
            ShowMessage(*this, *fault);
            return;
        }
        std::memcpy(record.*kItemTextFields[k], text, length + 1);
    }
    OnOK();
}

void Cdlg_sinki::OnCancelClicked() { OnCancel(); }
