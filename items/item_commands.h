// The item commands of the main window's list: new item, edit, delete and
// delete all, and filling the list from the item file.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>

#include "items/item_dialog.h"
#include "items/item_record.h"
#include "items/item_store.h"

class CDialog;

class ItemCommands {
public:
    // `window` holds the item list and owns the messages; `store` holds the
    // items the commands work on. Both outlive the commands. `listLoaded`,
    // when given, is called after every load of the list that succeeded (at
    // start-up and after each change): what the layers above add to the rows
    // starts there.
    ItemCommands(CDialog& window, ItemStore& store, std::function<void()> listLoaded = {})
        : window_(window), store_(store), listLoaded_(std::move(listLoaded)) {}

    // Empties the list and fills it with the records in use, their cells 6-9
    // empty. On failure the message is shown and the window ends: -1. With
    // `first`, only the rows of that many records come at once, and the rest
    // by LoadMoreItems.
    int LoadItemList(std::size_t first = static_cast<std::size_t>(-1));
    // Adds the rows of up to `most` more records (with `wait`, waiting for
    // them to be read). True while there is more to load; the list then
    // counts as loaded.
    bool LoadMoreItems(std::size_t most, bool wait);
    // Writes the store over the file. On failure the message is shown and the
    // window ends: -1.
    int SaveAllItems();
    // Adds the record at the end of the file only: the count and the records
    // in memory stay as they are (the new-item command counts it itself).
    bool AppendItem(const ItemRecord& record) { return store_.File().Append(record); }

    // A list whose rows the layers above put in an order of their own: the
    // record a row shows, and the news that the list was emptied (its rows
    // come back in the store's order).
    void SetRowOrder(std::function<std::int32_t(int row)> recordOfRow, std::function<void()> cleared) {
        recordOfRow_ = std::move(recordOfRow);
        cleared_ = std::move(cleared);
    }

    void NewItem();
    void EditSelectedItem();
    void DeleteSelectedItem();
    void DeleteAll();
    // Items in from a CSV file the user chooses, after a summary the user
    // confirms; items out to one.
    void ImportItems();
    void ExportItems();

    // Reads the selected row into the store's selected record; its 1-based
    // position, or -1.
    int ReadSelectedItem();
    // Reads the selected row and shows it in the item dialog in `mode`; true,
    // with the dialog's record in `answered` (and the index of the row's
    // record in the store in *record, when asked), when the user confirmed.
    bool OpenSelectedItem(ItemDialogMode mode, ItemRecord& answered, std::int32_t* record = nullptr);

private:
    // The list again from the file, after the file changed.
    void Reload();
    // Appends the row of a record in use.
    void AppendRow(const ItemRecord& record);
    std::int32_t RecordOfRow(int row) const { return recordOfRow_ ? recordOfRow_(row) : store_.RecordOfRow(row); }
    void ClearList();

    CDialog& window_;
    ItemStore& store_;
    std::function<void()> listLoaded_;
    std::function<std::int32_t(int)> recordOfRow_;
    std::function<void()> cleared_;
};
