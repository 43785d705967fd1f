// INI files with the platform's private-profile semantics: sections and keys
// are found case-insensitively (ASCII letters only; the bytes of a two-byte
// Shift-JIS character are compared exactly), values are read trimmed of the
// blanks around them and of one pair of enclosing quotes, and a write changes
// only the one line it concerns, keeping every other byte of the file (line
// ends, comments, other sections and keys, a missing final line end).
// Names and values are Shift-JIS bytes.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section` of the INI text, or nullopt when the section
// or the key is missing. Where a name occurs more than once, the first counts.
std::optional<std::string_view> ProfileValue(std::string_view text, std::string_view section, std::string_view key);

// The INI text with `key` of `section` set to `value`. An existing key keeps
// its line and its spelling; a missing key is added after the last line of the
// section; a missing section is added at the end. New lines take the line end
// the text already uses (CR LF when it has none). A value is one line: it ends
// at its first CR or LF.
std::string ProfileWithValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

// An INI file read once, for any number of look-ups and changes, and written
// back in one replacement of the file: the same bytes as writing the changes
// one by one, at the cost of one pass over the file for each look-up or
// change, and one copy of the file in memory. A file that is not a regular file
// (a FIFO, a device, a directory) or cannot be read reads as empty and is
// never written; a link to a regular file counts as that file, and stays a
// link when the file is written. A file that starts with the UTF-8 mark is
// read as UTF-8, and written back in Shift-JIS without the mark.
class PrivateProfile {
public:
    enum class State { Read, Missing, Unreadable };

    explicit PrivateProfile(const char* path);
    // As GetPrivateProfileString below.
    std::size_t GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                          std::size_t n) const;
    // Whether the file holds `key` in `section`.
    bool HasKey(const char* section, const char* key) const;
    // Whether there was no file to read (not one that could not be read).
    bool Missing() const { return state_ == State::Missing; }
    // Sets `key` of `section` in memory, as ProfileWithValue.
    void SetString(const char* section, const char* key, const char* value);
    // Writes the changes, creating the file when it was missing. True when
    // there was nothing to write; false when the file may not or could not be
    // written, and it is then left as it was.
    bool Save() const;

private:
    std::string path_;
    std::string text_;
    State state_ = State::Unreadable;
    bool changed_ = false;
};

// Reads `key` of `section` from the file at `path` into `buffer` of `n` bytes:
// the value, or `defaultValue` when the file, the section or the key is
// missing. Keeps at most n - 1 bytes, cut at the end of a whole character, and
// a terminating zero. Returns the number of bytes kept.
std::size_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                    std::size_t n, const char* path);

// Sets `key` of `section` in the file at `path`, creating the file and the
// section when they are missing. The file is replaced as a whole (temporary
// file and rename), so a failed write leaves it as it was. False on failure.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* path);

}  // namespace platform
