// The host-and-path rule for search APIs' links, and the unwrapping of
// Google's redirect links.
#include "search/link_match.h"

#include <gtest/gtest.h>

#include "platform/base/codepage932.h"

using search::ItemAddress;
using search::LinkMatchesItem;
using search::ReadItemAddress;
using search::ResultLink;
using search::UnwrapLink;

TEST(LinkMatchTest, HostPathAndQueryRule) {
    struct Case {
        const char* item;
        const char* link;
        bool matches;
    };
    const Case cases[] = {
        // Hosts: case and a leading "www." on either side do not count.
        {"example.jp", "https://example.jp/", true},
        {"example.jp", "https://www.example.jp/a/b", true},
        {"www.example.jp", "https://example.jp/x", true},
        {"https://WWW.Example.JP/", "http://www.example.jp", true},
        {"example.jp", "https://EXAMPLE.JP:8443/x", true},
        {"example.jp", "https://user@example.jp/x", true},
        // An item without a path takes its subdomains, not a host that only ends with its name.
        {"example.jp", "https://blog.example.jp/post", true},
        {"example.jp", "https://a.b.example.jp/", true},
        {"example.jp", "https://notexample.jp/", false},
        {"example.jp", "https://example.jp.evil.example/", false},
        {"blog.example.jp", "https://example.jp/", false},
        // With a path: its host only, and the path at a '/' boundary; trailing '/' ignored either side.
        {"example.jp/shop", "https://example.jp/shop", true},
        {"example.jp/shop", "https://example.jp/shop/", true},
        {"example.jp/shop/", "https://example.jp/shop", true},
        {"example.jp/shop", "https://example.jp/shop/a", true},
        {"example.jp/shop", "https://example.jp/shopping", false},
        {"example.jp/shop", "https://example.jp/", false},
        {"example.jp/shop", "https://blog.example.jp/shop", false},
        {"example.jp/shop", "https://www.example.jp/shop?page=2#top", true},
        {"example.jp/%E5%BA%97", "https://example.jp/%E5%BA%97/a", true},
        // The link's own query and fragment never make it match.
        {"site1.example.jp", "https://other.example/?u=site1.example.jp", false},
        {"site1.example.jp", "https://other.example/#site1.example.jp", false},
        {"example.jp/shop", "https://other.example/x?r=https://example.jp/shop", false},
        // An item with a query matches only the same query.
        {"example.jp/item?id=3", "https://example.jp/item?id=3", true},
        {"example.jp/item?id=3", "https://example.jp/item?id=4", false},
        {"example.jp/item?id=3", "https://example.jp/item", false},
        {"example.jp/item?id=3", "https://example.jp/item?id=3&x=1", false},
        // No host, no match.
        {"", "https://example.jp/", false},
        {"example.jp", "", false},
        {"/shop", "https://example.jp/shop", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkMatchesItem(c.link, ReadItemAddress(c.item)), c.matches) << c.item << " / " << c.link;
    }
}

TEST(LinkMatchTest, ItemTypedInJapaneseMatchesTheEncodedLink) {
    const std::string item = platform::cp932::FromUtf8("example.jp/店/");
    EXPECT_TRUE(LinkMatchesItem("https://example.jp/%E5%BA%97/a", ReadItemAddress(item)));
    EXPECT_FALSE(LinkMatchesItem("https://example.jp/%E5%BA%97%E8%88%97", ReadItemAddress(item)));
}

TEST(LinkMatchTest, GoogleWrappersAreUnwrapped) {
    struct Case {
        const char* link;
        ResultLink::Kind kind;
        const char* unwrapped;
    };
    const Case cases[] = {
        {"https://www.google.com/goto?url=https%3A%2F%2Fexample.jp%2Fa%3Fb%3D1", ResultLink::Kind::Unwrapped,
         "https://example.jp/a?b=1"},
        {"https://www.google.co.jp/url?q=https://example.jp/x&sa=U", ResultLink::Kind::Unwrapped,
         "https://example.jp/x"},
        {"https://www.google.co.jp/url?sa=t&url=https%3A%2F%2Fexample.jp%2F", ResultLink::Kind::Unwrapped,
         "https://example.jp/"},
        {"https://WWW.GOOGLE.COM/goto?url=http://example.jp/", ResultLink::Kind::Unwrapped, "http://example.jp/"},
        // Without its parameter a wrapper leads nowhere that can be told.
        {"https://www.google.com/goto?sa=t", ResultLink::Kind::WrappedNoTarget, "https://www.google.com/goto?sa=t"},
        {"https://www.google.com/goto", ResultLink::Kind::WrappedNoTarget, "https://www.google.com/goto"},
        {"https://www.google.com/url?q=", ResultLink::Kind::WrappedNoTarget, "https://www.google.com/url?q="},
        // /goto takes url only.
        {"https://www.google.com/goto?q=https://example.jp/", ResultLink::Kind::WrappedNoTarget,
         "https://www.google.com/goto?q=https://example.jp/"},
        // Other Google hosts and paths are ordinary links.
        {"https://support.google.com/url?q=https://example.jp/", ResultLink::Kind::Plain,
         "https://support.google.com/url?q=https://example.jp/"},
        {"https://google.com/goto?url=https://example.jp/", ResultLink::Kind::Plain,
         "https://google.com/goto?url=https://example.jp/"},
        {"https://www.google.com/search?q=example", ResultLink::Kind::Plain, "https://www.google.com/search?q=example"},
        {"https://www.google.com/urlx?q=https://example.jp/", ResultLink::Kind::Plain,
         "https://www.google.com/urlx?q=https://example.jp/"},
        {"https://example.jp/url?q=https://other.example/", ResultLink::Kind::Plain,
         "https://example.jp/url?q=https://other.example/"},
    };
    for (const Case& c : cases) {
        const ResultLink read = UnwrapLink(c.link);
        EXPECT_EQ(read.kind, c.kind) << c.link;
        EXPECT_EQ(read.link, c.unwrapped) << c.link;
    }
    // Once unwrapped the target is matched like any link.
    const ResultLink read = UnwrapLink("https://www.google.com/goto?url=https%3A%2F%2Fwww.example.jp%2Fshop%2Fa");
    EXPECT_TRUE(LinkMatchesItem(read.link, ReadItemAddress("example.jp/shop")));
}
