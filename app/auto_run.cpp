// The daily automatic run: a timer asks the schedule what is due, an
// automatic run searches every item (or the ones to try again) as 「全項目を
// 実行」 does, and its end is told by the tray icon's tip and a desktop notice
// instead of a message box. What ran is kept in [詳細] of the settings file
// as soon as it happens, so that a restart, or a kill, never runs a day twice.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/cmolvar_dlg.h"
#include "app/tray.h"
#include "platform/base/codepage932.h"
#include "platform/base/decimal.h"
#include "platform/base/settings_file.h"
#include "platform/system/desktop_notification.h"
#include "res/resource.h"
#include "res/run_texts.h"
#include "search/problem_lines.h"

using platform::Sjis;

namespace {

const char* DetailSection() { return Sjis("詳細"); }
const char* LastRunDayKey() { return Sjis("自動実行日"); }
const char* LastRunResultKey() { return Sjis("自動実行結果"); }
constexpr char kNoticeTitle[] = "Kovantis";

// The hour and minute fields as a minute of the day; none while either is invalid.
std::optional<int> DailySlotOf(const CDialog& dlg) {
    char hour[128];
    char minute[128];
    dlg.GetDlgItemText(IDC_HOUR, hour, sizeof hour);
    dlg.GetDlgItemText(IDC_MINUTE, minute, sizeof minute);
    const std::optional<int> h = DailyHourOf(hour);
    const std::optional<int> m = DailyMinuteOf(minute);
    if (!h || !m) return std::nullopt;
    return *h * 60 + *m;
}

// One key of [詳細], written at once; every other line of the file stays.
void WriteDetail(const char* path, const char* key, const char* value) {
    platform::PrivateProfile settings(path);
    settings.SetString(DetailSection(), key, value);
    settings.Save();  // a failed write is not reported: nobody may be there to read it
}

}  // namespace

void CmolvarDlg::LoadAutomaticRunRecord(const platform::PrivateProfile& settings) {
    char value[256] = {};
    settings.GetString(DetailSection(), LastRunDayKey(), "", value, sizeof value);
    LastAutoRunDay = platform::DecimalValue(value);
}

void CmolvarDlg::StartSchedule() {
    // Started in automatic mode: a slot passed earlier today is caught up.
    schedule_.Start(RunMode != 0, DailySlotOf(*this));
    SetTimer(TIMER_SCHEDULE, TIMER_SCHEDULE_MS);
}

ScheduleInput CmolvarDlg::ScheduleInputNow() const {
    ScheduleInput in;
    in.now = platform::CurrentTime();
    const platform::LocalDateTime t = platform::LocalDateTimeOf(in.now);
    in.local = {DayStamp(t.year, t.month, t.day), t.hour * 60 + t.minute};
    in.automatic = RunMode != 0;
    in.slotMinute = DailySlotOf(*this);
    in.lastRunDay = LastAutoRunDay;
    // The main window's own loop is one; any other is a dialog or a box open.
    in.busy = RunUnderWay() || CDialog::OpenModalLoops() > 1;
    return in;
}

void CmolvarDlg::OnScheduleTimer() {
    if (!IsOpen() || !optionsLoaded_) return;
    const ScheduleDecision d = schedule_.Tick(ScheduleInputNow());
    if (d.action == ScheduleAction::RunDaily) StartAutomaticRun(d.slotDay);
    if (d.action == ScheduleAction::RunRetry) StartAutomaticRun(0);
}

void CmolvarDlg::WriteAutomaticRunDay(std::int32_t day) {
    LastAutoRunDay = day;
    char value[16];
    std::snprintf(value, sizeof value, "%08d", static_cast<int>(day));
    WriteDetail(SettingsFilePath, LastRunDayKey(), value);
}

void CmolvarDlg::WriteAutomaticRunResult(AutomaticRunResult result) {
    const char* value = result == AutomaticRunResult::Normal  ? Sjis("正常")
                        : result == AutomaticRunResult::Error ? RunText(RunTextId::RankError)
                                                              : Sjis("停止");
    WriteDetail(SettingsFilePath, LastRunResultKey(), value);
}

void CmolvarDlg::StartAutomaticRun(std::int32_t slotDay) {
    std::vector<std::int32_t> again;
    if (slotDay != 0) {
        // Before anything is asked of an engine: a kill from here on still
        // counts the day as run.
        WriteAutomaticRunDay(slotDay);
        schedule_.DailyRunStarted(slotDay);
    } else {
        again = schedule_.RetryStarted();
    }
    std::vector<RunItem> queue = listView_.AllRows();
    // A retry runs only the items that failed.
    if (slotDay == 0) {
        std::erase_if(queue, [&](const RunItem& item) {
            const std::int32_t number = items_.Records()[item.recordIndex].number;
            return std::find(again.begin(), again.end(), number) == again.end();
        });
    }
    if (queue.empty()) {
        RunReport end;
        end.kind = RunReport::RunEnd;
        FinishAutomaticRun(end, AutomaticTally{}, platform::CurrentTime());
        return;
    }
    // Where the notice is the tray icon's balloon, the icon is there from the start.
    if (platform::NotificationsUseTrayBalloon()) tray_.AddForBalloon();
    runs_.Arm(ItemRuns::Kind::ManyItems, std::move(queue), true);
}

void CmolvarDlg::FinishAutomaticRun(const RunReport& end, const AutomaticTally& tally, std::int64_t start) {
    const bool failed = !end.problems.empty() || !tally.failed.empty();
    WriteAutomaticRunResult(end.stopped ? AutomaticRunResult::Stopped
                            : failed    ? AutomaticRunResult::Error
                                        : AutomaticRunResult::Normal);
    schedule_.AutomaticRunEnded(tally.failed, end.stopped, platform::CurrentTime());

    tray_.SetTip(AutomaticTipText(tally, end.stopped, start));

    // A stopped run's summary says so and how far it got.
    std::string body = AutomaticSummaryText(tally, end.stopped);
    if (!end.stopped && !end.problems.empty()) body += "\n" + ProblemLine(end.problems.front());

    if (!platform::NotificationsUseTrayBalloon()) {
        // A desktop without a notification service goes without the notice.
        platform::ShowDesktopNotification(kNoticeTitle, body);
        return;
    }
    tray_.ShowBalloon(kNoticeTitle, body, failed || end.stopped);
}
