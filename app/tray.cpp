// Tray icon and hiding: a minimised window leaves the taskbar for the tray, and
// a double-click on the icon, reported as the window's own mouse-move message,
// brings it back.
#include "app/tray.h"

#include <cstring>

#include "app/cmolvar_dlg.h"

platform::TrayIconRecord TrayRecord;

namespace {
constexpr UINT kTrayIconId = 1;
constexpr int kTrayIconSize = 16;
constexpr char kTrayTip[] = "Kovantis";

}  // namespace

void CmolvarDlg::FillTrayRecord() {
    TrayRecord = platform::TrayIconRecord{};
    TrayRecord.ownerWindow = static_cast<CDialog*>(this);
    TrayRecord.iconId = kTrayIconId;
    TrayRecord.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    TrayRecord.callbackMessage = WM_MOUSEMOVE;
    TrayRecord.icon = platform::CurrentBackend().LoadAppIcon(kTrayIconSize);
    static_assert(sizeof kTrayTip <= sizeof TrayRecord.tip);
    std::memcpy(TrayRecord.tip, kTrayTip, sizeof kTrayTip);
}

bool CmolvarDlg::AddTrayIcon() {
    if (Impl() == nullptr) return false;
    // The desktop may have taken the icon away meanwhile: asked, not assumed.
    if (trayIconPresent_ && Impl()->TrayNotify(NIM_MODIFY, TrayRecord)) return true;
    trayIconPresent_ = false;
    if (!Impl()->TrayAvailable() || !Impl()->TrayNotify(NIM_ADD, TrayRecord)) return false;
    trayIconPresent_ = true;
    return true;
}

void CmolvarDlg::RemoveTrayIcon() {
    if (Impl() != nullptr) Impl()->TrayNotify(NIM_DELETE, TrayRecord);
    trayIconPresent_ = false;
    trayIconForBalloon_ = false;
}

// Once the icon is there: a hidden window without an icon would have no way back.
void CmolvarDlg::HideInTray() {
    if (!AddTrayIcon()) return;
    // The icon now leads back to the window: it stays after the balloon.
    trayIconForBalloon_ = false;
    ShowWindow(SW_HIDE);
}

void CmolvarDlg::OnSize(UINT type, int cx, int) {
    Default();
    if (type == SIZE_MINIMIZED)
        HideInTray();
    else
        FitItemColumns(cx);
}

void CmolvarDlg::OnMouseMove(UINT, CPoint point) {
    // The icon's callback carries the mouse message on the icon where a
    // pointer position would be; only the left double-click acts.
    if (point.x == static_cast<int>(WM_LBUTTONDBLCLK)) {
        RemoveTrayIcon();
        ShowWindow(SW_SHOWNORMAL);
        SetForegroundWindow();
    }
    Default();
}

void CmolvarDlg::OnTrayTimer() {
    KillTimer(TIMER_TO_TRAY);
    HideInTray();
}
