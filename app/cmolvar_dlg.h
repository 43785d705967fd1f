// The main window: a modal dialog on template 102 that lives for the whole run
// of the tool.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/item_list_view.h"
#include "app/item_runs.h"
#include "app/settings.h"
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
// Adds the rows of the items read after the first picture, a slice at a time.
constexpr UINT_PTR TIMER_LOAD_ITEMS = 10;
constexpr UINT TIMER_LOAD_ITEMS_MS = 1;
constexpr UINT TIMER_SCHEDULE_MS = 10000;
// How often the window looks whether a second start asked it to come forward.
constexpr UINT_PTR TIMER_SECOND_START = 11;
constexpr UINT TIMER_SECOND_START_MS = 250;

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

    // The paths of the files beside the executable.
    platform::LibraryHandle InternetLibrary = nullptr;
    // The limits of the pages of the runs started from now on (tests shorten them).
    void SetFetchTimeouts(const FetchTimeouts& timeouts) { fetchTimeouts_ = timeouts; }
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
    void OnItemListColumnClick(NMHDR* hdr, LRESULT* result);
    void OnDeleteAll();
    void OnImportItems();
    void OnExportItems();
    // The list was loaded: the outcomes of the items' last runs are read
    // from the history, once the window's first picture is on the screen.
    void OnItemListLoaded();
    void OnFirstPicture();
    // The rows of the records after the first screen, a slice at each turn of
    // the load timer; the caption says so meanwhile.
    void OnLoadItemsTimer();
    // What needs every record waits here until the rest is read.
    void WaitForItems();
    void EndItemLoading();

    // Run options and settings file (app/run_options.cpp, on app/settings).
    // The settings the window owns: the run options, the daily slot, the
    // sources, the windows' places and the automatic run's record.
    const Settings& ProgramSettings() const { return settings_; }
    void LoadRunOptions();
    void SaveRunOptions();
    void OnManualMode();
    void OnAutoMode();
    void OnSearchMax();
    void OnStartInTray();
    void OnHourChange();
    void OnMinuteChange();
    void OnRangeChange();
    void OnHourKillFocus();
    void OnMinuteKillFocus();
    // The automatic mode waits for a valid hour and minute (the tray tip says so).
    bool WaitsForValidDailyTime() const { return settings_.Automatic() && !settings_.DailySlot(); }
    // An invalid time from the settings file is pointed out once, when the
    // window is first seen; never over a start hidden in the tray.
    void ShowStoredDailyTimeWarning();

    // The daily automatic run (app/auto_run.cpp).
    void StartSchedule();
    void OnScheduleTimer();
    // The tray tip from what the program knows now: a run under way, the next
    // automatic run and the last one, or a time that wants looking at.
    void ShowScheduleStateInTip();
    // Starts an automatic run of every item for the day `slotDay`, or of the
    // items to try again (slotDay 0).
    void StartAutomaticRun(std::int32_t slotDay);
    // Tells the automatic run's end: `tally` of the items searched since `start`.
    void FinishAutomaticRun(const RunReport& end, const AutomaticTally& tally, std::int64_t start);
    // Writes 自動実行結果 (and with a day, 自動実行日 first) at once.
    void WriteAutomaticRunResult(AutomaticRunResult result);
    void WriteAutomaticRunDay(std::int32_t day);
    // The schedule's view of the program now.
    ScheduleInput ScheduleInputNow() const;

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
    // 「メニュー」: the window's menu, below the button.
    void OnMenuButton();
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HICON OnQueryDragIcon();

    void OnTimer(UINT_PTR id);
    void OnDestroy();
    // The session ends (logout, shutdown, SIGTERM, SIGHUP, SIGINT): the
    // settings are written as by a close, a run under way stops as 停止 stops
    // it, and the lock, the guard and the tray icon are let go, all before
    // the handler returns, since the process may end right after it.
    BOOL OnQueryEndSession();
    void OnEndSession(bool ending);

private:
    DECLARE_ROUTES()

    // `askFirst`: the guard of this login is taken, and its owner is asked
    // to come forward before this start ends.
    void RefuseSecondInstance(bool askFirst);
    void OnSecondStartTimer();
    // The window back on the screen, in front, whether it was in the tray,
    // minimised or behind others.
    void BringWindowForward();
    // A key pressed in the item list; true when it was a command of the list (app/item_handlers.cpp).
    bool TakeItemListKey(const MSG& key);
    // What outlives the process, written and let go once: the settings, the
    // tray icon, the folder's lock and the single-instance guard.
    void SaveAndRelease();
    bool released_ = false;
    FetchTimeouts fetchTimeouts_;

    DailySchedule schedule_;
    // The last automatic run since the start, for the tray tip.
    bool lastAutoRunKnown_ = false;
    AutomaticTally lastAutoRun_;
    bool lastAutoRunStopped_ = false;
    std::int64_t lastAutoRunStart_ = 0;
    void FinishRun(const RunReport& end);
    void FinishManyItemsRun(const RunReport& end, const AutomaticTally& tally);
    void StopRunForClose();

    Settings settings_;
    bool storedTimeWarningDue_ = false;
    // How far start-up got, so that shutdown acts only on what it reached.
    bool optionsLoaded_ = false;
    ItemStore items_;
    std::string captionBeforeLoading_;  // while the load timer adds rows
    bool loadingCaptionShown_ = false;
    ItemCommands itemCommands_{*this, items_, [this] { OnItemListLoaded(); }};
    ItemListView listView_{*this, items_};
    Tray tray_{*this};
    ItemRuns runs_{*this, items_, listView_};
};

// The single-instance guard of the process.
extern platform::NamedMutex* SingleInstanceMutex;
// The lock on the program's folder, held from start-up to the end of shutdown.
extern platform::FolderLock* ProgramDirLock;
