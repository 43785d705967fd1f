// One result page into PageBuffer through the internet client. The run holds
// one internet handle; each page's request handle lives inside it, so a page
// costs no allocation of ours.
#include "search/page_fetch.h"

#include <algorithm>
#include <chrono>

#include "platform/system/internet_client.h"

namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)";

FetchError ErrorOf(platform::InternetError error) {
    switch (error) {
        case platform::InternetError::None:
            return FetchError::None;
        case platform::InternetError::CannotConnect:
            return FetchError::CannotConnect;
        case platform::InternetError::Timeout:
            return FetchError::Timeout;
        case platform::InternetError::Stopped:
            return FetchError::Stopped;
        case platform::InternetError::Certificate:
            return FetchError::Certificate;
        case platform::InternetError::Other:
            break;
    }
    return FetchError::Other;
}

}  // namespace

struct RequestHandle {
    bool open = false;
};

struct InternetHandle {
    platform::InternetSession* session = nullptr;
    FetchTimeouts timeouts;
    RequestHandle request;
    bool engineTimed = false;
    bool engineTimeSpent = false;  // a page ended on the engine's own limit
    std::chrono::steady_clock::time_point engineStart;
};

namespace {

long EngineElapsedMs(const InternetHandle* internet) {
    const auto elapsed = std::chrono::steady_clock::now() - internet->engineStart;
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

char* PageBuffer() {
    // Static storage: zero at start, there for the whole life of the program.
    static char buffer[kPageBufferSize];
    return buffer;
}

InternetHandle* OpenInternet(platform::LibraryHandle library, const FetchTimeouts& timeouts) {
    platform::InternetSession* session = platform::InternetOpen(library, kUserAgent);
    if (session == nullptr) return nullptr;
    auto* internet = new InternetHandle;
    internet->session = session;
    internet->timeouts = timeouts;
    return internet;
}

void SetFetchTimeouts(InternetHandle* internet, const FetchTimeouts& timeouts) {
    if (internet != nullptr) internet->timeouts = timeouts;
}

RequestHandle* FetchPage(InternetHandle* internet, const char* url, FetchOutcome* outcome) {
    return FetchPage(internet, url, platform::InternetRequestOptions{}, outcome);
}

RequestHandle* FetchPage(InternetHandle* internet, const char* url, const platform::InternetRequestOptions& options,
                         FetchOutcome* outcome) {
    FetchOutcome ignored;
    FetchOutcome& out = outcome != nullptr ? *outcome : ignored;
    out = FetchOutcome{};
    char* page = PageBuffer();
    if (internet == nullptr) {
        page[0] = '\0';
        out.error = FetchError::Other;
        out.reason = "the internet client library could not be used";
        return nullptr;
    }
    const FetchTimeouts& timeouts = internet->timeouts;
    long totalMs = timeouts.totalMs;
    bool limitIsTheEngines = false;
    if (internet->engineTimed) {
        // At least a millisecond: the library takes 0 for no limit at all.
        const long left = timeouts.engineMs - EngineElapsedMs(internet);
        limitIsTheEngines = left < totalMs;
        totalMs = std::max(1L, std::min(totalMs, left));
    }
    const platform::InternetLimits limits{timeouts.connectMs, timeouts.stallMs, timeouts.stallBytes, totalMs};
    platform::InternetResult result;
    // One byte is kept back for the terminator.
    const auto fetchStart = std::chrono::steady_clock::now();
    platform::InternetFetch(internet->session, url, limits, options, page, kPageBufferSize - 1, &result);
    page[result.length] = '\0';
    out.error = ErrorOf(result.error);
    if (out.error != FetchError::None) out.reason = result.reason;
    // The library's clock may end the page a moment before ours says the
    // engine's time is over: a page that ran to the engine's limit spent it
    // (a stall ends a page sooner, and leaves the engine its time).
    constexpr long kClockSlackMs = 100;
    const long fetchMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - fetchStart).count());
    if (out.error == FetchError::Timeout && limitIsTheEngines && fetchMs >= totalMs - kClockSlackMs)
        internet->engineTimeSpent = true;
    out.httpStatus = result.httpStatus;
    out.cut = result.cut;
    out.length = result.length;
    internet->request.open = true;
    return &internet->request;
}

void CloseRequest(RequestHandle* request) {
    if (request != nullptr) request->open = false;
}

void CloseInternet(InternetHandle* internet) {
    if (internet == nullptr) return;
    platform::InternetClose(internet->session);
    delete internet;
}

void StartEngineTime(InternetHandle* internet) {
    if (internet == nullptr) return;
    internet->engineTimed = true;
    internet->engineTimeSpent = false;
    internet->engineStart = std::chrono::steady_clock::now();
}

bool EngineTimeIsUp(const InternetHandle* internet) {
    return internet != nullptr && internet->engineTimed &&
           (internet->engineTimeSpent || EngineElapsedMs(internet) >= internet->timeouts.engineMs);
}

void SetFetchWaitHook(InternetHandle* internet, bool (*hook)(void* context), void* context) {
    if (internet != nullptr) platform::InternetSetWaitHook(internet->session, hook, context);
}
