// The window 「順位の推移」: one item's ranks, charted day by day over the
// range the user chose, and the table of its runs, newest first, read from
// the history file; the range can be exported as a file of one line a day.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings.h"
#include "items/item_record.h"
#include "platform/ui/dialog.h"
#include "res/resource.h"
#include "search/rank_history_view.h"

class CHistoryDlg : public CDialog {
    using ThisClass = CHistoryDlg;

public:
    // The item as its list row shows it (Shift-JIS); `historyPath` the file.
    // With `settings`, the window's place is kept in them.
    CHistoryDlg(std::string historyPath, std::string itemNumber, std::string title, std::string url,
                Settings* settings = nullptr);
    BOOL OnInitDialog() override;

    // What the window shows, once it has been opened.
    const ItemHistory& Shown() const { return shown_; }
    HistoryRange Range() const { return range_; }

    void OnRange30Days() { ShowRange(HistoryRange::Days30); }
    void OnRange90Days() { ShowRange(HistoryRange::Days90); }
    void OnRangeYear() { ShowRange(HistoryRange::Year); }
    void OnRangeAll() { ShowRange(HistoryRange::All); }
    void OnExportCsv();
    void OnChartHover(NMHDR* hdr, LRESULT* result);
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();

private:
    DECLARE_ROUTES()
    void ShowRange(HistoryRange range);

    std::string historyPath_;
    std::string itemNumber_, title_, url_;
    Settings* settings_ = nullptr;
    std::int32_t today_ = 0;
    HistoryRange range_ = HistoryRange::Days90;
    ItemHistory shown_;
    int templateClientWidth_ = 0;
};

// Opens the window for the runs of `item`.
void ShowRankHistory(const ItemRecord& item, const std::string& historyPath, Settings* settings = nullptr);
