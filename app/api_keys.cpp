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

void Forget(std::optional<std::string>& key) {
    if (!key) return;
    // Leaves no copy of the key in memory that is handed back.
    for (char& c : *key) static_cast<volatile char&>(c) = '\0';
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

std::optional<ApiLoginKey> ApiLoginKeyFor(search::ApiService service, bool mayPrompt) {
    if (!ApiKeyHasLogin(service)) return std::nullopt;
    if (EnvironmentSpeaks(service)) {
        const char* login = Variable(ApiLoginVariable(service));
        const char* key = EnvironmentKey(service);
        // Half a pair is a mistake to show, not a reason to take the store's.
        if (login == nullptr || key == nullptr) return std::nullopt;
        return ApiLoginKey{login, key};
    }
    platform::SecretStore& store = platform::CurrentSecretStore();
    if (store.Available()) {
        ApiLoginKey pair;
        if (store.ReadLogin(search::ServiceName(service), mayPrompt, pair.login, pair.key) ==
                platform::SecretRead::Found &&
            !pair.login.empty() && !pair.key.empty())
            return pair;
    }
    std::lock_guard<std::mutex> hold(sessionMutex);
    if (!SessionKey(service) || !SessionLogin(service)) return std::nullopt;
    return ApiLoginKey{*SessionLogin(service), *SessionKey(service)};
}

std::optional<std::string> ApiKeyFor(search::ApiService service, bool mayPrompt) {
    if (ApiKeyHasLogin(service)) {
        std::optional<ApiLoginKey> pair = ApiLoginKeyFor(service, mayPrompt);
        if (!pair) return std::nullopt;
        return std::move(pair->key);
    }
    if (const char* value = EnvironmentKey(service)) return std::string(value);
    platform::SecretStore& store = platform::CurrentSecretStore();
    if (store.Available()) {
        std::string key;
        if (store.Read(search::ServiceName(service), mayPrompt, key) == platform::SecretRead::Found && !key.empty())
            return key;
    }
    std::lock_guard<std::mutex> hold(sessionMutex);
    return SessionKey(service);
}

ApiKeyPlace ApiKeyPlaceOf(search::ApiService service) {
    if (ApiKeyHasLogin(service) && EnvironmentSpeaks(service))
        return EnvironmentKey(service) != nullptr && Variable(ApiLoginVariable(service)) != nullptr
                   ? ApiKeyPlace::Environment
                   : ApiKeyPlace::None;
    if (EnvironmentKey(service) != nullptr) return ApiKeyPlace::Environment;
    {
        std::lock_guard<std::mutex> hold(sessionMutex);
        if (SessionKey(service)) return ApiKeyPlace::Session;
    }
    platform::SecretStore& store = platform::CurrentSecretStore();
    if (!store.Available()) return ApiKeyPlace::None;
    std::string key, login;
    const platform::SecretRead read = ApiKeyHasLogin(service)
                                          ? store.ReadLogin(search::ServiceName(service), false, login, key)
                                          : store.Read(search::ServiceName(service), false, key);
    return read == platform::SecretRead::Found || read == platform::SecretRead::Locked ? ApiKeyPlace::Store
                                                                                       : ApiKeyPlace::None;
}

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
