/*
 * Words two session matters for the settings pane: where the session is kept, found by probing the
 * keychain, and why a sign-out is refused, taken from the version admission state.
 */
#include "core/stores/settings/session_storage.h"

namespace velnor::settings {

std::string sessionStorageDescription(const KeychainStoring& keychain, std::string_view service) {
    try {
        (void)keychain.read(service, "settings.probe");
        // The value read is discarded: a read that returns at all shows the keyring answered. Only
        // KeychainError is handled; other exceptions reach the caller.
        return std::string(kSessionInKeyring);
    } catch (const KeychainError& e) {
        return std::string(e.kind() == KeychainErrorKind::accessDenied ? kSessionKeyringRefused
                                                                       : kSessionNotStored);
    }
}

std::optional<std::string> signOutRefusal(const ClientVersionAdmissionState& admission) {
    using K = ClientVersionAdmissionState::Kind;
    switch (admission.kind) {
        case K::allowed:
        case K::bypassed:
            return std::nullopt;
        case K::checking:
            return "You're still signed in: Velnor is checking this version. Try again in a "
                   "moment.";
        case K::updateRequired:
            return "You're still signed in: this version of Velnor must be updated first.";
        case K::failed:
            // With a support code "A1" the text ends in " (reference A1)."; with an empty one it
            // ends in a full stop alone.
            return "You're still signed in: Velnor couldn't check this version" +
                   (admission.supportCode.empty() ? std::string(".")
                                                  : " (reference " + admission.supportCode + ").");
    }
    return std::nullopt;
}

}  // namespace velnor::settings
