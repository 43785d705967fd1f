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
    char (ItemRecord::*field)[kItemTextSize];
    std::optional<MessageId> emptyMessage;  // none: an empty text is accepted
    MessageId tooLongMessage;
};

const TextField kTextFields[] = {
    {IDC_ITEM_NAME, &ItemRecord::title, MessageId::ItemNameEmpty, MessageId::ItemNameTooLong},
    {IDC_ITEM_URL, &ItemRecord::url, MessageId::UrlEmpty, MessageId::UrlTooLong},
    {IDC_KEYWORD1, &ItemRecord::keyword1, MessageId::Keyword1Empty, MessageId::Keyword1TooLong},
    {IDC_KEYWORD2, &ItemRecord::keyword2, std::nullopt, MessageId::Keyword2TooLong},
    {IDC_KEYWORD3, &ItemRecord::keyword3, std::nullopt, MessageId::Keyword3TooLong},
};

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
    for (const TextField& f : kTextFields) {
        CopyField(text, sizeof text, record.*f.field);
        SetDlgItemText(f.id, text);
    }
    return TRUE;
}

BOOL Cdlg_sinki::PreTranslateMessage(MSG* msg) {
    if (IsEnterOrEscapeKeyDown(msg)) return FALSE;
    return CDialog::PreTranslateMessage(msg);
}

void Cdlg_sinki::OnOkClicked() {
    char text[kReadBufferSize];
    GetDlgItemText(IDC_ITEM_NUMBER, text, sizeof text);
    record.number = ItemNumberFromText(text);

    for (const TextField& f : kTextFields) {
        GetDlgItemText(f.id, text, sizeof text);
        OneLine(text);
        std::size_t length = std::strlen(text);
        std::optional<MessageId> problem;
        if (length == 0) problem = f.emptyMessage;
        if (length > kMaxTextBytes) problem = f.tooLongMessage;
        if (problem) {
            ShowMessage(*this, *problem);
            return;
        }
        std::memcpy(record.*f.field, text, length + 1);
    }
    OnOK();
}

void Cdlg_sinki::OnCancelClicked() { OnCancel(); }
