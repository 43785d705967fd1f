// The daily automatic run: a timer asks the schedule what is due, an
// automatic run searches every item (or the ones to try again) as 「全項目を
// 実行」 does, and its end is told by the tray icon's tip and a desktop notice
// instead of a message box. What ran is kept in [詳細] of the settings file
// as soon as it happens, so that a restart, or a kill, never runs a day twice.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cmolvar_dlg.h"
#include "app/tray.h"
#include "platform/base/codepage932.h"
#include "platform/system/desktop_notification.h"
#include "res/messages.h"
#include "res/resource.h"
#include "res/run_texts.h"

using platform::Sjis;

namespace {

constexpr char kNoticeTitle[] = "Kovantis";

// Copies `text` into a fixed area of `size` bytes, cut at a whole character.
template <std::size_t N>
void CopyInto(char (&dest)[N], const std::string& text) {
    const std::size_t len = platform::cp932::WholeCharPrefix(text, N - 1);
    std::memcpy(dest, text.data(), len);
    dest[len] = '\0';
}

}  // namespace

void CmolvarDlg::StartSchedule() {
    // Started in automatic mode: a slot passed earlier today is caught up.
    schedule_.Start(settings_.Automatic(), settings_.DailySlot());
    SetTimer(TIMER_SCHEDULE, TIMER_SCHEDULE_MS);
    ShowScheduleStateInTip();
}

void CmolvarDlg::ShowScheduleStateInTip() {
    const bool waiting = WaitsForValidDailyTime();
    if (waiting == tipSaysTimeInvalid_) return;
    tipSaysTimeInvalid_ = waiting;
    if (waiting) {
        tipBeforeTimeInvalid_ = TrayRecord.tip;
        CopyInto(TrayRecord.tip, RunText(RunTextId::AutoRunTimeInvalidTip));
    } else {
        CopyInto(TrayRecord.tip, tipBeforeTimeInvalid_);
    }
    if (trayIconPresent_ && Impl() != nullptr) Impl()->TrayNotify(NIM_MODIFY, TrayRecord);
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
    std::vector<RunItem> queue = QueueOfAllRows();
    // A retry runs only the items that failed.
    if (slotDay == 0) {
        std::erase_if(queue, [&](const RunItem& item) {
            const std::int32_t number = items_.Records()[item.recordIndex].number;
            return std::find(again.begin(), again.end(), number) == again.end();
        });
    }
    automatic_ = AutomaticRun{};
    automatic_.start = platform::CurrentTime();
    automatic_.items = static_cast<int>(queue.size());
    runAutomatic_ = true;
    if (queue.empty()) {
        RunReport end;
        end.kind = RunReport::RunEnd;
        FinishAutomaticRun(end);
        return;
    }
    // Where the notice is the tray icon's balloon, the icon is there from the start.
    if (platform::NotificationsUseTrayBalloon() && !trayIconPresent_ && AddTrayIcon()) trayIconForBalloon_ = true;
    ArmRun(RunKind::ManyItems, std::move(queue), true);
}

void CmolvarDlg::CountAutomaticItem(const RunReport& itemEnd) {
    const RankSearchOutcome& outcome = itemEnd.outcome;
    for (int e = 0; e < kEngineCount; ++e) {
        const EngineOutcome& engine = outcome.engines[e];
        if (engine.stopped) continue;
        // A first run of the engine and keywords has nothing to move from,
        // but an error is one all the same: a failed first run never reads as clean.
        CountRankMove(automatic_.moves, itemEnd.previous.found[e] ? &itemEnd.previous.rank[e] : nullptr,
                      engine.rankText);
    }
    if (outcome.stopped || outcome.problems.empty()) return;
    const RunItem& item = run_->Items()[static_cast<std::size_t>(itemEnd.position)];
    automatic_.failed.push_back(item.record.number);
}

void CmolvarDlg::FinishAutomaticRun(const RunReport& end) {
    runAutomatic_ = false;
    const bool failed = !end.problems.empty() || !automatic_.failed.empty();
    WriteAutomaticRunResult(end.stopped ? AutomaticRunResult::Stopped
                            : failed    ? AutomaticRunResult::Error
                                        : AutomaticRunResult::Normal);
    schedule_.AutomaticRunEnded(automatic_.failed, end.stopped, platform::CurrentTime());

    const platform::LocalDateTime t = platform::LocalDateTimeOf(automatic_.start);
    char tip[sizeof TrayRecord.tip];
    std::snprintf(tip, sizeof tip, RunText(RunTextId::AutoRunTip), t.month, t.day, t.hour, t.minute, automatic_.items,
                  automatic_.moves.errors);
    CopyInto(TrayRecord.tip, tip);
    // A time made invalid during the run: the tip says so, and comes back to this one.
    tipSaysTimeInvalid_ = false;
    ShowScheduleStateInTip();
    if (trayIconPresent_ && Impl() != nullptr) Impl()->TrayNotify(NIM_MODIFY, TrayRecord);

    char summary[256];
    std::snprintf(summary, sizeof summary, RunText(RunTextId::AutoRunSummary), automatic_.items, automatic_.moves.up,
                  automatic_.moves.down, automatic_.moves.errors);
    std::string body = summary;
    if (end.stopped)
        body += std::string("\n") + MessageText(MessageId::RunStopped);
    else if (!end.problems.empty())
        body += "\n" + end.problems.front();

    if (!platform::NotificationsUseTrayBalloon()) {
        // A desktop without a notification service goes without the notice.
        platform::ShowDesktopNotification(kNoticeTitle, body);
        return;
    }
    if (!trayIconPresent_) {
        if (!AddTrayIcon()) return;
        trayIconForBalloon_ = true;
    }
    if (Impl() == nullptr) return;
    CopyInto(TrayRecord.info, body);
    CopyInto(TrayRecord.infoTitle, kNoticeTitle);
    TrayRecord.infoFlags = failed || end.stopped ? NIIF_WARNING : NIIF_INFO;
    TrayRecord.flags |= NIF_INFO;
    Impl()->TrayNotify(NIM_MODIFY, TrayRecord);
    TrayRecord.flags &= ~NIF_INFO;
    // An icon put there for the balloon alone goes once the balloon has been seen.
    if (trayIconForBalloon_) SetTimer(TIMER_BALLOON_SHOWN, TIMER_BALLOON_SHOWN_MS);
}

void CmolvarDlg::OnBalloonShownTimer() {
    KillTimer(TIMER_BALLOON_SHOWN);
    if (!trayIconForBalloon_ || Impl() == nullptr || !Impl()->IsWindowVisible()) return;
    RemoveTrayIcon();
}
