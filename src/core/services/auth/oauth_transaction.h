#pragma once

// The pending Google sign-in: one PKCE verifier and one anti-forgery state, kept in the keychain
// between opening the browser and receiving the callback, handed out at most once.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/foundation/bytes.h"
#include "core/foundation/error.h"
#include "core/foundation/secret.h"
#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

class KeychainStoring;

namespace auth_security {
// Fills the span; false when the generator failed.
using RandomFill = std::function<bool(std::span<std::uint8_t>)>;
// `count` bytes from `fill` (the system generator by default); throws
// OAuthTransactionError(randomGenerationFailed) when it fails.
Bytes randomBytes(std::size_t count, const RandomFill& fill = {});
// Equality of the UTF-8 bytes in time that depends only on the longer length.
bool constantTimeEquals(std::string_view a, std::string_view b) noexcept;
}  // namespace auth_security

struct OAuthTransaction {
    static constexpr std::int64_t schemaVersionValue = 2;
    static constexpr std::chrono::seconds lifetime{600};

    std::int64_t schemaVersion = schemaVersionValue;
    Uuid id;
    SecretString codeVerifier;
    SecretString state;
    Timestamp createdAt;
    Timestamp expiresAt;
    std::string projectRef;
    std::string callbackURL;

    bool operator==(const OAuthTransaction&) const = default;
};

enum class OAuthTransactionErrorKind { randomGenerationFailed, storageFailed };

constexpr auto enumNames(OAuthTransactionErrorKind) {
    return std::array{
        std::pair{OAuthTransactionErrorKind::randomGenerationFailed, "randomGenerationFailed"},
        std::pair{OAuthTransactionErrorKind::storageFailed, "storageFailed"}};
}

class OAuthTransactionError : public Error {
  public:
    explicit OAuthTransactionError(OAuthTransactionErrorKind kind)
        : Error(std::string(enumName(kind)), "Google sign-in couldn't start. Try again."),
          kind_(kind) {}
    OAuthTransactionErrorKind kind() const noexcept { return kind_; }

  private:
    OAuthTransactionErrorKind kind_;
};

enum class OAuthTransactionConsumeFailure { missing, malformed, expired, stateMismatch };

constexpr auto enumNames(OAuthTransactionConsumeFailure) {
    using F = OAuthTransactionConsumeFailure;
    return std::array{std::pair{F::missing, "missing"}, std::pair{F::malformed, "malformed"},
                      std::pair{F::expired, "expired"},
                      std::pair{F::stateMismatch, "stateMismatch"}};
}

// success(transaction) or one of the failures.
using OAuthTransactionConsumeOutcome =
    std::variant<OAuthTransaction, OAuthTransactionConsumeFailure>;

class PendingOAuthTransactionStore {
  public:
    static constexpr std::string_view account = "oauth.pending.v2";
    static constexpr std::size_t maximumRecordBytes = 16384;

    PendingOAuthTransactionStore(std::shared_ptr<KeychainStoring> keychain, std::string service,
                                 std::string projectRef, std::string callbackURL,
                                 auth_security::RandomFill random = {});

    // Replaces any pending record with a fresh one. Throws OAuthTransactionError(storageFailed)
    // when the keychain cannot take it, randomGenerationFailed when the generator fails.
    OAuthTransaction begin(Timestamp now);
    // Single use: the record is gone afterwards whatever the outcome. A keychain that cannot be
    // read, or cannot delete the record, never yields success: a record that survived its use
    // could be replayed.
    OAuthTransactionConsumeOutcome consume(std::string_view state, Timestamp now);
    // Never fails.
    void clear();

    const std::string& service() const { return service_; }

  private:
    std::shared_ptr<KeychainStoring> keychain_;
    std::string service_;
    std::string projectRef_;
    std::string callbackURL_;
    auth_security::RandomFill random_;
};

// The stored JSON text; dates as seconds since 2001-01-01, the id as upper-case UUID text.
std::string encodeOAuthTransaction(const OAuthTransaction& transaction);
// Throws DecodingError.
OAuthTransaction decodeOAuthTransaction(std::string_view text);

}  // namespace velnor
