#include "app/api_keys.h"

#include <cstdlib>
#include <mutex>

#include "platform/system/secret_store.h"
#include "res/screen_texts.h"

namespace {

// The keys given while no store could keep them; read by a run's thread too.
std::mutex sessionMutex;
std::optional<std::string> sessionKeys[3];
std::optional<std::string> sessionLogins[3];

std::size_t IndexOf(search::ApiService service) {
    switch (service) {
        case search::ApiService::SerpApi:
            return 0;
        case search::ApiService::SearchApi:
            break;
        case search::ApiService::DataForSeo:
            return 2;
    }
    return 1;
}

std::optional<std::string>& SessionKey(search::ApiService service) { return sessionKeys[IndexOf(service)]; }
std::optional<std::string>& SessionLogin(search::ApiService service) { return sessionLogins[IndexOf(service)]; }

// Leaves no copy of a key in memory that is handed back.
void Wipe(std::string& key) {
    for (char& c : key) static_cast<volatile char&>(c) = '\0';
}

void Forget(std::optional<std::string>& key) {
    if (!key) return;
    Wipe(*key);
    key.reset();
}

const char* Variable(const char* name) {
    const char* value = name != nullptr ? std::getenv(name) : nullptr;
    return value != nullptr && *value != '\0' ? value : nullptr;
}

const char* EnvironmentKey(search::ApiService service) { return Variable(ApiKeyVariable(service)); }

// Whether the environment names the key at all (for a pair: either half).
bool EnvironmentSpeaks(search::ApiService service) {
    return EnvironmentKey(service) != nullptr || Variable(ApiLoginVariable(service)) != nullptr;
}

const char* LabelOf(search::ApiService service) {
    switch (service) {
        case search::ApiService::SerpApi:
            return ScreenTextSjis(ScreenText::SerpApiKeyLabel);
        case search::ApiService::SearchApi:
            break;
        case search::ApiService::DataForSeo:
            return ScreenTextSjis(ScreenText::DataForSeoKeyLabel);
    }
    return ScreenTextSjis(ScreenText::SearchApiKeyLabel);
}

}  // namespace

const char* ApiKeyVariable(search::ApiService service) {
    switch (service) {
        case search::ApiService::SerpApi:
            return "SERPAPI_API_KEY";
        case search::ApiService::SearchApi:
            break;
        case search::ApiService::DataForSeo:
            return "DATAFORSEO_PASSWORD";
    }
    return "SEARCHAPI_API_KEY";
}

bool ApiKeyHasLogin(search::ApiService service) { return service == search::ApiService::DataForSeo; }

const char* ApiLoginVariable(search::ApiService service) {
    return ApiKeyHasLogin(service) ? "DATAFORSEO_LOGIN" : nullptr;
}

namespace {

// The one order of lookup, for the key (or the login and key) a run uses and
// for the place the dialog shows: the environment; then a key given this
// session, which is newer than any stored one (a key the store takes
// replaces the session's); then the store. With `found` null only the place
// is wanted: a locked store counts as holding the key and is never unlocked
// to tell.
ApiKeyPlace LookUpApiKey(search::ApiService service, bool mayPrompt, ApiLoginKey* found) {
    const bool pair = ApiKeyHasLogin(service);
    if (EnvironmentSpeaks(service)) {
        const char* key = EnvironmentKey(service);
        const char* login = pair ? Variable(ApiLoginVariable(service)) : "";
        // Half a pair is a mistake to show, not a reason to take the store's.
        if (key == nullptr || login == nullptr) return ApiKeyPlace::None;
        if (found) *found = ApiLoginKey{login, key};
        return ApiKeyPlace::Environment;
    }
    {
        std::lock_guard<std::mutex> hold(sessionMutex);
        const std::optional<std::string>& key = SessionKey(service);
        const std::optional<std::string>& login = SessionLogin(service);
        if (key && (!pair || login)) {
            if (found) *found = ApiLoginKey{pair ? *login : std::string(), *key};
            return ApiKeyPlace::Session;
        }
    }
    platform::SecretStore& store = platform::CurrentSecretStore();
    if (!store.Available()) return ApiKeyPlace::None;
    std::string key, login;
    const bool ask = found != nullptr && mayPrompt;
    const platform::SecretRead read = pair ? store.ReadLogin(search::ServiceName(service), ask, login, key)
                                           : store.Read(search::ServiceName(service), ask, key);
    const bool whole = read == platform::SecretRead::Found && !key.empty() && (!pair || !login.empty());
    if (found && whole) *found = ApiLoginKey{login, key};
    Wipe(key);
    return whole || (!found && read == platform::SecretRead::Locked) ? ApiKeyPlace::Store : ApiKeyPlace::None;
}

}  // namespace

std::optional<ApiLoginKey> ApiLoginKeyFor(search::ApiService service, bool mayPrompt) {
    if (!ApiKeyHasLogin(service)) return std::nullopt;
    ApiLoginKey pair;
    if (LookUpApiKey(service, mayPrompt, &pair) == ApiKeyPlace::None) return std::nullopt;
    return pair;
}

std::optional<std::string> ApiKeyFor(search::ApiService service, bool mayPrompt) {
    ApiLoginKey found;
    if (LookUpApiKey(service, mayPrompt, &found) == ApiKeyPlace::None) return std::nullopt;
    return std::move(found.key);
}

ApiKeyPlace ApiKeyPlaceOf(search::ApiService service) { return LookUpApiKey(service, false, nullptr); }

bool ApiKeyStoreAvailable() { return platform::CurrentSecretStore().Available(); }

ApiKeySaved SaveApiKey(search::ApiService service, const std::string& key) {
    platform::SecretStore& store = platform::CurrentSecretStore();
    const bool stored = store.Available() && store.Store(search::ServiceName(service), LabelOf(service), key);
    std::lock_guard<std::mutex> hold(sessionMutex);
    std::optional<std::string>& session = SessionKey(service);
    Forget(session);
    if (stored) return ApiKeySaved::InStore;
    session = key;
    return ApiKeySaved::ForSession;
}

ApiKeySaved SaveApiLoginKey(search::ApiService service, const std::string& login, const std::string& key) {
    platform::SecretStore& store = platform::CurrentSecretStore();
    const bool stored =
        store.Available() && store.StoreLogin(search::ServiceName(service), LabelOf(service), login, key);
    std::lock_guard<std::mutex> hold(sessionMutex);
    Forget(SessionKey(service));
    Forget(SessionLogin(service));
    if (stored) return ApiKeySaved::InStore;
    SessionKey(service) = key;
    SessionLogin(service) = login;
    return ApiKeySaved::ForSession;
}

bool RemoveApiKey(search::ApiService service) {
    {
        std::lock_guard<std::mutex> hold(sessionMutex);
        Forget(SessionKey(service));
        Forget(SessionLogin(service));
    }
    platform::SecretStore& store = platform::CurrentSecretStore();
    return !store.Available() || store.Delete(search::ServiceName(service));
}
