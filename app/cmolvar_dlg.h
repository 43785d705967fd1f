// The main window: a modal dialog on template 102 that lives for the whole run
// of the tool.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/remembered_cells.h"
#include "app/settings.h"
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

constexpr UINT_PTR TIMER_TO_TRAY = 1;
constexpr UINT TIMER_TO_TRAY_MS = 100;
constexpr UINT_PTR TIMER_RUN = 2;
constexpr UINT TIMER_RUN_MS = 10;
// Writes the remembered cells into the rows, a slice at a time.
constexpr UINT_PTR TIMER_REMEMBERED_CELLS = 7;
constexpr UINT TIMER_REMEMBERED_CELLS_MS = 20;
// Looks whether the daily automatic run is due.
constexpr UINT_PTR TIMER_SCHEDULE = 8;
constexpr UINT TIMER_SCHEDULE_MS = 10000;
// Takes the tray icon away again once an automatic run's balloon has been seen.
constexpr UINT_PTR TIMER_BALLOON_SHOWN = 9;
constexpr UINT TIMER_BALLOON_SHOWN_MS = 15000;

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

    // Counters and the paths of the files beside the executable.
    std::int32_t StopRequested = 0;
    std::int64_t RunDate = 0;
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
    // The list was loaded: the rows' cells of the items' last runs are read
    // from the history, once the window's first picture is on the screen.
    void OnItemListLoaded();
    void OnFirstPicture();
    void OnRememberedCellsTimer();
    int ReadSelectedItem();
    // Reads the selected row and shows it in the item dialog in `mode`; true,
    // with the dialog's record in `answered`, when the user confirmed.
    bool OpenSelectedItem(ItemDialogMode mode, ItemRecord& answered);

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
    // Warns of an invalid hour, then of an invalid minute; true when both are valid.
    bool CheckDailyTime();
    // The automatic mode waits for a valid hour and minute (the tray tip says so).
    bool WaitsForValidDailyTime() const { return settings_.Automatic() && !settings_.DailySlot(); }
    // An invalid time from the settings file is pointed out once, when the
    // window is first seen; never over a start hidden in the tray.
    void ShowStoredDailyTimeWarning();

    // The daily automatic run (app/auto_run.cpp).
    void StartSchedule();
    void OnScheduleTimer();
    // Puts the schedule's waiting for a valid time in the tray tip, or takes it out.
    void ShowScheduleStateInTip();
    // Starts an automatic run of every item for the day `slotDay`, or of the
    // items to try again (slotDay 0).
    void StartAutomaticRun(std::int32_t slotDay);
    void FinishAutomaticRun(const RunReport& end);
    void CountAutomaticItem(const RunReport& itemEnd);
    void OnBalloonShownTimer();
    // Writes 自動実行結果 (and with a day, 自動実行日 first) at once.
    void WriteAutomaticRunResult(AutomaticRunResult result);
    void WriteAutomaticRunDay(std::int32_t day);
    // The schedule's view of the program now.
    ScheduleInput ScheduleInputNow() const;

    // Run commands (app/run_handlers.cpp, on run/item_run).
    void OnRun();
    void OnRunAll();
    void OnRunSelected();
    void OnStop();
    void OnRunTimer();
    // Starts the armed run on its thread; -1 when there is nothing to run.
    int RunRankSearch();
    // Armed or running: what changes the items or the run is refused meanwhile.
    bool RunUnderWay() const;
    // The run armed or under way was started by the schedule: nobody may be
    // there, so nothing may prompt (a key lookup passes mayPrompt = false).
    bool RunIsAutomatic() const { return runAutomatic_; }
    // What the last item searched came to.
    RankSearchOutcome LastRunOutcome;

    // Tray (app/tray.cpp).
    void FillTrayRecord();
    // Puts the icon in the tray and hides the window; the window stays where
    // the desktop has no tray or refuses the icon.
    void HideInTray();
    bool AddTrayIcon();
    void RemoveTrayIcon();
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
    void SetUpItemList();
    // The title and URL columns take what the window has grown by.
    void FitItemColumns(int clientWidth);
    void OnInitMenu();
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

    void RefuseSecondInstance();
    // What outlives the process, written and let go once: the settings, the
    // tray icon, the folder's lock and the single-instance guard.
    void SaveAndRelease();
    bool released_ = false;

    // The run under way (app/run_handlers.cpp).
    enum class RunKind { FirstItem, ManyItems };
    // The run under way was started by the schedule: it asks nothing of
    // anyone and shows no message at its end.
    bool runAutomatic_ = false;
    // The automatic run under way: what its end tells.
    struct AutomaticRun {
        std::int64_t start = 0;
        int items = 0;
        RankMoves moves;
        std::vector<std::int32_t> failed;  // item numbers
        std::string firstProblem;
    };
    AutomaticRun automatic_;
    DailySchedule schedule_;
    bool trayIconPresent_ = false;
    bool trayIconForBalloon_ = false;  // added for an automatic run's balloon alone
    std::vector<RunItem> QueueOfAllRows();
    void ArmRun(RunKind kind, std::vector<RunItem> queue, bool automatic = false);
    void ShowRunReport(const RunReport& report);
    void FinishRun(const RunReport& end);
    void EndRun();
    void StopRunForClose();
    RunKind runKind_ = RunKind::FirstItem;
    bool runArmed_ = false;
    std::vector<RunItem> runQueue_;
    std::unique_ptr<ItemRun> run_;
    std::string runCaption_;
    int runEngineShown_ = -1;
    std::string runTotalBefore_[kEngineCount];
    bool lockedEnabled_[6] = {};

    Settings settings_;
    bool storedTimeWarningDue_ = false;
    bool tipSaysTimeInvalid_ = false;
    std::string tipBeforeTimeInvalid_;
    // How far start-up got, so that shutdown acts only on what it reached.
    bool optionsLoaded_ = false;
    ItemStore items_;
    ItemCommands itemCommands_{*this, items_, [this] { OnItemListLoaded(); }};
    RememberedCells rememberedCells_;
    bool firstPictureShown_ = false;
    bool rememberedCellsWanted_ = false;  // a load waits for the first picture
    int templateClientWidth_ = 0;         // the client width the columns were made for
};

// The single-instance guard of the process.
extern platform::NamedMutex* SingleInstanceMutex;
// The lock on the program's folder, held from start-up to the end of shutdown.
extern platform::FolderLock* ProgramDirLock;
