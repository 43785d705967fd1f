// Whether a search API's result link is the item's page, by host and path
// rather than by "the text contains the item" (which a link carrying the item
// in its query would pass). Google's redirect wrappers are taken off first.
#pragma once
#include <string>
#include <string_view>

namespace search {

// An item's address, read once for every link of a search.
struct ItemAddress {
    bool valid = false;  // false: no host, so nothing matches
    std::string host;    // lower case, without "www." and port
    std::string path;    // decoded (UTF-8), without trailing '/'; empty: any path on the host or a subdomain
    bool hasQuery = false;
    std::string query;  // decoded (UTF-8)
};

// `itemUrl` as the item record holds it (Shift-JIS, with or without scheme).
ItemAddress ReadItemAddress(std::string_view itemUrl);

// What a result link is, once a redirect wrapper is looked at.
struct ResultLink {
    enum class Kind {
        Plain,            // an ordinary link
        Unwrapped,        // a wrapper's target: `link` holds it
        WrappedNoTarget,  // a wrapper without its target: where it leads cannot be told
    };
    Kind kind = Kind::Plain;
    std::string link;  // the link to match and to write
};

// A link on a www.google.* host with path /url (parameter q or url) or /goto
// (parameter url) gives its parameter, decoded; any other link stays as it is.
ResultLink UnwrapLink(std::string_view link);

// True when `link` (absolute, percent-encoded as a service gives it) is on the
// item's host, or a subdomain of it for an item without a path; under the
// item's path at a '/' boundary; and with the item's query when it has one.
// Hosts compare without case and without a leading "www."; the link's own
// query and fragment never make it match.
bool LinkMatchesItem(std::string_view link, const ItemAddress& item);

// A link's host as hosts are compared: lower case, without "www.", port and closing dot.
std::string LinkHost(std::string_view link);

}  // namespace search
