// The internet client on WinINet. The library is never linked: start-up loads
// it by name and every function is looked up in it; wininet.h is included for
// its types and constants only. The session takes the system's proxy setting
// (INTERNET_OPEN_TYPE_PRECONFIG).
//
// WinINet's calls block, and its own time-outs are coarse: each request runs
// on a thread of its own while the caller's thread keeps the limits (and the
// window's repaint hook), closing the request handle to end a request that
// overran one of them.
#include "platform/system/internet_client.h"

#include <windows.h>
#include <wininet.h>
// The layer has a function of this name; the system header makes it a macro.
#undef InternetOpen

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct WinInetFunctions {
    HINTERNET(WINAPI* open)(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD);
    HINTERNET(WINAPI* connect)(HINTERNET, LPCSTR, INTERNET_PORT, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR);
    HINTERNET(WINAPI* openRequest)(HINTERNET, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR*, DWORD, DWORD_PTR);
    BOOL(WINAPI* sendRequest)(HINTERNET, LPCSTR, DWORD, LPVOID, DWORD);
    BOOL(WINAPI* queryInfo)(HINTERNET, DWORD, LPVOID, LPDWORD, LPDWORD);
    BOOL(WINAPI* readFile)(HINTERNET, LPVOID, DWORD, LPDWORD);
    BOOL(WINAPI* closeHandle)(HINTERNET);
    BOOL(WINAPI* setOption)(HINTERNET, DWORD, LPVOID, DWORD);
    BOOL(WINAPI* crackUrl)(LPCSTR, DWORD, DWORD, LPURL_COMPONENTSA);
    BOOL(WINAPI* combineUrl)(LPCSTR, LPCSTR, LPSTR, LPDWORD, DWORD);
};

template <typename F>
bool Bind(LibraryHandle library, const char* name, F* function) {
    *function = reinterpret_cast<F>(GetProcByName(library, name));
    return *function != nullptr;
}

bool BindAll(LibraryHandle library, WinInetFunctions* f) {
    return Bind(library, "InternetOpenA", &f->open) && Bind(library, "InternetConnectA", &f->connect) &&
           Bind(library, "HttpOpenRequestA", &f->openRequest) && Bind(library, "HttpSendRequestA", &f->sendRequest) &&
           Bind(library, "HttpQueryInfoA", &f->queryInfo) && Bind(library, "InternetReadFile", &f->readFile) &&
           Bind(library, "InternetCloseHandle", &f->closeHandle) &&
           Bind(library, "InternetSetOptionA", &f->setOption) && Bind(library, "InternetCrackUrlA", &f->crackUrl) &&
           Bind(library, "InternetCombineUrlA", &f->combineUrl);
}

constexpr int kMaxRedirects = 10;

std::string Base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kDigits[(v >> 18) & 63]);
        out.push_back(kDigits[(v >> 12) & 63]);
        out.push_back(n > 1 ? kDigits[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? kDigits[v & 63] : '=');
    }
    return out;
}

// Overwrites a text that held a secret before it is let go.
void Wipe(std::string& text) {
    if (!text.empty()) SecureZeroMemory(text.data(), text.size());
    text.clear();
}

}  // namespace

struct InternetSession {
    WinInetFunctions fn{};
    HMODULE module = nullptr;
    HINTERNET internet = nullptr;
    // Opened on first need, without any proxy: for this machine, and for a
    // secret that a proxy could only carry in the clear.
    HINTERNET directInternet = nullptr;
    std::string userAgent;
    char reason[256] = {};

    bool (*waitHook)(void*) = nullptr;
    void* waitContext = nullptr;
};

namespace {

// One request, shared by the thread that performs it and the caller's thread
// that watches it. The worker writes the body only while `abandoned` is
// false; the watcher closes the open handles once to end it early.
struct Request {
    InternetSession* s;
    WinInetFunctions fn;  // the worker's own copy: it may outlive the session
    std::string url;
    std::string extraHeader;  // empty: none; may hold several lines, each ended by CR LF
    bool post = false;
    std::string postBody;
    bool followRedirects = true;
    bool direct = false;
    bool carriesSecret = false;
    char* body;
    std::size_t capacity;
    std::size_t stallBytes;

    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool abandoned = false;  // the watcher closed the handles
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    // Under the mutex: what has arrived, and when the latest stallBytes did.
    std::size_t length = 0;
    bool cut = false;
    long httpStatus = 0;
    InternetError error = InternetError::None;
    DWORD systemError = 0;
    const char* ownReason = nullptr;
    struct Arrival {
        Clock::time_point at;
        std::size_t bytes;
    };
    std::vector<Arrival> arrivals;
    std::size_t arrivalFirst = 0, arrivalCount = 0, arrivalBytes = 0;
    // The worker reads here and copies into the caller's area under the
    // mutex, so no byte reaches the area once the request is abandoned.
    char chunk[64 * 1024];

    ~Request() { Wipe(extraHeader); }
};

void NoteArrival(Request& r, std::size_t n) {
    if (n == 0 || r.stallBytes == 0) return;
    const std::size_t slots = r.arrivals.size();
    r.arrivals[(r.arrivalFirst + r.arrivalCount) % slots] = {Clock::now(), n};
    ++r.arrivalCount;
    r.arrivalBytes += n;
    while (r.arrivalCount > 1 && r.arrivalBytes - r.arrivals[r.arrivalFirst].bytes >= r.stallBytes) {
        r.arrivalBytes -= r.arrivals[r.arrivalFirst].bytes;
        r.arrivalFirst = (r.arrivalFirst + 1) % slots;
        --r.arrivalCount;
    }
}

InternetError Classify(DWORD code) {
    switch (code) {
        case ERROR_INTERNET_NAME_NOT_RESOLVED:
        case ERROR_INTERNET_CANNOT_CONNECT:
            return InternetError::CannotConnect;
        case ERROR_INTERNET_TIMEOUT:
            return InternetError::Timeout;
        case ERROR_INTERNET_INVALID_CA:
        case ERROR_INTERNET_SEC_CERT_CN_INVALID:
        case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
        case ERROR_INTERNET_SEC_CERT_ERRORS:
        case ERROR_INTERNET_SEC_CERT_REVOKED:
        case ERROR_INTERNET_SEC_INVALID_CERT:
            return InternetError::Certificate;
        default:
            return InternetError::Other;
    }
}

bool IsHttpScheme(const char* url) { return _strnicmp(url, "http://", 7) == 0 || _strnicmp(url, "https://", 8) == 0; }

// Opens the request for `url` on the worker's side; null with r's error set.
HINTERNET OpenRequest(Request& r, const std::string& url) {
    const WinInetFunctions& fn = r.fn;
    char host[INTERNET_MAX_HOST_NAME_LENGTH + 1] = {};
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.dwUrlPathLength = 1;  // located in the URL itself
    parts.dwExtraInfoLength = 1;
    if (!fn.crackUrl(url.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.error = InternetError::Other;
        r.ownReason = "not an http or https URL";
        return nullptr;
    }
    std::string object(parts.lpszUrlPath ? parts.lpszUrlPath : "", parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (object.empty()) object = "/";
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    // A proxy carries https in a tunnel, but plain http in the clear.
    const bool direct = r.direct || (r.carriesSecret && !secure);
    HINTERNET session = direct ? r.s->directInternet : r.s->internet;
    HINTERNET connection = fn.connect(session, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = nullptr;
    if (connection != nullptr) {
        // No cache either way, no dialog, redirects followed here (to check their scheme).
        const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                            INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_KEEP_CONNECTION |
                            (secure ? INTERNET_FLAG_SECURE : 0);
        request =
            fn.openRequest(connection, r.post ? "POST" : "GET", object.c_str(), nullptr, nullptr, nullptr, flags, 0);
    }
    const DWORD openError = GetLastError();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.abandoned || request == nullptr) {
        if (request) fn.closeHandle(request);
        if (connection) fn.closeHandle(connection);
        if (!r.abandoned) {
            r.error = Classify(openError);
            r.systemError = openError;
        }
        return nullptr;
    }
    r.connection = connection;
    r.request = request;
    return request;
}

void CloseRequestHandles(Request& r) {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.abandoned) return;  // the watcher closed them
    if (r.request) r.fn.closeHandle(r.request);
    if (r.connection) r.fn.closeHandle(r.connection);
    r.request = r.connection = nullptr;
}

// The status and, for a redirect, where it leads (absolute).
long StatusOf(const Request& r, HINTERNET request, std::string* location, const std::string& url) {
    const WinInetFunctions& fn = r.fn;
    DWORD status = 0, size = sizeof status;
    if (!fn.queryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) return 0;
    location->clear();
    if (status >= 300 && status < 400) {
        char target[INTERNET_MAX_URL_LENGTH];
        DWORD length = sizeof target;
        if (fn.queryInfo(request, HTTP_QUERY_LOCATION, target, &length, nullptr)) {
            char combined[INTERNET_MAX_URL_LENGTH];
            DWORD combinedLength = sizeof combined;
            if (fn.combineUrl(url.c_str(), target, combined, &combinedLength, ICU_NO_ENCODE))
                location->assign(combined, combinedLength);
        }
    }
    return static_cast<long>(status);
}

void Perform(Request& r) {
    const WinInetFunctions& fn = r.fn;
    std::string url = r.url;
    for (int redirects = 0;; ++redirects) {
        HINTERNET request = OpenRequest(r, url);
        if (request == nullptr) return;
        const char* headers = r.extraHeader.empty() ? nullptr : r.extraHeader.c_str();
        void* body = r.post ? const_cast<char*>(r.postBody.data()) : nullptr;
        const DWORD bodyLength = r.post ? static_cast<DWORD>(r.postBody.size()) : 0;
        if (!fn.sendRequest(request, headers, headers != nullptr ? static_cast<DWORD>(-1) : 0, body, bodyLength)) {
            const DWORD error = GetLastError();
            std::lock_guard<std::mutex> lock(r.mutex);
            if (!r.abandoned) {
                r.error = Classify(error);
                r.systemError = error;
            }
        } else {
            std::string location;
            const long status = StatusOf(r, request, &location, url);
            {
                std::lock_guard<std::mutex> lock(r.mutex);
                r.httpStatus = status;
            }
            if (r.followRedirects && !location.empty() && redirects < kMaxRedirects) {
                CloseRequestHandles(r);
                if (!IsHttpScheme(location.c_str())) {
                    std::lock_guard<std::mutex> lock(r.mutex);
                    r.error = InternetError::Other;
                    r.ownReason = "redirected to a scheme other than http or https";
                    return;
                }
                url = location;
                continue;
            }
            for (;;) {
                std::size_t room;
                {
                    std::lock_guard<std::mutex> lock(r.mutex);
                    if (r.abandoned) break;
                    room = r.capacity - r.length;
                }
                // With the area full, one more byte tells whether the body was cut.
                const DWORD want = room > 0 ? static_cast<DWORD>(std::min(room, sizeof r.chunk)) : 1;
                DWORD got = 0;
                const BOOL ok = fn.readFile(request, r.chunk, want, &got);
                const DWORD error = ok ? 0 : GetLastError();
                std::lock_guard<std::mutex> lock(r.mutex);
                if (r.abandoned) break;
                if (!ok) {
                    r.error = Classify(error);
                    r.systemError = error;
                    break;
                }
                if (got == 0) break;
                NoteArrival(r, got);
                if (room == 0) {
                    r.cut = true;
                    break;
                }
                std::memcpy(r.body + r.length, r.chunk, got);
                r.length += got;
            }
        }
        CloseRequestHandles(r);
        return;
    }
}

// True when fewer than stallBytes bytes came in the last stallMs.
bool Stalled(const Request& r, Clock::time_point started, long stallMs, Clock::time_point now) {
    if (r.stallBytes == 0) return false;
    const Clock::time_point since = r.arrivalBytes >= r.stallBytes ? r.arrivals[r.arrivalFirst].at : started;
    return now - since >= std::chrono::milliseconds(stallMs);
}

}  // namespace

InternetSession* InternetOpen(LibraryHandle library, const char* userAgent) {
    WinInetFunctions fn{};
    if (library == nullptr || !BindAll(library, &fn)) return nullptr;
    HINTERNET internet = fn.open(userAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (internet == nullptr) return nullptr;
    auto* s = new (std::nothrow) InternetSession;
    if (s == nullptr) {
        fn.closeHandle(internet);
        return nullptr;
    }
    s->fn = fn;
    s->module = static_cast<HMODULE>(library);
    s->internet = internet;
    s->userAgent = userAgent != nullptr ? userAgent : "";
    return s;
}

void InternetFetch(InternetSession* s, const char* url, const InternetLimits& limits,
                   const InternetRequestOptions& options, char* body, std::size_t capacity, InternetResult* result) {
    *result = InternetResult{};
    if (s == nullptr) {
        result->error = InternetError::Other;
        result->reason = "no internet session";
        return;
    }
    DWORD connectMs = static_cast<DWORD>(limits.connectMs);
    s->fn.setOption(s->internet, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
    if ((options.direct || options.carriesSecret) && s->directInternet == nullptr)
        s->directInternet = s->fn.open(s->userAgent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (s->directInternet != nullptr)
        s->fn.setOption(s->directInternet, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
    if ((options.direct || options.carriesSecret) && s->directInternet == nullptr) {
        // Never through the proxy instead.
        result->error = InternetError::Other;
        std::snprintf(s->reason, sizeof s->reason, "no direct internet session");
        result->reason = s->reason;
        return;
    }

    auto r = std::make_shared<Request>();
    r->s = s;
    r->fn = s->fn;
    r->url = url;
    // The request's own headers go to the server alone: WinINet sends a
    // proxy only the tunnel's CONNECT for https.
    if (options.extraHeader != nullptr) r->extraHeader = std::string(options.extraHeader) + "\r\n";
    if (options.postJson != nullptr) {
        r->post = true;
        r->postBody = options.postJson;
        r->extraHeader += "Content-Type: application/json\r\n";
    }
    if (options.basicUser != nullptr && options.basicPassword != nullptr) {
        std::string pair = std::string(options.basicUser) + ":" + options.basicPassword;
        r->extraHeader += "Authorization: Basic " + Base64(pair) + "\r\n";
        Wipe(pair);
    }
    r->followRedirects = options.followRedirects;
    r->direct = options.direct;
    r->carriesSecret = options.carriesSecret;
    r->body = body;
    r->capacity = capacity;
    r->stallBytes = limits.stallBytes;
    r->arrivals.assign(limits.stallBytes + 1, {});
    const Clock::time_point started = Clock::now();
    auto perform = [r] {
        Perform(*r);
        std::lock_guard<std::mutex> lock(r->mutex);
        r->done = true;
        r->changed.notify_one();
    };
    std::thread worker;
    try {
        worker = std::thread(perform);
    } catch (const std::system_error&) {
        // No thread to be had: the request runs here, within WinINet's own
        // connect time-out only.
        perform();
    }

    bool overran = false;
    bool stopped = false;  // abandoned by the wait hook rather than a limit
    {
        std::unique_lock<std::mutex> lock(r->mutex);
        Clock::time_point lastHook = started;
        while (!r->done) {
            r->changed.wait_for(lock, std::chrono::milliseconds(50));
            if (r->done) break;
            const Clock::time_point now = Clock::now();
            if (now - started >= std::chrono::milliseconds(limits.totalMs) ||
                Stalled(*r, started, limits.stallMs, now)) {
                // Closing the handles ends the blocking call in the worker.
                overran = true;
                r->abandoned = true;
                if (r->request) s->fn.closeHandle(r->request);
                if (r->connection) s->fn.closeHandle(r->connection);
                r->request = r->connection = nullptr;
                break;
            }
            if (s->waitHook != nullptr && now - lastHook >= std::chrono::milliseconds(50)) {
                lastHook = now;
                lock.unlock();
                const bool goOn = s->waitHook(s->waitContext);
                lock.lock();
                if (!goOn && !r->done) {
                    overran = stopped = true;
                    r->abandoned = true;
                    if (r->request) s->fn.closeHandle(r->request);
                    if (r->connection) s->fn.closeHandle(r->connection);
                    r->request = r->connection = nullptr;
                    break;
                }
            }
        }
    }
    // A worker abandoned in a call that does not return for its closed handle
    // runs on detached; it writes no byte of the area once abandoned.
    if (overran)
        worker.detach();
    else if (worker.joinable())
        worker.join();

    std::lock_guard<std::mutex> lock(r->mutex);
    result->length = r->length;
    result->cut = r->cut;
    result->httpStatus = r->httpStatus;
    s->reason[0] = '\0';
    if (stopped) {
        result->error = InternetError::Stopped;
        std::snprintf(s->reason, sizeof s->reason, "Stopped");
    } else if (overran) {
        result->error = InternetError::Timeout;
        std::snprintf(s->reason, sizeof s->reason, "Fewer than %zu bytes received in %ld ms, or over %ld ms in all",
                      limits.stallBytes, limits.stallMs, limits.totalMs);
    } else {
        result->error = r->error;
        if (r->ownReason != nullptr) {
            std::snprintf(s->reason, sizeof s->reason, "%s", r->ownReason);
        } else if (r->error != InternetError::None) {
            // The system's words for the error, in its own language and code page.
            const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, s->module,
                                           r->systemError, 0, s->reason, sizeof s->reason, nullptr);
            if (n == 0) std::snprintf(s->reason, sizeof s->reason, "WinINet error %lu", r->systemError);
        }
    }
    if (result->error != InternetError::None) result->reason = s->reason;
}

void InternetClose(InternetSession* s) {
    if (s == nullptr) return;
    if (s->directInternet != nullptr) s->fn.closeHandle(s->directInternet);
    if (s->internet != nullptr) s->fn.closeHandle(s->internet);
    delete s;
}

void InternetSetWaitHook(InternetSession* session, bool (*hook)(void* context), void* context) {
    if (session == nullptr) return;
    session->waitHook = hook;
    session->waitContext = context;
}

}  // namespace platform
