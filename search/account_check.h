// 接続テスト: what a service's key has left, asked of the account endpoint the
// service documents as free, found beside the configured address. No paid
// search is made. SerpApi: account.json (the searches left this month and in
// all); DataForSEO: /v3/appendix/user_data (the balance). SearchApi documents
// none, so it has no test.
#pragma once
#include <cstddef>
#include <string>

#include "search/page_fetch.h"
#include "search/source_settings.h"

namespace search {

bool HasAccountCheck(ApiService service);

// The account endpoint beside `serviceUrl`: SerpApi's last path segment
// replaced by account.json; DataForSEO's path from /v3/ on replaced by
// /v3/appendix/user_data. The query and fragment are dropped.
std::string AccountUrl(ApiService service, const std::string& serviceUrl);

struct AccountAnswer {
    enum class Kind { Left, KeyInvalid, Failed };
    Kind kind = Kind::Failed;
    std::string text;  // Shift-JIS: what is left (Left), or the cause (Failed)
};

// The endpoint's answer read.
AccountAnswer ReadAccountAnswer(ApiService service, const char* body, std::size_t length, long httpStatus);

// Asks the endpoint with the key (DataForSEO: the login and password) over
// `internet`; the key goes as the service takes it and never passes a proxy in
// the clear.
AccountAnswer CheckAccount(InternetHandle* internet, ApiService service, const std::string& serviceUrl,
                           const std::string& login, const std::string& key);

}  // namespace search
