// The settings file with one owner: a start and a close that change nothing
// leave it as it was, byte for byte; a change alters its own line alone, and
// what an unattended run depends on is in the file as soon as it changes.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

// Every section the program keeps, as it writes them, among lines it does
// not own (a comment, a section of its own, a key it does not know), with
// LF line ends as an editor may leave them.
const char kFull[] =
    "; kept by hand\n"
    "[他]\n"
    "x=1\n"
    "[実行]\n"
    "方法=1\n"
    "時=9\n"
    "分=30\n"
    "タスクトレイ=0\n"
    "検索=0\n"
    "検索範囲=50\n"
    "未知=keep\n"
    "[詳細]\n"
    "項目間隔=7\n"
    "主画面=40,40,803,459,0\n"
    "推移画面=10,20,600,400,1\n"
    "自動実行日=20261214\n"
    "自動実行結果=エラー\n"
    "[検索元]\n"
    "Yahoo=標準\n"
    "Google=SerpApi\n"
    "SerpApiURL=https://serpapi.com/search\n"
    "SearchApiURL=https://www.searchapi.io/api/v1/search\n"
    "[末尾]\n"
    "y=2";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of `after` that differ from `before`, as "before -> after"; the
// two must have as many lines.
std::vector<std::string> ChangedLines(const std::string& before, const std::string& after) {
    const std::vector<std::string> a = Lines(before), b = Lines(after);
    if (a.size() != b.size()) return {"line count " + std::to_string(a.size()) + " -> " + std::to_string(b.size())};
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) changed.push_back(a[i] + " -> " + b[i]);
    return changed;
}

class SettingsTest : public ProgramFixture {
protected:
    std::string Utf8File() const { return U(ReadFile("KOVANTIS.ini")); }
};

TEST_F(SettingsTest, AStartAndACloseThatChangeNothingLeaveTheFileAsItWas) {
    WriteFile("KOVANTIS.ini", S(kFull));
    std::string during;
    ui.Then([&](HeadlessBackend& b) {
        during = Utf8File();
        b.Close();
    });
    RunApp();
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(during, kFull);
    EXPECT_EQ(Utf8File(), kFull);
}

// Each change writes its own line at once (a kill from then on keeps it),
// and the close that follows changes no other.
TEST_F(SettingsTest, AChangeAltersItsOwnLineAloneAtOnceAndAtTheClose) {
    struct Case {
        const char* what;
        std::function<void(HeadlessBackend&)> change;
        std::vector<std::string> atOnce;   // the lines changed before the close
        std::vector<std::string> atClose;  // and after it
    };
    const std::vector<Case> cases = {
        {"manual chosen", [](HeadlessBackend& b) { b.Click(IDC_MANUAL); }, {"方法=1 -> 方法=0"}, {"方法=1 -> 方法=0"}},
        {"hour typed", [](HeadlessBackend& b) { b.TypeUtf8(IDC_HOUR, "6"); }, {"時=9 -> 時=6"}, {"時=9 -> 時=6"}},
        {"minute typed",
         [](HeadlessBackend& b) { b.TypeUtf8(IDC_MINUTE, "12"); },
         {"分=30 -> 分=12"},
         {"分=30 -> 分=12"}},
        // An invalid time waits for the close, which writes the text as it stands.
        {"hour invalid", [](HeadlessBackend& b) { b.TypeUtf8(IDC_HOUR, "25"); }, {}, {"時=9 -> 時=25"}},
        {"minute emptied", [](HeadlessBackend& b) { b.TypeUtf8(IDC_MINUTE, ""); }, {"分=30 -> 分="}, {"分=30 -> 分="}},
        {"start in tray",
         [](HeadlessBackend& b) { b.Click(IDC_START_IN_TRAY); },
         {"タスクトレイ=0 -> タスクトレイ=1"},
         {"タスクトレイ=0 -> タスクトレイ=1"}},
        {"MAX", [](HeadlessBackend& b) { b.Click(IDC_SEARCH_MAX); }, {"検索=0 -> 検索=1"}, {"検索=0 -> 検索=1"}},
        {"range typed",
         [](HeadlessBackend& b) { b.TypeUtf8(IDC_RANGE, "20"); },
         {"検索範囲=50 -> 検索範囲=20"},
         {"検索範囲=50 -> 検索範囲=20"}},
        {"typed and typed back",
         [](HeadlessBackend& b) {
             b.TypeUtf8(IDC_HOUR, "10");
             b.TypeUtf8(IDC_HOUR, "9");
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("KOVANTIS.ini", S(kFull));
        std::string atOnce;
        ui.Then([&](HeadlessBackend& b) {
            c.change(b);
            atOnce = Utf8File();
            b.Close();
        });
        RunApp();
        EXPECT_TRUE(ui.messageBoxes.empty());
        EXPECT_EQ(ChangedLines(kFull, atOnce), c.atOnce);
        EXPECT_EQ(ChangedLines(kFull, Utf8File()), c.atClose);
    }
}

TEST_F(SettingsTest, ChosenSourcesAlterTheirLinesAloneAndTheNextRunUsesThem) {
    WriteFile("KOVANTIS.ini", S(kFull));
    ui.Then([](HeadlessBackend& b) { ASSERT_TRUE(b.ChooseSystemMenuItem(IDM_SOURCES)); });
    ui.Then([](HeadlessBackend& b) {
        b.Click(IDC_YAHOO_SEARCHAPI);
        b.Click(IDC_GOOGLE_PAGES);
        b.Click(IDOK);
    });
    search::SourceSettings used;
    ui.Then([&](HeadlessBackend& b) {
        used = MainDlg()->ProgramSettings().Sources();
        b.Close();
    });
    RunApp();
    EXPECT_EQ(used.yahoo, search::ResultSource::SearchApi);
    EXPECT_EQ(used.google, search::ResultSource::Pages);
    EXPECT_EQ(ChangedLines(kFull, Utf8File()),
              (std::vector<std::string>{"Yahoo=標準 -> Yahoo=SearchApi", "Google=SerpApi -> Google=標準"}));
}

// A file without the options gets them all from the first change, in the
// order a close alone writes them: the close leaves what it would have left.
TEST_F(SettingsTest, AChangeInAFileWithoutTheOptionsEndsAsACloseAloneWould) {
    const std::string before = "[実行]\r\n検索範囲=50\r\n";
    WriteFile("KOVANTIS.ini", S(before));
    RunApp();
    const std::string closedAlone = Utf8File();

    WriteFile("KOVANTIS.ini", S(before));
    std::string atOnce;
    ui.Then([&](HeadlessBackend& b) {
        b.Click(IDC_SEARCH_MAX);
        atOnce = Utf8File();
        b.Click(IDC_SEARCH_MAX);
        b.Close();
    });
    RunApp();
    EXPECT_EQ(atOnce, "[実行]\r\n検索範囲=50\r\n方法=0\r\n時=\r\n分=\r\nタスクトレイ=0\r\n検索=1\r\n");
    EXPECT_EQ(Utf8File(), closedAlone);
}

}  // namespace
