#include "workspace/services/secret_service_keychain_store.h"

#include <mutex>
#include <string>
#include <utility>

#include "workspace/services/secret_library.h"

namespace velnor {
namespace {

const SecretSchema* schema() {
    static const SecretSchema value = {"app.velnor.GenericPassword",
                                       SECRET_SCHEMA_NONE,
                                       {
                                           {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return &value;
}

struct Attributes {
    Attributes(std::string_view service, std::string_view account)
        : service_(service), account_(account), table_(g_hash_table_new(g_str_hash, g_str_equal)) {
        g_hash_table_insert(table_, const_cast<char*>("service"), service_.data());
        g_hash_table_insert(table_, const_cast<char*>("account"), account_.data());
    }
    ~Attributes() { g_hash_table_unref(table_); }
    GHashTable* get() const { return table_; }

  private:
    std::string service_;
    std::string account_;
    GHashTable* table_;
};

// libsecret, loaded by the first keychain call. Without it the keychain is as unavailable as
// without a Secret Service: the operation throws and nothing is stored anywhere else.
const SecretLibrary& library(const std::string& file, const char* operation) {
    try {
        return SecretLibrary::load(file.c_str());
    } catch (const KeychainError& error) {
        throw KeychainError(error.kind(), std::string(operation) + ": " + error.detail());
    }
}

[[noreturn]] void fail(const SecretLibrary& secret, GError* error, const char* operation) {
    const GQuark dbusError = secret.dbus_error_quark();
    KeychainErrorKind kind = KeychainErrorKind::other;
    if (error->domain == dbusError || error->domain == secret.io_error_quark())
        kind = KeychainErrorKind::unavailable;
    if (error->domain == secret.error_quark() && error->code == SECRET_ERROR_IS_LOCKED)
        kind = KeychainErrorKind::accessDenied;
    if (error->domain == dbusError && error->code == G_DBUS_ERROR_ACCESS_DENIED)
        kind = KeychainErrorKind::accessDenied;
    // The detail names the failure only; libsecret's messages never carry item data.
    std::string detail = std::string(operation) + ": " + g_quark_to_string(error->domain) + " " +
                         std::to_string(error->code);
    g_error_free(error);
    throw KeychainError(kind, detail);
}

// One keychain call at a time, from whichever thread. libsecret's calls share process-wide
// objects (its service proxy, GDBus's bus connection, GLib's type caches) that GLib frees when a
// reference count kept with atomics drops to zero; a ThreadSanitizer build cannot see those
// atomics, and took the last release on one thread for a race with a read on another. Taken
// around the whole call, this lock is the order it sees. Each call is a short round trip to the
// local Secret Service, and nothing of ours is called back under it.
std::mutex& callLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

SecretServiceKeychainStore::SecretServiceKeychainStore(std::string library)
    : library_(std::move(library)) {}

std::optional<SecretBytes> SecretServiceKeychainStore::read(std::string_view service,
                                                            std::string_view account) const {
    const SecretLibrary& secret = library(library_, "read");
    const std::lock_guard lock(callLock());
    const Attributes attributes(service, account);
    GError* error = nullptr;
    SecretValue* value =
        secret.password_lookupv_binary_sync(schema(), attributes.get(), nullptr, &error);
    if (error)
        fail(secret, error, "read");
    if (!value)
        return std::nullopt;  // the service answered: no such item
    gsize length = 0;
    const gchar* bytes = secret.value_get(value, &length);
    SecretBytes result(ByteView(reinterpret_cast<const std::uint8_t*>(bytes), length));
    secret.value_unref(value);
    return result;
}

namespace {

// Each throws KeychainError when the service cannot be reached or refuses the change.
void storeItem(const std::string& file, std::string_view service, std::string_view account,
               ByteView data) {
    const SecretLibrary& secret = library(file, "write");
    const std::lock_guard lock(callLock());
    const Attributes attributes(service, account);
    SecretValue* value =
        secret.value_new(reinterpret_cast<const gchar*>(data.data()),
                         static_cast<gssize>(data.size()), "application/octet-stream");
    const std::string label = "Velnor: " + std::string(service) + " " + std::string(account);
    GError* error = nullptr;
    const gboolean stored =
        secret.password_storev_binary_sync(schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                           label.c_str(), value, nullptr, &error);
    secret.value_unref(value);
    if (error)
        fail(secret, error, "write");
    if (!stored)
        throw KeychainError(KeychainErrorKind::other, "write: not stored");
}

void clearItem(const std::string& file, std::string_view service, std::string_view account) {
    const SecretLibrary& secret = library(file, "remove");
    const std::lock_guard lock(callLock());
    const Attributes attributes(service, account);
    GError* error = nullptr;
    secret.password_clearv_sync(schema(), attributes.get(), nullptr, &error);
    if (error)
        fail(secret, error, "remove");
}

}  // namespace

bool SecretServiceKeychainStore::write(std::string_view service, std::string_view account,
                                       ByteView data) {
    try {
        storeItem(library_, service, account, data);
        return true;
    } catch (const KeychainError&) {
        return false;
    }
}

void SecretServiceKeychainStore::remove(std::string_view service, std::string_view account) {
    try {
        clearItem(library_, service, account);
    } catch (const KeychainError&) {
        // Nothing to report: removing is best effort.
    }
}

}  // namespace velnor
