#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/models/tenant_id.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/platform/storage/user_defaults.h"
#include "core/tenancy/cache/tenant_cache_byte_store.h"
#include "core/tenancy/cache/tenant_cache_crypto.h"
#include "core/tenancy/cache/tenant_cache_key_store.h"

namespace velnor {

// The persisted state of one user's workspace, sealed under the workspace key. Each save keeps
// the state it replaces as a last-known-good copy; a current record that cannot be used is kept
// (sealed) as evidence before it is restored from that copy; a state of a newer format is never
// overwritten. Holds no plaintext between calls. Used by one store: from the main thread while it
// loads, then from its writer's thread.
class ScopedWorkspaceCacheRepository final : public WorkspaceStateRepository {
  public:
    static constexpr std::size_t maximumRejectedEnvelopeBytes = 8 * 1024 * 1024;

    struct RecordInspection {
        enum class Kind { valid, rejected, missing, unreadable, newerVersion };
        Kind kind = Kind::missing;
        Bytes bytes;  // the plaintext when valid, the stored envelope when rejected
        // What the plaintext decodes to, where it was decoded to check it.
        std::shared_ptr<PersistedWorkspaceState> decoded;
    };

    ScopedWorkspaceCacheRepository(std::string pseudonym, TenantID<WorkspaceScope> workspaceID,
                                   const SymmetricKey& masterKey,
                                   std::shared_ptr<TenantCacheByteStore> byteStore,
                                   TenantCacheSealer sealer = TenantCacheCrypto::seal);

    std::optional<Bytes> loadState() override;
    WorkspaceStateLoadOutcome loadStateWithRecovery() override;
    void saveState(ByteView bytes) override;
    void removeState() override;

    const std::string& pseudonym() const { return pseudonym_; }
    const TenantID<WorkspaceScope>& workspaceID() const { return workspaceID_; }
    TenantCachePath statePath() const { return recordPath("state.enc"); }
    TenantCachePath lkgPath() const { return recordPath("state.lkg.enc"); }
    TenantCachePath rejectedPath() const { return recordPath("state.rejected.enc"); }

  private:
    TenantCachePath recordPath(const char* fileName) const;
    std::string aad(std::string_view recordType) const;
    // `knownValid`, when given, is a plaintext already found valid: a record that opens to the
    // same bytes is valid without being decoded again.
    RecordInspection inspect(const TenantCachePath& path, std::string_view recordType,
                             ByteView knownValid = {}) const;
    // Seals and checks that the envelope opens to `plaintext` again.
    Bytes makeVerifiedEnvelope(ByteView plaintext, const std::string& aad) const;
    // makeVerifiedEnvelope for a plaintext found to be a valid version-1 state; the envelope is
    // remembered as holding one.
    Bytes makeVerifiedStateEnvelope(ByteView plaintext, const std::string& aad) const;
    // Replaces the record with an envelope made by makeVerifiedEnvelope.
    void replaceVerified(const Bytes& envelope, const TenantCachePath& path);
    void repairLastKnownGood(ByteView plaintext);
    bool preserveRejected(ByteView envelope);
    bool restoreCurrent(ByteView plaintext);

    // An envelope's nonce and authentication tag.
    using EnvelopeIdentity = std::array<std::uint8_t, TenantCacheCrypto::envelopeOverhead - 1>;
    static EnvelopeIdentity identityOf(ByteView envelope);
    bool isKnownValid(ByteView envelope) const;
    void rememberValid(ByteView envelope) const;

    std::string pseudonym_;
    TenantID<WorkspaceScope> workspaceID_;
    std::shared_ptr<TenantCacheByteStore> byteStore_;
    SymmetricKey key_;
    TenantCacheSealer sealer_;
    // The last few envelopes this repository sealed from, or opened to, a valid version-1 state,
    // named by nonce and tag (never the plaintexts). An envelope that opens under the key with a
    // remembered nonce and tag holds that same state, since nobody without the key can make
    // another that authenticates with them: it is not decoded and checked again. This keeps a
    // load or save of a large record free of decoding, and of hashing the plaintext.
    mutable std::vector<EnvelopeIdentity> knownValidEnvelopes_;
};

// Turns a user and a workspace into a cache repository, and deletes caches. Used from the main
// thread by the session store.
class WorkspaceCacheFactory {
  public:
    // User identifiers whose cache could not be purged yet, retried at the next launch.
    static constexpr const char* purgePendingKey = "VelnorWorkspace.cache-purge-pending.v1";

    // `markers` keeps pending purges (none: they are not remembered); `purgeRecorder` is told of
    // every purge of a user's caches (the session ledger's wipe record).
    WorkspaceCacheFactory(std::shared_ptr<TenantCacheKeyStore> keyStore,
                          std::shared_ptr<TenantCacheByteStore> byteStore,
                          std::shared_ptr<UserDefaults> markers = nullptr,
                          std::function<void()> purgeRecorder = {});

    std::optional<std::string> pseudonym(const TenantID<UserScope>& userID) const;
    // Nothing when secure storage cannot give the install or master key.
    std::shared_ptr<ScopedWorkspaceCacheRepository> makeRepository(
        const TenantID<UserScope>& userID, const TenantID<WorkspaceScope>& workspaceID) const;
    void purgeWorkspace(const TenantID<UserScope>& userID,
                        const TenantID<WorkspaceScope>& workspaceID) const;
    // Removes the user's master key and every cached workspace of the user. Without the install
    // key the user's folder cannot be named: nothing is deleted (least of all other accounts'
    // caches) and the purge is remembered for `retryPendingPurges`. True when it was done.
    bool purgeAll(const TenantID<UserScope>& userID) const;
    // Runs remembered purges whose install key is now available; at launch.
    void retryPendingPurges() const;

    // For other encrypted caches that take their keys and storage from the same place.
    TenantCacheKeyStore& keyStore() const { return *keyStore_; }
    const std::shared_ptr<TenantCacheByteStore>& byteStore() const { return byteStore_; }

  private:
    void purgeUser(const std::string& pseudonym) const;
    void rememberPendingPurge(const TenantID<UserScope>& userID) const;

    std::shared_ptr<TenantCacheKeyStore> keyStore_;
    std::shared_ptr<TenantCacheByteStore> byteStore_;
    std::shared_ptr<UserDefaults> markers_;
    std::function<void()> purgeRecorder_;
};

}  // namespace velnor
