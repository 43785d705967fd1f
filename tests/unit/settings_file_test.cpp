// INI access with the private-profile semantics.
#include "platform/base/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "tests/support/odd_files.h"

namespace {

namespace fs = std::filesystem;
using platform::GetPrivateProfileString;
using platform::ProfileValue;
using platform::ProfileWithValue;
using platform::WritePrivateProfileString;

// Two katakana whose second bytes are 'A' and 'a': different names, whatever
// the case folding of ASCII does.
constexpr const char* kKataA = "\x83\x41";
constexpr const char* kKataSmall = "\x83\x61";

// An expected nullopt means that the key is not found, an empty string that it is there with
// nothing after its equals sign. A caller's default applies to the first alone, so the two must
// stay apart.
struct LookupCase {
    const char* name;
    std::string text;
    std::string section, key;
    std::optional<std::string> expected;
};

// A name counts only as a whole, so ka=1 does not answer for k. The search goes on through later
// sections of the same name until the key turns up, and the first hit wins: k=1, k=2 and a later
// k=3 give 1. A matching pair of quotes comes off after the outer blanks are trimmed, which is why
// blanks inside the quotes survive.
TEST(ProfileValueTest, FindsValuesAsTheProfileReadsThem) {
    const std::string sjisSection = "\x8E\xC0\x8D\x73";  // two double-byte characters
    // Some rows would fail under a scan byte by byte. In the section name x 83 5D y, the byte 5D
    // equals ']' but belongs to the character begun by 83, so the name must not end there.
    const LookupCase cases[] = {
        {"plain", "[s]\r\nk=v\r\n", "s", "k", "v"},
        {"missing key", "[s]\r\nk=v\r\n", "s", "x", std::nullopt},
        {"missing section", "[t]\r\nk=v\r\n", "s", "k", std::nullopt},
        {"empty value", "[s]\nk=\n", "s", "k", ""},
        {"blanks trimmed", "[ s ]\n  k \t=  v w \t\r\n", "s", "k", "v w"},
        {"quotes stripped", "[s]\nk=\"  v \"\nq='x'\n", "s", "k", "  v "},
        {"single quotes stripped", "[s]\nq='x'\n", "s", "q", "x"},
        {"unmatched quote kept", "[s]\nk=\"v'\n", "s", "k", "\"v'"},
        {"section and key case-insensitive", "[SeC]\nKey=1\n", "sec", "kEY", "1"},
        {"first of duplicates", "[s]\nk=1\nk=2\n[s]\nk=3\n", "s", "k", "1"},
        {"key in a later section of the name", "[s]\na=1\n[t]\nk=2\n[S]\nk=3\n", "s", "k", "3"},
        {"key in another section", "[t]\nk=2\n[s]\na=1\n", "s", "k", std::nullopt},
        {"before any section", "k=1\n[s]\n", "s", "k", std::nullopt},
        {"comment is no key", "[s]\n;k=1\n", "s", "k", std::nullopt},
        {"line without equals", "[s]\nk\n", "s", "k", std::nullopt},
        {"last line without line end", "[s]\nk=v", "s", "k", "v"},
        {"equals inside the value", "[s]\nk=a=b\n", "s", "k", "a=b"},
        {"double-byte names", "[" + sjisSection + "]\r\n" + kKataA + "=1\r\n", sjisSection, kKataA, "1"},
        {"second byte never case-folded", std::string("[s]\n") + kKataA + "=1\n", "s", kKataSmall, std::nullopt},
        {"']' as second byte of a section name", "[x\x83\x5Dy]\nk=1\n", "x\x83\x5Dy", "k", "1"},
        {"value bytes kept", "[s]\nk=\x83\x5C\x95\x5C\n", "s", "k", "\x83\x5C\x95\x5C"},
        {"runs of CR and LF are empty lines", "\r\r\n\n\r[s]\n\r\r\nk=v\r\r", "s", "k", "v"},
        {"header after blanks", "  \t[s]\nk=1\n", "s", "k", "1"},
        {"name that only starts like the key", "[s]\nka=1\nk=2\n", "s", "k", "2"},
        {"empty key name", "[s]\na=1\n  =v\n", "s", "", "v"},
    };
    for (const auto& c : cases) {
        auto got = ProfileValue(c.text, c.section, c.key);
        EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.expected) << c.name;
    }
}

struct WriteCase {
    const char* name;
    std::string before;
    std::string section, key, value;
    std::string after;
};

// A new key goes behind the last line of its section that is not blank: with a=1, an empty line
// and [t], k=v lands right after a=1. Added lines take the line end the text already uses, or CR
// LF when the text is empty. A text whose last line is open stays open: the break goes in front of
// the new line, not behind it.
TEST(ProfileWithValueTest, ChangesOnlyTheLineConcerned) {
    const std::string foreign = "; kept comment\r\n[other]\r\nk=x\r\n\r\n";
    const WriteCase cases[] = {
        {"empty text", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"replaced in place", foreign + "[s]\r\na=1\r\nk=old\r\nb=2\r\n", "s", "k", "new",
         foreign + "[s]\r\na=1\r\nk=new\r\nb=2\r\n"},
        {"spelling and spacing of the key kept", "[S]\n  KEY  =  old  \n", "s", "key", "v", "[S]\n  KEY  =v\n"},
        {"emptied", "[s]\nk=old\n", "s", "k", "", "[s]\nk=\n"},
        {"key in another section untouched", "[t]\nk=1\n[s]\na=1\n", "s", "k", "2", "[t]\nk=1\n[s]\na=1\nk=2\n"},
        {"added after the section's last line", "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n", "s", "k", "v",
         "[s]\r\na=1\r\nk=v\r\n\r\n[t]\r\nb=2\r\n"},
        {"added to an empty section", "[s]\n[t]\n", "s", "k", "v", "[s]\nk=v\n[t]\n"},
        {"added after a comment ending the section", "[s]\na=1\n;c\n\n[t]\n", "s", "k", "v",
         "[s]\na=1\n;c\nk=v\n\n[t]\n"},
        {"added to the first section of the name", "[s]\na=1\n[t]\n[s]\nb=2\n", "s", "k", "v",
         "[s]\na=1\nk=v\n[t]\n[s]\nb=2\n"},
        {"section added with the file's line end", "[t]\nb=2\n", "s", "k", "v", "[t]\nb=2\n[s]\nk=v\n"},
        {"replaced on a last line without line end", "[s]\r\nk=1", "s", "k", "2", "[s]\r\nk=2"},
        {"added after a last line without line end", "[s]\r\na=1", "s", "k", "v", "[s]\r\na=1\r\nk=v"},
        {"section added after a last line without line end", "[t]\nb=2", "s", "k", "v", "[t]\nb=2\n[s]\nk=v"},
        {"value ends at its first line break", "[s]\nk=1\n", "s", "k", "a\r\n[x]\nz=1", "[s]\nk=a\n"},
        {"second byte never case-folded", std::string("[s]\n") + kKataA + "=1\n", "s", kKataSmall, "2",
         std::string("[s]\n") + kKataA + "=1\n" + kKataSmall + "=2\n"},
        {"foreign bytes kept", "[s]\r\nk=1\r\n\x83\x5C\x95\x5C junk \xFF\r\n", "s", "k", "\x8E\xC0",
         "[s]\r\nk=\x8E\xC0\r\n\x83\x5C\x95\x5C junk \xFF\r\n"},
    };
    for (const auto& c : cases) {
        std::string got = ProfileWithValue(c.before, c.section, c.key, c.value);
        EXPECT_EQ(got, c.after) << c.name;
        // A value stops at its first CR or LF, since the rest would otherwise become lines of
        // their own: a, CR LF, [x], LF, z=1 is stored as a. Without a break find_first_of gives
        // npos and substr keeps the whole value.
        std::string expected = c.value.substr(0, c.value.find_first_of("\r\n"));
        EXPECT_EQ(ProfileValue(got, c.section, c.key).value_or("<missing>"), expected) << c.name;
    }
}

class PrivateProfileFileTest : public ::testing::Test {
protected:
    // mkdtemp writes the final name over the six X characters, so the template has to be a
    // writable array. The INI file is not created here, because some tests need its name to be
    // free.
    void SetUp() override {
        char tmpl[] = "/tmp/kovantis-ini-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = (dir / "test.ini").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Write(const std::string& bytes) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Reads key from section s and checks the buffer on the way. Behind the n bytes lie eight
    // guard bytes of '#': with n = 2 and a value of many a's, the call returns 1 and leaves a, NUL
    // and the eight guards. The returned length does not count the NUL. With n = 0 there is no
    // room for a NUL, so these checks are left out.
    std::string Get(const char* key, std::size_t n = 256, const char* def = "") const {
        std::string buf(n + 8, '#');
        std::size_t len = GetPrivateProfileString("s", key, def, buf.data(), n, path.c_str());
        if (n > 0) {
            EXPECT_EQ(buf[len], '\0');
            EXPECT_EQ(buf.substr(n), std::string(8, '#')) << "written past the buffer";
        }
        return buf.substr(0, len);
    }
    fs::path dir;
    std::string path;
};

TEST_F(PrivateProfileFileTest, MissingFileGivesDefaultAndFirstWriteCreatesIt) {
    EXPECT_EQ(Get("k", 256, "dflt"), "dflt");
    EXPECT_EQ(Get("k"), "");
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", path.c_str()));
    // An empty value still makes a line, so the later read of j gives an empty string and not the
    // default.
    ASSERT_TRUE(WritePrivateProfileString("s", "j", "", path.c_str()));
    EXPECT_EQ(Read(), "[s]\r\nk=v\r\nj=\r\n");
    EXPECT_EQ(Get("k", 256, "dflt"), "v");
    EXPECT_EQ(Get("j", 256, "dflt"), "");
    // Nothing but the file is left in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PrivateProfileFileTest, WriteKeepsEveryOtherByte) {
    const std::string head = "; \x83\x5C\x83\x74\x83\x67 comment\r\n[other]\r\nk=x\r\n\r\n[s]\r\n";
    const std::string tail = "\r\nz = \"q\"\n[third]\r\nw=1";  // mixed line ends, no final line end
    Write(head + "k=old" + tail);
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "new", path.c_str()));
    EXPECT_EQ(Read(), head + "k=new" + tail);
    // The last section ends in an open line, so the new key brings a CR LF in front of it and the
    // file again ends without one.
    ASSERT_TRUE(WritePrivateProfileString("third", "a", "2", path.c_str()));
    EXPECT_EQ(Read(), head + "k=new" + tail + "\r\na=2");
}

// An editor saved the file as UTF-8 with its mark: the section is read, and the
// next write puts the file back in Shift-JIS without the mark (no second
// section is appended).
TEST_F(PrivateProfileFileTest, FileSavedAsUtf8WithItsMarkIsReadAndWrittenBackInShiftJis) {
    Write("\xEF\xBB\xBF[\xE5\xAE\x9F\xE8\xA1\x8C]\r\n\xE6\x96\xB9\xE6\xB3\x95=1\r\n");  // [実行] 方法=1
    const std::string section = "\x8E\xC0\x8D\x73", key = "\x95\xFB\x96\x40";           // 実行, 方法
    char buffer[16];
    // Get reads section s only, so the call is made directly. The default 0 differs from the
    // stored 1, which lets a section that was not recognised show up as a failure.
    GetPrivateProfileString(section.c_str(), key.c_str(), "0", buffer, sizeof buffer, path.c_str());
    EXPECT_STREQ(buffer, "1");
    ASSERT_TRUE(WritePrivateProfileString(section.c_str(), key.c_str(), "0", path.c_str()));
    EXPECT_EQ(Read(), "[" + section + "]\r\n" + key + "=0\r\n");
}

TEST_F(PrivateProfileFileTest, ReadKeepsAtMostNMinusOneBytesOfWholeCharacters) {
    const std::string ascii(300, 'a');
    // This makes 258 bytes. With n = 256 there is room for 255, but the 255th is the first half of
    // a character, so 254 come back. With n = 257 that character fits whole and 256 come back; n =
    // 512 takes all 258.
    std::string sjis(254, 'a');
    sjis += "\x8E\xC0\x8E\xC0";  // the first character on bytes 255 and 256
    Write("[s]\nascii=" + ascii + "\nsjis=" + sjis + "\n");
    struct {
        const char* key;
        std::size_t n;
        std::string expected;
    } cases[] = {
        {"ascii", 256, ascii.substr(0, 255)}, {"ascii", 2, "a"},   {"ascii", 1, ""}, {"sjis", 256, sjis.substr(0, 254)},
        {"sjis", 257, sjis.substr(0, 256)},   {"sjis", 512, sjis},
    };
    for (const auto& c : cases) EXPECT_EQ(Get(c.key, c.n), c.expected) << c.key << " n=" << c.n;
    char untouched = 'x';
    EXPECT_EQ(GetPrivateProfileString("s", "ascii", "", &untouched, 0, path.c_str()), 0u);
    EXPECT_EQ(untouched, 'x');
}

// Files that are not regular files read as missing and are never written: a
// FIFO would hold the read at its open, /dev/zero would never end it.
TEST_F(PrivateProfileFileTest, FileThatIsNotRegularReadsAsMissingAndIsNeverWritten) {
    for (const testing_support::OddFile& odd : testing_support::OddFiles()) {
        SCOPED_TRACE(odd.name);
        fs::remove_all(dir);
        fs::create_directory(dir);
        odd.make(path);
        // symlink_status looks at the entry itself and not at its target, so a link replaced by a
        // regular file would show as a changed type.
        const fs::file_type type = fs::symlink_status(path).type();
        EXPECT_EQ(Get("k", 256, "dflt"), "dflt");
        EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", path.c_str()));
        platform::PrivateProfile profile(path.c_str());
        profile.SetString("s", "k", "v");
        EXPECT_FALSE(profile.Save());
        EXPECT_EQ(fs::symlink_status(path).type(), type);
        if (fs::exists(fs::symlink_status(path + ".fifo"))) {
            EXPECT_TRUE(fs::is_fifo(path + ".fifo"));
        }
    }
}

TEST_F(PrivateProfileFileTest, LinkToARegularFileIsThatFileAndStaysALink) {
    fs::create_directory(dir / "real");
    const std::string target = (dir / "real" / "settings.ini").string();
    std::ofstream(target, std::ios::binary) << "[s]\r\nk=1\r\n";
    fs::create_symlink("real/settings.ini", path);
    EXPECT_EQ(Get("k"), "1");
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", path.c_str()));
    // Putting a new file under the link's own name would turn the link into a regular file and
    // leave its target with the old value.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(Read(), "[s]\r\nk=2\r\n");
    // Written beside the file it names, and nothing left there.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}

// A session of changes saved once gives the bytes the same changes give
// written one by one.
TEST_F(PrivateProfileFileTest, ChangesSavedTogetherEqualTheSameChangesOneByOne) {
    // No file and an empty file are separate starts. The last start holds section s twice, with j
    // in the second, so both ways must treat repeated sections alike.
    const std::optional<std::string> starts[] = {
        std::nullopt,  // no file
        "",
        "[s]\r\nk=old\r\n",
        "[t]\nb=2",  // no final line end
        "; c\r\n[s]\r\na=1\r\n\r\n[t]\r\n[s]\r\nj=9\r\n",
    };
    // k is set twice and its later value must win; the value of new is cut at its CR. Starting
    // without a file, both ways end in [s], k=2, j= and new=x.
    const std::pair<const char*, const char*> changes[] = {{"k", "1"}, {"j", ""}, {"k", "2"}, {"new", "x\ry"}};
    const std::string other = (dir / "other.ini").string();
    for (const auto& start : starts) {
        SCOPED_TRACE(start.value_or("<no file>"));
        fs::remove(path);
        fs::remove(other);
        if (start) {
            Write(*start);
            std::ofstream(other, std::ios::binary) << *start;
        }
        platform::PrivateProfile profile(path.c_str());
        for (const auto& [key, value] : changes) {
            profile.SetString("s", key, value);
            ASSERT_TRUE(WritePrivateProfileString("s", key, value, other.c_str()));
        }
        ASSERT_TRUE(profile.Save());
        std::ifstream in(other, std::ios::binary);
        std::stringstream oneByOne;
        oneByOne << in.rdbuf();
        EXPECT_EQ(Read(), oneByOne.str());
    }
}

TEST_F(PrivateProfileFileTest, UnreadablePathIsNeverReplaced) {
    // A directory stands at the file's path, so there is something there that cannot be read as
    // settings. A read falls back to the default, but a write must fail and not treat the path as
    // free.
    fs::create_directory(path);
    EXPECT_EQ(Get("k", 256, "dflt"), "dflt");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", path.c_str()));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", (dir / "no-such-dir" / "x.ini").c_str()));
}

}  // namespace
