// A secret store in memory for tests: the program's keys never reach the
// desktop's real store, and a test sees every call made to it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/system/secret_store.h"

namespace testing_support {

class FakeSecretStore : public platform::SecretStore {
public:
    bool Available() override { return available; }
    platform::SecretRead Read(const char* name, bool mayPrompt, std::string& secret) override;
    bool Store(const char* name, const char* label, const std::string& secret) override;
    platform::SecretRead ReadLogin(const char* name, bool mayPrompt, std::string& login, std::string& secret) override;
    bool StoreLogin(const char* name, const char* label, const std::string& login, const std::string& secret) override;
    bool Delete(const char* name) override;

    // What the store answers.
    bool available = true;
    bool locked = false;  // a read without leave to prompt finds the secret locked
    bool refuseWrites = false;
    std::map<std::string, std::string> secrets;
    std::map<std::string, std::string> labels;  // Shift-JIS
    std::map<std::string, std::string> logins;  // beside the secrets kept with one

    // Every call, in order: "read SerpApi prompt", "read SerpApi quiet",
    // "store SerpApi", "delete SearchApi". Never the secret.
    std::vector<std::string> calls;
};

}  // namespace testing_support
