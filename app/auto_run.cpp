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
#include "platform/system/desktop_notification.h"
#include "res/resource.h"
#include "res/run_texts.h"
#include "search/problem_lines.h"

namespace {

constexpr char kNoticeTitle[] = "Kovantis";

}  // namespace

void CmolvarDlg::StartSchedule() {
    // Started in automatic mode: a slot passed earlier today is caught up.
    schedule_.Start(settings_.Automatic(), settings_.DailySlot());
    SetTimer(TIMER_SCHEDULE, TIMER_SCHEDULE_MS);
    ShowScheduleStateInTip();
}

void CmolvarDlg::ShowScheduleStateInTip() {
    TrayTipFacts facts;
    if (RunUnderWay()) {
        facts.runPosition = runs_.Position();
        facts.runItems = runs_.ItemCount();
    }
    facts.automatic = settings_.Automatic();
    facts.waitingForTime = WaitsForValidDailyTime();
    if (const std::optional<int> slot = settings_.DailySlot()) {
        // Today's slot while it is ahead and today has not run; else tomorrow's.
        const ScheduleInput in = ScheduleInputNow();
        const bool today = *slot > in.local.minute && settings_.LastAutoRunDay() != in.local.day;
        const platform::LocalDateTime day = platform::LocalDateTimeOf(in.now + (today ? 0 : 24 * 60 * 60));
        facts.hasNextRun = true;
        facts.nextMonth = day.month;
        facts.nextDay = day.day;
        facts.nextMinute = *slot;
    }
    facts.hasLastRun = lastAutoRunKnown_;
    facts.last = lastAutoRun_;
    facts.lastStopped = lastAutoRunStopped_;
    facts.lastStart = lastAutoRunStart_;
    tray_.SetTip(TrayTipText(facts, sizeof TrayRecord.tip - 1));
}

ScheduleInput CmolvarDlg::ScheduleInputNow() const {
    ScheduleInput in;
    in.now = platform::CurrentTime();
    const platform::LocalDateTime t = platform::LocalDateTimeOf(in.now);
    in.local = {DayStamp(t.year, t.month, t.day), t.hour * 60 + t.minute};
    in.automatic = settings_.Automatic();
    in.slotMinute = settings_.DailySlot();
    in.lastRunDay = settings_.LastAutoRunDay();
    // The main window's own loop is one; any other is a dialog or a box open.
    in.busy = RunUnderWay() || CDialog::OpenModalLoops() > 1;
    return in;
}

void CmolvarDlg::OnScheduleTimer() {
    if (!IsOpen() || !optionsLoaded_) return;
    ShowScheduleStateInTip();
    const ScheduleDecision d = schedule_.Tick(ScheduleInputNow());
    if (d.action == ScheduleAction::RunDaily) StartAutomaticRun(d.slotDay);
    if (d.action == ScheduleAction::RunRetry) StartAutomaticRun(0);
}

void CmolvarDlg::WriteAutomaticRunDay(std::int32_t day) { settings_.NoteAutomaticRunDay(day); }

void CmolvarDlg::WriteAutomaticRunResult(AutomaticRunResult result) { settings_.NoteAutomaticRunResult(result); }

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
    WaitForItems();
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

    lastAutoRunKnown_ = true;
    lastAutoRun_ = tally;
    lastAutoRunStopped_ = end.stopped;
    lastAutoRunStart_ = start;
    ShowScheduleStateInTip();

    // A stopped run's summary says so and how far it got.
    std::string body = AutomaticSummaryText(tally, end.stopped);
    for (const std::string& line : AutomaticDropLines(tally, settings_.MoveAlertPlaces())) body += "\n" + line;
    if (!end.stopped && !end.problems.empty()) body += "\n" + ProblemLine(end.problems.front());

    if (!platform::NotificationsUseTrayBalloon()) {
        // A desktop without a notification service goes without the notice.
        platform::ShowDesktopNotification(kNoticeTitle, body);
        return;
    }
    tray_.ShowBalloon(kNoticeTitle, body, failed || end.stopped);
}
