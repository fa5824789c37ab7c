/*
 * Builds a table of libsecret and gio function pointers from one library file, passing a failure
 * along as text until load turns it into the KeychainError that the keychain store catches.
 */
#include "workspace/services/secret_library.h"

#include <memory>
#include <string>

#include "core/platform/storage/keychain_storing.h"
#include "core/platform/storage/loaded_library.h"

namespace velnor {
namespace {

loaded_library::Loaded<SecretLibrary> open(const char* file) {
    using loaded_library::resolve;
    std::string why;
    void* handle = loaded_library::open(file, why);
    if (!handle)
        return "libsecret could not be loaded: " + why;
    // Value-initialised, so a pointer added to the struct without a resolve line here stays null
    // and crashes when called.
    auto library = std::make_unique<SecretLibrary>();
    // Shared by all the lookups, so one check after the last keeps an incomplete table from being
    // returned.
    std::string missing;
    // A handle's lookups also search the libraries it depends on, gio among them.
    resolve(handle, "secret_password_lookupv_binary_sync", library->password_lookupv_binary_sync,
            missing);
    resolve(handle, "secret_password_storev_binary_sync", library->password_storev_binary_sync,
            missing);
    resolve(handle, "secret_password_clearv_sync", library->password_clearv_sync, missing);
    resolve(handle, "secret_value_new", library->value_new, missing);
    resolve(handle, "secret_value_get", library->value_get, missing);
    resolve(handle, "secret_value_unref", library->value_unref, missing);
    resolve(handle, "secret_error_get_quark", library->error_quark, missing);
    // The keychain store compares error domains with this quark and the next to report a failure
    // as unavailable.
    resolve(handle, "g_dbus_error_quark", library->dbus_error_quark, missing);
    resolve(handle, "g_io_error_quark", library->io_error_quark, missing);
    if (!missing.empty())
        return std::string("libsecret could not be loaded: ") + file + " has no " + missing;
    return library;
}

}  // namespace

const SecretLibrary& SecretLibrary::load(const char* file) {
    // The store's write and remove swallow only KeychainError; another type thrown here would
    // escape them.
    return loaded_library::once<SecretLibrary>(file, open, [](const std::string& why) {
        return KeychainError(KeychainErrorKind::unavailable, why);
    });
}

}  // namespace velnor
