// The item list on the wx backend with 100,000 items: the time an edit, a
// delete and an add take from the item dialog's OK to the new rows drawn on
// the screen, without the saving of the file and its flush to the disk
// (reading the file again is counted). Each runs the command's work after
// the OK (the members the command calls, in its order) in the real main
// window, and waits for the list to be drawn.
// Needs an X display; bench/item_list_bench.sh starts one.
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <unistd.h>
#include <wx/dataview.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/cmolvar_dlg.h"
#include "items/item_record.h"
#include "platform/base/clock.h"
#include "platform/base/codepage932.h"
#include "platform/system/executable_path.h"
#include "platform/system/file_deletion.h"
#include "platform/system/instance_guard.h"
#include "platform/system/libraries.h"
#include "res/dialog_templates.h"
#include "res/resource.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kItems = 100000;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void CopyText(char (&field)[kItemTextSize], const std::string& utf8) {
    const std::string sjis = platform::cp932::FromUtf8(utf8);
    std::snprintf(field, sizeof field, "%s", sjis.c_str());
}

// Items as a user has them: a title, a URL and two keywords each.
ItemRecord Item(int number) {
    ItemRecord r{};
    r.inUse = 1;
    r.number = number;
    CopyText(r.title, "商品ページ その" + std::to_string(number));
    CopyText(r.url, "http://www.example.co.jp/items/" + std::to_string(number) + ".html");
    CopyText(r.keyword1, "検索語" + std::to_string(number % 97));
    CopyText(r.keyword2, "キーワード");
    return r;
}

// A program folder of its own holding the item file.
class ProgramDir {
public:
    ProgramDir() {
        char tmpl[] = "/tmp/kovantis-bench-list-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return;
        dir_ = tmpl;
        fs::create_directory(dir_ / "rt");
        setenv("XDG_RUNTIME_DIR", (dir_ / "rt").c_str(), 1);
        platform::SetExecutablePathForTesting((dir_ / "kovantis").string());
        std::ofstream out(dir_ / "KOVANTIS.bin", std::ios::binary);
        for (int n = 1; n <= kItems; ++n) {
            const ItemRecord r = Item(n);
            out.write(reinterpret_cast<const char*>(&r), sizeof r);
        }
    }
    ~ProgramDir() {
        platform::SetExecutablePathForTesting("");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool Ok() const { return !dir_.empty(); }

private:
    fs::path dir_;
};

int gDraws = 0;

gboolean CountDraw(GtkWidget*, cairo_t*, gpointer) {
    ++gDraws;
    return FALSE;
}

// The main window's list, counting its draws.
GtkWidget* WatchList(platform::wx::WxWindow& window) {
    for (wxWindow* child : window.Frame()->GetChildren()) {
        if (auto* list = dynamic_cast<wxDataViewCtrl*>(child)) {
            GtkWidget* tree = list->GtkGetTreeView();
            g_signal_connect_after(tree, "draw", G_CALLBACK(&CountDraw), nullptr);
            return tree;
        }
    }
    return nullptr;
}

// What a handler's return does: the lists show what it did; then the toolkit
// runs until the list has been drawn.
void ShowAndWaitForDraw(platform::wx::WxWindow& window) {
    const int before = gDraws;
    window.CommitLists();
    while (gDraws == before) g_main_context_iteration(nullptr, TRUE);
}

// Runs `body` inside the real main window's modal loop, as a command would.
void WithMainWindow(benchmark::State& state, const std::function<void(CmolvarDlg&, platform::wx::WxWindow&)>& body) {
    ProgramDir program;
    if (!program.Ok()) {
        state.SkipWithError("no program folder");
        return;
    }
    CmolvarDlg dlg;
    wxTheApp->CallAfter([&] {
        auto* window = static_cast<platform::wx::WxWindow*>(dlg.Impl());
        if (window == nullptr || WatchList(*window) == nullptr) {
            state.SkipWithError("the main window has no list");
        } else {
            // The first screen drawn before the measuring starts.
            while (gDraws == 0) g_main_context_iteration(nullptr, TRUE);
            body(dlg, *window);
        }
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

std::string Cell(CmolvarDlg& dlg, int row, int col) {
    char text[kItemTextSize];
    dlg.ListGetItemText(IDC_ITEM_LIST, row, col, text, sizeof text);
    return text;
}

// One command's work after its dialog's OK: `change` alters the store, `save`
// stores it, and the list is loaded again and drawn. Reports the time
// without the save, and the save beside it.
template <class Change, class Save>
void TimeCommand(benchmark::State& state, CmolvarDlg& dlg, platform::wx::WxWindow& window, Change change, Save save,
                 double& saveSum) {
    const Clock::time_point ok = Clock::now();
    change();
    const Clock::time_point saveStart = Clock::now();
    save();
    const Clock::time_point saveEnd = Clock::now();
    dlg.Items().Free();
    dlg.LoadItemList();
    ShowAndWaitForDraw(window);
    const Clock::time_point drawn = Clock::now();
    const double saving = Seconds(saveEnd - saveStart);
    state.SetIterationTime(Seconds(drawn - ok) - saving);
    saveSum += saving;
}

void Report(benchmark::State& state, double saveSum) {
    state.counters["save_ms"] = benchmark::Counter(1000.0 * saveSum / static_cast<double>(state.iterations()));
}

void BM_EditDeepInTheList(benchmark::State& state) {
    WithMainWindow(state, [&](CmolvarDlg& dlg, platform::wx::WxWindow& window) {
        double saveSum = 0;
        int edits = 0;
        for (auto _ : state) {
            const int row = kItems * 2 / 3 + edits;
            const int number = std::atoi(Cell(dlg, row, 0).c_str());
            const std::string title = "edited " + std::to_string(++edits);
            TimeCommand(
                state, dlg, window,
                [&] {
                    ItemRecord r = dlg.Items().ByNumber(number);
                    CopyText(r.title, title);
                    dlg.Items().ByNumber(number) = r;
                },
                [&] { dlg.SaveAllItems(); }, saveSum);
            if (Cell(dlg, row, 1) != platform::cp932::FromUtf8(title)) state.SkipWithError("the edit is not shown");
        }
        Report(state, saveSum);
    });
}

void BM_DeleteDeepInTheList(benchmark::State& state) {
    WithMainWindow(state, [&](CmolvarDlg& dlg, platform::wx::WxWindow& window) {
        double saveSum = 0;
        for (auto _ : state) {
            const int rows = dlg.ListGetItemCount(IDC_ITEM_LIST);
            const int number = std::atoi(Cell(dlg, kItems * 2 / 3, 0).c_str());
            TimeCommand(
                state, dlg, window, [&] { dlg.Items().ByNumber(number).inUse = 0; }, [&] { dlg.SaveAllItems(); },
                saveSum);
            if (dlg.ListGetItemCount(IDC_ITEM_LIST) != rows - 1) state.SkipWithError("the row is not gone");
        }
        Report(state, saveSum);
    });
}

void BM_AddAtTheEnd(benchmark::State& state) {
    WithMainWindow(state, [&](CmolvarDlg& dlg, platform::wx::WxWindow& window) {
        double saveSum = 0;
        for (auto _ : state) {
            const int rows = dlg.ListGetItemCount(IDC_ITEM_LIST);
            ItemRecord r = Item(dlg.Items().Count() + 1);
            TimeCommand(
                state, dlg, window, [] {}, [&] { dlg.Items().Append(r); }, saveSum);
            if (dlg.ListGetItemCount(IDC_ITEM_LIST) != rows + 1) state.SkipWithError("the row is not there");
        }
        Report(state, saveSum);
    });
}

// A click on the 項目名 heading: the rows in its order (every other click
// the reverse) and drawn.
void BM_SortByAHeading(benchmark::State& state) {
    WithMainWindow(state, [&](CmolvarDlg& dlg, platform::wx::WxWindow& window) {
        // Rows still loading keep the store's order: the clicks wait for the whole list.
        while (dlg.Items().Loading()) g_main_context_iteration(nullptr, TRUE);
        for (auto _ : state) {
            const Clock::time_point click = Clock::now();
            NMLISTVIEW note{{IDC_ITEM_LIST, LVN_COLUMNCLICK}, -1, 1};
            dlg.SendMessage(WM_NOTIFY, IDC_ITEM_LIST, reinterpret_cast<LPARAM>(&note.hdr));
            ShowAndWaitForDraw(window);
            state.SetIterationTime(Seconds(Clock::now() - click));
            if (dlg.ListGetItemCount(IDC_ITEM_LIST) != kItems) state.SkipWithError("rows are missing");
        }
    });
}

BENCHMARK(BM_EditDeepInTheList)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteDeepInTheList)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAtTheEnd)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByAHeading)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "item_list_bench: needs an X display (bench/item_list_bench.sh starts one)\n");
        return 2;
    }
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "item_list_bench: the toolkit did not start\n");
        return 2;
    }
    {
        platform::wx::WxBackend backend;
        platform::SetBackend(&backend);
        platform::SetProgramResources(&res::Resources());
        benchmark::RunSpecifiedBenchmarks();
        platform::SetBackend(nullptr);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    benchmark::Shutdown();
    return 0;
}
