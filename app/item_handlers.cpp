// The main window's item handlers: the item file and the item commands,
// connected to the list and the buttons.
#include <cstdio>

#include "app/cmolvar_dlg.h"
#include "res/resource.h"
#include "res/screen_texts.h"

namespace {

// A file of up to this many records is read whole before the first picture:
// a few milliseconds, less than a caption saying so would stay up.
constexpr std::int32_t kRecordsReadAtOnce = 5000;
// More than a first screen of rows on any display: the rest of a longer file
// is read after the first picture.
constexpr std::size_t kFirstScreenRecords = 200;
// Records whose rows one turn of the load timer adds: the window stays
// responsive between two.
constexpr std::size_t kRecordsPerSlice = 10000;

}  // namespace

PrepareResult CmolvarDlg::PrepareManagementFile() {
    items_.SetPaths(ManagementFilePath, ProgramDir);
    if (!items_.Open()) return PrepareResult::CannotOpen;
    const std::size_t first = items_.Count() > kRecordsReadAtOnce ? kFirstScreenRecords : static_cast<std::size_t>(-1);
    if (items_.Count() > 0 && itemCommands_.LoadItemList(first) < 0) return PrepareResult::LoadFailed;
    return PrepareResult::Ready;
}

void CmolvarDlg::OnLoadItemsTimer() {
    if (!itemCommands_.LoadMoreItems(kRecordsPerSlice, false)) EndItemLoading();
}

void CmolvarDlg::WaitForItems() {
    if (!items_.Loading()) return;
    itemCommands_.LoadMoreItems(static_cast<std::size_t>(-1), true);
    EndItemLoading();
}

void CmolvarDlg::EndItemLoading() {
    KillTimer(TIMER_LOAD_ITEMS);
    if (!loadingCaptionShown_) return;
    loadingCaptionShown_ = false;
    SetWindowText(captionBeforeLoading_.c_str());
}

int CmolvarDlg::LoadItemList() { return itemCommands_.LoadItemList(); }
int CmolvarDlg::SaveAllItems() { return itemCommands_.SaveAllItems(); }
bool CmolvarDlg::AppendItem(const ItemRecord& record) { return itemCommands_.AppendItem(record); }

// While a run is under way the items stay as the run took them. Each
// command works on every record: it waits for them all to be read.
void CmolvarDlg::OnNewItem() {
    if (RunUnderWay()) return;
    WaitForItems();
    itemCommands_.NewItem();
}

void CmolvarDlg::OnItemListDblClk(NMHDR*, LRESULT* result) {
    *result = 0;
    if (RunUnderWay()) return;
    WaitForItems();
    itemCommands_.EditSelectedItem();
}

// On a row it is the delete command; on the list's empty part (no row
// selected after the click) the window's menu.
void CmolvarDlg::OnItemListRClick(NMHDR*, LRESULT* result) {
    *result = 0;
    if (ListGetFirstSelected(IDC_ITEM_LIST) < 0) {
        ShowWindowMenuAt(0);
        return;
    }
    if (RunUnderWay()) return;
    WaitForItems();
    itemCommands_.DeleteSelectedItem();
}

// A heading's click sorts the rows; the store and what 実行 searches stay.
// Rows a run is writing keep their places until it ends.
void CmolvarDlg::OnItemListColumnClick(NMHDR* hdr, LRESULT* result) {
    *result = 0;
    if (RunUnderWay()) return;
    const auto* note = reinterpret_cast<const NMLISTVIEW*>(hdr);
    const ItemListOrder order = listView_.ClickColumn(note->iSubItem);
    settings_.SetListOrder(order.column, order.ascending);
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
    if (RunUnderWay()) return;
    WaitForItems();
    itemCommands_.DeleteAll();
}

void CmolvarDlg::OnImportItems() {
    if (RunUnderWay()) return;
    WaitForItems();
    itemCommands_.ImportItems();
}

void CmolvarDlg::OnExportItems() {
    if (RunUnderWay()) return;
    WaitForItems();
    itemCommands_.ExportItems();
}

void CmolvarDlg::OnItemListLoaded() { listView_.Loaded(std::string(ProgramDir) + kHistoryFileName); }

void CmolvarDlg::OnFirstPicture() {
    listView_.FirstPicture();
    if (items_.Loading()) {
        // The rest of the rows come now, the caption saying so until they are all there.
        captionBeforeLoading_ = Impl() ? Impl()->GetCaption() : std::string();
        char caption[1024];
        std::snprintf(caption, sizeof caption, ScreenTextSjis(ScreenText::ItemsLoadingCaption),
                      captionBeforeLoading_.c_str());
        SetWindowText(caption);
        loadingCaptionShown_ = true;
        SetTimer(TIMER_LOAD_ITEMS, TIMER_LOAD_ITEMS_MS);
    }
    // A start hidden in the tray shows it when the window is brought back.
    if (!settings_.StartsInTray()) ShowStoredDailyTimeWarning();
}
