#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/bytes.h"
#include "core/platform/storage/user_defaults.h"
#include "core/tenancy/cache/tenant_cache_byte_store.h"
#include "core/tenancy/cache/tenant_cache_crypto.h"
#include "core/tenancy/cache/tenant_cache_key_store.h"

namespace velnor {

// The user-defaults seam of the quarantine. Reads give nothing when the value is absent, of
// another type or cannot be read; writes and removals report whether they were accepted (the
// quarantine reads every one of them back all the same).
class LegacyQuarantineDefaultsStoring {
  public:
    virtual ~LegacyQuarantineDefaultsStoring() = default;
    virtual std::optional<Bytes> data(std::string_view key) const = 0;
    virtual std::optional<std::string> string(std::string_view key) const = 0;
    virtual bool setData(std::string_view key, ByteView value) = 0;
    virtual bool setString(std::string_view key, std::string_view value) = 0;
    virtual bool remove(std::string_view key) = 0;
};

class UserDefaultsLegacyQuarantineStore final : public LegacyQuarantineDefaultsStoring {
  public:
    explicit UserDefaultsLegacyQuarantineStore(std::shared_ptr<UserDefaults> userDefaults)
        : userDefaults_(std::move(userDefaults)) {}
    std::optional<Bytes> data(std::string_view key) const override;
    std::optional<std::string> string(std::string_view key) const override;
    bool setData(std::string_view key, ByteView value) override;
    bool setString(std::string_view key, std::string_view value) override;
    bool remove(std::string_view key) override;

  private:
    std::shared_ptr<UserDefaults> userDefaults_;
};

enum class LegacyQuarantineReason {
    keyUnavailable,
    sealing,
    destinationWrite,
    destinationReplacement,
    destinationReadback,
    destinationAuthentication,
    plaintextMismatch,
    pendingMarkerWrite,
    pendingMarkerReadback,
    sourceRemoval,
    tombstoneWrite,  // defined, never produced
    tombstoneReadback,
    lockUnavailable,
    oversize,
    conflictingSource,
    inconsistentRecovery,
};

constexpr auto enumNames(LegacyQuarantineReason) {
    using R = LegacyQuarantineReason;
    return std::array{std::pair{R::keyUnavailable, "keyUnavailable"},
                      std::pair{R::sealing, "sealing"},
                      std::pair{R::destinationWrite, "destinationWrite"},
                      std::pair{R::destinationReplacement, "destinationReplacement"},
                      std::pair{R::destinationReadback, "destinationReadback"},
                      std::pair{R::destinationAuthentication, "destinationAuthentication"},
                      std::pair{R::plaintextMismatch, "plaintextMismatch"},
                      std::pair{R::pendingMarkerWrite, "pendingMarkerWrite"},
                      std::pair{R::pendingMarkerReadback, "pendingMarkerReadback"},
                      std::pair{R::sourceRemoval, "sourceRemoval"},
                      std::pair{R::tombstoneWrite, "tombstoneWrite"},
                      std::pair{R::tombstoneReadback, "tombstoneReadback"},
                      std::pair{R::lockUnavailable, "lockUnavailable"},
                      std::pair{R::oversize, "oversize"},
                      std::pair{R::conflictingSource, "conflictingSource"},
                      std::pair{R::inconsistentRecovery, "inconsistentRecovery"}};
}

struct LegacyQuarantineIncomplete {
    LegacyQuarantineReason reason = LegacyQuarantineReason::inconsistentRecovery;
    std::optional<std::int64_t> byteCount;  // the legacy state's size, when known
    std::optional<bool> decodedValidV1;

    bool operator==(const LegacyQuarantineIncomplete&) const = default;
};

// `pending`: stopped early, the next run resumes. `failed`: the stored data disagree and the move
// does not go on by itself.
struct LegacyQuarantineOutcome {
    enum class Kind { quarantined, pending, failed, alreadyQuarantined, nothingToQuarantine };

    Kind kind = Kind::nothingToQuarantine;
    std::int64_t byteCount = 0;                            // quarantined
    bool decodedValidV1 = false;                           // quarantined
    std::optional<LegacyQuarantineIncomplete> incomplete;  // pending, failed

    static LegacyQuarantineOutcome quarantined(std::int64_t byteCount, bool decodedValidV1) {
        return {Kind::quarantined, byteCount, decodedValidV1, std::nullopt};
    }
    static LegacyQuarantineOutcome pending(LegacyQuarantineIncomplete incomplete) {
        return {Kind::pending, 0, false, incomplete};
    }
    static LegacyQuarantineOutcome failed(LegacyQuarantineIncomplete incomplete) {
        return {Kind::failed, 0, false, incomplete};
    }
    static LegacyQuarantineOutcome alreadyQuarantined() {
        return {Kind::alreadyQuarantined, 0, false, {}};
    }
    static LegacyQuarantineOutcome nothingToQuarantine() {
        return {Kind::nothingToQuarantine, 0, false, {}};
    }

    bool operator==(const LegacyQuarantineOutcome&) const = default;
};

// Moves the unencrypted workspace state that builds without workspace tenancy kept in the user
// defaults into one sealed file under the cache root, once and crash-safely: every step is read
// back, markers let an interrupted move resume, and a tombstone keeps it from running again.
// Nothing reads the quarantined record back. Runs on the main thread under the byte store's
// quarantine transaction lock.
class LegacyDataQuarantine {
  public:
    static constexpr const char* stateKey = "VelnorWorkspace.persisted-state.v1";
    static constexpr const char* pendingKey = "VelnorWorkspace.legacy-quarantine.v2.pending";
    static constexpr const char* tombstoneKey = "VelnorWorkspace.legacy-quarantine.v2.tombstone";
    static constexpr const char* stableMigrationID = "legacy-global-v1";
    static constexpr std::int64_t maximumBytes = 8 * 1024 * 1024;
    static constexpr const char* quarantineNamespace = "Quarantine";

    // A completed move is recorded by `successRecorder`; none given: as a `quarantineWritten`
    // wipe in the shared session ledger.
    LegacyDataQuarantine(std::shared_ptr<UserDefaults> userDefaults,
                         std::shared_ptr<TenantCacheByteStore> byteStore,
                         std::shared_ptr<TenantCacheKeyStore> keyStore,
                         std::function<void()> successRecorder = {});
    // Every seam replaceable, for tests.
    LegacyDataQuarantine(std::shared_ptr<LegacyQuarantineDefaultsStoring> defaultsStore,
                         std::shared_ptr<TenantCacheByteStore> byteStore,
                         std::shared_ptr<TenantCacheKeyStore> keyStore, TenantCacheSealer sealer,
                         TenantCacheOpener opener, std::function<void()> successRecorder);

    LegacyQuarantineOutcome quarantineIfNeeded();
    bool hasTombstone() const;

    // 1 to 64 characters of lower-case ASCII letters, digits and "-", starting and ending with a
    // letter or digit.
    static bool isValidMigrationID(std::string_view id);
    static TenantCachePath destination(std::string_view migrationID);

  private:
    struct Record {
        std::int64_t version = 1;
        std::string migrationID;
        std::int64_t byteCount = 0;
        bool decodedValidV1 = false;
        std::string ciphertextSHA256;
    };
    using Outcome = LegacyQuarantineOutcome;

    Outcome dispatch(const std::string& requestedID);
    Outcome quarantineSource(const Bytes& source, const std::string& requestedID);
    Outcome sealIntoDestination(const Bytes& source, const std::string& id, std::int64_t n, bool d);
    Outcome recoverFromPendingMarker(const Bytes& markerData);
    Outcome recoverFromDestinationOnly(const Bytes& destinationBytes, const std::string& id);
    std::optional<Outcome> writePendingMarker(const Record& record, std::optional<std::int64_t> n,
                                              std::optional<bool> d);
    std::optional<Outcome> removeSource(std::int64_t n, bool d);
    Outcome complete(const Record& record, bool recordSuccess);

    static std::optional<Record> acceptedMarker(const Bytes& markerData);
    static Bytes encodeMarker(const Record& record);

    std::shared_ptr<LegacyQuarantineDefaultsStoring> defaults_;
    std::shared_ptr<TenantCacheByteStore> byteStore_;
    std::shared_ptr<TenantCacheKeyStore> keyStore_;
    TenantCacheSealer sealer_;
    TenantCacheOpener opener_;
    std::function<void()> successRecorder_;
};

}  // namespace velnor
