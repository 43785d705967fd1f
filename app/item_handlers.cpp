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
    // A start hidden in the tray shows it when the window is brought back.
    if (!settings_.StartsInTray()) ShowStoredDailyTimeWarning();
}

void CmolvarDlg::OnRememberedCellsTimer() {
    // A slice small enough for the window to stay responsive between two.
    constexpr std::size_t kRowsPerSlice = 2000;
    if (!rememberedCells_.WriteSome(*this, IDC_ITEM_LIST, kRowsPerSlice)) KillTimer(TIMER_REMEMBERED_CELLS);
}
