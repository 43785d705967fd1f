/*
 * Tells whether a link leads to an item's page by cutting both addresses into host, path and query
 * and comparing them in one normal form. ReadItemAddress brings the item to that form once and
 * LinkMatchesItem does the same to each link, so a change to a shared helper must suit both sides.
 * LinkMatchesItem does not unwrap: a wrapper handed to it is compared by its own Google host, so
 * UnwrapLink has to come first.
 */
#include "search/link_match.h"

#include "platform/base/codepage932.h"

namespace search {
namespace {

// path and query are views into the text given to Split, so that text must outlive the parts; host
// is a copy.
struct LinkParts {
    std::string host;  // as written (case kept)
    std::string_view path;
    bool hasQuery = false;
    std::string_view query;
};

bool SchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

LinkParts Split(std::string_view link) {
    LinkParts parts;
    const std::size_t separator = link.find("://");
    if (separator != std::string_view::npos && separator > 0) {
        bool scheme = true;
        for (std::size_t i = 0; i < separator; ++i) scheme = scheme && SchemeChar(link[i]);
        if (scheme) link.remove_prefix(separator + 3);
    } else if (link.substr(0, 2) == "//") {
        link.remove_prefix(2);
    }
    const std::size_t authorityEnd = link.find_first_of("/?#");
    std::string_view authority = link.substr(0, authorityEnd);
    std::string_view rest = authorityEnd == std::string_view::npos ? std::string_view() : link.substr(authorityEnd);
    // A user part ("user@") is not the host.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (!authority.empty() && authority[0] == '[') {
        // Keeps a bracketed IPv6 address whole, as its colons start no port. Without a ']' npos +
        // 1 wraps to 0 and the host is empty.
        authority = authority.substr(0, authority.find(']') + 1);
    } else {
        authority = authority.substr(0, authority.find(':'));
    }
    parts.host = std::string(authority);
    // The fragment goes first, since a '?' behind '#' starts no query: "/a#b?c" gives path "/a"
    // and no query.
    const std::size_t fragment = rest.find('#');
    if (fragment != std::string_view::npos) rest = rest.substr(0, fragment);
    const std::size_t question = rest.find('?');
    parts.path = rest.substr(0, question);
    if (question != std::string_view::npos) {
        parts.hasQuery = true;
        parts.query = rest.substr(question + 1);
    }
    return parts;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs both digits: "%41" gives 4 * 16 + 1 = 65, 'A', while "%zz" or a closing
        // "%4" is copied as it stands. A '+' is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The host as hosts are compared: lower case, no "www.", no closing dot.
std::string ComparedHost(std::string_view host) {
    std::string out = Lower(host);
    if (!out.empty() && out.back() == '.') out.pop_back();
    if (out.compare(0, 4, "www.") == 0) out.erase(0, 4);
    return out;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

// The value of `name` in a query ("a=1&b=2"), as written; false when absent.
bool Parameter(std::string_view query, std::string_view name, std::string_view* value) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const std::size_t eq = pair.find('=');
        // Without '=' the whole pair is the name and its value is empty; the first pair of that
        // name wins.
        if (pair.substr(0, eq) == name) {
            *value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
            return true;
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return false;
}

bool IsGoogleWrapperHost(const std::string& host) {
    const std::string lowered = Lower(host);
    constexpr std::string_view prefix = "www.google.";
    return lowered.size() > prefix.size() && lowered.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

ItemAddress ReadItemAddress(std::string_view itemUrl) {
    ItemAddress item;
    // Blanks around a typed address are not part of it.
    while (!itemUrl.empty() && (itemUrl.front() == ' ' || itemUrl.front() == '\t')) itemUrl.remove_prefix(1);
    while (!itemUrl.empty() && (itemUrl.back() == ' ' || itemUrl.back() == '\t')) itemUrl.remove_suffix(1);
    // Held in a local because parts points into it. Converted before the escapes are decoded, as
    // the bytes they give must not go through the Shift-JIS conversion.
    const std::string utf8 = platform::cp932::ToUtf8(itemUrl);
    const LinkParts parts = Split(utf8);
    item.host = ComparedHost(parts.host);
    item.valid = !item.host.empty();
    item.path = WithoutTrailingSlashes(Decoded(parts.path));
    item.hasQuery = parts.hasQuery && !parts.query.empty();
    if (item.hasQuery) item.query = Decoded(parts.query);
    return item;
}

ResultLink UnwrapLink(std::string_view link) {
    ResultLink out;
    out.link = std::string(link);
    const LinkParts parts = Split(link);
    if (!IsGoogleWrapperHost(parts.host)) return out;
    const bool url = parts.path == "/url";
    const bool go = parts.path == "/goto";
    if (!url && !go) return out;
    std::string_view target;
    bool found = false;
    if (url) {
        // An empty q counts as absent, so url still gets its turn.
        found = Parameter(parts.query, "q", &target) && !target.empty();
        if (!found) found = Parameter(parts.query, "url", &target) && !target.empty();
    } else {
        found = Parameter(parts.query, "url", &target) && !target.empty();
    }
    if (!found) {
        out.kind = ResultLink::Kind::WrappedNoTarget;
        return out;
    }
    out.kind = ResultLink::Kind::Unwrapped;
    out.link = Decoded(target);
    return out;
}

bool LinkMatchesItem(std::string_view link, const ItemAddress& item) {
    if (!item.valid) return false;
    const LinkParts parts = Split(link);
    const std::string host = ComparedHost(parts.host);
    if (host.empty()) return false;
    const bool sameHost = host == item.host;
    if (item.path.empty()) {
        // The size test comes first, or the subtractions could wrap. For item host "example.com"
        // (11), "shop.example.com" (16) has '.' at 16 - 11 - 1 = 4 and passes; "myexample.com"
        // (13) has 'y' at 1 and fails.
        const bool subdomain = host.size() > item.host.size() &&
                               host.compare(host.size() - item.host.size(), item.host.size(), item.host) == 0 &&
                               host[host.size() - item.host.size() - 1] == '.';
        if (!sameHost && !subdomain) return false;
    } else {
        if (!sameHost) return false;
        const std::string path = WithoutTrailingSlashes(Decoded(parts.path));
        if (path.compare(0, item.path.size(), item.path) != 0) return false;
        // For item path "/shop", "/shop/a" passes, while "/shopping" has 'p' at index 5 and fails.
        if (path.size() > item.path.size() && path[item.path.size()] != '/') return false;
    }
    // The whole query must agree, order included: "a=1&b=2" does not match "b=2&a=1".
    if (item.hasQuery) return parts.hasQuery && Decoded(parts.query) == item.query;
    return true;
}

std::string LinkHost(std::string_view link) { return ComparedHost(Split(link).host); }

}  // namespace search
