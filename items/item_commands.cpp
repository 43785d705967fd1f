#include "items/item_commands.h"

#include <cstdio>
#include <cstring>

#include "platform/ui/dialog.h"
#include "res/messages.h"
#include "res/resource.h"

namespace {

// The number read back from a list row names a record of the store only while
// the file has not been changed from outside; anything else addresses nothing.
bool NamesStoredRecord(std::int32_t number, std::int32_t itemCount) {
    return ItemStore != nullptr && number >= 1 && number <= itemCount;
}

}  // namespace

int ItemCommands::LoadItemList() {
    window_.ListDeleteAllItems(IDC_ITEM_LIST);
    char number[16];
    char texts[kItemTextFieldCount][kItemTextSize];
    const char* row[1 + kItemTextFieldCount] = {number};
    for (int c = 0; c < kItemTextFieldCount; ++c) row[c + 1] = texts[c];
    const bool loaded = file_.Load(count_, [&](const ItemRecord& r) {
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
    if (!file_.SaveAll(count_)) {
        ShowMessage(window_, MessageId::ManagementFileWriteOpenFailed);
        window_.EndDialog(IDCANCEL);
        return -1;
    }
    return 0;
}

void ItemCommands::Reload() {
    FreeItemStore();
    LoadItemList();
}

int ItemCommands::ReadSelectedItem() {
    int row = window_.ListGetFirstSelected(IDC_ITEM_LIST);
    if (row < 0) return -1;

    char number[kItemTextSize];
    window_.ListGetItemText(IDC_ITEM_LIST, row, 0, number, sizeof number);
    SelectedItem.number = ItemNumberFromText(number);
    for (int c = 0; c < kItemTextFieldCount; ++c)
        window_.ListGetItemText(IDC_ITEM_LIST, row, c + 1, SelectedItem.*kItemTextFields[c], kItemTextSize);
    SelectedItem.inUse = 1;
    return row + 1;
}

void ItemCommands::NewItem() {
    Cdlg_sinki dlg;
    dlg.mode = ModeNew;
    std::memset(&dlg.record, 0, sizeof dlg.record);
    dlg.record.number = count_ + 1;
    if (dlg.DoModal() != IDOK) return;

    ItemRecord record = dlg.record;
    record.inUse = 1;
    if (!file_.Append(record)) {
        // The file is back at its former length: the count and the list still match it.
        ShowMessage(window_, MessageId::ItemNotWritten);
        return;
    }
    ++count_;
    Reload();
}

bool ItemCommands::OpenSelectedItem(ItemDialogMode mode, ItemRecord& answered) {
    if (ReadSelectedItem() <= 0) return false;
    if (!NamesStoredRecord(SelectedItem.number, count_)) return false;

    Cdlg_sinki dlg;
    dlg.mode = mode;
    dlg.record = SelectedItem;
    if (dlg.DoModal() != IDOK) return false;
    answered = dlg.record;
    return true;
}

void ItemCommands::EditSelectedItem() {
    ItemRecord edited{};
    if (!OpenSelectedItem(ModeEdit, edited)) return;

    SelectedItem = edited;
    if (!NamesStoredRecord(SelectedItem.number, count_)) return;
    ItemStore[SelectedItem.number - 1] = SelectedItem;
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
    if (!NamesStoredRecord(number, count_)) return;
    // Only the flag changes: texts edited in the delete dialog are never stored.
    ItemStore[number - 1].inUse = 0;
    SaveAllItems();
    Reload();
}

void ItemCommands::DeleteAll() {
    if (ShowMessage(window_, MessageId::ConfirmDeleteAll) != IDOK) return;
    if (ShowMessage(window_, MessageId::ConfirmDeleteAllAgain) != IDOK) return;

    window_.ListDeleteAllItems(IDC_ITEM_LIST);
    file_.DeleteAll(count_, folder_);
    // The store keeps its array; with no items it is never read.
    count_ = 0;
    ShowMessage(window_, MessageId::DeletedAll);
}
