#pragma once

// The last good answers of the extension catalog, sealed on disk under a key of one user and one
// workspace, in an "extensions" subtree of the encrypted workspace cache. A read always asks the
// origin first; the cache only stands in when the origin could not answer, and it has no notion
// of age. Also the tenant invalidation that wipes the subtree and resets the extension selection.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/navigation/stable_selection.h"
#include "core/platform/crypto/symmetric_key.h"
#include "core/services/extensions/extension_catalog_queries.h"
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"
#include "core/tenancy/cache/tenant_cache_byte_store.h"

namespace velnor {

enum class ExtensionCacheResource { pluginsPage, skillsPage, pluginVersion, skillVersion };
constexpr auto enumNames(ExtensionCacheResource) {
    using R = ExtensionCacheResource;
    return std::array{
        std::pair{R::pluginsPage, "plugins-page"}, std::pair{R::skillsPage, "skills-page"},
        std::pair{R::pluginVersion, "plugin-version"}, std::pair{R::skillVersion, "skill-version"}};
}

struct ExtensionCacheLookup {
    ExtensionCacheResource resource;
    std::string scopeDigest;
    std::size_t hashValue() const {
        return Hasher().combine(resource).combine(scopeDigest).value();
    }
    bool operator==(const ExtensionCacheLookup&) const = default;
};

// The identity of one stored revision, its storage path and its sealing context.
struct ExtensionCacheKey {
    static constexpr int schemaVersionValue = 1;
    static constexpr const char* namespaceName = "extensions";

    std::string pseudonym;
    TenantID<WorkspaceScope> workspaceID;
    std::uint64_t mountGeneration = 0;
    ExtensionCacheResource resource;
    std::string scopeDigest;
    std::int64_t revision = 0;
    int schemaVersion = schemaVersionValue;

    // pseudonym / workspace / "extensions" / "v1" / "gen-N" / resource / "<digest>.r<rev>.enc"
    TenantCachePath pathComponents() const;
    std::string associatedData() const;
    std::size_t hashValue() const {
        return Hasher()
            .combine(pseudonym)
            .combine(workspaceID)
            .combine(mountGeneration)
            .combine(resource)
            .combine(scopeDigest)
            .combine(revision)
            .combine(schemaVersion)
            .value();
    }
    bool operator==(const ExtensionCacheKey&) const = default;

    // 32 lower-case hexadecimal digits: the first 16 bytes of SHA-256 over the text.
    static std::string digest(std::string_view canonicalScope);
    // tab "|" page "|" search, the search unchanged.
    static std::string digest(const ExtensionCatalogQueryScope& scope);
    static std::string digest(std::string_view id, const SemanticVersion& version);
};

enum class ExtensionCacheError { entryTooLarge, notCacheable, sealFailed, writeFailed };
constexpr auto enumNames(ExtensionCacheError) {
    using E = ExtensionCacheError;
    return std::array{
        std::pair{E::entryTooLarge, "entryTooLarge"}, std::pair{E::notCacheable, "notCacheable"},
        std::pair{E::sealFailed, "sealFailed"}, std::pair{E::writeFailed, "writeFailed"}};
}

// Why a save stored nothing: a cache error, or the guard's refusal of the value.
struct ExtensionCacheSaveFailure {
    std::optional<ExtensionCacheError> cacheError;
    std::optional<ExtensionCatalogDecodingError> guardError;
    bool operator==(const ExtensionCacheSaveFailure&) const = default;
};

template <typename Value>
struct ExtensionCacheEntry {
    Value value;
    Timestamp verifiedAt;
    std::int64_t revision = 0;
};

// The sealed record: the value's JSON travels Base64-encoded inside it.
struct ExtensionCacheEnvelope {
    Timestamp verifiedAt;  // written as seconds since 2001-01-01T00:00:00Z
    std::int64_t revision = 0;
    std::string value;

    std::string encode() const;
    static std::optional<ExtensionCacheEnvelope> decode(std::string_view json);
};

class ExtensionCatalogCache {
  public:
    static constexpr std::size_t maximumEntryBytes = 65536;
    static constexpr std::size_t maximumEntriesPerWorkspace = 64;
    static constexpr std::size_t maximumTotalBytes = 2097152;

    // Nothing when the install key or the user's master key is unavailable.
    static std::optional<ExtensionCatalogCache> make(const WorkspaceCacheFactory& factory,
                                                     const TenantID<UserScope>& userID,
                                                     const TenantID<WorkspaceScope>& workspaceID,
                                                     std::uint64_t mountGeneration);
    ExtensionCatalogCache(std::string pseudonym, TenantID<WorkspaceScope> workspaceID,
                          std::uint64_t mountGeneration, const SymmetricKey& masterKey,
                          std::shared_ptr<TenantCacheByteStore> byteStore);

    ExtensionCacheKey key(ExtensionCacheResource resource, std::string scopeDigest,
                          std::int64_t revision) const;

    template <typename Value>
    std::optional<ExtensionCacheSaveFailure> save(const Value& value, Timestamp verifiedAt,
                                                  const ExtensionCacheKey& key) const {
        return saveJson(encodeCatalogJson(value), verifiedAt, key);
    }

    // The newest revision of the lookup under this mount generation that opens and decodes.
    template <typename Value>
    std::optional<ExtensionCacheEntry<Value>> load(const ExtensionCacheLookup& lookup) const {
        std::optional<ExtensionCacheEntry<Value>> found;
        forEachCandidate(lookup, [&](const ExtensionCacheEnvelope& envelope) {
            auto decoded = ExtensionCatalogWire::decode<Value>(envelope.value);
            if (!decoded.ok())
                return false;
            found = ExtensionCacheEntry<Value>{*decoded.value(), envelope.verifiedAt,
                                               envelope.revision};
            return true;
        });
        return found;
    }

    // Asks the origin, then: a ready answer is stored; a denial, an unavailable answer other than
    // "not launched" and an empty answer purge the lookup; an answer without a value (offline,
    // failed, loading, not launched, degraded without value) falls back to the newest cached
    // value as degraded. Everything else, a degraded value included, is passed on as given.
    template <typename Value>
    ExtensionReadOutcome<Value> readThrough(
        const ExtensionCacheLookup& lookup,
        const std::function<std::pair<Timestamp, std::int64_t>(const Value&)>& revisionOf,
        const std::function<ExtensionReadOutcome<Value>()>& origin) const {
        ExtensionReadOutcome<Value> outcome = origin();
        const FeatureState<Value>* state = outcome.publishedState();
        if (!state)
            return outcome;
        switch (decide(*state)) {
            case Step::store:
                if (const Value* value = state->readyValue()) {
                    const auto [verifiedAt, revision] = revisionOf(*value);
                    (void)save(*value, verifiedAt,
                               key(lookup.resource, lookup.scopeDigest, revision));
                }
                return outcome;
            case Step::purge:
                purge(lookup);
                return outcome;
            case Step::fallBack:
                if (auto entry = load<Value>(lookup))
                    return ExtensionReadOutcome<Value>::published(FeatureState<Value>::degraded(
                        std::move(entry->value), std::nullopt, std::nullopt));
                return outcome;
            case Step::passOn:
                return outcome;
        }
        return outcome;
    }

    void purge(const ExtensionCacheLookup& lookup) const;
    void purgeWorkspaceNamespace() const;
    std::vector<TenantCachePath> savedPaths() const;

    const std::string& pseudonym() const { return pseudonym_; }
    std::uint64_t mountGeneration() const { return mountGeneration_; }

  private:
    enum class Step { store, purge, fallBack, passOn };
    template <typename Value>
    static Step decide(const FeatureState<Value>& state) {
        using namespace feature_state;
        const auto& v = state.variant();
        if (std::holds_alternative<Ready<Value>>(v))
            return Step::store;
        if (std::holds_alternative<Denied>(v) || std::holds_alternative<Empty>(v))
            return Step::purge;
        if (const auto* u = std::get_if<Unavailable>(&v))
            return u->reason == AvailabilityReason::notLaunched ? Step::fallBack : Step::purge;
        if (const auto* d = std::get_if<Degraded<Value>>(&v))
            return d->value ? Step::passOn : Step::fallBack;
        return Step::fallBack;  // offline, failed, loading
    }

    std::optional<ExtensionCacheSaveFailure> saveJson(const std::string& valueJson,
                                                      Timestamp verifiedAt,
                                                      const ExtensionCacheKey& key) const;
    // Opens the lookup's revisions from the newest until `accept` takes one.
    void forEachCandidate(const ExtensionCacheLookup& lookup,
                          const std::function<bool(const ExtensionCacheEnvelope&)>& accept) const;
    void evictIfNeeded(const TenantCachePath& justWritten) const;
    TenantCachePath directory(ExtensionCacheResource resource) const;

    std::string pseudonym_;
    TenantID<WorkspaceScope> workspaceID_;
    std::uint64_t mountGeneration_;
    std::shared_ptr<TenantCacheByteStore> byteStore_;
    SymmetricKey key_;
};

// ---- tenant invalidation ------------------------------------------------------------------

enum class ExtensionInvalidationReason { tenantSwitched, signedOut, membershipRevoked };
constexpr auto enumNames(ExtensionInvalidationReason) {
    using R = ExtensionInvalidationReason;
    return std::array{std::pair{R::tenantSwitched, "tenant_switched"},
                      std::pair{R::signedOut, "signed_out"},
                      std::pair{R::membershipRevoked, "membership_revoked"}};
}

enum class ExtensionListScope { pluginsList, skillsList };

using ExtensionSelectionState = StableSelectionState<ExtensionListScope, ExtensionSelection>;
using ExtensionSelectionFence = StableSelectionFence<ExtensionListScope>;

// Every reason has the same effect: the cache's subtree goes, then the selection is reset
// through the selection reducer (whose refusal returns the state as it was).
struct ExtensionTenantInvalidation {
    ExtensionInvalidationReason reason;
    ExtensionSelectionState apply(const ExtensionCatalogCache* cache,
                                  const ExtensionSelectionState& selection,
                                  const ExtensionSelectionFence& fence) const;
};

}  // namespace velnor
