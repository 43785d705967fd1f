// The item commands of the main window's list: new item, edit, delete and
// delete all, and filling the list from the item file.
#pragma once
#include <cstdint>

#include "items/item_dialog.h"
#include "items/item_file.h"
#include "items/item_record.h"

class CDialog;

class ItemCommands {
public:
    // `window` holds the item list and owns the messages; `count` is the
    // number of records in the store; `folder` is where the item's files lie.
    ItemCommands(CDialog& window, ItemFile& file, std::int32_t& count, const char* folder)
        : window_(window), file_(file), count_(count), folder_(folder) {}

    // Empties the list and fills it with the records in use. On failure the
    // message is shown and the window ends: -1.
    int LoadItemList();
    // Writes the store over the file. On failure the message is shown and the
    // window ends: -1.
    int SaveAllItems();
    bool AppendItem(const ItemRecord& record) { return file_.Append(record); }

    void NewItem();
    void EditSelectedItem();
    void DeleteSelectedItem();
    void DeleteAll();

    // Reads the selected row into SelectedItem; its 1-based position, or -1.
    int ReadSelectedItem();
    // Reads the selected row and shows it in the item dialog in `mode`; true,
    // with the dialog's record in `answered`, when the user confirmed.
    bool OpenSelectedItem(ItemDialogMode mode, ItemRecord& answered);

private:
    // The list again from the file, after the file changed.
    void Reload();

    CDialog& window_;
    ItemFile& file_;
    std::int32_t& count_;
    const char* folder_;
};
