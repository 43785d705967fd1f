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

// While a run is under way the items stay as the run took them.
void CmolvarDlg::OnNewItem() {
    if (!RunUnderWay()) itemCommands_.NewItem();
}

void CmolvarDlg::OnItemListDblClk(NMHDR*, LRESULT* result) {
    *result = 0;
    if (!RunUnderWay()) itemCommands_.EditSelectedItem();
}

// On a row it is the delete command; on the list's empty part (no row
// selected after the click) the window's menu.
void CmolvarDlg::OnItemListRClick(NMHDR*, LRESULT* result) {
    *result = 0;
    if (ListGetFirstSelected(IDC_ITEM_LIST) < 0) {
        ShowWindowMenuAt(0);
        return;
    }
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

void CmolvarDlg::OnItemListLoaded() { listView_.Loaded(std::string(ProgramDir) + kHistoryFileName); }

void CmolvarDlg::OnFirstPicture() {
    listView_.FirstPicture();
    // A start hidden in the tray shows it when the window is brought back.
    if (!settings_.StartsInTray()) ShowStoredDailyTimeWarning();
}
