#include "items/item_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "items/item_csv.h"
#include "platform/system/file_bytes.h"
#include "platform/system/file_streams.h"
#include "platform/system/path_text.h"
#include "platform/ui/dialog.h"
#include "res/item_csv_texts.h"
#include "res/messages.h"
#include "res/resource.h"

void ItemCommands::AppendRow(const ItemRecord& r) {
    char number[16];
    char texts[kItemTextFieldCount][kItemTextSize];
    const char* row[1 + kItemTextFieldCount] = {number};
    for (int c = 0; c < kItemTextFieldCount; ++c) row[c + 1] = texts[c];
    FormatItemNumber(number, r.number);
    for (int c = 0; c < kItemTextFieldCount; ++c) CopyField(texts[c], sizeof texts[c], r.*kItemTextFields[c]);
    window_.ListAppendRow(IDC_ITEM_LIST, row, 1 + kItemTextFieldCount);
}

void ItemCommands::ClearList() {
    window_.ListDeleteAllItems(IDC_ITEM_LIST);
    if (cleared_) cleared_();
}

int ItemCommands::LoadItemList(std::size_t first) {
    ClearList();
    const bool loaded = store_.Load([this](const ItemRecord& r) { AppendRow(r); }, first);
    if (!loaded) {
        ShowMessage(window_, MessageId::ManagementFileLoadFailed);
        window_.EndDialog(IDCANCEL);
        return -1;
    }
    if (!store_.Loading() && listLoaded_) listLoaded_();
    return 0;
}

bool ItemCommands::LoadMoreItems(std::size_t most, bool wait) {
    if (!store_.Loading()) return false;
    if (store_.LoadMore(most, wait, [this](const ItemRecord& r) { AppendRow(r); })) return true;
    if (listLoaded_) listLoaded_();
    return false;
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
    // The row's record, from the store: the row shows it, and is never read back.
    const std::int32_t index = RecordOfRow(row);
    if (index < 0) return -1;
    const ItemRecord& record = store_.Records()[index];

    ItemRecord& selected = store_.Selected();
    selected.number = record.number;
    for (int c = 0; c < kItemTextFieldCount; ++c)
        CopyField(selected.*kItemTextFields[c], kItemTextSize, record.*kItemTextFields[c]);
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

bool ItemCommands::OpenSelectedItem(ItemDialogMode mode, ItemRecord& answered, std::int32_t* record) {
    const int position = ReadSelectedItem();
    if (position <= 0) return false;
    // The row names its record by its place in the list, never by the number
    // it shows: numbers need not match places (files joined from outside).
    const std::int32_t index = RecordOfRow(position - 1);
    if (index < 0) return false;

    Cdlg_sinki dlg;
    dlg.mode = mode;
    dlg.record = store_.Selected();
    if (dlg.DoModal() != IDOK) return false;
    answered = dlg.record;
    if (record != nullptr) *record = index;
    return true;
}

void ItemCommands::EditSelectedItem() {
    ItemRecord edited{};
    std::int32_t index = -1;
    if (!OpenSelectedItem(ModeEdit, edited, &index)) return;

    store_.Selected() = edited;
    store_.Records()[index] = edited;
    SaveAllItems();
    Reload();
}

void ItemCommands::DeleteSelectedItem() {
    ItemRecord shown{};
    std::int32_t index = -1;
    if (!OpenSelectedItem(ModeDelete, shown, &index)) return;
    // The question names the record the store holds.
    shown = store_.Records()[index];

    char title[kItemTextSize];
    char url[kItemTextSize];
    CopyField(title, sizeof title, shown.title);
    CopyField(url, sizeof url, shown.url);
    char text[1024];
    std::snprintf(text, sizeof text, MessageText(MessageId::ConfirmDeleteItem), shown.number, title, url);
    if (ShowMessage(window_, MessageId::ConfirmDeleteItem, text) != IDOK) return;

    // Only the flag changes: texts edited in the delete dialog are never stored.
    store_.Records()[index].inUse = 0;
    SaveAllItems();
    Reload();
}

void ItemCommands::DeleteAll() {
    if (ShowMessage(window_, MessageId::ConfirmDeleteAll) != IDOK) return;
    if (ShowMessage(window_, MessageId::ConfirmDeleteAllAgain) != IDOK) return;

    const ItemFile::Deletion deletion = store_.DeleteAll();
    if (!deletion.itemFileDeleted) {
        // The items are all still there: the list and the count stay.
        ShowMessage(window_, MessageId::ItemsNotDeleted);
        return;
    }
    ClearList();
    if (deletion.filesLeft.empty()) {
        ShowMessage(window_, MessageId::DeletedAll);
        return;
    }
    std::string text = MessageText(MessageId::DeletedAllButFiles);
    for (const std::string& path : deletion.filesLeft) text += "\r\n" + platform::ShownPath(path);
    ShowMessage(window_, MessageId::DeletedAllButFiles, text.c_str());
}

namespace {
// The failure's text, then the file's path on a line of its own.
void ShowFileMessage(CDialog& window, MessageId id, const std::string& path) {
    const std::string text = std::string(MessageText(id)) + "\r\n" + platform::ShownPath(path);
    ShowMessage(window, id, text.c_str());
}
}  // namespace

void ItemCommands::ImportItems() {
    std::string path;
    if (!window_.AskOpenFileName(ItemCsvText(ItemCsvTextId::ImportCaption), ItemCsvText(ItemCsvTextId::FileFilter),
                                 path))
        return;
    std::string bytes;
    if (!platform::PathExists(path.c_str()) || !platform::ReadFileBytes(path.c_str(), &bytes)) {
        ShowFileMessage(window_, MessageId::ItemsFileNotRead, path);
        return;
    }
    const ItemRecord* registered = store_.Records();
    ItemImportPlan plan = PlanItemImport(bytes, registered, registered != nullptr ? store_.Count() : 0);
    bytes = std::string();  // a large file is not held while the user reads the summary
    if (ShowMessage(window_, MessageId::ConfirmImportItems, ImportSummaryText(plan).c_str()) != IDOK) return;
    if (plan.items.empty()) return;
    if (!store_.AppendRecords(plan.items)) {
        // The file is as it was: the count and the list still match it.
        ShowMessage(window_, MessageId::ItemNotWritten);
        return;
    }
    Reload();
}

void ItemCommands::ExportItems() {
    std::string path;
    if (!window_.AskSaveFileName(ItemCsvText(ItemCsvTextId::ExportCaption), ItemCsvText(ItemCsvTextId::FileFilter),
                                 "KOVANTIS_items.csv", path))
        return;
    const ItemRecord* records = store_.Records();
    const std::string bytes = FormatItemsCsv(records, records != nullptr ? store_.Count() : 0);
    if (!platform::WriteNewFile(path.c_str(), bytes.data(), bytes.size()))
        ShowFileMessage(window_, MessageId::ItemsFileNotWritten, path);
}
