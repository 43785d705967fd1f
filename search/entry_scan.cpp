// PLACEHOLDER: replaced by the entry-scan work.
#include "search/entry_scan.h"
void ScanResultHosts(Engine, const char*, int, platform::CStream*, const char*, std::int32_t&, std::int32_t&) {}
int StripTags(char*) { return 0; }
int HostOfUrl(char*) { return 0; }
