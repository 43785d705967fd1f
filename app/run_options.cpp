// Run options: the settings shown in the window at start-up, the controls
// writing into them as they change, and the fields' texts written at the close.
#include <cstdint>
#include <string>

#include "app/cmolvar_dlg.h"
#include "app/window_places.h"
#include "platform/ui/window_layout.h"
#include "res/messages.h"
#include "res/resource.h"
#include "run/daily_schedule.h"

namespace {

// The buffers a field is read into: the hour and minute as the schedule and
// the close take them (one byte more than is kept, so that the cut can fall
// at a whole character), the range as a run takes it.
constexpr std::size_t kTimeFieldSize = kStoredFieldBytes + 2;
constexpr std::size_t kRangeFieldSize = 2048;

std::string FieldText(const CDialog& dlg, int id, std::size_t size) {
    std::string text(size, '\0');
    const int n = dlg.GetDlgItemText(id, text.data(), static_cast<int>(size));
    text.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return text;
}

}  // namespace

void RestoreWindowPlace(CDialog& dialog, const Settings& settings, WindowPlace place) {
    if (const std::optional<platform::WindowPlacement>& placement = settings.Place(place))
        dialog.SetWindowPlacement(*placement);
}

std::optional<platform::WindowPlacement> PlaceOfWindow(const CDialog& dialog) {
    platform::WindowPlacement placement;
    if (!dialog.GetWindowPlacement(placement) || placement.rect.cx <= 0 || placement.rect.cy <= 0) return std::nullopt;
    return placement;
}

void SaveWindowPlace(const CDialog& dialog, Settings& settings, WindowPlace place) {
    if (const std::optional<platform::WindowPlacement> placement = PlaceOfWindow(dialog))
        settings.SetPlace(place, *placement);
}

void CmolvarDlg::LoadRunOptions() {
    settings_.Load(SettingsFilePath);
    const SettingsValue& v = settings_.Value();
    SetDlgItemText(IDC_HOUR, v.hour.c_str());
    SetDlgItemText(IDC_MINUTE, v.minute.c_str());
    SetDlgItemText(IDC_RANGE, v.range.c_str());
    // A check box has two states: any non-zero value shows as checked. The
    // value keeps the stored number.
    CheckDlgButton(IDC_START_IN_TRAY, v.startInTray != 0 ? 1 : 0);
    CheckDlgButton(IDC_SEARCH_MAX, v.searchToMax != 0 ? 1 : 0);
    EnableDlgItem(IDC_RANGE, v.searchToMax != 1);
    storedTimeWarningDue_ = WaitsForValidDailyTime();
    if (settings_.Automatic()) {
        CheckDlgButton(IDC_AUTO, 1);
        return;
    }
    CheckDlgButton(IDC_MANUAL, 1);
    for (int id : {IDC_HOUR, IDC_MINUTE, IDC_HOUR_LABEL, IDC_MINUTE_LABEL, IDC_AUTO_GROUP, IDC_START_IN_TRAY})
        ShowDlgItem(id, false);
}

void CmolvarDlg::SaveRunOptions() {
    Settings::AtClose close;
    close.hour = FieldText(*this, IDC_HOUR, kTimeFieldSize);
    close.minute = FieldText(*this, IDC_MINUTE, kTimeFieldSize);
    close.range = FieldText(*this, IDC_RANGE, kTimeFieldSize);
    close.startInTray = IsDlgButtonChecked(IDC_START_IN_TRAY);
    close.searchToMax = IsDlgButtonChecked(IDC_SEARCH_MAX);
    close.mainPlace = PlaceOfWindow(*this);
    settings_.SaveAtClose(close);  // a failed write is not reported
}

// Any mode but manual is the automatic one; its number stays as the file had
// it until the user picks a mode.
void CmolvarDlg::OnManualMode() {
    if (RunUnderWay()) return;
    if (!settings_.Automatic()) return;
    CheckDlgButton(IDC_MANUAL, 1);
    CheckDlgButton(IDC_AUTO, 0);
    settings_.SetRunMode(0);
    for (int id : {IDC_HOUR, IDC_MINUTE, IDC_HOUR_LABEL, IDC_MINUTE_LABEL, IDC_AUTO_GROUP}) ShowDlgItem(id, false);
    EnableDlgItem(IDC_RUN, true);
    ShowDlgItem(IDC_START_IN_TRAY, false);
    OnScheduleTimer();
}

// A manual run stays possible in automatic mode.
void CmolvarDlg::OnAutoMode() {
    if (RunUnderWay()) return;
    if (settings_.Automatic()) return;
    CheckDlgButton(IDC_MANUAL, 0);
    CheckDlgButton(IDC_AUTO, 1);
    settings_.SetRunMode(1);
    for (int id : {IDC_HOUR, IDC_MINUTE, IDC_HOUR_LABEL, IDC_MINUTE_LABEL, IDC_AUTO_GROUP}) ShowDlgItem(id, true);
    ShowDlgItem(IDC_START_IN_TRAY, true);
    // The schedule learns of the choice at once: a slot just ahead is not missed.
    OnScheduleTimer();
    CheckDailyTime();
}

bool CmolvarDlg::CheckDailyTime() {
    char text[kTimeFieldSize];
    GetDlgItemText(IDC_HOUR, text, sizeof text);
    if (!DailyHourOf(text)) {
        ShowMessage(*this, MessageId::HourInvalid);
        return false;
    }
    GetDlgItemText(IDC_MINUTE, text, sizeof text);
    if (!DailyMinuteOf(text)) {
        ShowMessage(*this, MessageId::MinuteInvalid);
        return false;
    }
    return true;
}

void CmolvarDlg::ShowStoredDailyTimeWarning() {
    if (!storedTimeWarningDue_) return;
    storedTimeWarningDue_ = false;
    // Put right meanwhile, or the mode left: nothing to point out.
    if (!WaitsForValidDailyTime()) return;
    ShowMessage(*this, DailyHourOf(settings_.Value().hour.c_str()) ? MessageId::MinuteInvalid : MessageId::HourInvalid);
}

namespace {
// Whether leaving `field` for the control that has the focus now calls for a
// look at the field: not when the focus left the window (closed, hidden, or
// another program) nor for the manual radio, which hides the field.
bool FocusMovedOnInWindow(const CDialog& dlg, int field) {
    const int to = dlg.GetFocusedDlgItem();
    return to != 0 && to != field && to != IDC_MANUAL;
}
}  // namespace

void CmolvarDlg::OnHourKillFocus() {
    if (!settings_.Automatic() || !FocusMovedOnInWindow(*this, IDC_HOUR)) return;
    char text[kTimeFieldSize];
    GetDlgItemText(IDC_HOUR, text, sizeof text);
    if (!DailyHourOf(text)) ShowMessage(*this, MessageId::HourInvalid);
    OnScheduleTimer();
}

void CmolvarDlg::OnMinuteKillFocus() {
    if (!settings_.Automatic() || !FocusMovedOnInWindow(*this, IDC_MINUTE)) return;
    char text[kTimeFieldSize];
    GetDlgItemText(IDC_MINUTE, text, sizeof text);
    if (!DailyMinuteOf(text)) ShowMessage(*this, MessageId::MinuteInvalid);
    OnScheduleTimer();
}

void CmolvarDlg::OnSearchMax() {
    if (RunUnderWay()) {
        // The run took the box's state at its start; the box shows it until the run ends.
        CheckDlgButton(IDC_SEARCH_MAX, settings_.SearchToMax() != 0 ? 1 : 0);
        return;
    }
    settings_.SetSearchToMax(IsDlgButtonChecked(IDC_SEARCH_MAX));
    EnableDlgItem(IDC_RANGE, !settings_.SearchesToMax());
}

void CmolvarDlg::OnStartInTray() {
    if (optionsLoaded_) settings_.SetStartInTray(IsDlgButtonChecked(IDC_START_IN_TRAY));
}

// The fields write into the settings as they change, when they hold a valid
// value: the schedule takes the slot from there.
void CmolvarDlg::OnHourChange() {
    if (!optionsLoaded_) return;
    settings_.SetHour(FieldText(*this, IDC_HOUR, kTimeFieldSize).c_str());
    ShowScheduleStateInTip();
}

void CmolvarDlg::OnMinuteChange() {
    if (!optionsLoaded_) return;
    settings_.SetMinute(FieldText(*this, IDC_MINUTE, kTimeFieldSize).c_str());
    ShowScheduleStateInTip();
}

void CmolvarDlg::OnRangeChange() {
    if (optionsLoaded_) settings_.SetRange(FieldText(*this, IDC_RANGE, kRangeFieldSize).c_str());
}
