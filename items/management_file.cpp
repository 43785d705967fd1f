// The management file and its in-memory copy: preparing, loading into the
// list, saving all records and appending one.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/cmolvar_dlg.h"
#include "items/item_record.h"
#include "platform/c_stream.h"
#include "platform/memory_block.h"
#include "platform/record_reader.h"
#include "res/messages.h"
#include "res/resource.h"

PrepareResult CmolvarDlg::PrepareManagementFile() {
    if (platform::CStream* f = platform::FOpen(ManagementFilePath, "rb")) {
        platform::FClose(f);
    } else if (!platform::PathExists(ManagementFilePath)) {
        if (platform::CStream* created = platform::FOpen(ManagementFilePath, "wb")) platform::FClose(created);
    }

    platform::CStream* f = platform::FOpen(ManagementFilePath, "rb");
    if (f == nullptr) return PrepareResult::CannotOpen;
    ItemCount = 0;
    // A regular file holds as many whole records as its size says: counted
    // without reading them, which for a large file would take as long as the
    // whole start-up. Anything else is counted record by record.
    const long size = platform::FileSize(ManagementFilePath);
    if (size >= 0) {
        const long records = size / static_cast<long>(kItemRecordSize);
        ItemCount = static_cast<std::int32_t>(std::min<long>(records, INT32_MAX));
    } else {
        ItemRecord record;
        while (ItemCount < INT32_MAX && platform::FRead(&record, kItemRecordSize, 1, f) == 1) ++ItemCount;
    }
    platform::FClose(f);

    if (ItemCount > 0 && LoadItemList() < 0) return PrepareResult::LoadFailed;
    return PrepareResult::Ready;
}

int CmolvarDlg::LoadItemList() {
    ListDeleteAllItems(IDC_ITEM_LIST);
    platform::CStream* f = platform::FOpen(ManagementFilePath, "rb");
    if (f == nullptr) {
        ShowMessage(*this, MessageId::ManagementFileLoadFailed);
        EndDialog(IDCANCEL);
        return -1;
    }
    std::size_t count = ItemCount > 0 ? static_cast<std::size_t>(ItemCount) : 0;
    auto* store = static_cast<ItemRecord*>(platform::AllocateZeroedBlock(count, kItemRecordSize));
    if (store == nullptr) {
        platform::FClose(f);
        ShowMessage(*this, MessageId::ManagementFileLoadFailed);
        EndDialog(IDCANCEL);
        return -1;
    }
    ItemStore = store;

    // Only whole records read from the file are taken: a file cut short from
    // outside gives fewer items, never garbage rows. The file is read on a
    // second thread while the records already read are shown.
    std::size_t read = 0;
    {
        platform::RecordReader reader(f, store, kItemRecordSize, count);
        char number[16];
        char texts[kItemTextFieldCount][kItemTextSize];
        const char* row[1 + kItemTextFieldCount] = {number};
        for (int c = 0; c < kItemTextFieldCount; ++c) row[c + 1] = texts[c];
        for (std::size_t more; (more = reader.WaitForMore(read)) > read; read = more) {
            for (std::size_t i = read; i < more; ++i) {
                const ItemRecord& r = store[i];
                if (r.inUse == 0) continue;
                FormatItemNumber(number, r.number);
                for (int c = 0; c < kItemTextFieldCount; ++c)
                    CopyField(texts[c], sizeof texts[c], r.*kItemTextFields[c]);
                ListAppendRow(IDC_ITEM_LIST, row, 1 + kItemTextFieldCount);
            }
        }
    }
    ItemCount = static_cast<std::int32_t>(read);
    platform::FClose(f);
    return 0;
}

int CmolvarDlg::SaveAllItems() {
    bool ok = false;
    if (platform::CStream* probe = platform::FOpen(ManagementFilePath, "r+b")) {
        platform::FClose(probe);
        std::size_t count = ItemCount > 0 ? static_cast<std::size_t>(ItemCount) : 0;
        const void* records = count ? ItemStore : nullptr;
        // Written beside the file and renamed over it, so that a full disk never
        // costs the items already stored.
        platform::ReplaceFailure failure = platform::ReplaceFailure::None;
        ok = platform::ReplaceFileContents(ManagementFilePath, records, count * kItemRecordSize, &failure);
        // A folder that takes no new file still lets the file itself be written:
        // only the records that changed go in, each in its place.
        if (!ok && failure == platform::ReplaceFailure::FolderRefused)
            ok =
                platform::OverwriteChangedBlocks(ManagementFilePath, records, count * kItemRecordSize, kItemRecordSize);
    }
    if (!ok) {
        ShowMessage(*this, MessageId::ManagementFileWriteOpenFailed);
        EndDialog(IDCANCEL);
        return -1;
    }
    return 0;
}

bool CmolvarDlg::AppendItem(const ItemRecord& record) {
    long before = platform::FileSize(ManagementFilePath);
    // A fragment of a record at the end (never counted) would put the new record
    // out of line: drop the fragment so the record lands on a record boundary.
    const long fragment = before > 0 ? before % static_cast<long>(kItemRecordSize) : 0;
    if (fragment != 0) {
        if (!platform::TruncateFile(ManagementFilePath, before - fragment)) return false;
        before -= fragment;
    }
    platform::CStream* f = platform::FOpen(ManagementFilePath, "ab");
    if (f == nullptr) return false;
    bool ok = platform::FWrite(&record, kItemRecordSize, 1, f) == 1;
    ok = platform::FSync(f) && ok;
    ok = (platform::FClose(f) == 0) && ok;
    if (!ok && before >= 0) platform::TruncateFile(ManagementFilePath, before);
    return ok;
}
