#include "platform/system/login_start.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/base/login_entries.h"
#include "platform/system/temporary_files.h"

namespace platform {
namespace {

// A desktop entry is a few lines; anything larger is not ours to read whole.
constexpr off_t kEntrySizeLimit = 64 * 1024;

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* pw = getpwuid(geteuid());
    if (pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

// The autostart folder, ending with "/"; empty without an absolute home.
std::string AutostartFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = home + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/autostart/";
}

// Missing folders of `dir` ("/a/b/c/") from the top down, mode 0700 as the
// base-directory rules ask; existing ones keep their modes.
bool CreateFolders(const std::string& dir) {
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1)) {
        if (mkdir(dir.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file's bytes when it is a regular file of reasonable size.
bool ReadEntry(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kEntrySizeLimit;
    if (ok) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    close(fd);
    return ok;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The same executable reached through another name (a link) counts too.
bool NamesProgram(const std::string& program, const std::string& exe) {
    return !program.empty() && (program == exe || (program[0] == '/' && SameFile(program, exe)));
}

// The program GLib would start from the entry `text`: the first argument of
// its Exec line once "%%" is made "%", as GLib does at launch, split by GLib's
// own shell rules. Empty when GLib does not load the entry (it refuses one
// whose program it cannot find, among others) or when the line holds any
// other field code, which an entry of this program never does.
std::string GLibProgram(const std::string& text) {
    std::string program;
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
        GDesktopAppInfo* info = g_desktop_app_info_new_from_keyfile(file);
        const char* exec = info != nullptr ? g_app_info_get_commandline(G_APP_INFO(info)) : nullptr;
        std::string expanded;
        bool plain = exec != nullptr;
        for (const char* p = exec; plain && *p != '\0'; ++p) {
            if (p[0] == '%' && p[1] != '\0') plain = *++p == '%';
            expanded += *p;
        }
        gint argc = 0;
        gchar** argv = nullptr;
        if (plain && g_shell_parse_argv(expanded.c_str(), &argc, &argv, nullptr)) {
            if (argc > 0) program = argv[0];
            g_strfreev(argv);
        }
        if (info != nullptr) g_object_unref(info);
    }
    g_key_file_unref(file);
    return program;
}

// Whether the entry at `path` starts `exe`, as this program reads it and as
// GLib does.
bool EntryStarts(const std::string& path, const std::string& exe) {
    std::string text;
    return !exe.empty() && ReadEntry(path, text) && NamesProgram(DesktopEntryProgram(text), exe) &&
           NamesProgram(GLibProgram(text), exe);
}

}  // namespace

bool StartsAtLogin(const std::string& exe) {
    const std::string folder = AutostartFolder();
    return !folder.empty() && EntryStarts(folder + kAutostartFileName, exe);
}

LoginStartChange SetStartAtLogin(const std::string& exe, bool start) {
    const std::string folder = AutostartFolder();
    if (folder.empty()) return LoginStartChange::Refused;
    const std::string path = folder + kAutostartFileName;
    if (!start)
        return unlink(path.c_str()) == 0 || errno == ENOENT ? LoginStartChange::Done : LoginStartChange::Refused;

    // A path that is not UTF-8 has no desktop entry at all.
    const std::string text = AutostartDesktopEntry(exe);
    if (text.empty()) return exe.empty() ? LoginStartChange::Refused : LoginStartChange::PathNotStartable;
    if (!CreateFolders(folder)) return LoginStartChange::Refused;
    std::string tmp;
    const int fd = CreateTemporaryBeside(path, &tmp);
    if (fd < 0) return LoginStartChange::Refused;
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = MoveTemporaryOver(tmp, path);
    if (!ok) {
        unlink(tmp.c_str());
        return LoginStartChange::Refused;
    }
    // Read back as the desktop will: an entry it would not start is no login start.
    if (EntryStarts(path, exe)) return LoginStartChange::Done;
    unlink(path.c_str());
    return LoginStartChange::PathNotStartable;
}

}  // namespace platform
