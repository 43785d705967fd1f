// The secret store on the Secret Service, through libsecret. The library is
// never linked: it is loaded by name on first use, so a machine without it
// still starts and simply has no store. The header is included for its types
// and constants only.
#include "platform/system/secret_store.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/codepage932.h"
#include "platform/system/libraries.h"

namespace platform {

namespace {

constexpr const char* kLibraryName = "libsecret-1.so.0";
constexpr const char* kSchemaName = "io.github.kovantis.ApiKey";
constexpr const char* kAttribute = "service";
constexpr const char* kLoginAttribute = "login";  // beside a secret that goes with a login

struct SecretFunctions {
    SecretService* (*serviceGet)(SecretServiceFlags flags, GCancellable* cancellable, GError** error);
    GList* (*serviceSearch)(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                            SecretSearchFlags flags, GCancellable* cancellable, GError** error);
    gboolean (*itemGetLocked)(SecretItem* item);
    GHashTable* (*itemGetAttributes)(SecretItem* item);
    SecretValue* (*itemGetSecret)(SecretItem* item);
    const gchar* (*valueGet)(SecretValue* value, gsize* length);
    void (*valueUnref)(gpointer value);
    gchar* (*passwordLookup)(const SecretSchema* schema, GCancellable* cancellable, GError** error, ...);
    gboolean (*passwordStore)(const SecretSchema* schema, const gchar* collection, const gchar* label,
                              const gchar* password, GCancellable* cancellable, GError** error, ...);
    gboolean (*passwordClear)(const SecretSchema* schema, GCancellable* cancellable, GError** error, ...);
    void (*passwordFree)(gchar* password);
    // GLib's own, reached through the library that depends on it.
    GHashTable* (*hashTableNew)(GHashFunc hash, GEqualFunc equal);
    gboolean (*hashTableInsert)(GHashTable* table, gpointer key, gpointer value);
    void (*hashTableUnref)(GHashTable* table);
    gpointer (*hashTableLookup)(GHashTable* table, gconstpointer key);
    GHashFunc strHash;
    GEqualFunc strEqual;
    void (*listFreeFull)(GList* list, GDestroyNotify free);
    void (*objectUnref)(gpointer object);
    void (*errorFree)(GError* error);
};

template <typename F>
bool Bind(LibraryHandle library, const char* name, F* function) {
    *function = reinterpret_cast<F>(GetProcByName(library, name));
    return *function != nullptr;
}

bool BindAll(LibraryHandle l, SecretFunctions* f) {
    return Bind(l, "secret_service_get_sync", &f->serviceGet) &&
           Bind(l, "secret_service_search_sync", &f->serviceSearch) &&
           Bind(l, "secret_item_get_locked", &f->itemGetLocked) &&
           Bind(l, "secret_item_get_attributes", &f->itemGetAttributes) &&
           Bind(l, "g_hash_table_lookup", &f->hashTableLookup) &&
           Bind(l, "secret_item_get_secret", &f->itemGetSecret) && Bind(l, "secret_value_get", &f->valueGet) &&
           Bind(l, "secret_value_unref", &f->valueUnref) &&
           Bind(l, "secret_password_lookup_sync", &f->passwordLookup) &&
           Bind(l, "secret_password_store_sync", &f->passwordStore) &&
           Bind(l, "secret_password_clear_sync", &f->passwordClear) &&
           Bind(l, "secret_password_free", &f->passwordFree) && Bind(l, "g_hash_table_new", &f->hashTableNew) &&
           Bind(l, "g_hash_table_insert", &f->hashTableInsert) && Bind(l, "g_hash_table_unref", &f->hashTableUnref) &&
           Bind(l, "g_str_hash", &f->strHash) && Bind(l, "g_str_equal", &f->strEqual) &&
           Bind(l, "g_list_free_full", &f->listFreeFull) && Bind(l, "g_object_unref", &f->objectUnref) &&
           Bind(l, "g_error_free", &f->errorFree);
}

// Without a session bus the library would start one of its own (X11
// autolaunch), which outlives the program: no bus, no store.
bool SessionBusReachable() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    struct stat st {};
    const std::string socket = std::string(runtime) + "/bus";
    return stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

class SecretServiceStore final : public SecretStore {
public:
    bool Available() override {
        std::lock_guard<std::mutex> hold(mutex_);
        return Bound() && Service() != nullptr;
    }

    SecretRead Read(const char* name, bool mayPrompt, std::string& secret) override {
        std::lock_guard<std::mutex> hold(mutex_);
        secret.clear();
        if (!Bound() || Service() == nullptr) return SecretRead::Failed;
        return mayPrompt ? Lookup(name, secret) : Search(name, SECRET_SEARCH_NONE, secret, nullptr);
    }

    SecretRead ReadLogin(const char* name, bool mayPrompt, std::string& login, std::string& secret) override {
        std::lock_guard<std::mutex> hold(mutex_);
        login.clear();
        secret.clear();
        if (!Bound() || Service() == nullptr) return SecretRead::Failed;
        // Leave to prompt is leave to unlock what is found.
        return Search(name, mayPrompt ? SECRET_SEARCH_UNLOCK : SECRET_SEARCH_NONE, secret, &login);
    }

    bool StoreLogin(const char* name, const char* label, const std::string& login, const std::string& secret) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!Bound() || Service() == nullptr) return false;
        if (secret.find('\0') != std::string::npos || login.empty() || login.find('\0') != std::string::npos)
            return false;
        const std::string labelUtf8 = cp932::ToUtf8(label);
        GError* error = nullptr;
        // One item per service: an earlier one, with another login or none, goes first.
        while (fn_.passwordClear(&schema_, nullptr, &error, kAttribute, name, nullptr)) {
        }
        if (!Done(error)) return false;
        const gboolean stored =
            fn_.passwordStore(&schema_, SECRET_COLLECTION_DEFAULT, labelUtf8.c_str(), secret.c_str(), nullptr, &error,
                              kAttribute, name, kLoginAttribute, login.c_str(), nullptr);
        return Done(error) && stored;
    }

    bool Store(const char* name, const char* label, const std::string& secret) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!Bound() || Service() == nullptr) return false;
        // The store is handed a C string: a zero byte would cut the secret short.
        if (secret.find('\0') != std::string::npos) return false;
        const std::string labelUtf8 = cp932::ToUtf8(label);
        GError* error = nullptr;
        const gboolean stored = fn_.passwordStore(&schema_, SECRET_COLLECTION_DEFAULT, labelUtf8.c_str(),
                                                  secret.c_str(), nullptr, &error, kAttribute, name, nullptr);
        return Done(error) && stored;
    }

    bool Delete(const char* name) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!Bound() || Service() == nullptr) return false;
        GError* error = nullptr;
        // Removes every match: none is left whatever the earlier runs stored.
        while (fn_.passwordClear(&schema_, nullptr, &error, kAttribute, name, nullptr)) {
        }
        return Done(error);
    }

private:
    bool Bound() {
        if (tried_) return library_ != nullptr;
        tried_ = true;
        if (!SessionBusReachable()) return false;
        LibraryHandle library = LoadLibraryByName(kLibraryName);
        if (library == nullptr) return false;
        if (!BindAll(library, &fn_)) {
            FreeLibraryHandle(library);
            return false;
        }
        library_ = library;
        std::memset(&schema_, 0, sizeof schema_);
        schema_.name = kSchemaName;
        schema_.flags = SECRET_SCHEMA_NONE;
        schema_.attributes[0].name = kAttribute;
        schema_.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        schema_.attributes[1].name = kLoginAttribute;
        schema_.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return true;
    }

    // The service with a session opened, which only a running (or startable)
    // store grants; asked again after a failure, as the store may start later.
    SecretService* Service() {
        if (service_ != nullptr) return service_;
        GError* error = nullptr;
        SecretService* service = fn_.serviceGet(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        if (!Done(error)) {
            if (service != nullptr) fn_.objectUnref(service);
            return nullptr;
        }
        service_ = service;
        return service_;
    }

    // May ask the user to unlock the store.
    SecretRead Lookup(const char* name, std::string& secret) {
        GError* error = nullptr;
        gchar* found = fn_.passwordLookup(&schema_, nullptr, &error, kAttribute, name, nullptr);
        if (!Done(error)) return SecretRead::Failed;
        if (found == nullptr) return SecretRead::NotFound;
        secret = found;
        fn_.passwordFree(found);
        return SecretRead::Found;
    }

    // Unlocks only with SECRET_SEARCH_UNLOCK in `flags`: otherwise a locked
    // item is reported, not opened. With `login`, only an item that has one
    // counts, and its login comes back too.
    SecretRead Search(const char* name, SecretSearchFlags flags, std::string& secret, std::string* login) {
        GHashTable* attributes = fn_.hashTableNew(fn_.strHash, fn_.strEqual);
        fn_.hashTableInsert(attributes, const_cast<char*>(kAttribute), const_cast<char*>(name));
        GError* error = nullptr;
        GList* items =
            fn_.serviceSearch(service_, &schema_, attributes,
                              static_cast<SecretSearchFlags>(flags | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
        fn_.hashTableUnref(attributes);
        if (!Done(error)) {
            if (items != nullptr) fn_.listFreeFull(items, fn_.objectUnref);
            return SecretRead::Failed;
        }
        SecretRead result = SecretRead::NotFound;
        for (GList* i = items; i != nullptr && result != SecretRead::Found; i = i->next) {
            auto* item = static_cast<SecretItem*>(i->data);
            if (fn_.itemGetLocked(item)) {
                result = SecretRead::Locked;
                continue;
            }
            if (login != nullptr) {
                GHashTable* itemAttributes = fn_.itemGetAttributes(item);
                const auto* value =
                    itemAttributes != nullptr
                        ? static_cast<const gchar*>(fn_.hashTableLookup(itemAttributes, kLoginAttribute))
                        : nullptr;
                login->assign(value != nullptr ? value : "");
                if (itemAttributes != nullptr) fn_.hashTableUnref(itemAttributes);
                if (login->empty()) continue;
            }
            SecretValue* value = fn_.itemGetSecret(item);
            if (value == nullptr) continue;
            gsize length = 0;
            const gchar* bytes = fn_.valueGet(value, &length);
            if (bytes != nullptr) {
                secret.assign(bytes, length);
                result = SecretRead::Found;
            }
            fn_.valueUnref(value);
        }
        if (items != nullptr) fn_.listFreeFull(items, fn_.objectUnref);
        return result;
    }

    // True when there was no error; the error itself is dropped, as its text
    // may quote what was asked.
    bool Done(GError* error) {
        if (error == nullptr) return true;
        fn_.errorFree(error);
        return false;
    }

    std::mutex mutex_;
    bool tried_ = false;
    LibraryHandle library_ = nullptr;
    SecretFunctions fn_{};
    SecretSchema schema_{};
    SecretService* service_ = nullptr;
};

}  // namespace

SecretStore& SystemSecretStore() {
    // Lives as long as the process: the library's threads may still hold it at exit.
    static SecretServiceStore* store = new SecretServiceStore();
    return *store;
}

}  // namespace platform
