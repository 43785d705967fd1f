// The secret store on the Credential Manager: one generic credential per
// service, "Kovantis/<service>", kept for this user on this machine.
#include "platform/system/secret_store.h"

// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on

#include <string>
#include <vector>

namespace platform {

namespace {

std::string TargetName(const char* name) { return std::string("Kovantis/") + name; }

class CredentialStore final : public SecretStore {
public:
    // Every Windows has one; it never asks the user anything.
    bool Available() override { return true; }

    SecretRead Read(const char* name, bool /*mayPrompt*/, std::string& secret) override {
        secret.clear();
        PCREDENTIALA credential = nullptr;
        if (!CredReadA(TargetName(name).c_str(), CRED_TYPE_GENERIC, 0, &credential))
            return GetLastError() == ERROR_NOT_FOUND ? SecretRead::NotFound : SecretRead::Failed;
        if (credential->CredentialBlob != nullptr)
            secret.assign(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
        SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
        CredFree(credential);
        return SecretRead::Found;
    }

    bool Store(const char* name, const char* label, const std::string& secret) override {
        return Write(name, label, "Kovantis", secret);
    }

    SecretRead ReadLogin(const char* name, bool /*mayPrompt*/, std::string& login, std::string& secret) override {
        login.clear();
        secret.clear();
        PCREDENTIALA credential = nullptr;
        if (!CredReadA(TargetName(name).c_str(), CRED_TYPE_GENERIC, 0, &credential))
            return GetLastError() == ERROR_NOT_FOUND ? SecretRead::NotFound : SecretRead::Failed;
        if (credential->UserName != nullptr) login = credential->UserName;
        if (credential->CredentialBlob != nullptr)
            secret.assign(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
        SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
        CredFree(credential);
        if (login.empty()) {
            secret.clear();
            return SecretRead::NotFound;
        }
        return SecretRead::Found;
    }

    bool StoreLogin(const char* name, const char* label, const std::string& login, const std::string& secret) override {
        // The user name is a C string: a zero byte would cut the login short.
        if (login.empty() || login.find('\0') != std::string::npos) return false;
        return Write(name, label, login, secret);
    }

    bool Delete(const char* name) override {
        return CredDeleteA(TargetName(name).c_str(), CRED_TYPE_GENERIC, 0) || GetLastError() == ERROR_NOT_FOUND;
    }

private:
    static bool Write(const char* name, const char* label, const std::string& login, const std::string& secret) {
        if (secret.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE) return false;
        std::string target = TargetName(name);
        std::string comment = label;
        std::string user = login;
        std::vector<BYTE> blob(secret.begin(), secret.end());
        CREDENTIALA credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = target.data();
        credential.Comment = comment.data();
        credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
        credential.CredentialBlob = blob.empty() ? nullptr : blob.data();
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        credential.UserName = user.data();
        const bool stored = CredWriteA(&credential, 0) != FALSE;
        SecureZeroMemory(blob.data(), blob.size());
        return stored;
    }
};

}  // namespace

SecretStore& SystemSecretStore() {
    static CredentialStore store;
    return store;
}

}  // namespace platform
