// The main window: a modal dialog on template 102 that lives for the whole run
// of the tool.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/remembered_cells.h"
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
// How often the window looks whether a second start asked it to come forward.
constexpr UINT_PTR TIMER_SECOND_START = 10;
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

    // Run options, counters and the paths of the files beside the executable.
    std::int32_t RunMode = 0;
    std::int32_t StartInTray = 0;
    std::int32_t SearchToMax = 0;
    std::int32_t SearchRange = 0;
    std::int32_t StopRequested = 0;
    std::int64_t RunDate = 0;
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

    // The daily automatic run (app/auto_run.cpp).
    void StartSchedule();
    void LoadAutomaticRunRecord(const platform::PrivateProfile& settings);
    void OnScheduleTimer();
    // Starts an automatic run of every item for the day `slotDay`, or of the
    // items to try again (slotDay 0).
    void StartAutomaticRun(std::int32_t slotDay);
    void FinishAutomaticRun(const RunReport& end);
    void CountAutomaticItem(const RunReport& itemEnd);
    void OnBalloonShownTimer();
    enum class AutomaticRunResult { Normal, Error, Stopped };
    // Writes 自動実行結果 (and with a day, 自動実行日 first) at once.
    void WriteAutomaticRunResult(AutomaticRunResult result);
    void WriteAutomaticRunDay(std::int32_t day);
    // The schedule's view of the program now.
    ScheduleInput ScheduleInputNow() const;
    // The day of the last automatic run ([詳細] 自動実行日), 0 for none.
    std::int32_t LastAutoRunDay = 0;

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
    // What the last item searched came to.
    RankSearchOutcome LastRunOutcome;
    // Seconds waited between two items of a run ([詳細] 項目間隔).
    std::int32_t ItemInterval = 5;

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

private:
    DECLARE_ROUTES()

    // `askFirst`: the guard of this login is taken, and its owner is asked
    // to come forward before this start ends.
    // A key pressed in the item list; true when it was a command of the list (app/item_handlers.cpp).
    bool TakeItemListKey(const MSG& key);
    void RefuseSecondInstance(bool askFirst);
    void OnSecondStartTimer();
    // The window back on the screen, in front, whether it was in the tray,
    // minimised or behind others.
    void BringWindowForward();

    // The run under way (app/run_handlers.cpp).
    enum class RunKind { FirstItem, ManyItems };
    // The run under way was started by the schedule: it asks nothing of
    // anyone and shows no message at its end.
    bool runAutomatic_ = false;
    FetchTimeouts fetchTimeouts_;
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
