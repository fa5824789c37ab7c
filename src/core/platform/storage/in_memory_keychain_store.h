#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/platform/storage/keychain_storing.h"

namespace velnor {

// A keychain in memory: previews, tests and anywhere the system keychain must not be touched.
// Holds one lock for the whole map, only around map access.
//
// Tests can make operations fail (`failNext`, `setUnavailable`) to show how callers behave when
// the keychain cannot be read or written, and can observe how often each operation ran.
class InMemoryKeychainStore final : public KeychainStoring {
  public:
    std::optional<SecretBytes> read(std::string_view service,
                                    std::string_view account) const override;
    bool write(std::string_view service, std::string_view account, ByteView data) override;
    void remove(std::string_view service, std::string_view account) override;

    // The next `times` calls of `operation` fail and change nothing: a read throws
    // KeychainError(kind), a write returns false, a remove does nothing.
    void failNext(KeychainOperation operation, KeychainErrorKind kind, int times = 1);
    // While set, every operation fails as above, a read with KeychainError(unavailable).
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

    // Counts the call; the failure due, if any. Requires mutex_.
    std::optional<KeychainError> enter(KeychainOperation operation) const;

    mutable std::mutex mutex_;
    // Keyed by the (service, account) pair itself: joining the two into one string would let
    // ("a/b", "c") and ("a", "b/c") address the same item.
    std::map<Key, SecretBytes, KeyLess> items_;
    mutable std::array<InjectedFailure, 3> failures_{};
    mutable std::array<int, 3> calls_{};
    bool unavailable_ = false;
};

}  // namespace velnor
