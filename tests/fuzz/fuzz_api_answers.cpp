// Any answer of a search API, any link and any usage file: the readers keep to
// their bounds, every entry read is a link that the host rule and the
// unwrapping take without fault, and a usage file read is written and read
// back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "search/account_check.h"
#include "search/api_page.h"
#include "search/link_match.h"
#include "search/service_usage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string_view text(bytes, size);
    const search::ItemAddress item = search::ReadItemAddress(text.substr(0, text.find('\n')));
    for (const ApiPage& page : {ReadApiPage(bytes, size, 200), ReadDataForSeoAnswer(bytes, size, 200)}) {
        if (page.entries.size() > static_cast<std::size_t>(page.results)) std::abort();
        for (const ApiEntry& entry : page.entries) {
            if (entry.text.size() > kApiEntryTextMax) std::abort();
            search::LinkMatchesItem(entry.link, item);
            search::LinkMatchesItem(entry.link, search::ReadItemAddress(entry.text));
        }
    }
    for (search::ApiService service : {search::ApiService::SerpApi, search::ApiService::DataForSeo})
        search::ReadAccountAnswer(service, bytes, size, 200);
    const search::ResultLink link = search::UnwrapLink(text);
    search::LinkMatchesItem(link.link, item);
    const search::ServiceUsage usage = search::ServiceUsage::Parse(text);
    if (!(search::ServiceUsage::Parse(usage.Format()).Lines() == usage.Lines())) std::abort();
    return 0;
}
