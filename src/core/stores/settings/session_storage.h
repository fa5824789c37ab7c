#pragma once

// Where the signed-in session is kept, told as the keychain answers: the desktop's keyring, or
// nowhere at all when there is none to reach (the session is then not stored; no file stands in).

#include <string>
#include <string_view>

#include <optional>

#include "core/platform/storage/keychain_storing.h"
#include "core/stores/admission/client_version_admission_state.h"

namespace velnor::settings {

inline constexpr std::string_view kSessionInKeyring = "System keyring (Secret Service)";
inline constexpr std::string_view kSessionNotStored = "Not stored \u2014 no system keyring";
inline constexpr std::string_view kSessionKeyringRefused =
    "Not stored \u2014 keyring access refused";

// Asks the keychain for an item that need not exist; may wait on the desktop (call it off the UI
// thread).
std::string sessionStorageDescription(const KeychainStoring& keychain, std::string_view service);

// Why a sign-out request is refused while this build is not admitted (the version check still
// runs, an update is required or the check failed); none when the application signs out.
std::optional<std::string> signOutRefusal(const ClientVersionAdmissionState& admission);

}  // namespace velnor::settings
