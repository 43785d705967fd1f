#include "platform/base/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/codepage932.h"
#include "platform/system/file_deletion.h"
#include "platform/system/file_streams.h"
#include "platform/system/temporary_files.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    // A lone CR before the end of the line counts as a blank too.
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

char FoldAscii(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// Case-insensitive for ASCII letters only. A two-byte character is compared
// exactly: its second byte may have the code of an ASCII letter.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size();) {
        auto x = static_cast<unsigned char>(a[i]);
        if (cp932::IsLeadByte(x) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            i += 2;
            continue;
        }
        if (FoldAscii(x) != FoldAscii(static_cast<unsigned char>(b[i]))) return false;
        ++i;
    }
    return true;
}

// One line of the text: [begin, end) without its line end, next = start of
// the following line.
struct Line {
    std::size_t begin, end, next;
};

// The line that starts at `pos` (< text.size()). A line ends with LF, CR LF,
// or a lone CR (files from old editors). Lines are taken one at a time, so a
// file of millions of lines costs no memory beyond its text.
inline Line LineAt(std::string_view text, std::size_t pos) {
    std::size_t eol = pos;
    while (eol < text.size() && text[eol] != '\n' && text[eol] != '\r') ++eol;
    if (eol == text.size()) return {pos, eol, eol};
    std::size_t next = eol + 1;
    if (text[eol] == '\r' && next < text.size() && text[next] == '\n') ++next;
    return {pos, eol, next};
}

// The start of the first line at or after `pos` (a line start) that is not
// empty. However CR and LF pair up into line ends, a run of them is nothing
// but empty lines, which no look-up or change cares about: a file padded with
// millions of them is passed over at the speed of a byte loop.
inline std::size_t SkipEmptyLines(std::string_view text, std::size_t pos) {
    while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) ++pos;
    return pos;
}

enum class Kind { Blank, Other, Header, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;      // section or key name
    std::string_view rest;      // Key: the bytes after the '='
    std::size_t valueFrom = 0;  // Key: first byte after the '='
};

// One forward pass over the line; a key's value is trimmed only when asked
// for (ValueOf), as most keys a look-up passes are not the one it wants.
Parsed Classify(std::string_view text, const Line& line) {
    Parsed p;
    std::string_view s = text.substr(line.begin, line.end - line.begin);
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i == s.size()) {
        p.kind = Kind::Blank;
        return p;
    }
    if (s[i] == '[') {
        // The ']' code can be the second byte of a two-byte character.
        std::size_t j = i + 1;
        while (j < s.size() && s[j] != ']')
            j += cp932::IsLeadByte(static_cast<unsigned char>(s[j])) && j + 1 < s.size() ? 2 : 1;
        p.kind = Kind::Header;
        p.name = TrimBlanks(s.substr(i + 1, std::min(j, s.size()) - (i + 1)));
        return p;
    }
    if (s[i] == ';') return p;  // comment
    // '=' is never the second byte of a two-byte character.
    std::size_t eq = i;
    while (eq < s.size() && s[eq] != '=') ++eq;
    if (eq == s.size()) return p;
    p.kind = Kind::Key;
    p.name = TrimBlanks(s.substr(i, eq - i));
    p.rest = s.substr(eq + 1);
    p.valueFrom = line.begin + eq + 1;
    return p;
}

// A key's value as read: trimmed of blanks and of one pair of enclosing quotes.
std::string_view ValueOf(const Parsed& p) {
    std::string_view v = TrimBlanks(p.rest);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

std::string_view LineEnd(std::string_view text) {
    std::size_t eol = text.find_first_of("\r\n");
    if (eol == std::string_view::npos) return "\r\n";
    if (text[eol] == '\n') return "\n";
    return eol + 1 < text.size() && text[eol + 1] == '\n' ? "\r\n" : "\r";
}

// Room for the lines a session of changes adds, so that they never move the
// whole text to a new block.
constexpr std::size_t kRoomForChanges = 4096;

// Reads the whole file into `out`, whose block is made once at the file's size
// (and room for changes): growing it by doubling would hold up to twice the file.
PrivateProfile::State ReadWholeFile(const char* path, std::string& out) {
    out.clear();
    CStream* f = FOpen(path, "rb");
    if (f == nullptr) return PathExists(path) ? PrivateProfile::State::Unreadable : PrivateProfile::State::Missing;
    const long size = FileSize(path);
    std::size_t have = 0;
    if (size > 0) {
        out.reserve(static_cast<std::size_t>(size) + kRoomForChanges);
        out.resize(static_cast<std::size_t>(size));
        have = FRead(out.data(), 1, out.size(), f);
    }
    out.resize(have);
    // Whatever was added since the size was taken.
    char chunk[4096];
    std::size_t n;
    while ((n = FRead(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    bool failed = FError(f);
    FClose(f);
    return failed ? PrivateProfile::State::Unreadable : PrivateProfile::State::Read;
}

// Writes a new file at `path` through a temporary file beside it, so that no
// half-written file is ever seen under the name.
bool CreateFileWithContents(const char* path, const std::string& bytes) {
    std::string tmp;
    CStream* f = FOpenTemporaryBeside(path, "wb", &tmp);
    if (f == nullptr) return false;
    bool ok = FWrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (ok) ok = FSync(f);
    if (FClose(f) != 0) ok = false;
    if (ok) ok = MoveTemporaryOver(tmp, path);
    if (!ok) DeleteFileByPath(tmp.c_str());
    return ok;
}

// A change of the text: the bytes [from, to) give way to `insert`.
struct Edit {
    std::size_t from, to;
    std::string insert;
};

// A key's line and what it holds.
struct KeyLine {
    Line line;
    Parsed parsed;
};

// Walks the text as a look-up of `key` in `section` does, and returns the
// key's line, or nullopt when it has none; then *lastOfFirst (when asked for)
// is the last line that is not blank of the first section of that name.
std::optional<KeyLine> FindKey(std::string_view text, std::string_view section, std::string_view key,
                               std::optional<Line>* lastOfFirst) {
    enum { Before, Inside, After } first = Before;
    bool inSection = false;
    for (std::size_t pos = SkipEmptyLines(text, 0); pos < text.size(); pos = SkipEmptyLines(text, pos)) {
        const Line line = LineAt(text, pos);
        pos = line.next;
        std::size_t lead = line.begin;
        while (lead < line.end && IsBlank(text[lead])) ++lead;
        if (lead == line.end) continue;  // blank
        // Only a header, or a key line of the section whose name can be the
        // key's, needs a closer look: most lines of a large file are neither.
        const char c = text[lead];
        const bool mayBeKey = inSection && (key.empty() ? c == '=' : FoldAscii(c) == FoldAscii(key.front()));
        if (c == '[' || mayBeKey) {
            Parsed p = Classify(text, line);
            if (p.kind == Kind::Header) {
                inSection = SameName(p.name, section);
                if (first == Inside) first = After;
                if (inSection && first == Before) first = Inside;
            } else if (p.kind == Kind::Key && inSection && SameName(p.name, key)) {
                return KeyLine{line, p};
            }
        }
        if (first == Inside && lastOfFirst != nullptr) *lastOfFirst = line;
    }
    return std::nullopt;
}

Edit EditForValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
    value = value.substr(0, value.find_first_of("\r\n"));
    std::optional<Line> lastOfFirst;
    if (std::optional<KeyLine> found = FindKey(text, section, key, &lastOfFirst))
        return {found->parsed.valueFrom, found->line.end, std::string(value)};

    const std::string_view eol = LineEnd(text);
    std::string entry = std::string(key) + "=" + std::string(value);
    if (lastOfFirst) {
        // A file without a final line end keeps lacking one.
        const std::size_t at = lastOfFirst->next;
        return {at, at, lastOfFirst->next == lastOfFirst->end ? std::string(eol) + entry : entry + std::string(eol)};
    }
    const bool endsOpen = !text.empty() && text.back() != '\n' && text.back() != '\r';
    std::string block = "[" + std::string(section) + "]" + std::string(eol) + entry;
    return {text.size(), text.size(), endsOpen ? std::string(eol) + block : block + std::string(eol)};
}

}  // namespace

std::optional<std::string_view> ProfileValue(std::string_view text, std::string_view section, std::string_view key) {
    if (std::optional<KeyLine> found = FindKey(text, section, key, nullptr)) return ValueOf(found->parsed);
    return std::nullopt;
}

std::string ProfileWithValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
    Edit e = EditForValue(text, section, key, value);
    std::string out;
    out.reserve(text.size() - (e.to - e.from) + e.insert.size());
    out.append(text.substr(0, e.from)).append(e.insert).append(text.substr(e.to));
    return out;
}

PrivateProfile::PrivateProfile(const char* path) : path_(path ? path : "") {
    state_ = path_.empty() ? State::Unreadable : ReadWholeFile(path_.c_str(), text_);
    // An editor that saved the file as UTF-8 put its mark first: the file is
    // read in that encoding and written back in the program's own.
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (state_ == State::Read && std::string_view(text_).substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        text_ = cp932::FromUtf8(std::string_view(text_).substr(kUtf8Mark.size()));
        changed_ = true;
    }
}

std::size_t PrivateProfile::GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                      std::size_t n) const {
    if (buffer == nullptr || n == 0) return 0;
    std::optional<std::string_view> found;
    if (section && key && state_ == State::Read) found = ProfileValue(text_, section, key);
    std::string_view value = found ? *found : std::string_view(defaultValue ? defaultValue : "");
    value = value.substr(0, value.find('\0'));
    std::size_t len = cp932::WholeCharPrefix(value, n - 1);
    std::memcpy(buffer, value.data(), len);
    buffer[len] = '\0';
    return len;
}

bool PrivateProfile::HasKey(const char* section, const char* key) const {
    return section && key && state_ == State::Read && ProfileValue(text_, section, key).has_value();
}

void PrivateProfile::SetString(const char* section, const char* key, const char* value) {
    if (section == nullptr || key == nullptr || value == nullptr) return;
    Edit e = EditForValue(text_, section, key, value);
    // In place: only the bytes after the change move.
    text_.replace(e.from, e.to - e.from, e.insert);
    changed_ = true;
}

bool PrivateProfile::Save() const {
    switch (state_) {
        case State::Unreadable:
            return false;  // never replace a file we could not read
        case State::Missing:
            return !changed_ || CreateFileWithContents(path_.c_str(), text_);
        case State::Read:
            return !changed_ || ReplaceFileContents(path_.c_str(), text_.data(), text_.size());
    }
    return false;
}

std::size_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                    std::size_t n, const char* path) {
    if (buffer == nullptr || n == 0) return 0;
    return PrivateProfile(path).GetString(section, key, defaultValue, buffer, n);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* path) {
    if (section == nullptr || key == nullptr || value == nullptr) return false;
    PrivateProfile profile(path);
    profile.SetString(section, key, value);
    return profile.Save();
}

}  // namespace platform
