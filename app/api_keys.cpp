#include "app/api_keys.h"

#include <cstdlib>
#include <mutex>

#include "platform/system/secret_store.h"
#include "res/screen_texts.h"

namespace {

// The keys given while no store could keep them; read by a run's thread too.
std::mutex sessionMutex;
std::optional<std::string> sessionKeys[2];

std::optional<std::string>& SessionKey(search::ApiService service) {
    return sessionKeys[service == search::ApiService::SerpApi ? 0 : 1];
}

// Leaves no copy of a key in memory that is handed back.
void Wipe(std::string& key) {
    for (char& c : key) static_cast<volatile char&>(c) = '\0';
}

void Forget(std::optional<std::string>& key) {
    if (!key) return;
    Wipe(*key);
    key.reset();
}

const char* EnvironmentKey(search::ApiService service) {
    const char* value = std::getenv(ApiKeyVariable(service));
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

const char* ApiKeyVariable(search::ApiService service) {
    return service == search::ApiService::SerpApi ? "SERPAPI_API_KEY" : "SEARCHAPI_API_KEY";
}

namespace {

// The one order of lookup, for the key a run uses and for the place the
// dialog shows: the environment; then a key given this session, which is
// newer than any stored one (a key the store takes replaces the session's);
// then the store. With `key` null only the place is wanted: a locked store
// counts as holding the key and is never unlocked to tell.
ApiKeyPlace LookUpApiKey(search::ApiService service, bool mayPrompt, std::optional<std::string>* key) {
    if (const char* value = EnvironmentKey(service)) {
        if (key) *key = std::string(value);
        return ApiKeyPlace::Environment;
    }
    {
        std::lock_guard<std::mutex> hold(sessionMutex);
        if (const std::optional<std::string>& session = SessionKey(service)) {
            if (key) *key = session;
            return ApiKeyPlace::Session;
        }
    }
    platform::SecretStore& store = platform::CurrentSecretStore();
    if (!store.Available()) return ApiKeyPlace::None;
    std::string stored;
    const platform::SecretRead read = store.Read(search::ServiceName(service), key && mayPrompt, stored);
    const bool found = read == platform::SecretRead::Found && !stored.empty();
    if (key && found) *key = stored;
    Wipe(stored);
    return found || (!key && read == platform::SecretRead::Locked) ? ApiKeyPlace::Store : ApiKeyPlace::None;
}

}  // namespace

std::optional<std::string> ApiKeyFor(search::ApiService service, bool mayPrompt) {
    std::optional<std::string> key;
    LookUpApiKey(service, mayPrompt, &key);
    return key;
}

ApiKeyPlace ApiKeyPlaceOf(search::ApiService service) { return LookUpApiKey(service, false, nullptr); }

bool ApiKeyStoreAvailable() { return platform::CurrentSecretStore().Available(); }

ApiKeySaved SaveApiKey(search::ApiService service, const std::string& key) {
    platform::SecretStore& store = platform::CurrentSecretStore();
    const ScreenText label =
        service == search::ApiService::SerpApi ? ScreenText::SerpApiKeyLabel : ScreenText::SearchApiKeyLabel;
    const bool stored = store.Available() && store.Store(search::ServiceName(service), ScreenTextSjis(label), key);
    std::lock_guard<std::mutex> hold(sessionMutex);
    std::optional<std::string>& session = SessionKey(service);
    Forget(session);
    if (stored) return ApiKeySaved::InStore;
    session = key;
    return ApiKeySaved::ForSession;
}

bool RemoveApiKey(search::ApiService service) {
    {
        std::lock_guard<std::mutex> hold(sessionMutex);
        Forget(SessionKey(service));
    }
    platform::SecretStore& store = platform::CurrentSecretStore();
    return !store.Available() || store.Delete(search::ServiceName(service));
}
