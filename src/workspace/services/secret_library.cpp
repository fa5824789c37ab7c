#include "workspace/services/secret_library.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "core/platform/storage/keychain_storing.h"

namespace velnor {
namespace {

// A library that was opened, or why it could not be.
using Loaded = std::variant<std::unique_ptr<const SecretLibrary>, std::string>;

// Keeps the first name that is missing.
template <typename Function>
void resolve(void* handle, const char* name, Function& into, std::string& missing) {
    // POSIX guarantees that the object pointer dlsym returns converts to a function pointer.
    // A handle's lookups also search the libraries it depends on, gio among them.
    into = reinterpret_cast<Function>(dlsym(handle, name));
    if (!into && missing.empty())
        missing = name;
}

Loaded open(const char* file) {
    // RTLD_LOCAL: libsecret and its dependencies stay out of the global scope, where every later
    // lookup in the process would have to search them.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return std::string("libsecret could not be loaded: ") + (reason ? reason : file);
    }
    auto library = std::make_unique<SecretLibrary>();
    std::string missing;
    resolve(handle, "secret_password_lookupv_binary_sync", library->password_lookupv_binary_sync,
            missing);
    resolve(handle, "secret_password_storev_binary_sync", library->password_storev_binary_sync,
            missing);
    resolve(handle, "secret_password_clearv_sync", library->password_clearv_sync, missing);
    resolve(handle, "secret_value_new", library->value_new, missing);
    resolve(handle, "secret_value_get", library->value_get, missing);
    resolve(handle, "secret_value_unref", library->value_unref, missing);
    resolve(handle, "secret_error_get_quark", library->error_quark, missing);
    resolve(handle, "g_dbus_error_quark", library->dbus_error_quark, missing);
    resolve(handle, "g_io_error_quark", library->io_error_quark, missing);
    if (!missing.empty()) {
        // Left open: gobject-based libraries do not support being unloaded.
        return std::string("libsecret could not be loaded: ") + file + " has no " + missing;
    }
    return library;
}

}  // namespace

const SecretLibrary& SecretLibrary::load(const char* file) {
    // Never destroyed: a keychain call on another thread may still be running at exit.
    static auto* mutex = new std::mutex;
    static auto* loaded = new std::map<std::string, Loaded, std::less<>>;
    std::lock_guard guard(*mutex);
    auto found = loaded->find(std::string_view(file));
    if (found == loaded->end())
        found = loaded->emplace(file, open(file)).first;
    if (const auto* failure = std::get_if<std::string>(&found->second))
        throw KeychainError(KeychainErrorKind::unavailable, *failure);
    return *std::get<std::unique_ptr<const SecretLibrary>>(found->second);
}

}  // namespace velnor
