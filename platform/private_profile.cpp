#include "platform/private_profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/c_stream.h"
#include "platform/codepage932.h"
#include "platform/temporary_files.h"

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

std::vector<Line> SplitLines(std::string_view text) {
    // A line ends with LF, CR LF, or a lone CR (files from old editors).
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string_view::npos) {
            lines.push_back({pos, text.size(), text.size()});
            break;
        }
        std::size_t next = eol + 1;
        if (text[eol] == '\r' && next < text.size() && text[next] == '\n') ++next;
        lines.push_back({pos, eol, next});
        pos = next;
    }
    return lines;
}

enum class Kind { Blank, Other, Header, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;      // section or key name
    std::string_view value;     // Key: the value as read
    std::size_t valueFrom = 0;  // Key: first byte after the '='
};

Parsed Classify(std::string_view text, const Line& line) {
    Parsed p;
    std::string_view s = text.substr(line.begin, line.end - line.begin);
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (TrimBlanks(s).empty()) {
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
    std::size_t eq = s.find('=', i);
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::Key;
    p.name = TrimBlanks(s.substr(i, eq - i));
    std::string_view v = TrimBlanks(s.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    p.value = v;
    p.valueFrom = line.begin + eq + 1;
    return p;
}

std::string_view LineEnd(std::string_view text) {
    std::size_t eol = text.find_first_of("\r\n");
    if (eol == std::string_view::npos) return "\r\n";
    if (text[eol] == '\n') return "\n";
    return eol + 1 < text.size() && text[eol + 1] == '\n' ? "\r\n" : "\r";
}

enum class ReadResult { Read, Missing, Failed };

ReadResult ReadWholeFile(const char* path, std::string& out) {
    out.clear();
    CStream* f = FOpen(path, "rb");
    if (f == nullptr) return PathExists(path) ? ReadResult::Failed : ReadResult::Missing;
    char chunk[4096];
    std::size_t n;
    while ((n = FRead(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    bool failed = FError(f);
    FClose(f);
    return failed ? ReadResult::Failed : ReadResult::Read;
}

// Writes a new file at `path` through a temporary file beside it, so that no
// half-written file is ever seen under the name.
bool CreateFileWithContents(const char* path, const std::string& bytes) {
    std::string tmp;
    int fd = CreateTemporaryBeside(path, &tmp);
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno != EINTR) ok = false;
        } else {
            done += static_cast<std::size_t>(w);
        }
    }
    if (ok) ok = fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) ok = MoveTemporaryOver(tmp, path);
    if (!ok) unlink(tmp.c_str());
    return ok;
}

}  // namespace

std::optional<std::string_view> ProfileValue(std::string_view text, std::string_view section, std::string_view key) {
    bool inSection = false;
    for (const Line& line : SplitLines(text)) {
        Parsed p = Classify(text, line);
        if (p.kind == Kind::Header) {
            inSection = SameName(p.name, section);
        } else if (p.kind == Kind::Key && inSection && SameName(p.name, key)) {
            return p.value;
        }
    }
    return std::nullopt;
}

std::string ProfileWithValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
    value = value.substr(0, value.find_first_of("\r\n"));
    const std::string_view eol = LineEnd(text);
    const bool endsOpen = !text.empty() && text.back() != '\n' && text.back() != '\r';

    enum { Before, Inside, After } first = Before;  // the first section of that name
    const Line* lastOfFirst = nullptr;              // its last line that is not blank
    bool inSection = false;
    std::vector<Line> lines = SplitLines(text);
    for (const Line& line : lines) {
        Parsed p = Classify(text, line);
        if (p.kind == Kind::Header) {
            inSection = SameName(p.name, section);
            if (first == Inside) first = After;
            if (inSection && first == Before) first = Inside;
        } else if (p.kind == Kind::Key && inSection && SameName(p.name, key)) {
            std::string out(text.substr(0, p.valueFrom));
            out.append(value);
            out.append(text.substr(line.end));
            return out;
        }
        if (first == Inside && p.kind != Kind::Blank) lastOfFirst = &line;
    }

    std::string entry = std::string(key) + "=" + std::string(value);
    std::string out;
    if (lastOfFirst != nullptr) {
        // A file without a final line end keeps lacking one.
        const std::size_t at = lastOfFirst->next;
        out.append(text.substr(0, at));
        if (lastOfFirst->next == lastOfFirst->end) {
            out.append(eol).append(entry);
        } else {
            out.append(entry).append(eol);
        }
        out.append(text.substr(at));
        return out;
    }
    out.assign(text);
    std::string block = "[" + std::string(section) + "]" + std::string(eol) + entry;
    if (endsOpen) {
        out.append(eol).append(block);
    } else {
        out.append(block).append(eol);
    }
    return out;
}

std::size_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                    std::size_t n, const char* path) {
    if (buffer == nullptr || n == 0) return 0;
    std::string text;
    std::optional<std::string_view> found;
    if (section && key && path && ReadWholeFile(path, text) == ReadResult::Read)
        found = ProfileValue(text, section, key);
    std::string_view value = found ? *found : std::string_view(defaultValue ? defaultValue : "");
    value = value.substr(0, value.find('\0'));
    std::size_t len = cp932::WholeCharPrefix(value, n - 1);
    std::memcpy(buffer, value.data(), len);
    buffer[len] = '\0';
    return len;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* path) {
    if (section == nullptr || key == nullptr || value == nullptr || path == nullptr || path[0] == '\0') return false;
    std::string text;
    ReadResult r = ReadWholeFile(path, text);
    if (r == ReadResult::Failed) return false;  // never replace a file we could not read
    std::string updated = ProfileWithValue(text, section, key, value);
    if (r == ReadResult::Missing) return CreateFileWithContents(path, updated);
    return ReplaceFileContents(path, updated.data(), updated.size());
}

}  // namespace platform
