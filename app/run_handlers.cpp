// The run commands: Execute (the list's first item, the day's files), the
// runs of every item and of the selected rows (each item its own files), Stop,
// the run timer that starts the armed run with the options as they are and
// shows its reports, and the end message.
#include <cstdio>
#include <utility>

#include "app/api_keys.h"
#include "app/cmolvar_dlg.h"
#include "app/run_summary_dlg.h"
#include "platform/base/codepage932.h"
#include "res/messages.h"
#include "res/resource.h"
#include "res/run_texts.h"
#include "run/end_message_hints.h"
#include "run/item_run.h"
#include "search/rank_rules.h"

namespace {

// Index of the first record in use, or -1. A deleted first record is passed
// over: the list's first row shows the first record in use.
int FirstRecordInUse(const ItemStore& items) {
    const ItemRecord* records = items.Records();
    if (records == nullptr) return -1;
    for (int i = 0; i < items.Count(); ++i)
        if (records[i].inUse != 0) return i;
    return -1;
}

// The keys of the services some engine uses, looked up here on the window's
// thread so that a prompt for one has a window to belong to.
ApiKeys KeysForRun(const search::SourceSettings& sources, bool mayPrompt) {
    ApiKeys keys;
    std::optional<search::ApiService> asked;  // asked once per service, found or not
    for (search::ResultSource source : {sources.yahoo, sources.google}) {
        const std::optional<search::ApiService> service = search::ServiceOf(source);
        if (!service || service == asked) continue;
        asked = service;
        if (ApiKeyHasLogin(*service)) {
            if (std::optional<ApiLoginKey> pair = ApiLoginKeyFor(*service, mayPrompt)) {
                keys.dataForSeoLogin = std::move(pair->login);
                keys.Of(*service) = std::move(pair->key);
            }
        } else {
            keys.Of(*service) = ApiKeyFor(*service, mayPrompt);
        }
    }
    return keys;
}

}  // namespace

bool CmolvarDlg::RunUnderWay() const { return runs_.UnderWay(); }

void CmolvarDlg::OnRun() {
    if (RunUnderWay()) return;
    WaitForItems();
    // Checked before any button changes: with no item there is nothing to search.
    const int first = FirstRecordInUse(items_);
    if (first < 0) {
        ShowMessage(*this, MessageId::NoItemToSearch);
        return;
    }
    RunItem item;
    item.recordIndex = first;
    // The first record's row, wherever the list's order puts it.
    item.row = listView_.RowOfRecord(first);
    runs_.Arm(ItemRuns::Kind::FirstItem, {item}, false);
}

void CmolvarDlg::OnRunAll() {
    if (RunUnderWay()) return;
    WaitForItems();
    std::vector<RunItem> queue = listView_.AllRows();
    if (!queue.empty()) runs_.Arm(ItemRuns::Kind::ManyItems, std::move(queue), false);
}

void CmolvarDlg::OnRunSelected() {
    if (RunUnderWay()) return;
    WaitForItems();
    std::vector<RunItem> queue = listView_.SelectedRows();
    if (!queue.empty()) runs_.Arm(ItemRuns::Kind::ManyItems, std::move(queue), false);
}

void CmolvarDlg::OnStop() { runs_.RequestStop(); }

void CmolvarDlg::OnRunTimer() {
    if (runs_.Armed()) {
        // A stop before the timer fired: nothing is asked and no file is touched.
        if (!runs_.StopRequested() && runs_.Start(RunSettingsNow())) return;
        runs_.Cancel();
        if (runs_.Automatic()) {
            RunReport end;
            end.kind = RunReport::RunEnd;
            end.stopped = true;
            FinishAutomaticRun(end, runs_.Tally(), runs_.Started());
            return;
        }
        if (runs_.RunKind() == ItemRuns::Kind::ManyItems) {
            RunReport end;
            end.stopped = true;
            FinishManyItemsRun(end, runs_.Tally());
            return;
        }
        ShowMessage(*this, MessageId::RunStopped);
        return;
    }
    const std::optional<RunReport> end = runs_.ShowReports();
    ShowScheduleStateInTip();
    if (end) FinishRun(*end);
}

ItemRunSettings CmolvarDlg::RunSettingsNow() {
    ItemRunSettings settings;
    settings.internetLibrary = InternetLibrary;
    settings.folder = ProgramDir;
    // The box and the range as they stand: they write into the settings as they change.
    settings.options = {settings_.SearchToMax() != 0, settings_.SearchRange()};
    settings.intervalSeconds = settings_.ItemInterval();
    settings.timeouts = fetchTimeouts_;
    settings.sources = settings_.Sources();
    settings.rivals = settings_.Rivals();
    // Nobody is there to answer a prompt during an automatic run.
    settings.keys = KeysForRun(settings.sources, !runs_.Automatic());
    return settings;
}

void CmolvarDlg::FinishRun(const RunReport& end) {
    // Nobody need be there for an automatic run: its end is a notice, not a box.
    if (runs_.Automatic()) {
        FinishAutomaticRun(end, runs_.Tally(), runs_.Started());
        return;
    }
    if (runs_.RunKind() == ItemRuns::Kind::ManyItems) {
        FinishManyItemsRun(end, runs_.Tally());
        return;
    }
    // The problems, then what the user can do about their kinds.
    std::vector<std::string> lines = EndMessageLines(end.problems);
    for (std::string& hint : EndMessageHints(end.problems)) lines.push_back(std::move(hint));
    if (end.stopped) {
        std::string text = MessageText(MessageId::RunStopped);
        for (const std::string& line : lines) text += "\r\n" + line;
        ShowMessage(*this, MessageId::RunStopped, text.c_str());
        return;
    }
    if (lines.empty()) {
        ShowMessage(*this, MessageId::RunFinished);
        return;
    }
    // A run that met failures never claims success.
    std::string text = MessageText(MessageId::RunFinishedWithProblems);
    for (const std::string& line : lines) text += "\r\n" + line;
    ShowMessage(*this, MessageId::RunFinishedWithProblems, text.c_str());
}

// A run of many items ends with a short box: the counts, a few short problem
// lines and the hints.
void CmolvarDlg::FinishManyItemsRun(const RunReport& end, const AutomaticTally& tally) {
    char first[256];
    MessageId id = MessageId::ManyItemsStopped;
    if (end.stopped) {
        std::snprintf(first, sizeof first, MessageText(id), tally.queued, tally.searched);
    } else {
        const int failed = static_cast<int>(tally.failed.size());
        id = end.problems.empty()   ? MessageId::ManyItemsSearched
             : tally.ranksFound > 0 ? MessageId::ManyItemsSearchedWithProblems
                                    : MessageId::ManyItemsSearchedNoRank;
        std::snprintf(first, sizeof first, MessageText(id), tally.searched, tally.searched - failed, failed);
    }
    std::string text = first;
    // A run that looked less deep than it could says how deep.
    const RankSearchOptions& options = runs_.Options();
    if (!options.searchToMax && ResultsAtOnce(options) < kMaxResults) {
        char depth[128];
        std::snprintf(depth, sizeof depth, RunText(RunTextId::DepthNote), ResultsAtOnce(options));
        text += std::string("\r\n") + depth;
    }
    for (const std::string& line : ManyItemsEndLines(end.problems)) text += "\r\n" + line;
    if (end.problems.empty()) {
        ShowMessage(*this, id, text.c_str());
        return;
    }
    // With problems, the box leads to the list of every one of them.
    CRunSummaryDlg summary(platform::Sjis(UserMessageOf(id).caption), text, end.problems);
    summary.DoModal();
}

// Closing the window stops a run first; the items it finished have their files and history lines.
void CmolvarDlg::StopRunForClose() {
    if (runs_.StopForClose()) WriteAutomaticRunResult(AutomaticRunResult::Stopped);
}
