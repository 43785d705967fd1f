/*
 * Answers from maps that a test can fill and inspect, with flags that force the failures. The
 * login variants go through Read and Store, so they are logged and refused in the same way.
 */
#include "tests/support/fake_secret_store.h"

namespace testing_support {

platform::SecretRead FakeSecretStore::Read(const char* name, bool mayPrompt, std::string& secret) {
    // Logged before the checks, so a call that fails is seen too.
    calls.push_back(std::string("read ") + name + (mayPrompt ? " prompt" : " quiet"));
    secret.clear();
    if (!available) return platform::SecretRead::Failed;
    const auto found = secrets.find(name);
    if (found == secrets.end()) return platform::SecretRead::NotFound;
    // Comes after the lookup: a name that is not there is NotFound even in a locked store.
    if (locked && !mayPrompt) return platform::SecretRead::Locked;
    secret = found->second;
    return platform::SecretRead::Found;
}

bool FakeSecretStore::Store(const char* name, const char* label, const std::string& secret) {
    calls.push_back(std::string("store ") + name);
    if (!available || refuseWrites) return false;
    secrets[name] = secret;
    labels[name] = label;
    return true;
}

platform::SecretRead FakeSecretStore::ReadLogin(const char* name, bool mayPrompt, std::string& login,
                                                std::string& secret) {
    login.clear();
    const platform::SecretRead read = Read(name, mayPrompt, secret);
    if (read != platform::SecretRead::Found) return read;
    const auto found = logins.find(name);
    if (found == logins.end() || found->second.empty()) {
        // Read has already filled the secret; it must not go out beside NotFound.
        secret.clear();
        return platform::SecretRead::NotFound;
    }
    login = found->second;
    return read;
}

bool FakeSecretStore::StoreLogin(const char* name, const char* label, const std::string& login,
                                 const std::string& secret) {
    // Store logs the call, and a refused write leaves the old login in place.
    if (!Store(name, label, secret)) return false;
    logins[name] = login;
    return true;
}

bool FakeSecretStore::Delete(const char* name) {
    calls.push_back(std::string("delete ") + name);
    if (!available || refuseWrites) return false;
    secrets.erase(name);
    labels.erase(name);
    logins.erase(name);
    return true;
}

}  // namespace testing_support
