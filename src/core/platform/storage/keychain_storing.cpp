/*
 * Builds keychain errors whose user-facing sentence depends on the kind alone, and reads text
 * items through the virtual byte read, whose exceptions pass through unchanged.
 */
#include "core/platform/storage/keychain_storing.h"

#include "core/platform/json/json_support.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {
const char* userMessageFor(KeychainErrorKind kind) {
    switch (kind) {
        case KeychainErrorKind::unavailable:
            return "The keychain is not available.";
        case KeychainErrorKind::accessDenied:
            return "Access to the keychain was denied.";
        case KeychainErrorKind::other:
            break;
    }
    // Reached for `other` and for a value outside the enumerators. The switch has no default
    // label, so a compiler can warn when a new kind has no case.
    return "The keychain could not be used.";
}
}  // namespace

KeychainError::KeychainError(KeychainErrorKind kind, std::string detail)
    : Error(std::string(enumName(kind)), userMessageFor(kind)),
      kind_(kind),
      detail_(std::move(detail)) {}

std::optional<std::string> KeychainStoring::readString(std::string_view service,
                                                       std::string_view account) const {
    auto data = read(service, account);
    if (!data)
        return std::nullopt;
    auto text = toString(data->bytes());
    if (!text::isValidUtf8(text))
        return std::nullopt;  // not a string item
    return text;
}

}  // namespace velnor
