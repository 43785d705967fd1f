// The window 「順位の推移」 on the wx backend over a history file of 10,000
// lines, all of one item: the time from the menu command to the window on the
// screen with its chart and its table drawn. The goal is under 0.2 s.
// Needs an X display; bench/wx_bench.sh starts one.
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <wx/dataview.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/history_dlg.h"
#include "bench/large_item_history.h"
#include "platform/base/codepage932.h"
#include "platform/ui/chart.h"
#include "platform/wx/wx_chart.h"
#include "res/dialog_templates.h"
#include "search/rank_history.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::Sjis;

namespace {

constexpr int kLines = 10000;
const char* const kUrl = "www.example.co.jp/products/index.html";

// Two runs a day for 2,500 days, both engines each, every kind of rank.
void WriteHistory(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << HistoryHeaderLine();
    const std::int32_t first = platform::DayNumber(2020, 1, 1);
    for (int run = 0; run < kLines / 2; ++run) {
        const platform::CivilDate d = platform::DateOfDay(first + run / 2);
        char when[32];
        std::snprintf(when, sizeof when, "%04d/%02d/%02d %02d:00", d.year, d.month, d.day, run % 2 ? 18 : 9);
        for (int e = 0; e < kEngineCount; ++e) {
            HistoryLine line;
            line.dateTime = when;
            line.itemNumber = "0000001";
            line.title = Sjis("対象ページ");
            line.url = kUrl;
            line.keywords[0] = Sjis("検索");
            line.engine = static_cast<Engine>(e);
            line.total = std::to_string(1000000 + run * 7);
            const int pick = (run * 7 + e * 3) % 23;
            line.rank = pick == 0   ? "-"
                        : pick == 1 ? Sjis("エラー")
                                    : std::to_string(pick * 4) + (pick == 2 ? "?" : "");
            line.state = pick == 1 ? Sjis("Google 11～20件目：HTTP 503") : Sjis("正常");
            out << FormatHistoryLine(line);
        }
    }
}

bool gChartDrawn = false, gListDrawn = false;

gboolean NoteDraw(GtkWidget*, cairo_t*, gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return FALSE;
}

// The window as the menu command opens it; once its chart and its table have
// been drawn, the time is taken and it closes.
class TimedHistoryDlg : public CHistoryDlg {
public:
    using CHistoryDlg::CHistoryDlg;
    Clock::time_point drawn{};
    Clock::time_point everyRow{};  // once the toolkit knows every row
    bool watched = false;
    std::size_t listRows = 0;  // as the list counts them once drawn

    BOOL OnInitDialog() override {
        const BOOL result = CHistoryDlg::OnInitDialog();
        gChartDrawn = gListDrawn = false;
        auto* window = static_cast<platform::wx::WxWindow*>(Impl());
        bool chart = false, list = false;
        wxDataViewCtrl* table = nullptr;
        for (wxWindow* child : window->Frame()->GetChildren()) {
            if (auto* view = dynamic_cast<platform::wx::ChartView*>(child)) {
                g_signal_connect_after(view->GetHandle(), "draw", G_CALLBACK(&NoteDraw), &gChartDrawn);
                chart = true;
            } else if (auto* view = dynamic_cast<wxDataViewCtrl*>(child)) {
                g_signal_connect_after(view->GtkGetTreeView(), "draw", G_CALLBACK(&NoteDraw), &gListDrawn);
                table = view;
                list = true;
            }
        }
        watched = chart && list;
        wxTheApp->CallAfter([this, table] {
            while (watched && !(gChartDrawn && gListDrawn)) g_main_context_iteration(nullptr, TRUE);
            drawn = Clock::now();
            listRows = static_cast<std::size_t>(ListGetItemCount(IDC_HISTORY_LIST));
            // The rows past the first screen reach the toolkit right after the
            // first picture; the window is open once it knows them all.
            auto* model = table ? dynamic_cast<wxDataViewVirtualListModel*>(table->GetModel()) : nullptr;
            while (model && model->GetCount() < listRows) g_main_context_iteration(nullptr, TRUE);
            everyRow = Clock::now();
            EndDialog(IDOK);
        });
        return result;
    }
};

void BM_OpenHistoryWindow(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("kovantis-bench-history-wx-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / kHistoryFileName).string();
    WriteHistory(path);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        TimedHistoryDlg dlg(path, "0000001", Sjis("対象ページ"), kUrl);
        dlg.DoModal();
        if (!dlg.watched) {
            state.SkipWithError("the window has no chart or no table");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(dlg.drawn - start).count());
        state.counters["rows"] = static_cast<double>(dlg.Shown().rows.size());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_OpenHistoryWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// One item with 563,000 runs in a history of 500 MB, warm in the page cache:
// from the menu command to the window drawn with the toolkit knowing every
// row (`first_picture_ms`: to the first picture), and the process's peak resident
// size over that of the same window over a history without the item. The
// goals are 1 s (`goal_ratio` is the time over it) and 100 MB (`peak_growth_mb`).
void BM_OpenHistoryWindowOfHalfAMillionRuns(benchmark::State& state) {
    static const bench_support::LargeItemHistory file;
    const std::string title = Sjis("対象ページ");
    double firstPicture = 0;
    auto open = [&](const std::string& path, TimedHistoryDlg** shown) {
        auto* dlg = new TimedHistoryDlg(path, bench_support::LargeItemHistory::kNumber, title,
                                        bench_support::LargeItemHistory::kUrl);
        const Clock::time_point start = Clock::now();
        dlg->DoModal();
        firstPicture = std::chrono::duration<double>(dlg->drawn - start).count();
        *shown = dlg;
        return std::chrono::duration<double>(dlg->everyRow - start).count();
    };
    TimedHistoryDlg* dlg = nullptr;
    double firstPictureMax = 0;
    bench_support::ResetPeakResident();
    open(file.EmptyPath(), &dlg);
    delete dlg;
    const std::size_t emptyPeak = bench_support::PeakResidentBytes();
    std::size_t growth = 0, rows = 0, listRows = 0;
    for (auto _ : state) {
        bench_support::ResetPeakResident();
        const double seconds = open(file.Path(), &dlg);
        const std::size_t peak = bench_support::PeakResidentBytes();
        growth = std::max(growth, peak - std::min(peak, emptyPeak));
        if (!dlg->watched) {
            state.SkipWithError("the window has no chart or no table");
            delete dlg;
            break;
        }
        rows = dlg->Shown().rows.size();
        listRows = dlg->listRows;
        delete dlg;
        firstPictureMax = std::max(firstPictureMax, firstPicture);
        state.SetIterationTime(seconds);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["list_rows"] = static_cast<double>(listRows);
    state.counters["file_mb"] = static_cast<double>(file.Size()) / (1 << 20);
    state.counters["peak_growth_mb"] = static_cast<double>(growth) / (1 << 20);
    state.counters["first_picture_ms"] = firstPictureMax * 1000;
    state.counters["goal_ratio"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenHistoryWindowOfHalfAMillionRuns)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "history_window_bench: needs an X display (bench/wx_bench.sh starts one)\n");
        return 2;
    }
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "history_window_bench: the toolkit did not start\n");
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
