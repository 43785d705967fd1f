// The main window: a modal dialog on template 102 that lives for the whole run
// of the tool.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/item_list_view.h"
#include "app/item_runs.h"
#include "app/tray.h"
#include "items/item_commands.h"
#include "items/item_dialog.h"
#include "items/item_record.h"
#include "items/item_store.h"
#include "platform/base/clock.h"
#include "platform/base/settings_file.h"
#include "platform/system/executable_path.h"
#include "platform/system/file_deletion.h"
#include "platform/system/instance_guard.h"
#include "platform/system/libraries.h"
#include "platform/ui/dialog.h"
#include "platform/ui/tray_icon.h"
#include "run/daily_schedule.h"
#include "run/item_run.h"
#include "run/rank_moves.h"
#include "search/rank_search.h"
#include "search/source_settings.h"

// Looks whether the daily automatic run is due.
constexpr UINT_PTR TIMER_SCHEDULE = 8;
constexpr UINT TIMER_SCHEDULE_MS = 10000;

constexpr std::size_t kPathBufferSize = 1024;

// Outcomes of PrepareManagementFile.
enum class PrepareResult { Ready, CannotOpen, LoadFailed };

class CmolvarDlg : public CDialog {
    using ThisClass = CmolvarDlg;

public:
    CmolvarDlg();
    ~CmolvarDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Run options and the paths of the files beside the executable.
    std::int32_t RunMode = 0;
    std::int32_t StartInTray = 0;
    std::int32_t SearchToMax = 0;
    std::int32_t SearchRange = 0;
    platform::LibraryHandle InternetLibrary = nullptr;
    char ManagementFilePath[kPathBufferSize] = {};
    char ProgramDir[kPathBufferSize] = {};
    char SettingsFilePath[kPathBufferSize] = {};
    HICON AppIcon = nullptr;

    // The items of the management file, which the window owns: the list, the
    // item commands and the run work on them.
    ItemStore& Items() { return items_; }
    const ItemStore& Items() const { return items_; }

    // Item file and item commands (app/item_handlers.cpp, on items/).
    PrepareResult PrepareManagementFile();
    int LoadItemList();
    int SaveAllItems();
    bool AppendItem(const ItemRecord& record);

    void OnNewItem();
    void OnItemListDblClk(NMHDR* hdr, LRESULT* result);
    void OnItemListRClick(NMHDR* hdr, LRESULT* result);
    void OnDeleteAll();
    void OnImportItems();
    void OnExportItems();
    // The list was loaded: the outcomes of the items' last runs are read
    // from the history, once the window's first picture is on the screen.
    void OnItemListLoaded();
    void OnFirstPicture();

    // Run options and settings file (app/run_options.cpp).
    void ReadSetting(const platform::PrivateProfile& settings, const char* key, char* dest, std::size_t destSize);
    void LoadRunOptions();
    void SaveRunOptions();
    // Where each engine's pages come from ([検索元]), read afresh for each run.
    search::SourceSettings ReadResultSources() const;
    void OnManualMode();
    void OnAutoMode();
    void OnSearchMax();
    void OnHourKillFocus();
    void OnMinuteKillFocus();
    // Warns of an invalid hour, then of an invalid minute; true when both are valid.
    bool CheckDailyTime();

    // The daily automatic run (app/auto_run.cpp).
    void StartSchedule();
    void LoadAutomaticRunRecord(const platform::PrivateProfile& settings);
    void OnScheduleTimer();
    // Starts an automatic run of every item for the day `slotDay`, or of the
    // items to try again (slotDay 0).
    void StartAutomaticRun(std::int32_t slotDay);
    // Tells the automatic run's end: `tally` of the items searched since `start`.
    void FinishAutomaticRun(const RunReport& end, const AutomaticTally& tally, std::int64_t start);
    enum class AutomaticRunResult { Normal, Error, Stopped };
    // Writes 自動実行結果 (and with a day, 自動実行日 first) at once.
    void WriteAutomaticRunResult(AutomaticRunResult result);
    void WriteAutomaticRunDay(std::int32_t day);
    // The schedule's view of the program now.
    ScheduleInput ScheduleInputNow() const;
    // The day of the last automatic run ([詳細] 自動実行日), 0 for none.
    std::int32_t LastAutoRunDay = 0;

    // Run commands (app/run_handlers.cpp, on app/item_runs).
    void OnRun();
    void OnRunAll();
    void OnRunSelected();
    void OnStop();
    void OnRunTimer();
    // What a run starts with: the options as they are now, the sources, the keys.
    ItemRunSettings RunSettingsNow();
    // Armed or running: what changes the items or the run is refused meanwhile.
    bool RunUnderWay() const;
    // The run armed or under way was started by the schedule: nobody may be
    // there, so nothing may prompt (a key lookup passes mayPrompt = false).
    bool RunIsAutomatic() const { return runs_.Automatic(); }
    // Seconds waited between two items of a run ([詳細] 項目間隔).
    std::int32_t ItemInterval = 5;

    // The window's size and the tray icon's messages (app/main_window.cpp, on app/tray).
    void OnSize(UINT type, int cx, int cy);
    void OnMouseMove(UINT flags, CPoint point);
    void OnTrayTimer();

    // Start at login (app/start_at_login.cpp).
    void AddStartAtLoginMenuEntry();
    // Sets the entry's check mark from the system, as the menu opens.
    void ShowStartAtLoginState();
    void OnStartAtLogin();

    // Main window (app/main_window.cpp).
    void AddRunMenuEntries();
    void AddAboutMenuEntry();
    void AddHistoryMenuEntry();
    void OnInitMenu();
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HICON OnQueryDragIcon();

    void OnTimer(UINT_PTR id);
    void OnDestroy();

private:
    DECLARE_ROUTES()

    void RefuseSecondInstance();

    DailySchedule schedule_;
    void FinishRun(const RunReport& end);
    void StopRunForClose();

    // How far start-up got, so that shutdown acts only on what it reached.
    bool optionsLoaded_ = false;
    ItemStore items_;
    ItemCommands itemCommands_{*this, items_, [this] { OnItemListLoaded(); }};
    ItemListView listView_{*this, items_};
    Tray tray_{*this};
    ItemRuns runs_{*this, items_, listView_};
};

// The single-instance guard of the process.
extern platform::NamedMutex* SingleInstanceMutex;
// The lock on the program's folder, held from start-up to the end of shutdown.
extern platform::FolderLock* ProgramDirLock;
