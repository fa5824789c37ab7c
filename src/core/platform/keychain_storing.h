#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/error.h"
#include "core/platform/bytes.h"
#include "core/platform/symmetric_key.h"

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
class KeychainStoring {
  public:
    virtual ~KeychainStoring() = default;

    virtual std::optional<SecretBytes> read(std::string_view service,
                                            std::string_view account) const = 0;
    // Adds the item or replaces the data of the existing one. Throws KeychainError.
    virtual void write(std::string_view service, std::string_view account, ByteView data) = 0;
    // Deletes the item; an absent item is not an error. Throws KeychainError when the keychain
    // could not be changed.
    virtual void remove(std::string_view service, std::string_view account) = 0;

    // The item's bytes as text (UTF-8 is stored as its bytes). Same errors as `read`.
    std::optional<std::string> readString(std::string_view service, std::string_view account) const;
    void writeString(std::string_view service, std::string_view account, std::string_view value) {
        write(service, account, asBytes(value));
    }
};

// A keychain in memory: previews, tests and anywhere the system keychain must not be touched.
// Holds one lock for the whole map, only around map access.
//
// Tests can make operations fail (`failNext`, `setUnavailable`) to show how callers behave when
// the keychain cannot be read or written, and can observe how often each operation ran.
class InMemoryKeychainStore final : public KeychainStoring {
  public:
    std::optional<SecretBytes> read(std::string_view service,
                                    std::string_view account) const override;
    void write(std::string_view service, std::string_view account, ByteView data) override;
    void remove(std::string_view service, std::string_view account) override;

    // The next `times` calls of `operation` throw KeychainError(kind) and change nothing.
    void failNext(KeychainOperation operation, KeychainErrorKind kind, int times = 1);
    // While set, every operation throws KeychainError(unavailable).
    void setUnavailable(bool unavailable);

    // Inspection for tests; bypasses injected failures and is not counted.
    bool contains(std::string_view service, std::string_view account) const;
    std::size_t itemCount() const;
    // Calls of `operation` so far, failed ones included.
    int callCount(KeychainOperation operation) const;

  private:
    using Key = std::pair<std::string, std::string>;
    using KeyView = std::pair<std::string_view, std::string_view>;
    struct KeyLess {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return KeyView(a.first, a.second) < KeyView(b.first, b.second);
        }
    };
    struct InjectedFailure {
        KeychainErrorKind kind;
        int remaining = 0;
    };

    // Counts the call and throws if a failure is due. Requires mutex_.
    void enter(KeychainOperation operation) const;

    mutable std::mutex mutex_;
    // Keyed by the (service, account) pair itself: joining the two into one string would let
    // ("a/b", "c") and ("a", "b/c") address the same item.
    std::map<Key, SecretBytes, KeyLess> items_;
    mutable std::array<InjectedFailure, 3> failures_{};
    mutable std::array<int, 3> calls_{};
    bool unavailable_ = false;
};

}  // namespace velnor
