// Fetching one result page over HTTP into PageBuffer, through the internet
// client library that start-up bound by name.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/system/internet_client.h"
#include "platform/system/libraries.h"

constexpr std::size_t kPageBufferSize = 5'000'000;

// One area for the life of the program; after FetchPage it holds the body
// (at most kPageBufferSize - 1 bytes) and a zero byte.
char* PageBuffer();

enum class FetchError {
    None,
    CannotConnect,  // host not resolved, connection refused
    Timeout,        // connect, stall, whole-page or engine limit reached
    Other,          // any other transport error
    Stopped,        // abandoned by the wait hook: the user stopped the run
    Certificate,    // the server's certificate could not be verified
};

struct FetchOutcome {
    FetchError error = FetchError::None;
    std::string reason;      // the library's own words for a transport error
    long httpStatus = 0;     // 0 when no status line arrived
    bool cut = false;        // the body did not fit PageBuffer and was cut
    std::size_t length = 0;  // bytes stored before the terminator
};

struct FetchTimeouts {
    long connectMs = 10'000;
    long stallMs = 15'000;          // a page ends when fewer than stallBytes bytes
    std::size_t stallBytes = 1024;  // arrive in any stallMs
    long totalMs = 60'000;          // whole page
    long engineMs = 120'000;        // all pages of one engine
};
struct InternetHandle;
struct RequestHandle;

// Once per run, with the limits of its pages; null when the library lacks
// what is needed.
InternetHandle* OpenInternet(platform::LibraryHandle library, const FetchTimeouts& timeouts = FetchTimeouts{});
// The limits of the pages fetched from now on.
void SetFetchTimeouts(InternetHandle* internet, const FetchTimeouts& timeouts);
// Always leaves a zero-terminated page in PageBuffer (empty when nothing could
// be read) and returns a handle that CloseRequest accepts (possibly null).
RequestHandle* FetchPage(InternetHandle* internet, const char* url, FetchOutcome* outcome);
// The same with a request's own options (an API's key header, no redirects).
RequestHandle* FetchPage(InternetHandle* internet, const char* url, const platform::InternetRequestOptions& options,
                         FetchOutcome* outcome);
void CloseRequest(RequestHandle* request);
void CloseInternet(InternetHandle* internet);
// Starts the clock of one engine's search: the pages fetched from now on share
// FetchTimeouts::engineMs, and a page still under way when it runs out ends as
// a timeout.
void StartEngineTime(InternetHandle* internet);
// True once the engine's time has run out: no further page is to be asked for.
bool EngineTimeIsUp(const InternetHandle* internet);
// While a page of this run waits or transfers, `hook` is called now and then;
// returning false abandons the page (FetchError::Stopped). Null: none.
void SetFetchWaitHook(InternetHandle* internet, bool (*hook)(void* context), void* context);

// The handles of OpenInternet and FetchPage, closed when they go.
struct InternetClose {
    void operator()(InternetHandle* internet) const { CloseInternet(internet); }
};
struct RequestClose {
    void operator()(RequestHandle* request) const { CloseRequest(request); }
};
using Internet = std::unique_ptr<InternetHandle, InternetClose>;
using Request = std::unique_ptr<RequestHandle, RequestClose>;
