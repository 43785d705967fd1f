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

void CmolvarDlg::OnItemListRClick(NMHDR*, LRESULT* result) {
    *result = 0;
    if (!RunUnderWay()) itemCommands_.DeleteSelectedItem();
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
