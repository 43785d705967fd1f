#include "items/item_commands.h"

#include <cstdio>
#include <cstring>

#include "platform/ui/dialog.h"
#include "res/messages.h"
#include "res/resource.h"

int ItemCommands::LoadItemList() {
    window_.ListDeleteAllItems(IDC_ITEM_LIST);
    char number[16];
    char texts[kItemTextFieldCount][kItemTextSize];
    const char* row[1 + kItemTextFieldCount] = {number};
    for (int c = 0; c < kItemTextFieldCount; ++c) row[c + 1] = texts[c];
    const bool loaded = store_.Load([&](const ItemRecord& r) {
        FormatItemNumber(number, r.number);
        for (int c = 0; c < kItemTextFieldCount; ++c) CopyField(texts[c], sizeof texts[c], r.*kItemTextFields[c]);
        window_.ListAppendRow(IDC_ITEM_LIST, row, 1 + kItemTextFieldCount);
    });
    if (!loaded) {
        ShowMessage(window_, MessageId::ManagementFileLoadFailed);
        window_.EndDialog(IDCANCEL);
        return -1;
    }
    return 0;
}

int ItemCommands::SaveAllItems() {
    if (!store_.SaveAll()) {
        ShowMessage(window_, MessageId::ManagementFileWriteOpenFailed);
        window_.EndDialog(IDCANCEL);
        return -1;
    }
    return 0;
}

void ItemCommands::Reload() {
    store_.Free();
    LoadItemList();
}

int ItemCommands::ReadSelectedItem() {
    int row = window_.ListGetFirstSelected(IDC_ITEM_LIST);
    if (row < 0) return -1;

    ItemRecord& selected = store_.Selected();
    char number[kItemTextSize];
    window_.ListGetItemText(IDC_ITEM_LIST, row, 0, number, sizeof number);
    selected.number = ItemNumberFromText(number);
    for (int c = 0; c < kItemTextFieldCount; ++c)
        window_.ListGetItemText(IDC_ITEM_LIST, row, c + 1, selected.*kItemTextFields[c], kItemTextSize);
    selected.inUse = 1;
    return row + 1;
}

void ItemCommands::NewItem() {
    Cdlg_sinki dlg;
    dlg.mode = ModeNew;
    std::memset(&dlg.record, 0, sizeof dlg.record);
    dlg.record.number = store_.Count() + 1;
    if (dlg.DoModal() != IDOK) return;

    ItemRecord record = dlg.record;
    record.inUse = 1;
    if (!store_.Append(record)) {
        // The file is back at its former length: the count and the list still match it.
        ShowMessage(window_, MessageId::ItemNotWritten);
        return;
    }
    Reload();
}

bool ItemCommands::OpenSelectedItem(ItemDialogMode mode, ItemRecord& answered) {
    if (ReadSelectedItem() <= 0) return false;
    // The number read back from a list row names a record of the store only
    // while the file has not been changed from outside; anything else
    // addresses nothing.
    if (!store_.HoldsNumber(store_.Selected().number)) return false;

    Cdlg_sinki dlg;
    dlg.mode = mode;
    dlg.record = store_.Selected();
    if (dlg.DoModal() != IDOK) return false;
    answered = dlg.record;
    return true;
}

void ItemCommands::EditSelectedItem() {
    ItemRecord edited{};
    if (!OpenSelectedItem(ModeEdit, edited)) return;

    ItemRecord& selected = store_.Selected();
    selected = edited;
    if (!store_.HoldsNumber(selected.number)) return;
    store_.ByNumber(selected.number) = selected;
    SaveAllItems();
    Reload();
}

void ItemCommands::DeleteSelectedItem() {
    ItemRecord shown{};
    if (!OpenSelectedItem(ModeDelete, shown)) return;

    char title[kItemTextSize];
    char url[kItemTextSize];
    CopyField(title, sizeof title, shown.title);
    CopyField(url, sizeof url, shown.url);
    char text[1024];
    std::snprintf(text, sizeof text, MessageText(MessageId::ConfirmDeleteItem), shown.number, title, url);
    if (ShowMessage(window_, MessageId::ConfirmDeleteItem, text) != IDOK) return;

    std::int32_t number = shown.number;
    if (!store_.HoldsNumber(number)) return;
    // Only the flag changes: texts edited in the delete dialog are never stored.
    store_.ByNumber(number).inUse = 0;
    SaveAllItems();
    Reload();
}

void ItemCommands::DeleteAll() {
    if (ShowMessage(window_, MessageId::ConfirmDeleteAll) != IDOK) return;
    if (ShowMessage(window_, MessageId::ConfirmDeleteAllAgain) != IDOK) return;

    window_.ListDeleteAllItems(IDC_ITEM_LIST);
    // The store keeps its array; with no items it is never read.
    store_.DeleteAll();
    ShowMessage(window_, MessageId::DeletedAll);
}
