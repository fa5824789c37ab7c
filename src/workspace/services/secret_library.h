#pragma once

// Types and constants only: every call into libsecret or gio goes through SecretLibrary, so
// nothing links them. libsecret's headers use the name `signals`, which Qt defines as a macro.
#undef signals
#include <libsecret/secret.h>

namespace velnor {

// libsecret's functions, loaded at first use. libsecret brings gio, gobject and their own
// dependencies; none of them is needed before sign-in, so none is in the start-up set. glib itself
// stays linked (Qt uses it anyway).
struct SecretLibrary {
    // The library in `file` with its functions resolved: opened once per process and file,
    // whichever thread asks first, and never closed. Throws KeychainError (unavailable) naming the
    // library or the missing function when it cannot be used, as when no Secret Service runs; each
    // later call fails the same way.
    static const SecretLibrary& load(const char* file);

    decltype(&::secret_password_lookupv_binary_sync) password_lookupv_binary_sync;
    decltype(&::secret_password_storev_binary_sync) password_storev_binary_sync;
    decltype(&::secret_password_clearv_sync) password_clearv_sync;
    decltype(&::secret_value_new) value_new;
    decltype(&::secret_value_get) value_get;
    decltype(&::secret_value_unref) value_unref;
    decltype(&::secret_error_get_quark) error_quark;
    // gio's, reached through libsecret, which depends on it.
    decltype(&::g_dbus_error_quark) dbus_error_quark;
    decltype(&::g_io_error_quark) io_error_quark;
};

}  // namespace velnor
