// The key of each search API. An environment variable, when set, wins (for
// machines nobody sits at, and for tests); then a key given in the sources
// dialog that no store could keep, held in memory for this session only;
// then the desktop's secret store. The key a run uses and the place the
// dialog shows follow that one order. A key is never written to a file, a
// message or a log.
#pragma once
#include <optional>
#include <string>

#include "search/source_settings.h"

// The name of the environment variable that overrides a service's key.
const char* ApiKeyVariable(search::ApiService service);

// The key of `service`, or nullopt when none can be had (for a service with
// a login: its password, when the login is there too). With mayPrompt false
// nothing may appear on the screen (a run nobody started by hand): a locked
// store stays locked.
std::optional<std::string> ApiKeyFor(search::ApiService service, bool mayPrompt);

// Where a service's key is found, as the sources dialog tells it, without
// reading the key or asking to unlock anything.
enum class ApiKeyPlace { None, Environment, Store, Session };
ApiKeyPlace ApiKeyPlaceOf(search::ApiService service);

// Whether the desktop has a secret store to keep keys in.
bool ApiKeyStoreAvailable();

// Keeps `key` for `service`: in the secret store when there is one, in memory
// for this session otherwise, or when the store would not take it.
enum class ApiKeySaved { InStore, ForSession };
ApiKeySaved SaveApiKey(search::ApiService service, const std::string& key);

// A service whose key is a pair (DataForSEO): its login as well. The pair
// comes from the environment (both variables; one alone counts as no key),
// the store (the login beside the secret) or this session, whole or not at all.
bool ApiKeyHasLogin(search::ApiService service);
const char* ApiLoginVariable(search::ApiService service);  // null for a service without a login
struct ApiLoginKey {
    std::string login;
    std::string key;
};
std::optional<ApiLoginKey> ApiLoginKeyFor(search::ApiService service, bool mayPrompt);
ApiKeySaved SaveApiLoginKey(search::ApiService service, const std::string& login, const std::string& key);

// Forgets the key of `service`, in the store and in memory; false when the
// store still holds it.
bool RemoveApiKey(search::ApiService service);
