/*
 * Runs a Python HTTP server as a child process of the test and reads back what it logged. Start
 * writes the configuration into a temporary directory, spawns the script, waits for the port
 * number to appear in a file there, and then turns the process's proxy variables towards it. The
 * request log in the same directory carries the traffic back, and each query parses it afresh.
 * Stop removes that directory, so requests have to be read before it. The environment is shared by
 * the whole process: Start changes it and Stop puts it back.
 */
#include "tests/support/fake_engine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// The cast keeps std::tolower defined for bytes above 0x7F, which are negative where char is
// signed.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A file that cannot be opened reads as an empty string, just like an empty file. Start counts on
// this when it polls for the port.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path EngineDir() {
    // A variable set to the empty string counts as unset. The fallback rests on the path the
    // compiler was given for this source, so a relative one resolves against the test's working
    // directory.
    if (const char* dir = std::getenv("KOVANTIS_FAKE_ENGINE_DIR"); dir != nullptr && *dir != '\0') return dir;
    // This file is tests/support/fake_engine.cpp; the engine lives in tests/fake_engine.
    return fs::path(__FILE__).parent_path().parent_path() / "fake_engine";
}

// The query part of a target, without the fragment.
std::string QueryOf(const std::string& target) {
    const std::size_t q = target.find('?');
    if (q == std::string::npos) return {};
    const std::size_t hash = target.find('#', q);
    return target.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
}

// The first pair with the name wins. *value is left untouched when there is none, which is why
// Param can return its fresh string without looking at the result. Names are compared as sent,
// without percent-decoding.
bool FindParam(const std::string& target, const std::string& name, std::string* value) {
    const std::string query = QueryOf(target);
    std::size_t pos = 0;
    while (pos < query.size()) {
        std::size_t end = query.find('&', pos);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(pos, end - pos);
        const std::size_t eq = pair.find('=');
        // Without a '=' eq is npos and substr takes the whole pair, so a bare "b" matches the name
        // "b" and gets an empty value.
        if (pair.substr(0, eq) == name) {
            *value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
            return true;
        }
        // After the last pair this lands one past the end of the query, which ends the loop: for
        // "p=a&b=1" pos goes 0, 4, 8 with a size of 7.
        pos = end + 1;
    }
    return false;
}

}  // namespace

// --- FakeRequest -------------------------------------------------------------

std::string FakeRequest::Header(const std::string& name) const {
    const std::string wanted = Lower(name);
    for (const auto& [key, value] : headers)
        if (Lower(key) == wanted) return value;
    return {};
}

// Tells a header sent with an empty value from a missing one; Header returns an empty string for
// both.
bool FakeRequest::HasHeader(const std::string& name) const {
    const std::string wanted = Lower(name);
    for (const auto& header : headers)
        if (Lower(header.first) == wanted) return true;
    return false;
}

std::string FakeRequest::Host() const {
    std::string rest;
    for (const char* scheme : {"http://", "https://"}) {
        // substr clamps, so a target shorter than the scheme simply fails to match.
        if (Lower(target.substr(0, std::char_traits<char>::length(scheme))) == scheme) {
            rest = target.substr(std::char_traits<char>::length(scheme));
            break;
        }
    }
    if (rest.empty()) rest = Header("Host");
    // Cuts at the port, path, query or fragment, whichever comes first: "Search.Example:80/x"
    // gives "search.example".
    return Lower(rest.substr(0, rest.find_first_of(":/?#")));
}

std::string FakeRequest::Path() const {
    std::size_t start = 0;
    if (const std::size_t scheme = target.find("://"); scheme != std::string::npos) {
        // Skips the three characters of "://" so the search finds the slash that begins the path.
        // An absolute target that ends at its host has the path "/".
        start = target.find('/', scheme + 3);
        if (start == std::string::npos) return "/";
    }
    // With no '?' or '#' the length is npos - start, still at least as long as the rest, and
    // substr stops at the end of the target.
    return target.substr(start, target.find_first_of("?#", start) - start);
}

std::string FakeRequest::Param(const std::string& name) const {
    std::string value;
    FindParam(target, name, &value);
    return value;
}

bool FakeRequest::HasParam(const std::string& name) const {
    std::string value;
    return FindParam(target, name, &value);
}

// --- FakeEngine --------------------------------------------------------------

FakeEngine::~FakeEngine() { Stop(); }

std::string FakeEngine::ProxyUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string FakeEngine::FixtureDir() { return (EngineDir() / "fixtures").string(); }

bool FakeEngine::Start(const std::string& config) {
    // A second Start must first end the earlier child and put the real proxy variables back, or
    // SetProxyVariables would save the earlier engine's address as the value to restore.
    Stop();
    char tmpl[] = "/tmp/kovantis-engine-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        ADD_FAILURE() << "fake engine: no temporary directory";
        return false;
    }
    dir_ = tmpl;
    const fs::path dir(dir_);

    std::string configPath = config;
    const std::size_t first = config.find_first_not_of(" \t\r\n");
    // Blank text becomes "{}", text whose first non-blank character is '{' is written to a file,
    // and everything else is passed to the script as a path.
    if (first == std::string::npos || config[first] == '{') {
        configPath = (dir / "config.json").string();
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the script is spawned.
        std::ofstream(configPath, std::ios::binary) << (first == std::string::npos ? "{}" : config);
    }

    const std::string script = (EngineDir() / "fake_engine.py").string();
    const std::string portFile = (dir / "port").string();
    const std::string logFile = (dir / "requests.log").string();
    const std::string outFile = (dir / "server.out").string();
    std::vector<std::string> args = {kPython, script,  "--port-file", portFile,
                                     "--log", logFile, "--config",    configPath};
    // The pointers lead into the strings of args, which must stay alive and unchanged until
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child: stdout goes to the file first, then stderr is
    // made a copy of it. The file is what the failure message below shows.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so rc is given to strerror, not errno.
    if (rc != 0) {
        ADD_FAILURE() << "fake engine: cannot start " << kPython << ": " << std::strerror(rc);
        fs::remove_all(dir);
        dir_.clear();
        return false;
    }
    pid_ = pid;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG this gives 0 while the child runs and its pid once it has exited and been
        // reaped. pid_ is then reset so that Stop does not signal a number the system may have
        // given to another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        if (fs::exists(portFile)) {
            // The file can exist before its text does. That reads as 0, and the loop polls again.
            port_ = std::atoi(ReadWhole(portFile).c_str());
            if (port_ > 0) {
                // Only now, because ProxyUrl is built from port_.
                SetProxyVariables();
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The output has to be read before Stop deletes the directory that holds it.
    ADD_FAILURE() << "fake engine did not come up; its output:\n" << ReadWhole(outFile);
    Stop();
    return false;
}

// Each part checks its own state, so this also works when nothing was started or Start gave up
// halfway.
void FakeEngine::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // 0 means still running; an exit or an error ends the loop. After five seconds SIGKILL is
        // sent, and the blocking wait that follows reaps the child.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
    }
    RestoreProxyVariables();
    port_ = 0;
    if (!dir_.empty()) {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters as the
        // destructor comes through here.
        fs::remove_all(dir_, ec);
        dir_.clear();
    }
}

void FakeEngine::SetProxyVariables() {
    // libcurl reads the lower-case http_proxy only; a no_proxy entry could send
    // a request past the engine, to the real network, and a proxy named for
    // https would take https requests elsewhere.
    for (const char* name :
         {"http_proxy", "no_proxy", "NO_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        // The value is copied before unsetenv, which may invalidate the pointer from getenv. The
        // flag keeps a variable that was set but empty apart from one that was not set.
        saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
        unsetenv(name);
    }
    // Comes after the loop, since the loop unsets http_proxy too.
    setenv("http_proxy", ProxyUrl().c_str(), 1);
}

void FakeEngine::RestoreProxyVariables() {
    for (const auto& v : saved_) {
        if (v.set)
            setenv(v.name, v.value.c_str(), 1);
        else
            unsetenv(v.name);
    }
    // With the list empty, a second restore changes nothing.
    saved_.clear();
}

std::string FakeEngine::LogText() const {
    // Without this check an empty dir_ would make the path a plain "requests.log" in the working
    // directory.
    if (dir_.empty()) return {};
    return ReadWhole(fs::path(dir_) / "requests.log");
}

// Parses blocks made of a REQUEST line, HEADER lines, BODY lines and END. A block reaches the
// result only at its END, and other lines are passed over.
std::vector<FakeRequest> FakeEngine::Requests() const {
    std::vector<FakeRequest> out;
    std::istringstream in(LogText());
    std::string line;
    FakeRequest current;
    bool open = false;
    while (std::getline(in, line)) {
        if (line.rfind("REQUEST ", 0) == 0) {
            current = FakeRequest{};
            std::size_t sp = line.find(' ', 8);
            current.connection = std::atoi(line.substr(8, sp - 8).c_str());
            current.requestLine = sp == std::string::npos ? std::string() : line.substr(sp + 1);
            std::istringstream parts(current.requestLine);
            parts >> current.method >> current.target >> current.version;
            open = true;
        } else if (open && line.rfind("HEADER ", 0) == 0) {
            // The name starts at 7. "HEADER Host: a" has its colon at 11, giving "Host" and, from
            // 13, "a".
            const std::size_t colon = line.find(": ", 7);
            if (colon == std::string::npos)
                current.headers.emplace_back(line.substr(7), "");
            else
                current.headers.emplace_back(line.substr(7, colon - 7), line.substr(colon + 2));
        } else if (open && line.rfind("BODY ", 0) == 0) {
            // Two hex digits make a byte: "BODY 6162" is read at 5 and 7 and appends "ab". A
            // single digit left at the end is ignored.
            for (std::size_t i = 5; i + 1 < line.size(); i += 2)
                current.body.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
        } else if (open && line == "END") {
            out.push_back(current);
            open = false;
        }
    }
    return out;  // a block still being written is left out
}

// Counts the log's CONNECTION lines and not the numbers in Requests, so it does not depend on a
// request block being complete.
int FakeEngine::ConnectionCount() const {
    int count = 0;
    std::istringstream in(LogText());
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("CONNECTION ", 0) == 0) ++count;
    return count;
}

int FakeEngine::UnusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free one, and getsockname then tells which. A return of 0
    // means that a step failed.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);  // bound but never listening: nothing answers there once closed
    return port;
}

std::string FakeEngine::JsonString(const std::string& utf8) {
    std::string out = "\"";
    // As unsigned char, the bytes of a multi-byte UTF-8 character are 0x80 or more and pass
    // through; as signed ones they would fall under the test for control characters.
    for (const unsigned char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string KeywordsAsked(const FakeEngine& engine) {
    std::string out;
    for (const auto& r : engine.Requests()) {
        if (!out.empty()) out += " ";
        // Yahoo's search takes the keyword in "p"; requests to other hosts are read from "q".
        const std::string sent = r.Host() == "search.yahoo.co.jp" ? r.Param("p") : r.Param("q");
        // Each byte takes three characters, and the step skips the '%'. "%61%62" is read at i = 0
        // and 3 and gives "ab"; at 6 the loop ends.
        for (std::size_t i = 0; i + 2 < sent.size() + 1; i += 3)
            out += static_cast<char>(std::stoi(sent.substr(i + 1, 2), nullptr, 16));
    }
    return out;
}

}  // namespace testing_support
