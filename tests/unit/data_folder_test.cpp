#include "platform/system/data_folder.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// "$R" in a case stands for the test's own temporary folder.
struct Case {
    const char* name;
    const char* exeDir;
    const char* xdgDataHome;  // nullptr: unset
    const char* home;         // nullptr: unset
    const char* expected;
};

const Case kCases[] = {
    // Installed: no user writes under /usr, whatever the account.
    {"UnderUsr", "/usr/bin/", "$R/xdg/data", "$R/home", "$R/xdg/data/Kovantis/"},
    {"UnderUsrLocal", "/usr/local/bin/", "$R/xdg/data", "$R/home", "$R/xdg/data/Kovantis/"},
    {"XdgDataHomeWithSlash", "/usr/bin/", "$R/xdg/data/", "$R/home", "$R/xdg/data/Kovantis/"},
    {"XdgDataHomeUnset", "/usr/bin/", nullptr, "$R/home", "$R/home/.local/share/Kovantis/"},
    {"XdgDataHomeEmpty", "/usr/bin/", "", "$R/home", "$R/home/.local/share/Kovantis/"},
    {"XdgDataHomeRelative", "/usr/bin/", "xdg/data", "$R/home", "$R/home/.local/share/Kovantis/"},
    // No home folder to put one in: the executable's folder is kept.
    {"NoHome", "/usr/bin/", nullptr, nullptr, "/usr/bin/"},
    {"RelativeHome", "/usr/bin/", "", "home", "/usr/bin/"},
    // A copy of its own keeps its files beside itself.
    {"WritableFolder", "$R/app/", "$R/xdg/data", "$R/home", "$R/app/"},
    {"FolderHoldingItemFile", "$R/held/", "$R/xdg/data", "$R/home", "$R/held/"},
    {"FolderHoldingItemFileAsBrokenLink", "$R/linked/", "$R/xdg/data", "$R/home", "$R/linked/"},
    // A folder that cannot take a file, and holds none.
    {"MissingFolder", "$R/gone/", "$R/xdg/data", "$R/home", "$R/xdg/data/Kovantis/"},
    {"FileInPlaceOfFolder", "$R/plain/", nullptr, "$R/home", "$R/home/.local/share/Kovantis/"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kovantis-data-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "home");
        fs::permissions(root_ / "home", fs::perms(0755));
        fs::create_directories(root_ / "app");
        fs::create_directories(root_ / "held");
        std::ofstream(root_ / "held" / "KOVANTIS.bin").put('x');
        fs::permissions(root_ / "held", fs::perms(0555));
        fs::create_directories(root_ / "linked");
        fs::create_symlink("nowhere/KOVANTIS.bin", root_ / "linked" / "KOVANTIS.bin");
        std::ofstream(root_ / "plain").put('x');
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root_ / "held", fs::perms(0755), ec);
        fs::permissions(root_ / "ro", fs::perms(0755), ec);
        fs::remove_all(root_, ec);
    }

    std::string Expand(const char* text) const {
        if (text == nullptr) return {};
        std::string s = text;
        if (s.compare(0, 2, "$R") == 0) s = root_.string() + s.substr(2);
        return s;
    }
    static unsigned Mode(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    fs::path root_;
};

class DataFolderChoiceTest : public DataFolderTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DataFolderChoiceTest, KeepsFilesWhereTheUserCanWrite) {
    const Case& c = GetParam();
    const std::string xdg = Expand(c.xdgDataHome);
    const std::string home = Expand(c.home);
    platform::DataFolderEnvironment env;
    env.xdgDataHome = c.xdgDataHome ? xdg.c_str() : nullptr;
    env.home = c.home ? home.c_str() : nullptr;

    const std::string expected = Expand(c.expected);
    EXPECT_EQ(platform::PrepareDataFolder(Expand(c.exeDir), env), expected);
    EXPECT_TRUE(fs::is_directory(expected)) << expected;
    if (expected != Expand(c.exeDir)) {
        // Made on this first start for this user alone; the home folder itself
        // is left as it was.
        EXPECT_EQ(Mode(expected), 0700u);
        EXPECT_EQ(Mode(root_ / "home"), 0755u);
    }
    // The second start finds the same folder.
    EXPECT_EQ(platform::PrepareDataFolder(Expand(c.exeDir), env), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFolderChoiceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolderTest, ExistingFoldersKeepTheirModes) {
    const fs::path data = root_ / "xdg" / "Kovantis";
    fs::create_directories(data);
    fs::permissions(data, fs::perms(0750));
    const std::string xdg = (root_ / "xdg").string();
    platform::DataFolderEnvironment env{xdg.c_str(), nullptr};
    EXPECT_EQ(platform::PrepareDataFolder("/usr/bin/", env), data.string() + "/");
    EXPECT_EQ(Mode(data), 0750u);
}

// A folder the user may not write to, holding no item file. Root writes
// anywhere, so as root this thread takes the file-system identity of an
// unprivileged user for the choice.
TEST_F(DataFolderTest, ReadOnlyFolderWithoutItemFileGivesTheDataFolder) {
    constexpr uid_t kNobody = 65534;
    fs::permissions(root_, fs::perms(0755));
    fs::create_directories(root_ / "ro");
    fs::permissions(root_ / "ro", fs::perms(0555));
    fs::create_directories(root_ / "shared");
    fs::permissions(root_ / "shared", fs::perms(0777));
    const std::string xdg = (root_ / "shared" / "data").string();
    platform::DataFolderEnvironment env{xdg.c_str(), nullptr};

    const bool asOther = geteuid() == 0;
    if (asOther) {
        setfsuid(kNobody);
        if (setfsuid(kNobody) != static_cast<int>(kNobody)) GTEST_SKIP() << "cannot take another identity";
    }
    const std::string chosen = platform::PrepareDataFolder((root_ / "ro").string() + "/", env);
    if (asOther) setfsuid(0);

    EXPECT_EQ(chosen, xdg + "/Kovantis/");
    EXPECT_TRUE(fs::is_directory(xdg + "/Kovantis"));
}

}  // namespace
