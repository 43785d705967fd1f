/*
 * Builds a throwaway program directory for each test, puts test doubles in place of the platform's
 * backend, secret store and executable path, and runs the application in it. Steps queued on ui
 * drive the windows while RunApp is inside the application. The helpers below turn files, records
 * and list rows into forms a test can compare. The platform settings are global to the process, so
 * TearDown has to undo what SetUp installed.
 */
#include "tests/support/program_fixture.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/api_keys.h"

namespace testing_support {

namespace {
// Set by the first step of RunApp and cleared when the application returns, so MainDlg gives null
// outside a run.
CmolvarDlg* gRunning = nullptr;
}

void ProgramFixture::SetUp() {
    char tmpl[] = "/tmp/kovantis-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    runtimeDir = dir / ".runtime";
    fs::create_directory(runtimeDir);
    // The program folder lies one level below the temporary directory. The runtime and data
    // folders are its siblings, and TearDown removes the parent to take them all.
    dir = dir / "prog";
    fs::create_directory(dir);
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    // A start that leaves the program folder never reaches the real home.
    dataHome = dir.parent_path() / "data";
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    // Nor does the menu's look at the login start.
    setenv("XDG_CONFIG_HOME", (dir.parent_path() / "config").c_str(), 1);
    platform::SetExecutablePathForTesting((dir / "kovantis").string());
    platform::SetBackend(&ui);
    platform::SetProgramResources(&res::Resources());
    platform::SetSecretStoreForTesting(&secrets);
}

void ProgramFixture::TearDown() {
    platform::SetExecutablePathForTesting("");
    platform::SetClockForTesting(nullptr);
    platform::SetBackend(nullptr);
    // No key given in one test is left in memory for the next.
    secrets.available = false;
    RemoveApiKey(search::ApiService::SerpApi);
    RemoveApiKey(search::ApiService::SearchApi);
    // Comes after the two removals, so the fake is still installed while they run.
    platform::SetSecretStoreForTesting(nullptr);
    std::error_code ec;
    fs::remove_all(dir.parent_path(), ec);
}

// A run past five minutes is recorded as a failure and abandoned; the count so far is still
// returned. The short sleep gives other threads time between ticks.
int ProgramFixture::FireRunTimerToEnd(HeadlessBackend& b) {
    int fired = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (b.FireTimer(TIMER_RUN)) {
        ++fired;
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "the run did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return fired;
}

// push_front puts the capture step ahead of those the test has queued, so they already find
// mainWindow, MainDlg and the fetch timeouts set.
void ProgramFixture::RunApp() {
    // The first step runs inside the main window's modal loop: remember its window.
    ui.steps.push_front([this](HeadlessBackend& b) {
        mainWindow = b.Main();
        gRunning = static_cast<CmolvarDlg*>(&mainWindow->dialog);
        gRunning->SetFetchTimeouts(fetchTimeouts);
    });
    CmolvarApp app;
    app.InitInstance();
    // If the capture step never ran, the first window the backend recorded is used; with none,
    // mainWindow stays null.
    if (mainWindow == nullptr && !ui.all.empty()) mainWindow = ui.all.front();
    gRunning = nullptr;
}

CmolvarDlg* ProgramFixture::MainDlg() const { return gRunning; }

std::string ProgramFixture::ReadFile(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void ProgramFixture::WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ItemRecord ProgramFixture::MakeRecord(int number, int inUse, const std::string& title, const std::string& url,
                                      const std::string& k1, const std::string& k2, const std::string& k3) {
    // Zero-filled, so copying at most kItemTextSize - 1 bytes always leaves a terminator. The
    // limit counts Shift-JIS bytes, not characters.
    ItemRecord r{};
    r.inUse = inUse;
    r.number = number;
    auto put = [](char(&field)[kItemTextSize], const std::string& utf8) {
        std::string s = platform::cp932::FromUtf8(utf8);
        std::memcpy(field, s.data(), std::min<std::size_t>(s.size(), kItemTextSize - 1));
    };
    put(r.title, title);
    put(r.url, url);
    put(r.keyword1, k1);
    put(r.keyword2, k2);
    put(r.keyword3, k3);
    return r;
}

std::string ProgramFixture::RecordsBytes(const std::vector<ItemRecord>& records) {
    std::string out;
    // The struct's memory is the file format here, padding included; ReadRecords copies it back
    // the same way.
    for (const auto& r : records) out.append(reinterpret_cast<const char*>(&r), sizeof r);
    return out;
}

std::vector<ItemRecord> ProgramFixture::ReadRecords() const {
    std::string bytes = ReadFile("KOVANTIS.bin");
    // The division drops an incomplete record at the end. A missing file reads as empty and gives
    // no records.
    std::vector<ItemRecord> out(bytes.size() / sizeof(ItemRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(ItemRecord));
    return out;
}

std::vector<std::vector<std::string>> ProgramFixture::RowsUtf8(const HeadlessWindow* w) {
    std::vector<std::vector<std::string>> out;
    // find, because the window is const and operator[] would insert; a window without the list
    // gives no rows.
    auto it = w->listRows.find(IDC_ITEM_LIST);
    if (it == w->listRows.end()) return out;
    for (const auto& row : it->second) {
        std::vector<std::string> r;
        for (const auto& cell : row) r.push_back(platform::cp932::ToUtf8(cell));
        out.push_back(r);
    }
    return out;
}

}  // namespace testing_support
