// The platform layer's Win32 bodies, run under Wine in a folder whose name
// holds 表 and ソ (second bytes 0x5C): files opened, replaced and cleared away,
// the settings file written through a temporary file, the two guards, and
// the Run key that starts the program at login.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The layer's headers before the system's, whose macros would rename the
// layer's private-profile calls to their A form.
// clang-format off
#include "platform/system/file_streams.h"
#include "platform/system/executable_path.h"
#include "platform/system/file_bytes.h"
#include "platform/system/file_deletion.h"
#include "platform/system/instance_guard.h"
#include "platform/system/login_start.h"
#include "platform/system/path_text.h"
#include "platform/base/codepage932.h"
#include "platform/base/settings_file.h"
#include "platform/system/temporary_files.h"
#include <windows.h>
#undef GetPrivateProfileString
#undef WritePrivateProfileString
// clang-format on

namespace {

using namespace platform;

// "表示ソフト\" under the current folder, made fresh for each test.
class Win32FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = std::string("\x95\x5c\x8e\xa6\x83\x5c\x83\x74\x83\x67") + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectoryA(name.c_str(), nullptr)) << GetLastError();
        dir_ = name + "\\";
    }
    void TearDown() override {
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA((dir_ + "*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string path = dir_ + entry.cFileName;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    if (std::strcmp(entry.cFileName, ".") != 0 && std::strcmp(entry.cFileName, "..") != 0)
                        RemoveDirectoryA(path.c_str());
                } else {
                    DeleteFileA(path.c_str());
                }
            } while (FindNextFileA(find, &entry));
            FindClose(find);
        }
        RemoveDirectoryA(dir_.c_str());
    }
    std::string Path(const char* name) const { return dir_ + name; }
    void Write(const char* name, const std::string& bytes) const {
        CStream* f = FOpen(Path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(FWrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        ASSERT_EQ(FClose(f), 0);
    }
    std::string Read(const char* name) const {
        CStream* f = FOpen(Path(name).c_str(), "rb");
        if (f == nullptr) return "<none>";
        std::string bytes;
        char chunk[4096];
        std::size_t n;
        while ((n = FRead(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
        FClose(f);
        return bytes;
    }
    int Entries() const {
        int count = 0;
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA((dir_ + "*").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE) return 0;
        do {
            if (std::strcmp(entry.cFileName, ".") != 0 && std::strcmp(entry.cFileName, "..") != 0) ++count;
        } while (FindNextFileA(find, &entry));
        FindClose(find);
        return count;
    }

    std::string dir_;
};

TEST_F(Win32FilesTest, TextModeWritesCrLfAndBinaryModeBytesAsTheyAre) {
    CStream* text = FOpen(Path("a.txt").c_str(), "w");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(FPuts("1,\x95\x5c\n2\n", text), 0);
    EXPECT_EQ(FClose(text), 0);
    EXPECT_EQ(Read("a.txt"), "1,\x95\x5c\r\n2\r\n");
    Write("b.bin", std::string("x\ny\r\n\0z", 7));
    EXPECT_EQ(Read("b.bin"), std::string("x\ny\r\n\0z", 7));
    EXPECT_EQ(FileSize(Path("b.bin").c_str()), 7);
}

TEST_F(Win32FilesTest, OnlyFilesOnDiskOpen) {
    ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    // clang-format off
    const struct { std::string path; const char* mode; } kRefused[] = {
        {Path("sub"), "rb"}, {Path("sub"), "r+b"}, {dir_, "rb"}, {"NUL", "rb"}, {"NUL", "wb"}, {"CON", "rb"},
        {Path("missing"), "rb"}, {Path("missing"), "r+b"}, {Path("a.txt"), "rt"},
    };
    // clang-format on
    for (const auto& c : kRefused) {
        CStream* f = FOpen(c.path.c_str(), c.mode);
        EXPECT_EQ(f, nullptr) << c.path << " " << c.mode;
        FClose(f);
    }
    EXPECT_EQ(FileSize(Path("sub").c_str()), -1);
    EXPECT_EQ(FileSize(Path("missing").c_str()), 0);
    EXPECT_TRUE(PathExists(Path("sub").c_str()));
    EXPECT_FALSE(PathExists(Path("missing").c_str()));
}

TEST_F(Win32FilesTest, ReplaceLeavesTheNewBytesAndNoTemporaryFile) {
    Write("KOVANTIS.bin", "old bytes, longer than the new ones");
    ReplaceFailure why = ReplaceFailure::Other;
    ASSERT_TRUE(ReplaceFileContents(Path("KOVANTIS.bin").c_str(), "new", 3, &why));
    EXPECT_EQ(why, ReplaceFailure::None);
    EXPECT_EQ(Read("KOVANTIS.bin"), "new");
    EXPECT_EQ(Entries(), 1);
    // Nothing to replace: no file appears.
    EXPECT_FALSE(ReplaceFileContents(Path("missing.bin").c_str(), "x", 1));
    EXPECT_EQ(Entries(), 1);
}

TEST_F(Win32FilesTest, ChangedBlocksAndTruncation) {
    Write("f.bin", "aaaabbbbccccdddd");
    ASSERT_TRUE(OverwriteChangedBlocks(Path("f.bin").c_str(), "aaaaBBBBcccc", 12, 4));
    EXPECT_EQ(Read("f.bin"), "aaaaBBBBccccdddd");
    ASSERT_TRUE(TruncateFile(Path("f.bin").c_str(), 6));
    EXPECT_EQ(Read("f.bin"), "aaaaBB");
}

TEST_F(Win32FilesTest, TemporaryFileMovesOverItsTarget) {
    Write("20240101_y.csv", "earlier");
    std::string tmp;
    CStream* f = FOpenTemporaryBeside(Path("20240101_y.csv").c_str(), "w", &tmp);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(IsTemporaryName(tmp.substr(dir_.size())));
    FPuts("1,a\n", f);
    ASSERT_TRUE(FSync(f));
    ASSERT_EQ(FClose(f), 0);
    ASSERT_TRUE(MoveTemporaryOver(tmp, Path("20240101_y.csv")));
    EXPECT_EQ(Read("20240101_y.csv"), "1,a\r\n");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(Win32FilesTest, ClearingAwayTakesOnlyFilesOfTheTemporaryShape) {
    // clang-format off
    const struct { const char* name; bool removed; } kCases[] = {
        {"KOVANTIS.bin.kovantis-tmp-Ab12Cd", true},
        {"\x95\x5c.csv.kovantis-tmp-zzzzzz", true},
        {"KOVANTIS.bin.kovantis-tmp-short", false},
        {"KOVANTIS.bin.kovantis-tmp-Ab12Cd.bak", false},
        {"KOVANTIS.bin", false},
    };
    // clang-format on
    for (const auto& c : kCases) Write(c.name, "x");
    ASSERT_TRUE(CreateDirectoryA(Path("saved.kovantis-tmp-Folder").c_str(), nullptr));
    EXPECT_EQ(RemoveTemporaryFiles(dir_), 2);
    for (const auto& c : kCases) EXPECT_EQ(PathExists(Path(c.name).c_str()), !c.removed) << c.name;
    EXPECT_TRUE(PathExists(Path("saved.kovantis-tmp-Folder").c_str()));
    EXPECT_FALSE(DeleteFileByPath(Path("saved.kovantis-tmp-Folder").c_str()));
}

TEST_F(Win32FilesTest, SettingsFileWrittenWholeAndKeptByteForByte) {
    const std::string ini = Path("KOVANTIS.ini");
    ASSERT_TRUE(WritePrivateProfileString("\x8e\xc0\x8d\x73", "\x95\xfb\x96\x40", "0", ini.c_str()));
    EXPECT_EQ(Read("KOVANTIS.ini"), "[\x8e\xc0\x8d\x73]\r\n\x95\xfb\x96\x40=0\r\n");
    EXPECT_EQ(Entries(), 1);
    char value[16];
    EXPECT_EQ(GetPrivateProfileString("\x8e\xc0\x8d\x73", "\x95\xfb\x96\x40", "", value, sizeof value, ini.c_str()),
              1u);
    EXPECT_STREQ(value, "0");
}

TEST_F(Win32FilesTest, AppendsAreWholeAndSeeTheFileBefore) {
    const std::string history = Path("KOVANTIS_history.csv");
    std::string bytes = "x";
    EXPECT_TRUE(ReadFileBytes(history.c_str(), &bytes));
    EXPECT_EQ(bytes, "");
    std::vector<AppendContext> seen;
    auto line = [&](const char* text) {
        return [&seen, text](const AppendContext& c) {
            seen.push_back(c);
            return std::string(text);
        };
    };
    ASSERT_TRUE(AppendWhole(history.c_str(), line("head\r\n")));
    ASSERT_TRUE(AppendWhole(history.c_str(), line("\x95\x5c,1\r\n")));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].formerLength, 0);
    EXPECT_EQ(seen[0].lastByte, -1);
    EXPECT_EQ(seen[1].formerLength, 6);
    EXPECT_EQ(seen[1].lastByte, '\n');
    EXPECT_TRUE(ReadFileBytes(history.c_str(), &bytes));
    EXPECT_EQ(bytes, "head\r\n\x95\x5c,1\r\n");
    ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    EXPECT_FALSE(ReadFileBytes(Path("sub").c_str(), &bytes));
    EXPECT_FALSE(AppendWhole(Path("sub").c_str(), line("x")));
    EXPECT_FALSE(AppendWhole("NUL", line("x")));
}

TEST_F(Win32FilesTest, FolderLockIsHeldByOneHolderWhateverThePath) {
    FolderLock* first = nullptr;
    ASSERT_EQ(LockFolder(dir_.c_str(), "KOVANTIS.lock", &first), FolderLockResult::Taken);
    FolderLock* second = nullptr;
    char full[MAX_PATH];
    ASSERT_GT(GetFullPathNameA(dir_.c_str(), sizeof full, full, nullptr), 0u);
    for (const std::string& path : {dir_, std::string(full), dir_.substr(0, dir_.size() - 1)}) {
        EXPECT_EQ(LockFolder(path.c_str(), "KOVANTIS.lock", &second), FolderLockResult::HeldElsewhere) << path;
        EXPECT_EQ(second, nullptr);
    }
    // The holder's files stay open to everyone.
    Write("KOVANTIS.bin", "x");
    EXPECT_EQ(RemoveTemporaryFiles(dir_), 0);
    UnlockFolder(first);
    ASSERT_EQ(LockFolder(dir_.c_str(), "KOVANTIS.lock", &second), FolderLockResult::Taken);
    UnlockFolder(second);
    EXPECT_EQ(LockFolder(Path("missing").c_str(), "KOVANTIS.lock", &second), FolderLockResult::Unavailable);
}

TEST_F(Win32FilesTest, FolderLockIsTakenInTheCurrentFolder) {
    // A program started from its folder runs with it as the current folder.
    char saved[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(sizeof saved, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(dir_.c_str()));
    FolderLock* lock = nullptr;
    EXPECT_EQ(LockFolder("", "KOVANTIS.lock", &lock), FolderLockResult::Taken);
    UnlockFolder(lock);
    ASSERT_TRUE(SetCurrentDirectoryA(saved));
}

TEST(Win32GuardTest, NamedMutexIsOwnedOnceUntilItsHandleCloses) {
    NamedMutex* first = nullptr;
    ASSERT_EQ(CreateNamedMutex("KOVANTIS_win32_test", &first), MutexResult::Created);
    NamedMutex* second = nullptr;
    EXPECT_EQ(CreateNamedMutex("KOVANTIS_win32_test", &second), MutexResult::AlreadyExists);
    CloseNamedMutex(second);
    ReleaseNamedMutex(first);
    CloseNamedMutex(first);
    ASSERT_EQ(CreateNamedMutex("KOVANTIS_win32_test", &first), MutexResult::Created);
    ReleaseNamedMutex(first);
    CloseNamedMutex(first);
}

// The result text's table gives every form the platform's own conversion
// gives without its default character, best fits included. Where the
// conversion under Wine falls back to the default character, the table keeps
// the forms Windows itself gives (the dashes, the overline, the wave dash).
TEST(Win32CodePageTest, ResultTextConvertsAsThePlatform) {
    const std::uint16_t* table = cp932::WideToSjisBestFitTable();
    std::vector<unsigned> oursAlone;
    for (unsigned u = 1; u <= 0xFFFF; ++u) {
        const wchar_t unit = static_cast<wchar_t>(u);
        unsigned char bytes[4] = {};
        BOOL usedDefault = FALSE;
        const int n =
            WideCharToMultiByte(932, 0, &unit, 1, reinterpret_cast<char*>(bytes), sizeof bytes, nullptr, &usedDefault);
        if (usedDefault || n < 1 || n > 2) {
            if (table[u] != 0) oursAlone.push_back(u);
            continue;
        }
        const unsigned form = n == 1 ? bytes[0] : (bytes[0] << 8) | bytes[1];
        ASSERT_EQ(table[u], form) << std::hex << "U+" << u;
    }
    EXPECT_EQ(oursAlone, (std::vector<unsigned>{0x2014, 0x2016, 0x203E, 0x2212, 0x301C}));
}

// 表 is 0x95 0x5C: its second byte is no separator, wherever a path is cut.
TEST(Win32PathTest, PathsAreCutAtWholeSeparatorsOnly) {
    const std::string folder = "C:\\\x8F\x87\x88\xCA\x95\x5C\\";  // C:\順位表\ and its last byte a separator
    EXPECT_EQ(LastSeparator(folder + "\x8F\x87\x88\xCA\x95\x5C.exe"), folder.size() - 1);
    EXPECT_EQ(LastSeparator("\x95\x5C.exe"), std::string::npos);
    EXPECT_TRUE(EndsWithSeparator(folder));
    EXPECT_FALSE(EndsWithSeparator("C:\\\x95\x5C"));
    EXPECT_TRUE(EndsWithSeparator("C:/"));
    // Paths are shown as they are: Shift-JIS already.
    EXPECT_EQ(ShownPath(folder), folder);
}

TEST(Win32PathTest, ExecutablePathIsThisProgramsWithBackslashes) {
    const std::string exe = ExecutablePath();
    ASSERT_GT(exe.size(), 4u);
    EXPECT_EQ(exe.substr(exe.size() - 4), ".exe");
    const std::size_t cut = exe.rfind(kPathSeparator);
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(exe.substr(cut + 1), "win32_platform_test.exe");
    EXPECT_EQ(GetFileAttributesA(exe.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// The value under the user's Run key, as the system would read it; empty when there is none.
std::string RunValue() {
    char data[2048] = {};
    DWORD size = sizeof data - 1;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Kovantis", RRF_RT_REG_SZ,
                     nullptr, data, &size) != ERROR_SUCCESS)
        return {};
    return data;
}

TEST(Win32LoginStartTest, RunValueIsSetCheckedAndRemoved) {
    // A path with 表 and ソ and a space: quoted whole, second bytes 0x5C kept.
    const std::string exe = "C:\\Program Files\\\x95\x5c\x83\x5c\\kovantis.exe";
    ASSERT_EQ(SetStartAtLogin(exe, false), LoginStartChange::Done);
    EXPECT_FALSE(StartsAtLogin(exe));

    ASSERT_EQ(SetStartAtLogin(exe, true), LoginStartChange::Done);
    EXPECT_EQ(RunValue(), "\"" + exe + "\"");
    EXPECT_TRUE(StartsAtLogin(exe));
    // Paths on Windows are the same in either case; another program's path is not this one.
    EXPECT_TRUE(StartsAtLogin("c:\\program files\\\x95\x5c\x83\x5c\\KOVANTIS.EXE"));
    EXPECT_FALSE(StartsAtLogin("C:\\Other\\kovantis.exe"));

    ASSERT_EQ(SetStartAtLogin(exe, false), LoginStartChange::Done);
    EXPECT_EQ(RunValue(), "");
    EXPECT_FALSE(StartsAtLogin(exe));
    // Removing what is not there is no failure.
    EXPECT_EQ(SetStartAtLogin(exe, false), LoginStartChange::Done);
}

}  // namespace
