// Run options and the settings file: read once at start-up into the members and
// controls, written back once at shutdown.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/cmolvar_dlg.h"
#include "app/window_places.h"
#include "platform/base/codepage932.h"
#include "platform/base/decimal.h"
#include "platform/base/settings_file.h"
#include "platform/ui/window_layout.h"
#include "res/messages.h"
#include "res/resource.h"
#include "run/daily_schedule.h"

using platform::Sjis;

namespace {

// The size of the area a stored value is first read into.
constexpr std::size_t kSettingValueSize = 256;
// Start-up's buffers: the hour and minute fields, and the others.
constexpr std::size_t kTimeFieldSize = 128;
constexpr std::size_t kOptionFieldSize = 1024;
// The buffer a value is formatted into before it is written.
constexpr std::size_t kWriteBufferSize = 128;

const char* Section() { return Sjis("実行"); }

// The seconds waited between two items of a run: missing, empty or not a
// number reads as the default; outside the range, as its nearest end.
const char* DetailSection() { return Sjis("詳細"); }
const char* ItemIntervalKey() { return Sjis("項目間隔"); }
constexpr std::int32_t kItemIntervalDefault = 5;
constexpr std::int32_t kItemIntervalMax = 600;

const char* WindowPlaceKey(WindowPlace place) { return Sjis(place == WindowPlace::Main ? "主画面" : "推移画面"); }

std::int32_t ItemIntervalOf(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (*digits < '0' || *digits > '9') return kItemIntervalDefault;
    const std::int32_t value = platform::DecimalValue(text);
    return value < 0 ? 0 : (value > kItemIntervalMax ? kItemIntervalMax : value);
}

// How a stored value meets the window: a number kept in a member, the text of
// a field, or a check box whose member keeps the stored number.
enum class OptionKind { Number, Field, Check };

struct RunOption {
    const char* key;  // UTF-8
    OptionKind kind;
    std::int32_t CmolvarDlg::*member;  // Number and Check
    int control;                       // Field and Check
    std::size_t readSize;              // the area start-up reads the value into
};

// In the settings file's key order: load and save both follow it.
// clang-format off
const RunOption kRunOptions[] = {
    {"方法",         OptionKind::Number, &CmolvarDlg::RunMode,     0,                 kOptionFieldSize},
    {"時",           OptionKind::Field,  nullptr,                  IDC_HOUR,          kTimeFieldSize},
    {"分",           OptionKind::Field,  nullptr,                  IDC_MINUTE,        kTimeFieldSize},
    {"タスクトレイ", OptionKind::Check,  &CmolvarDlg::StartInTray, IDC_START_IN_TRAY, kOptionFieldSize},
    {"検索",         OptionKind::Check,  &CmolvarDlg::SearchToMax, IDC_SEARCH_MAX,    kOptionFieldSize},
    {"検索範囲",     OptionKind::Field,  nullptr,                  IDC_RANGE,         kOptionFieldSize},
};
// clang-format on

// Copies `text` into `dest` of `size` bytes, cut at the end of a whole character.
void CopyWhole(char* dest, std::size_t size, const char* text) {
    if (size == 0) return;
    std::size_t len = platform::cp932::WholeCharPrefix(text, size - 1);
    std::memcpy(dest, text, len);
    dest[len] = '\0';
}

}  // namespace

void RestoreWindowPlace(CDialog& dialog, const char* settingsPath, WindowPlace place) {
    char value[kSettingValueSize] = {};
    platform::GetPrivateProfileString(DetailSection(), WindowPlaceKey(place), "", value, sizeof value, settingsPath);
    platform::WindowPlacement placement;
    if (platform::ParseWindowPlacement(value, placement)) dialog.SetWindowPlacement(placement);
}

void NoteWindowPlace(const CDialog& dialog, platform::PrivateProfile& settings, WindowPlace place) {
    platform::WindowPlacement placement;
    if (!dialog.GetWindowPlacement(placement) || placement.rect.cx <= 0 || placement.rect.cy <= 0) return;
    settings.SetString(DetailSection(), WindowPlaceKey(place), platform::FormatWindowPlacement(placement).c_str());
}

void SaveWindowPlace(const CDialog& dialog, const char* settingsPath, WindowPlace place) {
    platform::PrivateProfile settings(settingsPath);
    NoteWindowPlace(dialog, settings, place);
    settings.Save();  // a failed write is not reported, as for the run options
}

void CmolvarDlg::ReadSetting(const platform::PrivateProfile& settings, const char* key, char* dest,
                             std::size_t destSize) {
    char value[kSettingValueSize] = {};
    settings.GetString(Section(), key, "", value, sizeof value);
    CopyWhole(dest, destSize, value);
}

void CmolvarDlg::LoadRunOptions() {
    // Read once for all the keys: a padded file of many megabytes costs one read.
    const platform::PrivateProfile settings(SettingsFilePath);
    for (const RunOption& o : kRunOptions) {
        char value[kOptionFieldSize];
        ReadSetting(settings, Sjis(o.key), value, o.readSize);
        switch (o.kind) {
            case OptionKind::Number:
                this->*o.member = platform::DecimalValue(value);
                break;
            case OptionKind::Field:
                SetDlgItemText(o.control, value);
                break;
            case OptionKind::Check:
                // A check box has two states: any non-zero value shows as
                // checked. The member keeps the stored number.
                this->*o.member = platform::DecimalValue(value);
                CheckDlgButton(o.control, this->*o.member != 0 ? 1 : 0);
                break;
        }
    }
    EnableDlgItem(IDC_RANGE, SearchToMax != 1);
    {
        char value[kSettingValueSize] = {};
        settings.GetString(DetailSection(), ItemIntervalKey(), "", value, sizeof value);
        ItemInterval = ItemIntervalOf(value);
    }

    LoadAutomaticRunRecord(settings);
    if (RunMode != 0) {
        CheckDlgButton(IDC_AUTO, 1);
        return;
    }
    CheckDlgButton(IDC_MANUAL, 1);
    for (int id : {IDC_HOUR, IDC_MINUTE, IDC_HOUR_LABEL, IDC_MINUTE_LABEL, IDC_AUTO_GROUP, IDC_START_IN_TRAY})
        ShowDlgItem(id, false);
}

search::SourceSettings CmolvarDlg::ReadResultSources() const {
    const platform::PrivateProfile settings(SettingsFilePath);
    return search::ReadSourceSettings(settings);
}

void CmolvarDlg::SaveRunOptions() {
    // The keys go in one after another, and the file is replaced once with
    // all of them.
    platform::PrivateProfile settings(SettingsFilePath);
    for (const RunOption& o : kRunOptions) {
        char value[kWriteBufferSize];
        switch (o.kind) {
            case OptionKind::Number:
                std::snprintf(value, sizeof value, "%d", this->*o.member);
                break;
            case OptionKind::Field: {
                // One byte more than is kept, so the cut can fall at a whole character.
                char text[kWriteBufferSize + 1];
                GetDlgItemText(o.control, text, sizeof text);
                CopyWhole(value, sizeof value, text);
                break;
            }
            case OptionKind::Check:
                this->*o.member = IsDlgButtonChecked(o.control);
                std::snprintf(value, sizeof value, "%d", this->*o.member);
                break;
        }
        settings.SetString(Section(), Sjis(o.key), value);
    }
    char interval[kWriteBufferSize];
    std::snprintf(interval, sizeof interval, "%d", ItemInterval);
    settings.SetString(DetailSection(), ItemIntervalKey(), interval);
    NoteWindowPlace(*this, settings, WindowPlace::Main);
    settings.Save();  // a failed write is not reported
}

// Any mode but manual is the automatic one; its number stays as the file had
// it until the user picks a mode.
void CmolvarDlg::OnManualMode() {
    if (RunUnderWay()) return;
    if (RunMode == 0) return;
    CheckDlgButton(IDC_MANUAL, 1);
    CheckDlgButton(IDC_AUTO, 0);
    RunMode = 0;
    for (int id : {IDC_HOUR, IDC_MINUTE, IDC_HOUR_LABEL, IDC_MINUTE_LABEL, IDC_AUTO_GROUP}) ShowDlgItem(id, false);
    EnableDlgItem(IDC_RUN, true);
    ShowDlgItem(IDC_START_IN_TRAY, false);
    OnScheduleTimer();
}

// A manual run stays possible in automatic mode.
void CmolvarDlg::OnAutoMode() {
    if (RunUnderWay()) return;
    if (RunMode != 0) return;
    CheckDlgButton(IDC_MANUAL, 0);
    CheckDlgButton(IDC_AUTO, 1);
    RunMode = 1;
    for (int id : {IDC_HOUR, IDC_MINUTE, IDC_HOUR_LABEL, IDC_MINUTE_LABEL, IDC_AUTO_GROUP}) ShowDlgItem(id, true);
    ShowDlgItem(IDC_START_IN_TRAY, true);
    // The schedule learns of the choice at once: a slot just ahead is not missed.
    OnScheduleTimer();
    // A time still to be given is asked for by the focus, not by a box in the
    // way; the warning comes when the focus leaves a field that is wrong.
    char hour[kTimeFieldSize], minute[kTimeFieldSize];
    GetDlgItemText(IDC_HOUR, hour, sizeof hour);
    GetDlgItemText(IDC_MINUTE, minute, sizeof minute);
    if (!DailyHourOf(hour) || !DailyMinuteOf(minute)) GotoDlgCtrl(IDC_HOUR);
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
    if (RunMode == 0 || !FocusMovedOnInWindow(*this, IDC_HOUR)) return;
    char text[kTimeFieldSize];
    GetDlgItemText(IDC_HOUR, text, sizeof text);
    if (!DailyHourOf(text)) ShowMessage(*this, MessageId::HourInvalid);
    OnScheduleTimer();
}

void CmolvarDlg::OnMinuteKillFocus() {
    if (RunMode == 0 || !FocusMovedOnInWindow(*this, IDC_MINUTE)) return;
    char text[kTimeFieldSize];
    GetDlgItemText(IDC_MINUTE, text, sizeof text);
    if (!DailyMinuteOf(text)) ShowMessage(*this, MessageId::MinuteInvalid);
    OnScheduleTimer();
}

void CmolvarDlg::OnSearchMax() {
    if (RunUnderWay()) {
        // The run took the box's state at its start; the box shows it until the run ends.
        CheckDlgButton(IDC_SEARCH_MAX, SearchToMax != 0 ? 1 : 0);
        return;
    }
    SearchToMax = IsDlgButtonChecked(IDC_SEARCH_MAX);
    EnableDlgItem(IDC_RANGE, SearchToMax != 1);
}
