// The internet client on libcurl. The library is never linked: start-up loads
// it by name and every function is looked up in it, so a machine without it
// gets the start-up message instead of a loader error. curl.h is included for
// its types and constants only.
#include "platform/system/internet_client.h"

#define CURL_DISABLE_DEPRECATION  // the protocol bitmask is only a fallback for old libraries
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct CurlFunctions {
    CURLcode (*globalInit)(long flags);
    void (*globalCleanup)();
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easyGetinfo)(CURL* easy, CURLINFO info, ...);
    void (*easyCleanup)(CURL* easy);
    const char* (*easyStrerror)(CURLcode code);
    CURLM* (*multiInit)();
    CURLMcode (*multiAddHandle)(CURLM* multi, CURL* easy);
    CURLMcode (*multiRemoveHandle)(CURLM* multi, CURL* easy);
    CURLMcode (*multiPerform)(CURLM* multi, int* running);
    CURLMcode (*multiWait)(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs, int* ready);
    CURLMsg* (*multiInfoRead)(CURLM* multi, int* left);
    CURLMcode (*multiCleanup)(CURLM* multi);
    curl_slist* (*slistAppend)(curl_slist* list, const char* text);
    void (*slistFreeAll)(curl_slist* list);
};

template <typename F>
bool Bind(LibraryHandle library, const char* name, F* function) {
    *function = reinterpret_cast<F>(GetProcByName(library, name));
    return *function != nullptr;
}

bool BindAll(LibraryHandle library, CurlFunctions* f) {
    return Bind(library, "curl_global_init", &f->globalInit) &&
           Bind(library, "curl_global_cleanup", &f->globalCleanup) && Bind(library, "curl_easy_init", &f->easyInit) &&
           Bind(library, "curl_easy_setopt", &f->easySetopt) && Bind(library, "curl_easy_getinfo", &f->easyGetinfo) &&
           Bind(library, "curl_easy_cleanup", &f->easyCleanup) &&
           Bind(library, "curl_easy_strerror", &f->easyStrerror) && Bind(library, "curl_multi_init", &f->multiInit) &&
           Bind(library, "curl_multi_add_handle", &f->multiAddHandle) &&
           Bind(library, "curl_multi_remove_handle", &f->multiRemoveHandle) &&
           Bind(library, "curl_multi_perform", &f->multiPerform) && Bind(library, "curl_multi_wait", &f->multiWait) &&
           Bind(library, "curl_multi_info_read", &f->multiInfoRead) &&
           Bind(library, "curl_multi_cleanup", &f->multiCleanup) &&
           Bind(library, "curl_slist_append", &f->slistAppend) &&
           Bind(library, "curl_slist_free_all", &f->slistFreeAll);
}

}  // namespace

struct InternetSession {
    CurlFunctions fn{};
    CURL* easy = nullptr;
    // Drives the one easy handle, so that the wait hook is asked between
    // looks at the connection and not only when the library calls back.
    CURLM* multi = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The transfer under way.
    char* body = nullptr;
    std::size_t capacity = 0;
    std::size_t length = 0;
    bool cut = false;
    bool stalled = false;
    long stallMs = 0;
    std::size_t stallBytes = 0;
    Clock::time_point started;
    // The latest arrivals, oldest first, in a ring made once per session: just
    // enough of them to hold stallBytes bytes, so the front tells when the
    // stallBytes-th latest byte came.
    struct Arrival {
        Clock::time_point at;
        std::size_t bytes;
    };
    std::vector<Arrival> arrivals;
    std::size_t arrivalFirst = 0;
    std::size_t arrivalCount = 0;
    std::size_t arrivalBytes = 0;

    bool (*waitHook)(void*) = nullptr;
    void* waitContext = nullptr;
    bool abandoned = false;
    Clock::time_point lastHook;
};

namespace {

void NoteArrival(InternetSession* s, std::size_t n) {
    if (n == 0 || s->stallBytes == 0) return;
    const std::size_t slots = s->arrivals.size();
    // Entries hold a byte at least, and the front is dropped while the rest
    // holds stallBytes: so at most stallBytes + 1 entries are ever kept.
    s->arrivals[(s->arrivalFirst + s->arrivalCount) % slots] = {Clock::now(), n};
    ++s->arrivalCount;
    s->arrivalBytes += n;
    while (s->arrivalCount > 1 && s->arrivalBytes - s->arrivals[s->arrivalFirst].bytes >= s->stallBytes) {
        s->arrivalBytes -= s->arrivals[s->arrivalFirst].bytes;
        s->arrivalFirst = (s->arrivalFirst + 1) % slots;
        --s->arrivalCount;
    }
}

// True when fewer than stallBytes bytes came in the last stallMs.
bool Stalled(const InternetSession* s, Clock::time_point now) {
    if (s->stallBytes == 0) return false;
    const Clock::time_point since = s->arrivalBytes >= s->stallBytes ? s->arrivals[s->arrivalFirst].at : s->started;
    return now - since >= std::chrono::milliseconds(s->stallMs);
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* s = static_cast<InternetSession*>(user);
    const std::size_t n = size * count;
    NoteArrival(s, n);
    const std::size_t room = s->capacity - s->length;
    if (n > room) {
        // Keep what fits and end the transfer: the rest would only be dropped.
        std::memcpy(s->body + s->length, data, room);
        s->length += room;
        s->cut = true;
        return 0;
    }
    std::memcpy(s->body + s->length, data, n);
    s->length += n;
    return n;
}

std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* user) {
    NoteArrival(static_cast<InternetSession*>(user), size * count);
    return size * count;
}

// The longest the transfer loop waits on the connection before it asks the hook again.
constexpr int kLookMs = 50;

// False when the hook abandons the request; asked at most every kLookMs.
bool HookAllows(InternetSession* s, Clock::time_point now) {
    if (s->waitHook == nullptr || now - s->lastHook < std::chrono::milliseconds(kLookMs)) return true;
    s->lastHook = now;
    if (s->waitHook(s->waitContext)) return true;
    s->abandoned = true;
    return false;
}

// Called by the library at least about once a second while a transfer waits;
// its own low-speed limit averages over seconds and would let a trickle run on.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* s = static_cast<InternetSession*>(user);
    const auto now = Clock::now();
    if (!HookAllows(s, now)) return 1;
    if (!Stalled(s, now)) return 0;
    s->stalled = true;
    return 1;
}

bool SetLong(InternetSession* s, CURLoption option, long value) {
    return s->fn.easySetopt(s->easy, option, value) == CURLE_OK;
}
bool SetPointer(InternetSession* s, CURLoption option, const void* value) {
    return s->fn.easySetopt(s->easy, option, value) == CURLE_OK;
}

bool RestrictToHttp(InternetSession* s) {
    if (SetPointer(s, CURLOPT_PROTOCOLS_STR, "http,https") && SetPointer(s, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"))
        return true;
    // Libraries before 7.85 know only the bitmask form.
    const long mask = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    return SetLong(s, CURLOPT_PROTOCOLS, mask) && SetLong(s, CURLOPT_REDIR_PROTOCOLS, mask);
}

// The library takes the proxy of each scheme from its own variable, so with
// only http_proxy set a redirect to https would leave the proxy. A desktop's
// proxy setting carries both: unless the environment names a proxy for https,
// the http one is named for every request (it then tunnels https with CONNECT).
// The library still honours no_proxy.
bool UseHttpProxyForHttps(InternetSession* s) {
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    const char* http = std::getenv("http_proxy");
    if (http == nullptr || *http == '\0') return true;
    return SetPointer(s, CURLOPT_PROXY, http);
}

bool Configure(InternetSession* s, const char* userAgent) {
    using WriteFn = std::size_t (*)(char*, std::size_t, std::size_t, void*);
    using ProgressFn = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    const WriteFn body = OnBody;
    const WriteFn header = OnHeader;
    const ProgressFn progress = OnProgress;
    return SetPointer(s, CURLOPT_USERAGENT, userAgent) && SetLong(s, CURLOPT_NOSIGNAL, 1L) &&
           // An empty cookie file turns the cookie engine on, in memory, for this session only.
           SetPointer(s, CURLOPT_COOKIEFILE, "") && SetLong(s, CURLOPT_FOLLOWLOCATION, 1L) &&
           SetLong(s, CURLOPT_MAXREDIRS, 10L) && RestrictToHttp(s) &&
           s->fn.easySetopt(s->easy, CURLOPT_WRITEFUNCTION, body) == CURLE_OK && SetPointer(s, CURLOPT_WRITEDATA, s) &&
           s->fn.easySetopt(s->easy, CURLOPT_HEADERFUNCTION, header) == CURLE_OK &&
           SetPointer(s, CURLOPT_HEADERDATA, s) &&
           s->fn.easySetopt(s->easy, CURLOPT_XFERINFOFUNCTION, progress) == CURLE_OK &&
           SetPointer(s, CURLOPT_XFERINFODATA, s) && SetLong(s, CURLOPT_NOPROGRESS, 0L) &&
           SetPointer(s, CURLOPT_ERRORBUFFER, s->errorBuffer) &&
           // https is verified against the distribution's CA bundle, whatever the library was built to default to.
           SetLong(s, CURLOPT_SSL_VERIFYPEER, 1L) && SetLong(s, CURLOPT_SSL_VERIFYHOST, 2L) &&
           // A request's own headers (a key) go to the server alone, never to a proxy.
           SetLong(s, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE) && UseHttpProxyForHttps(s);
}

// The library's own loop waits up to a second on a silent connection before
// it calls back; this one looks again every kLookMs, so a stop is never held
// up by a server that says nothing.
CURLcode Perform(InternetSession* s) {
    if (s->fn.multiAddHandle(s->multi, s->easy) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode code = CURLE_FAILED_INIT;
    for (;;) {
        int running = 0;
        if (s->fn.multiPerform(s->multi, &running) != CURLM_OK) break;
        if (running == 0) {
            int left = 0;
            while (CURLMsg* m = s->fn.multiInfoRead(s->multi, &left))
                if (m->msg == CURLMSG_DONE && m->easy_handle == s->easy) code = m->data.result;
            break;
        }
        if (s->abandoned || !HookAllows(s, Clock::now())) break;
        if (s->fn.multiWait(s->multi, nullptr, 0, kLookMs, nullptr) != CURLM_OK) break;
    }
    // The connection stays with the multi handle for the next request.
    s->fn.multiRemoveHandle(s->multi, s->easy);
    return code;
}

InternetError Classify(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return InternetError::None;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return InternetError::CannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return InternetError::Timeout;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return InternetError::Certificate;
        default:
            return InternetError::Other;
    }
}

}  // namespace

InternetSession* InternetOpen(LibraryHandle library, const char* userAgent) {
    CurlFunctions fn{};
    if (library == nullptr || !BindAll(library, &fn)) return nullptr;
    // Counted by the library: each session's cleanup undoes only its own.
    if (fn.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    auto* s = new (std::nothrow) InternetSession;
    if (s == nullptr) {
        fn.globalCleanup();
        return nullptr;
    }
    s->fn = fn;
    s->easy = fn.easyInit();
    s->multi = fn.multiInit();
    if (s->easy == nullptr || s->multi == nullptr || !Configure(s, userAgent)) {
        InternetClose(s);
        return nullptr;
    }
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
    s->body = body;
    s->capacity = capacity;
    s->length = 0;
    s->cut = false;
    s->stalled = false;
    s->abandoned = false;
    s->stallMs = limits.stallMs;
    s->stallBytes = limits.stallBytes;
    if (s->arrivals.size() != limits.stallBytes + 1) s->arrivals.assign(limits.stallBytes + 1, {});
    s->arrivalFirst = s->arrivalCount = s->arrivalBytes = 0;
    s->errorBuffer[0] = '\0';

    curl_slist* headers = nullptr;
    bool headersMade = true;
    for (const char* header : {options.extraHeader, options.postJson != nullptr ? "Content-Type: application/json"
                                                                                : static_cast<const char*>(nullptr)}) {
        if (header == nullptr) continue;
        curl_slist* longer = s->fn.slistAppend(headers, header);
        if (longer == nullptr)
            headersMade = false;
        else
            headers = longer;
    }
    const bool basic = options.basicUser != nullptr && options.basicPassword != nullptr;
    CURLcode code = CURLE_OK;
    if (!headersMade || !SetPointer(s, CURLOPT_URL, url) ||
        (options.postJson != nullptr
             ? !SetPointer(s, CURLOPT_POSTFIELDS, options.postJson) ||
                   !SetLong(s, CURLOPT_POSTFIELDSIZE, static_cast<long>(std::strlen(options.postJson)))
             : !SetLong(s, CURLOPT_HTTPGET, 1L)) ||
        (basic && (!SetLong(s, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)) ||
                   !SetPointer(s, CURLOPT_USERNAME, options.basicUser) ||
                   !SetPointer(s, CURLOPT_PASSWORD, options.basicPassword))) ||
        !SetPointer(s, CURLOPT_HTTPHEADER, headers) ||
        !SetLong(s, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L) ||
        // A secret passes a proxy only inside a tunnel; "*" bypasses every proxy, and no list
        // (null) lets no_proxy from the environment decide again.
        !SetPointer(s, CURLOPT_NOPROXY, options.direct ? "*" : nullptr) ||
        !SetLong(s, CURLOPT_HTTPPROXYTUNNEL, options.carriesSecret && !options.direct ? 1L : 0L) ||
        !SetLong(s, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs) || !SetLong(s, CURLOPT_TIMEOUT_MS, limits.totalMs)) {
        code = CURLE_BAD_FUNCTION_ARGUMENT;
    } else {
        s->started = Clock::now();
        code = Perform(s);
        long status = 0;
        if (s->fn.easyGetinfo(s->easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) result->httpStatus = status;
    }
    // The handle keeps no pointer to a list that is gone, nor a header, body or
    // password for the next request.
    SetPointer(s, CURLOPT_HTTPHEADER, nullptr);
    SetPointer(s, CURLOPT_USERNAME, nullptr);
    SetPointer(s, CURLOPT_PASSWORD, nullptr);
    SetLong(s, CURLOPT_HTTPGET, 1L);
    if (headers != nullptr) s->fn.slistFreeAll(headers);

    result->length = s->length;
    result->cut = s->cut;
    if (s->cut && code == CURLE_WRITE_ERROR) code = CURLE_OK;  // our own stop, not the network's
    if (s->abandoned) {
        result->error = InternetError::Stopped;
        std::snprintf(s->errorBuffer, sizeof s->errorBuffer, "Stopped");
    } else if (s->stalled) {
        result->error = InternetError::Timeout;
        std::snprintf(s->errorBuffer, sizeof s->errorBuffer, "Fewer than %zu bytes received in %ld ms",
                      limits.stallBytes, limits.stallMs);
    } else {
        result->error = Classify(code);
    }
    if (result->error != InternetError::None)
        result->reason = s->errorBuffer[0] != '\0' ? s->errorBuffer : s->fn.easyStrerror(code);
    // The area belongs to the caller only for the duration of the call.
    s->body = nullptr;
    s->capacity = 0;
}

void InternetClose(InternetSession* s) {
    if (s == nullptr) return;
    if (s->multi != nullptr) s->fn.multiCleanup(s->multi);
    if (s->easy != nullptr) s->fn.easyCleanup(s->easy);
    s->fn.globalCleanup();
    delete s;
}

void InternetSetWaitHook(InternetSession* session, bool (*hook)(void* context), void* context) {
    if (session == nullptr) return;
    session->waitHook = hook;
    session->waitContext = context;
}

}  // namespace platform
