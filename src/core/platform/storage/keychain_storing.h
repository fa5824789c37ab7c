#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/bytes.h"
#include "core/foundation/error.h"
#include "core/platform/crypto/symmetric_key.h"

namespace velnor {

enum class KeychainErrorKind {
    // No keychain to talk to (no Secret Service running, locked collection that cannot be
    // unlocked).
    unavailable,
    // The keychain refused this application or the user declined the prompt.
    accessDenied,
    other,
};

constexpr auto enumNames(KeychainErrorKind) {
    return std::array{
        std::pair{KeychainErrorKind::unavailable, "unavailable"},
        std::pair{KeychainErrorKind::accessDenied, "accessDenied"},
        std::pair{KeychainErrorKind::other, "other"},
    };
}

class KeychainError : public Error {
  public:
    KeychainError(KeychainErrorKind kind, std::string detail);
    KeychainErrorKind kind() const noexcept { return kind_; }
    // For logs and tests; never holds item data.
    const std::string& detail() const noexcept { return detail_; }

  private:
    KeychainErrorKind kind_;
    std::string detail_;
};

enum class KeychainOperation { read, write, remove };

constexpr auto enumNames(KeychainOperation) {
    return std::array{
        std::pair{KeychainOperation::read, "read"},
        std::pair{KeychainOperation::write, "write"},
        std::pair{KeychainOperation::remove, "remove"},
    };
}

// Generic-password items of the system keychain, addressed by (service, account). Callers choose
// both names; nothing is prefixed or encoded. Implementations are safe to share between threads.
//
// Absence and failure are different answers: `read` returns nullopt only when the keychain was
// read and holds no such item, and throws KeychainError when it could not be read. Code that
// creates a key when none exists must create it only on nullopt, never on an error, or an
// unreadable keychain would replace a key that still exists.
//
// Writes and removes never throw: a write reports through its result, a remove not at all.
class KeychainStoring {
  public:
    virtual ~KeychainStoring() = default;

    virtual std::optional<SecretBytes> read(std::string_view service,
                                            std::string_view account) const = 0;
    // Adds the item or replaces the data of the existing one; true when the keychain took it.
    virtual bool write(std::string_view service, std::string_view account, ByteView data) = 0;
    // Deletes the item if there is one; reports nothing.
    virtual void remove(std::string_view service, std::string_view account) = 0;

    // The item's bytes as text (UTF-8 is stored as its bytes); none for bytes that are not
    // valid UTF-8. Same errors as `read`.
    std::optional<std::string> readString(std::string_view service, std::string_view account) const;
    bool writeString(std::string_view service, std::string_view account, std::string_view value) {
        return write(service, account, asBytes(value));
    }
};

}  // namespace velnor
