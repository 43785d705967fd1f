#include "app/cmolvar_dlg.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/window_places.h"
#include "platform/system/data_folder.h"
#include "platform/system/path_text.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/key_filter.h"
#include "res/messages.h"
#include "res/resource.h"

platform::NamedMutex* SingleInstanceMutex = nullptr;
platform::FolderLock* ProgramDirLock = nullptr;

namespace {
constexpr const char* kMutexName = "KOVANTIS_Quellbarrow_App";

// Copies `a` + `b` into a buffer of kPathBufferSize bytes; false when it does not fit.
bool ComposePath(char (&dest)[kPathBufferSize], const char* a, const char* b) {
    int n = std::snprintf(dest, sizeof dest, "%s%s", a, b);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof dest) {
        dest[0] = '\0';
        return false;
    }
    return true;
}

// The window's timers, whichever part sets them: OnTimer tells them apart by id alone.
constexpr UINT_PTR kTimers[] = {TIMER_TO_TRAY,       TIMER_RUN,        TIMER_REMEMBERED_CELLS, TIMER_SCHEDULE,
                                TIMER_BALLOON_SHOWN, TIMER_LOAD_ITEMS, TIMER_SECOND_START};
constexpr bool TimersDiffer() {
    for (std::size_t i = 0; i < std::size(kTimers); ++i)
        for (std::size_t j = i + 1; j < std::size(kTimers); ++j)
            if (kTimers[i] == kTimers[j]) return false;
    return true;
}
static_assert(TimersDiffer(), "two of the main window's timers share an id");
}  // namespace

CmolvarDlg::CmolvarDlg() : CDialog(IDD_MAIN) { AppIcon = platform::CurrentBackend().LoadAppIcon(32); }

CmolvarDlg::~CmolvarDlg() = default;

BEGIN_ROUTES(CmolvarDlg)
ON_WM_SYSCOMMAND()
ON_WM_INITMENU()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_RUN, OnRun)
ON_BN_CLICKED(IDC_MANUAL, OnManualMode)
ON_BN_CLICKED(IDC_AUTO, OnAutoMode)
ON_BN_CLICKED(IDC_NEW_ITEM, OnNewItem)
ON_BN_CLICKED(IDC_DELETE_ALL, OnDeleteAll)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_STOP, OnStop)
ON_BN_CLICKED(IDC_MENU, OnMenuButton)
ON_NOTIFY(NM_DBLCLK, IDC_ITEM_LIST, OnItemListDblClk)
ON_NOTIFY(NM_RCLICK, IDC_ITEM_LIST, OnItemListRClick)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_ITEM_LIST, OnItemListColumnClick)
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_SEARCH_MAX, OnSearchMax)
ON_EN_KILLFOCUS(IDC_HOUR, OnHourKillFocus)
ON_EN_KILLFOCUS(IDC_MINUTE, OnMinuteKillFocus)
ON_EN_CHANGE(IDC_HOUR, OnHourChange)
ON_EN_CHANGE(IDC_MINUTE, OnMinuteChange)
ON_EN_CHANGE(IDC_RANGE, OnRangeChange)
ON_BN_CLICKED(IDC_START_IN_TRAY, OnStartInTray)
ON_WM_FIRSTPICTURE()
ON_WM_QUERYENDSESSION()
ON_WM_ENDSESSION()
END_ROUTES(CmolvarDlg)

BOOL CmolvarDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AddRunMenuEntries();
    AddStartAtLoginMenuEntry();
    AddAboutMenuEntry();
    AddHistoryMenuEntry();
    SetIcon(AppIcon, true);
    SetIcon(AppIcon, false);

    // One window per login: a second start hands over to the first.
    platform::MutexResult guard = platform::CreateNamedMutex(kMutexName, &SingleInstanceMutex);
    if (guard == platform::MutexResult::AlreadyExists) {
        RefuseSecondInstance(true);
        return FALSE;
    }

    // Bound by name, so a machine without the library gets a message instead
    // of a loader error.
    InternetLibrary = platform::LoadLibraryByName(platform::InternetLibraryName());
    if (InternetLibrary == nullptr) {
        char text[512];
        std::snprintf(text, sizeof text, "%s%s", platform::InternetLibraryName(),
                      MessageText(MessageId::InternetLibraryMissing));
        ShowMessage(*this, MessageId::InternetLibraryMissing, text);
        EndDialog(IDCANCEL);
        return FALSE;
    }

    // Every file the tool keeps lives in one folder: beside the executable, or
    // the user's data folder when the executable lies where no user writes.
    std::string exe = platform::ExecutablePath();
    const std::size_t cut = platform::LastSeparator(exe);
    std::string exeDir = cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
    std::string dir = platform::PrepareDataFolder(exeDir, platform::CurrentDataFolderEnvironment());
    bool pathsFit = dir.size() < sizeof ProgramDir;
    if (pathsFit) {
        std::memcpy(ProgramDir, dir.c_str(), dir.size() + 1);
        pathsFit = ComposePath(SettingsFilePath, ProgramDir, "KOVANTIS.ini") &&
                   ComposePath(ManagementFilePath, ProgramDir, "KOVANTIS.bin");
    }
    if (!pathsFit) {
        // A path that does not fit its buffer would name another file: refuse it
        // as a file that cannot be opened.
        ProgramDir[0] = SettingsFilePath[0] = ManagementFilePath[0] = '\0';
        ShowMessage(*this, MessageId::ManagementFileCannotOpen);
        EndDialog(IDCANCEL);
        return FALSE;
    }

    // The guard above is per login; two logins sharing the folder meet here,
    // before either reads the settings it would write back or touches the
    // item file. A folder that cannot be locked at all is run without it, as
    // the guard is; once the item file is ready the user is told that nothing
    // keeps a second copy out.
    const platform::FolderLockResult folderLock = platform::LockFolder(ProgramDir, "KOVANTIS.lock", &ProgramDirLock);
    if (folderLock == platform::FolderLockResult::HeldElsewhere) {
        RefuseSecondInstance(false);
        return FALSE;
    }
    // With the folder ours, any temporary file in it is left over from a
    // killed write.
    if (ProgramDirLock != nullptr) platform::RemoveTemporaryFiles(ProgramDir);

    LoadRunOptions();
    optionsLoaded_ = true;

    EnableDlgItem(IDC_STOP, false);
    ProgressSetRange(IDC_PROGRESS, 0, 100);
    listView_.SetUp();
    listView_.SetOrder({settings_.ListOrderColumn(), settings_.ListOrderAscending()});
    itemCommands_.SetRowOrder([this](int row) { return listView_.RecordOfRow(row); }, [this] { listView_.Cleared(); });
    RestoreWindowPlace(*this, settings_, WindowPlace::Main);

    switch (PrepareManagementFile()) {
        case PrepareResult::Ready:
            break;
        case PrepareResult::CannotOpen:
            ShowMessage(*this, MessageId::ManagementFileCannotOpen);
            EndDialog(IDCANCEL);
            return FALSE;
        case PrepareResult::LoadFailed:
            return FALSE;
    }
    if (folderLock == platform::FolderLockResult::Unavailable) ShowMessage(*this, MessageId::DataFolderCannotBeLocked);

    tray_.Fill();
    // Automatic mode may start in the tray: the window goes there from a
    // timer, once it is up.
    if (settings_.StartsInTray()) SetTimer(TIMER_TO_TRAY, TIMER_TO_TRAY_MS);
    StartSchedule();
    SetTimer(TIMER_SECOND_START, TIMER_SECOND_START_MS);
    return TRUE;
}

void CmolvarDlg::OnDestroy() {
    StopRunForClose();
    Default();
    SaveAndRelease();
    if (InternetLibrary) {
        platform::FreeLibraryHandle(InternetLibrary);
        InternetLibrary = nullptr;
    }
    listView_.StopRemembering();
    items_.Free();
}

void CmolvarDlg::SaveAndRelease() {
    if (released_) return;
    released_ = true;
    if (optionsLoaded_) SaveRunOptions();
    // Held until everything the program writes at its end is written.
    platform::UnlockFolder(ProgramDirLock);
    ProgramDirLock = nullptr;
    if (SingleInstanceMutex) {
        platform::ReleaseNamedMutex(SingleInstanceMutex);
        platform::CloseNamedMutex(SingleInstanceMutex);
        SingleInstanceMutex = nullptr;
    }
}

BOOL CmolvarDlg::OnQueryEndSession() {
    // Whether or not the session then ends, what the window holds is kept.
    if (optionsLoaded_ && !released_) SaveRunOptions();
    return TRUE;
}

void CmolvarDlg::OnEndSession(bool ending) {
    if (!ending || released_) return;
    StopRunForClose();
    SaveAndRelease();
    tray_.RemoveIcon();
    EndDialog(IDCANCEL);
}

void CmolvarDlg::RefuseSecondInstance(bool askFirst) {
    ShowMessage(*this, MessageId::SecondInstance);
    // Once the message is read: the program the user was looking for appears.
    if (askFirst) platform::KnockOnOwner(kMutexName);
    EndDialog(IDCANCEL);
}

void CmolvarDlg::OnSecondStartTimer() {
    if (platform::TakeKnock(SingleInstanceMutex)) BringWindowForward();
}

void CmolvarDlg::BringWindowForward() {
    if (tray_.BringBack()) {
        ShowStoredDailyTimeWarning();
    } else if (IsIconic() || (Impl() != nullptr && !Impl()->IsWindowVisible())) {
        ShowWindow(SW_SHOWNORMAL);
    }
    SetForegroundWindow();
}

BOOL CmolvarDlg::PreTranslateMessage(MSG* msg) {
    if (msg->controlId == IDC_ITEM_LIST && TakeItemListKey(*msg)) return TRUE;
    if (IsEnterOrEscapeKeyDown(msg)) return FALSE;
    return CDialog::PreTranslateMessage(msg);
}

void CmolvarDlg::OnTimer(UINT_PTR id) {
    if (id == TIMER_TO_TRAY) OnTrayTimer();
    if (id == TIMER_RUN) OnRunTimer();
    if (id == TIMER_REMEMBERED_CELLS) listView_.OnRememberedTimer();
    if (id == TIMER_LOAD_ITEMS) OnLoadItemsTimer();
    if (id == TIMER_SCHEDULE) OnScheduleTimer();
    if (id == TIMER_BALLOON_SHOWN) tray_.OnBalloonShown();
    if (id == TIMER_SECOND_START) OnSecondStartTimer();
    Default();
}
