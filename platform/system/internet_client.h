// The internet client: HTTP GET of a URL through the client library that
// start-up bound by name (libcurl here), shaped after the platform's own
// internet library: a session per run, one request at a time.
//
// A session keeps its connections open between requests and its cookies in
// memory, takes the proxy from the environment (http_proxy) as the system's
// proxy setting, for http and https alike unless https_proxy names another one
// (no_proxy is honoured), follows redirects for http and https only, uses no
// cache and adds no request header of its own beyond the user agent.
#pragma once
#include <cstddef>

#include "platform/system/libraries.h"

namespace platform {

struct InternetSession;

enum class InternetError {
    None,
    CannotConnect,  // host or proxy not resolved, connection refused
    Timeout,        // connect, stall or whole-transfer limit reached
    Other,          // anything else the library reports
    Stopped,        // the wait hook abandoned the request
    Certificate,    // the server's certificate could not be verified (https)
};

struct InternetLimits {
    long connectMs;          // name resolution and TCP connect
    long stallMs;            // a transfer ends when fewer than stallBytes bytes
    std::size_t stallBytes;  // arrive in any stallMs (0: never)
    long totalMs;            // the whole transfer, redirects included
};

struct InternetResult {
    InternetError error = InternetError::None;
    const char* reason = "";  // the library's words; valid until the session's next request
    long httpStatus = 0;      // of the last response; 0 when no status line arrived
    bool cut = false;         // more body arrived than the area holds; the rest was dropped
    std::size_t length = 0;   // body bytes stored
};

// Binds the library's functions by name; null when the library is missing one
// of them or refuses a session.
InternetSession* InternetOpen(LibraryHandle library, const char* userAgent);

// What one request adds to the session's defaults. https is always verified
// against the system's certificate store; a failure is never retried as http.
struct InternetRequestOptions {
    // One more request header ("Name: value"), or null. Sent to the server
    // alone, never to a proxy, and never logged.
    const char* extraHeader = nullptr;
    // False: a redirect is not followed; its status and body are the answer.
    bool followRedirects = true;
    // The request carries a secret (a key in its URL or header): it never
    // passes a proxy in the clear. Through a proxy it goes only as a tunnel
    // (CONNECT), and a plain http request that cannot be tunnelled goes
    // direct.
    bool carriesSecret = false;
    // To this machine: no proxy at all.
    bool direct = false;
    // Non-null: the request is a POST of this JSON text (UTF-8, zero-ended),
    // sent with "Content-Type: application/json"; null: a GET.
    const char* postJson = nullptr;
    // Non-null: HTTP Basic authentication with this user and password, sent
    // to the server alone (never to a proxy), and never logged.
    const char* basicUser = nullptr;
    const char* basicPassword = nullptr;
};

// Fetches `url`, storing the body bytes in order at `body`, at most `capacity`
// of them. A body that does not fit is cut there and the transfer ends; that
// is not an error. Bytes received before a transport error stay stored.
// Nothing is written past body + capacity, and no terminator is added.
void InternetFetch(InternetSession* session, const char* url, const InternetLimits& limits,
                   const InternetRequestOptions& options, char* body, std::size_t capacity, InternetResult* result);
inline void InternetFetch(InternetSession* session, const char* url, const InternetLimits& limits, char* body,
                          std::size_t capacity, InternetResult* result) {
    InternetFetch(session, url, limits, InternetRequestOptions{}, body, capacity, result);
}

void InternetClose(InternetSession* session);

// Called now and then (at most every 50 ms) while a request of the session
// waits or transfers. Returning false abandons the request: the fetch ends at
// once with InternetError::Stopped. Null: none.
void InternetSetWaitHook(InternetSession* session, bool (*hook)(void* context), void* context);

}  // namespace platform
