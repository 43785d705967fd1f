// The tray icon: a minimised window leaves the taskbar for the tray, a
// double-click on the icon brings it back, and an automatic run's end is told
// by the icon's tip and, where the desktop's notices are balloons, its balloon.
#pragma once
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/tray_icon.h"

// The icon's record, one for the whole process.
extern platform::TrayIconRecord TrayRecord;

// Hides a window started in the tray, once it is up.
constexpr UINT_PTR TIMER_TO_TRAY = 1;
constexpr UINT TIMER_TO_TRAY_MS = 100;
// Takes the icon away again once an automatic run's balloon has been seen.
constexpr UINT_PTR TIMER_BALLOON_SHOWN = 9;
constexpr UINT TIMER_BALLOON_SHOWN_MS = 15000;

class Tray {
public:
    explicit Tray(CDialog& window) : window_(window) {}

    // The record with the program's icon and tip, the window as its owner.
    void Fill();
    // Puts the icon in the tray and hides the window; the window stays where
    // the desktop has no tray or refuses the icon.
    void HideWindow();
    // The icon's callback: a double-click brings the window back (true then).
    bool OnIconMessage(int mouseMessage);
    // A second start asks for the window: where the icon is its way back, the
    // icon goes and the window shows (true then).
    bool BringBack();
    // The icon, there for a balloon to come: added, unless it is there.
    void AddForBalloon();
    // The tip the icon shows from now on (the icon is told only of a change).
    void SetTip(const std::string& tip);
    // The session ends: the icon goes, whatever it was there for.
    void RemoveIcon();
    // Shows the balloon; nothing where no icon can be had.
    void ShowBalloon(const std::string& title, const std::string& body, bool warning);
    // An icon put there for a balloon alone goes once the balloon has been
    // seen, unless the window is hidden and the icon is its way back.
    void OnBalloonShown();

private:
    bool Add();
    void Remove();

    CDialog& window_;
    bool present_ = false;
    bool forBalloon_ = false;  // added for an automatic run's balloon alone
    std::string tip_;          // the tip as the record holds it
};
