// The desktop's store of secrets: the Secret Service on Linux, the Credential
// Manager on Windows. A secret is named by a short service name ("SerpApi");
// its text goes to the caller and to the store, nowhere else.
#pragma once
#include <string>

namespace platform {

enum class SecretRead {
    Found,
    NotFound,
    Locked,  // there is one, but the store is locked and may not ask to unlock it
    Failed,  // the store did not answer
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Whether a store answers on this machine; without one a secret can only
    // be kept in memory.
    virtual bool Available() = 0;
    // The secret of `name` into `secret`. With mayPrompt false nothing appears
    // on the screen: a locked store stays locked.
    virtual SecretRead Read(const char* name, bool mayPrompt, std::string& secret) = 0;
    // Keeps `secret` under `name`, replacing any earlier one; `label`
    // (Shift-JIS) is what the desktop's key manager shows for it.
    virtual bool Store(const char* name, const char* label, const std::string& secret) = 0;
    // The same for a secret kept with a login beside it (an attribute of the
    // item, or the credential's user name): a secret without its login reads
    // as not found.
    virtual SecretRead ReadLogin(const char* name, bool mayPrompt, std::string& login, std::string& secret) = 0;
    virtual bool StoreLogin(const char* name, const char* label, const std::string& login,
                            const std::string& secret) = 0;
    // True when no secret of `name` is left, also when there was none.
    virtual bool Delete(const char* name) = 0;
};

// The store of this machine, bound on first use.
SecretStore& SystemSecretStore();
// The store the program uses: the system's, or the one a test put in its
// place.
SecretStore& CurrentSecretStore();
// For tests: a store in place of the system's (null: the system's again).
void SetSecretStoreForTesting(SecretStore* store);

}  // namespace platform
