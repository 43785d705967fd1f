// The window 「順位の推移」: one item's ranks, charted day by day, and the table
// of its runs, newest first, read from the history file.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "res/resource.h"
#include "search/rank_history_view.h"

class CHistoryDlg : public CDialog {
public:
    // The item as its list row shows it (Shift-JIS); `historyPath` the file.
    CHistoryDlg(std::string historyPath, std::string itemNumber, std::string title, std::string url);
    BOOL OnInitDialog() override;

    // What the window shows, once it has been opened.
    const ItemHistory& Shown() const { return shown_; }

private:
    std::string historyPath_;
    std::string itemNumber_, title_, url_;
    ItemHistory shown_;
};

// Opens the window for the selected row of list `listId` in `owner`, or for
// its first row when none is selected; nothing when the list is empty.
void ShowRankHistory(CDialog& owner, int listId, const std::string& historyPath);
