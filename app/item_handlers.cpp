// The main window's item handlers: the item file and the item commands,
// connected to the list and the buttons.
#include "app/cmolvar_dlg.h"
#include "res/resource.h"

PrepareResult CmolvarDlg::PrepareManagementFile() {
    items_.SetPaths(ManagementFilePath, ProgramDir);
    if (!items_.Open()) return PrepareResult::CannotOpen;
    if (items_.Count() > 0 && LoadItemList() < 0) return PrepareResult::LoadFailed;
    return PrepareResult::Ready;
}

int CmolvarDlg::LoadItemList() { return itemCommands_.LoadItemList(); }
int CmolvarDlg::SaveAllItems() { return itemCommands_.SaveAllItems(); }
bool CmolvarDlg::AppendItem(const ItemRecord& record) { return itemCommands_.AppendItem(record); }
int CmolvarDlg::ReadSelectedItem() { return itemCommands_.ReadSelectedItem(); }
bool CmolvarDlg::OpenSelectedItem(ItemDialogMode mode, ItemRecord& answered) {
    return itemCommands_.OpenSelectedItem(mode, answered);
}

// While a run is under way the items stay as the run took them.
void CmolvarDlg::OnNewItem() {
    if (!RunUnderWay()) itemCommands_.NewItem();
}

void CmolvarDlg::OnItemListDblClk(NMHDR*, LRESULT* result) {
    *result = 0;
    if (!RunUnderWay()) itemCommands_.EditSelectedItem();
}

void CmolvarDlg::OnItemListRClick(NMHDR*, LRESULT* result) {
    *result = 0;
    if (!RunUnderWay()) itemCommands_.DeleteSelectedItem();
}

// The list's keys: Enter opens the item the arrows came to (they select it),
// Delete asks to delete it, and the Menu key or Shift+F10 opens the window's
// menu, as the mouse's double-click, right-click and the surface's menu do.
bool CmolvarDlg::TakeItemListKey(const MSG& key) {
    const bool down = key.message == WM_KEYDOWN || key.message == WM_SYSKEYDOWN;
    if (!down) return false;
    if (key.wParam == VK_APPS || (key.wParam == VK_F10 && key.shift)) {
        ShowWindowMenu();
        return true;
    }
    if (key.message != WM_KEYDOWN || (key.wParam != VK_RETURN && key.wParam != VK_DELETE)) return false;
    if (!RunUnderWay()) {
        if (key.wParam == VK_RETURN)
            itemCommands_.EditSelectedItem();
        else
            itemCommands_.DeleteSelectedItem();
    }
    return true;
}

void CmolvarDlg::OnDeleteAll() {
    if (!RunUnderWay()) itemCommands_.DeleteAll();
}

void CmolvarDlg::OnImportItems() {
    if (!RunUnderWay()) itemCommands_.ImportItems();
}

void CmolvarDlg::OnExportItems() {
    if (!RunUnderWay()) itemCommands_.ExportItems();
}

void CmolvarDlg::OnItemListLoaded() {
    rememberedCellsWanted_ = true;
    if (!firstPictureShown_) {
        // The rows' figures are not worth holding up the first picture for.
        rememberedCells_.Stop();
        return;
    }
    rememberedCellsWanted_ = false;
    std::vector<HistoryItemKey> keys;
    for (int row = 0;; ++row) {
        const std::int32_t record = items_.RecordOfRow(row);
        if (record < 0) break;
        keys.push_back(HistoryKeyOf(items_.Records()[record]));
    }
    rememberedCells_.Start(std::string(ProgramDir) + kHistoryFileName, std::move(keys));
    SetTimer(TIMER_REMEMBERED_CELLS, TIMER_REMEMBERED_CELLS_MS);
}

void CmolvarDlg::OnFirstPicture() {
    firstPictureShown_ = true;
    if (rememberedCellsWanted_) OnItemListLoaded();
}

void CmolvarDlg::OnRememberedCellsTimer() {
    // A slice small enough for the window to stay responsive between two.
    constexpr std::size_t kRowsPerSlice = 2000;
    if (!rememberedCells_.WriteSome(*this, IDC_ITEM_LIST, kRowsPerSlice)) KillTimer(TIMER_REMEMBERED_CELLS);
}
