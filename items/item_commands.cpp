// The item commands of the main window: new item, edit, delete and delete all.
#include <cstdio>
#include <cstring>

#include "app/cmolvar_dlg.h"
#include "items/item_dialog.h"
#include "items/item_record.h"
#include "platform/system_services.h"
#include "res/messages.h"
#include "res/resource.h"

namespace {

// The number read back from a list row names a record of the store only while
// the file has not been changed from outside; anything else addresses nothing.
bool NamesStoredRecord(std::int32_t number, std::int32_t itemCount) {
    return ItemStore != nullptr && number >= 1 && number <= itemCount;
}

}  // namespace

int CmolvarDlg::ReadSelectedItem() {
    int row = ListGetFirstSelected(IDC_ITEM_LIST);
    if (row < 0) return -1;

    char number[kItemTextSize];
    ListGetItemText(IDC_ITEM_LIST, row, 0, number, sizeof number);
    SelectedItem.number = ItemNumberFromText(number);
    for (int c = 0; c < kItemTextFieldCount; ++c)
        ListGetItemText(IDC_ITEM_LIST, row, c + 1, SelectedItem.*kItemTextFields[c], kItemTextSize);
    SelectedItem.inUse = 1;
    return row + 1;
}

void CmolvarDlg::OnNewItem() {
    Cdlg_sinki dlg;
    dlg.mode = ModeNew;
    std::memset(&dlg.record, 0, sizeof dlg.record);
    dlg.record.number = ItemCount + 1;
    if (dlg.DoModal() != IDOK) return;

    ItemRecord record = dlg.record;
    record.inUse = 1;
    if (!AppendItem(record)) {
        // The file is back at its former length: the count and the list still match it.
        ShowMessage(*this, MessageId::ItemNotWritten);
        return;
    }
    ++ItemCount;
    FreeItemStore();
    LoadItemList();
}

bool CmolvarDlg::OpenSelectedItem(ItemDialogMode mode, ItemRecord& answered) {
    if (ReadSelectedItem() <= 0) return false;
    if (!NamesStoredRecord(SelectedItem.number, ItemCount)) return false;

    Cdlg_sinki dlg;
    dlg.mode = mode;
    dlg.record = SelectedItem;
    if (dlg.DoModal() != IDOK) return false;
    answered = dlg.record;
    return true;
}

void CmolvarDlg::OnItemListDblClk(NMHDR*, LRESULT* result) {
    *result = 0;
    ItemRecord edited{};
    if (!OpenSelectedItem(ModeEdit, edited)) return;

    SelectedItem = edited;
    if (!NamesStoredRecord(SelectedItem.number, ItemCount)) return;
    ItemStore[SelectedItem.number - 1] = SelectedItem;
    SaveAllItems();
    FreeItemStore();
    LoadItemList();
}

void CmolvarDlg::OnItemListRClick(NMHDR*, LRESULT* result) {
    *result = 0;
    ItemRecord shown{};
    if (!OpenSelectedItem(ModeDelete, shown)) return;

    char title[kItemTextSize];
    char url[kItemTextSize];
    CopyField(title, sizeof title, shown.title);
    CopyField(url, sizeof url, shown.url);
    char text[1024];
    std::snprintf(text, sizeof text, MessageText(MessageId::ConfirmDeleteItem), shown.number, title, url);
    if (ShowMessage(*this, MessageId::ConfirmDeleteItem, text) != IDOK) return;

    std::int32_t number = shown.number;
    if (!NamesStoredRecord(number, ItemCount)) return;
    // Only the flag changes: texts edited in the delete dialog are never stored.
    ItemStore[number - 1].inUse = 0;
    SaveAllItems();
    FreeItemStore();
    LoadItemList();
}

void CmolvarDlg::OnDeleteAll() {
    if (ShowMessage(*this, MessageId::ConfirmDeleteAll) != IDOK) return;
    if (ShowMessage(*this, MessageId::ConfirmDeleteAllAgain) != IDOK) return;

    ListDeleteAllItems(IDC_ITEM_LIST);
    platform::DeleteFileByPath(ManagementFilePath);
    char path[2048];
    for (std::int32_t n = 1; n <= ItemCount; ++n) {
        int len = std::snprintf(path, sizeof path, "%s%07d.csv", ProgramDir, n);
        if (len < 0 || static_cast<std::size_t>(len) >= sizeof path) continue;  // would name another file
        platform::DeleteFileByPath(path);
    }
    // The store keeps its array; with no items it is never read.
    ItemCount = 0;
    ShowMessage(*this, MessageId::DeletedAll);
}
