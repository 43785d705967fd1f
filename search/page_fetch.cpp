// PLACEHOLDER: replaced by the page-fetch work.
#include "search/page_fetch.h"
#include <cstdlib>
char* PageBuffer() { static char* b = static_cast<char*>(std::calloc(kPageBufferSize, 1)); return b; }
void SetFetchTimeouts(const FetchTimeouts&) {}
InternetHandle* OpenInternet(platform::LibraryHandle) { return nullptr; }
RequestHandle* FetchPage(InternetHandle*, const char*, FetchOutcome* o) { *o = {}; PageBuffer()[0] = 0; return nullptr; }
void CloseRequest(RequestHandle*) {}
void CloseInternet(InternetHandle*) {}
