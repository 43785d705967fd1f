// A test program directory and a headless run of the whole application in it.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/cmolvar_app.h"
#include "app/cmolvar_dlg.h"
#include "items/item_record.h"
#include "platform/base/clock.h"
#include "platform/base/codepage932.h"
#include "platform/headless/headless_backend.h"
#include "platform/system/executable_path.h"
#include "platform/system/file_deletion.h"
#include "platform/system/instance_guard.h"
#include "platform/system/libraries.h"
#include "res/dialog_templates.h"
#include "res/resource.h"
#include "tests/support/fake_secret_store.h"

namespace testing_support {

namespace fs = std::filesystem;
using platform::headless::HeadlessBackend;
using platform::headless::HeadlessWindow;

// Each test gets its own program directory, XDG_RUNTIME_DIR and XDG_DATA_HOME.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the application to its end with the steps queued on `ui`.
    void RunApp();

    // Fires the run timer as the window's loop would until the run ends and
    // the timer is killed: the number of times it fired, 0 when it was not armed.
    static int FireRunTimerToEnd(HeadlessBackend& b);

    // Steps may read the main dialog object while it runs.
    CmolvarDlg* MainDlg() const;

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string ReadFile(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& bytes) const;
    bool Exists(const std::string& name) const { return fs::exists(dir / name); }

    // A record with the given texts (UTF-8 in the test, stored as Shift-JIS).
    static ItemRecord MakeRecord(int number, int inUse, const std::string& title, const std::string& url,
                                 const std::string& k1, const std::string& k2 = "", const std::string& k3 = "");
    static std::string RecordsBytes(const std::vector<ItemRecord>& records);
    std::vector<ItemRecord> ReadRecords() const;

    // The list rows of the main window as UTF-8 cells.
    static std::vector<std::vector<std::string>> RowsUtf8(const HeadlessWindow* w);
    static std::string U(const std::string& sjis) { return platform::cp932::ToUtf8(sjis); }

    // The end box of a run of many items with problems, and the list its 「詳細...」 opens.
    struct Summary {
        std::string caption, text;
        std::vector<std::vector<std::string>> problems;
        std::string copied;
    };
    // Queues the steps that read the box once it opens, and the list, and close both.
    void ReadSummary(Summary& summary) {
        ui.Then([&summary](HeadlessBackend& b) {
            summary.caption = U(b.Top()->caption);
            summary.text = U(b.Top()->GetText(IDC_RUN_SUMMARY_TEXT));
            b.Click(IDC_RUN_SUMMARY_DETAILS);
            b.Click(IDOK);
        });
        ui.Then([&summary](HeadlessBackend& b) {
            for (const auto& row : b.Top()->listRows[IDC_RUN_PROBLEM_LIST]) {
                std::vector<std::string> cells;
                for (const auto& cell : row) cells.push_back(U(cell));
                summary.problems.push_back(cells);
            }
            b.Click(IDC_RUN_PROBLEM_COPY);
            summary.copied = U(b.Top()->clipboard);
            b.Click(IDOK);
        });
    }
    static std::string S(const std::string& utf8) { return platform::cp932::FromUtf8(utf8); }

    fs::path dir;
    fs::path runtimeDir;
    fs::path dataHome;  // not created
    HeadlessBackend ui;
    HeadlessWindow* mainWindow = nullptr;  // kept after the run for assertions
    // In place of the desktop's store for the whole test: empty and available.
    FakeSecretStore secrets;
    // The limits of the run's pages, handed to the window as RunApp starts it:
    // the program's own unless a case shortens them.
    FetchTimeouts fetchTimeouts;
};

}  // namespace testing_support
