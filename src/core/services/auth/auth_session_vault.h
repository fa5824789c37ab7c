#pragma once

// The signed-in session as one verified keychain record per backend project, and the one-time
// import of the session an earlier version kept under a machine-wide item.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/platform/json/json_support.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/auth/auth_session.h"

namespace velnor {

class KeychainStoring;

struct AuthSessionRecordV2 {
    static constexpr std::int64_t currentSchemaVersion = 2;

    std::int64_t schemaVersion = currentSchemaVersion;
    std::string projectRef;
    std::string issuer;
    SupabaseSession session;

    bool operator==(const AuthSessionRecordV2&) const = default;
};

std::string encodeAuthSessionRecord(const AuthSessionRecordV2& record);
// Throws DecodingError.
AuthSessionRecordV2 decodeAuthSessionRecord(std::string_view text);

namespace jwt_claims_reader {
// The claims object of a JSON Web Token, unverified: for plausibility checks only.
std::optional<Json> payloadClaims(std::string_view jwt);
}  // namespace jwt_claims_reader

enum class AuthSessionStoreOutcome {
    stored,
    encodingFailed,
    recordTooLarge,
    writeRejected,
    verificationFailed
};

constexpr auto enumNames(AuthSessionStoreOutcome) {
    using O = AuthSessionStoreOutcome;
    return std::array{std::pair{O::stored, "stored"},
                      std::pair{O::encodingFailed, "encodingFailed"},
                      std::pair{O::recordTooLarge, "recordTooLarge"},
                      std::pair{O::writeRejected, "writeRejected"},
                      std::pair{O::verificationFailed, "verificationFailed"}};
}

enum class AuthSessionMigrationDecision {
    alreadyCompleted,
    nothingToMigrate,
    migrated,
    discardedMalformed,
    discardedProjectMismatch,
    discardedIdentityMismatch,
    persistenceFailed,
};

constexpr auto enumNames(AuthSessionMigrationDecision) {
    using D = AuthSessionMigrationDecision;
    return std::array{std::pair{D::alreadyCompleted, "alreadyCompleted"},
                      std::pair{D::nothingToMigrate, "nothingToMigrate"},
                      std::pair{D::migrated, "migrated"},
                      std::pair{D::discardedMalformed, "discardedMalformed"},
                      std::pair{D::discardedProjectMismatch, "discardedProjectMismatch"},
                      std::pair{D::discardedIdentityMismatch, "discardedIdentityMismatch"},
                      std::pair{D::persistenceFailed, "persistenceFailed"}};
}

enum class AuthSessionLoadFailure { none, invalidRemoved };

// valid(record), none (nothing stored, or the keychain could not be read) or invalidRemoved.
using AuthSessionLoadOutcome = std::variant<AuthSessionRecordV2, AuthSessionLoadFailure>;

// No operation throws; every failure is an outcome, and every bad active record found or produced
// is deleted so no later load sees it again.
class AuthSessionVault {
  public:
    static constexpr std::string_view activeAccount = "session.active.v2";
    static constexpr std::string_view migrationTombstoneAccount = "migration.v1.tombstone";
    static constexpr std::string_view legacyService = "app.velnor.supabase";
    static constexpr std::string_view legacyAccount = "session";
    static constexpr std::size_t maximumRecordBytes = 65536;
    static constexpr std::chrono::seconds maximumExpiryAhead{31'622'400};  // 366 days

    AuthSessionVault(std::shared_ptr<KeychainStoring> keychain,
                     ValidatedAuthConfiguration configuration);

    std::string service() const { return configuration_.keychainService(); }
    const ValidatedAuthConfiguration& configuration() const { return configuration_; }

    AuthSessionLoadOutcome load(Timestamp now) const;
    AuthSessionStoreOutcome store(const SupabaseSession& session) const;
    // Deletes the active record and the legacy item; the tombstone stays.
    void clear() const;
    AuthSessionMigrationDecision migrateLegacyIfNeeded(Timestamp now) const;

  private:
    void removeActive() const;
    void completeMigration() const;

    std::shared_ptr<KeychainStoring> keychain_;
    ValidatedAuthConfiguration configuration_;
};

}  // namespace velnor
