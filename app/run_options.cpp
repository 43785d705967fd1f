// Run options and the settings file: read once at start-up into the members and
// controls, written back once at shutdown.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/cmolvar_dlg.h"
#include "platform/codepage932.h"
#include "platform/decimal.h"
#include "platform/private_profile.h"
#include "res/resource.h"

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

// Copies `text` into `dest` of `size` bytes, cut at the end of a whole character.
void CopyWhole(char* dest, std::size_t size, const char* text) {
    if (size == 0) return;
    std::size_t len = platform::cp932::WholeCharPrefix(text, size - 1);
    std::memcpy(dest, text, len);
    dest[len] = '\0';
}

}  // namespace

void CmolvarDlg::ReadSetting(const platform::PrivateProfile& settings, const char* key, char* dest,
                             std::size_t destSize) {
    char value[kSettingValueSize] = {};
    settings.GetString(Section(), key, "", value, sizeof value);
    CopyWhole(dest, destSize, value);
}

void CmolvarDlg::LoadRunOptions() {
    // Read once for all the keys: a padded file of many megabytes costs one read.
    const platform::PrivateProfile settings(SettingsFilePath);
    char number[kOptionFieldSize];
    char hour[kTimeFieldSize];
    char minute[kTimeFieldSize];
    char range[kOptionFieldSize];

    ReadSetting(settings, Sjis("方法"), number, sizeof number);
    RunMode = platform::DecimalValue(number);
    ReadSetting(settings, Sjis("時"), hour, sizeof hour);
    ReadSetting(settings, Sjis("分"), minute, sizeof minute);
    ReadSetting(settings, Sjis("タスクトレイ"), number, sizeof number);
    StartInTray = platform::DecimalValue(number);
    ReadSetting(settings, Sjis("検索"), number, sizeof number);
    SearchToMax = platform::DecimalValue(number);

    SetDlgItemText(IDC_HOUR, hour);
    SetDlgItemText(IDC_MINUTE, minute);
    ReadSetting(settings, Sjis("検索範囲"), range, sizeof range);
    SetDlgItemText(IDC_RANGE, range);
    EnableDlgItem(IDC_RANGE, SearchToMax != 1);

    // A check box has two states: any non-zero value shows as checked. The
    // members keep the stored number.
    CheckDlgButton(IDC_START_IN_TRAY, StartInTray != 0 ? 1 : 0);
    CheckDlgButton(IDC_SEARCH_MAX, SearchToMax != 0 ? 1 : 0);

    if (RunMode != 0) {
        CheckDlgButton(IDC_AUTO, 1);
        return;
    }
    CheckDlgButton(IDC_MANUAL, 1);
    for (int id : {IDC_HOUR, IDC_MINUTE, IDC_HOUR_LABEL, IDC_MINUTE_LABEL, IDC_AUTO_GROUP, IDC_START_IN_TRAY})
        ShowDlgItem(id, false);
}

void CmolvarDlg::SaveRunOptions() {
    // The keys go in one after another, and the file is replaced once with
    // all of them.
    platform::PrivateProfile settings(SettingsFilePath);
    char value[kWriteBufferSize];
    auto write = [&](const char* key) { settings.SetString(Section(), key, value); };
    auto fieldText = [&](int id) {
        // One byte more than is kept, so the cut can fall at a whole character.
        char text[kWriteBufferSize + 1];
        GetDlgItemText(id, text, sizeof text);
        CopyWhole(value, sizeof value, text);
    };

    std::snprintf(value, sizeof value, "%d", RunMode);
    write(Sjis("方法"));
    fieldText(IDC_HOUR);
    write(Sjis("時"));
    fieldText(IDC_MINUTE);
    write(Sjis("分"));
    StartInTray = IsDlgButtonChecked(IDC_START_IN_TRAY);
    std::snprintf(value, sizeof value, "%d", StartInTray);
    write(Sjis("タスクトレイ"));
    SearchToMax = IsDlgButtonChecked(IDC_SEARCH_MAX);
    std::snprintf(value, sizeof value, "%d", SearchToMax);
    write(Sjis("検索"));
    fieldText(IDC_RANGE);
    write(Sjis("検索範囲"));
    settings.Save();  // a failed write is not reported
}

void CmolvarDlg::OnManualMode() {
    if (RunMode != 1) return;
    CheckDlgButton(IDC_MANUAL, 1);
    CheckDlgButton(IDC_AUTO, 0);
    RunMode = 0;
    for (int id : {IDC_HOUR, IDC_MINUTE, IDC_HOUR_LABEL, IDC_MINUTE_LABEL, IDC_AUTO_GROUP}) ShowDlgItem(id, false);
    EnableDlgItem(IDC_RUN, true);
    ShowDlgItem(IDC_START_IN_TRAY, false);
}

void CmolvarDlg::OnAutoMode() {
    if (RunMode != 0) return;
    CheckDlgButton(IDC_MANUAL, 0);
    CheckDlgButton(IDC_AUTO, 1);
    RunMode = 1;
    for (int id : {IDC_HOUR, IDC_MINUTE, IDC_HOUR_LABEL, IDC_MINUTE_LABEL, IDC_AUTO_GROUP}) ShowDlgItem(id, true);
    EnableDlgItem(IDC_RUN, false);
    ShowDlgItem(IDC_START_IN_TRAY, true);
}

void CmolvarDlg::OnSearchMax() {
    SearchToMax = IsDlgButtonChecked(IDC_SEARCH_MAX);
    EnableDlgItem(IDC_RANGE, SearchToMax != 1);
}
