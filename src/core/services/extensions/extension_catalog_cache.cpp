/*
 * Keeps catalog answers as sealed files whose path and associated data both come from one key, so
 * an entry is found and opened by the same identity it was saved under. Saving wraps the value in
 * an envelope, checks it, seals it, writes it and then trims the workspace's subtree to its
 * limits. Loading walks the stored revisions of one lookup from the highest down until the caller
 * accepts one. All state lives in the byte store, so lookups, eviction and purges work from its
 * listing of paths, and revisions are read back out of file names.
 */
#include "core/services/extensions/extension_catalog_cache.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/tenancy/cache/tenant_cache_crypto.h"

namespace velnor {

namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970.
constexpr std::int64_t kReferenceDateMillis = 978307200000;

ByteView bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The revision written in a stored name "<digest>.r<revision>.enc", or nothing.
std::optional<std::int64_t> revisionOfName(std::string_view name) {
    // Searches from the end because the marker belongs to the last part of the name. In
    // "ab.r12.enc" the marker is at 2, so the digits run from 4 up to 6.
    const auto marker = name.rfind(".r");
    if (marker == std::string_view::npos || !name.ends_with(".enc"))
        return std::nullopt;
    const std::size_t start = marker + 2;
    const std::size_t end = name.size() - 4;
    // "ab.r.enc" gives start and end both 4; stopping here keeps front() from being called on
    // empty text.
    if (end <= start)
        return std::nullopt;
    std::string_view text = name.substr(start, end - start);
    // One optional sign: from_chars takes a "-" but not a "+", and "+-5" is no number.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-')
            return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text, so "12x" is refused, as is a value too large for 64
    // bits.
    if (error != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Joins without separators, as the result serves only as a tie-breaker in sorting and is never
// used as a path.
std::string joined(const TenantCachePath& path) {
    std::string out;
    for (const auto& component : path)
        out += component;
    return out;
}

// The size test comes first, since std::equal would otherwise read past the end of a path shorter
// than the prefix.
bool startsWith(const TenantCachePath& path, const TenantCachePath& prefix) {
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

// ---- key ----------------------------------------------------------------------------------

TenantCachePath ExtensionCacheKey::pathComponents() const {
    // Eviction and lookup depend on this shape: seven components, the generation at index 4 and
    // the file name last. A change here must be carried over to them and to directory().
    return {pseudonym,
            workspaceID.rawValue.lowercaseString(),
            namespaceName,
            "v" + std::to_string(schemaVersion),
            "gen-" + std::to_string(mountGeneration),
            std::string(enumName(resource)),
            scopeDigest + ".r" + std::to_string(revision) + ".enc"};
}

std::string ExtensionCacheKey::associatedData() const {
    // Saving seals with this text and loading rebuilds it from the lookup and the revision in the
    // file name, so both sides must produce it byte for byte. Changing the format makes entries
    // already stored impossible to open.
    return std::string(namespaceName) + "|v" + std::to_string(schemaVersion) + "|" + pseudonym +
           "|" + workspaceID.rawValue.lowercaseString() + "|gen" + std::to_string(mountGeneration) +
           "|" + std::string(enumName(resource)) + "|" + scopeDigest + "|r" +
           std::to_string(revision);
}

std::string ExtensionCacheKey::digest(std::string_view canonicalScope) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto full = sha256(bytesOf(canonicalScope));
    std::string out;
    out.reserve(32);
    for (std::size_t i = 0; i < 16; ++i) {
        // High half of the byte first: 0xa7 becomes "a7".
        out += kHex[full[i] >> 4];
        out += kHex[full[i] & 0x0f];
    }
    return out;
}

std::string ExtensionCacheKey::digest(const ExtensionCatalogQueryScope& scope) {
    return digest(std::string(rawValue(scope.tab())) + "|" + std::to_string(scope.page()) + "|" +
                  scope.searchText());
}

std::string ExtensionCacheKey::digest(std::string_view id, const SemanticVersion& version) {
    return digest(std::string(id) + "|" + version.rawValue());
}

// ---- envelope -----------------------------------------------------------------------------

std::string ExtensionCacheEnvelope::encode() const {
    OrderedJson json;
    // A time of 978307201500 ms is written as 1.5, the fraction carrying the milliseconds.
    json["verified_at"] =
        static_cast<double>(millisSinceEpoch(verifiedAt) - kReferenceDateMillis) / 1000.0;
    json["revision"] = revision;
    json["value"] = base64Encode(bytesOf(value));
    return json.dump();
}

// Missing fields, wrong types and bad Base64 all end as nothing, which lets the caller move on to
// an older revision.
std::optional<ExtensionCacheEnvelope> ExtensionCacheEnvelope::decode(std::string_view text) {
    try {
        const JsonDocument document = JsonDocument::parse(text);
        const JsonValue root = document.root();
        requireObject(root, "envelope");
        const double seconds = required<double>(root, "verified_at");
        const auto revision = required<std::int64_t>(root, "revision");
        const auto encoded = required<std::string>(root, "value");
        // Within the years a time stamp can be written in.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 3.0e11)
            return std::nullopt;
        const auto bytes = base64Decode(encoded);
        if (!bytes)
            return std::nullopt;
        // The bound above keeps the product within 3.0e14, well inside 64 bits. Rounding instead
        // of truncating recovers the exact millisecond when the division in encode() left a value
        // slightly below it.
        const auto millis = kReferenceDateMillis + std::llround(seconds * 1000.0);
        return ExtensionCacheEnvelope{timestampFromMillis(millis), revision,
                                      std::string(bytes->begin(), bytes->end())};
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// ---- cache --------------------------------------------------------------------------------

std::optional<ExtensionCatalogCache> ExtensionCatalogCache::make(
    const WorkspaceCacheFactory& factory, const TenantID<UserScope>& userID,
    const TenantID<WorkspaceScope>& workspaceID, std::uint64_t mountGeneration) {
    // The order is fixed by what each step needs: the install key yields the pseudonym, and the
    // pseudonym selects the master key.
    const auto installKey = factory.keyStore().installHMACKey();
    if (!installKey)
        return std::nullopt;
    auto pseudonym = TenantCachePseudonym::pseudonym(userID, *installKey);
    const auto master = factory.keyStore().masterKey(pseudonym);
    if (!master)
        return std::nullopt;
    return ExtensionCatalogCache(std::move(pseudonym), workspaceID, mountGeneration, *master,
                                 factory.byteStore());
}

// The master key is used here just to derive the workspace key; the cache keeps the derived key
// alone.
ExtensionCatalogCache::ExtensionCatalogCache(std::string pseudonym,
                                             TenantID<WorkspaceScope> workspaceID,
                                             std::uint64_t mountGeneration,
                                             const SymmetricKey& masterKey,
                                             std::shared_ptr<TenantCacheByteStore> byteStore)
    : pseudonym_(std::move(pseudonym)),
      workspaceID_(workspaceID),
      mountGeneration_(mountGeneration),
      byteStore_(std::move(byteStore)),
      key_(TenantCacheCrypto::workspaceKey(masterKey, workspaceID)) {}

ExtensionCacheKey ExtensionCatalogCache::key(ExtensionCacheResource resource,
                                             std::string scopeDigest, std::int64_t revision) const {
    return {pseudonym_,
            workspaceID_,
            mountGeneration_,
            resource,
            std::move(scopeDigest),
            revision,
            ExtensionCacheKey::schemaVersionValue};
}

TenantCachePath ExtensionCatalogCache::directory(ExtensionCacheResource resource) const {
    // The empty digest and revision 0 are placeholders, since the file name they produce is
    // dropped right after.
    auto path = key(resource, "", 0).pathComponents();
    path.pop_back();
    return path;
}

std::vector<TenantCachePath> ExtensionCatalogCache::savedPaths() const {
    // Stops above schema version and generation, so the listing also covers entries left by
    // earlier mounts, which eviction has to see.
    const TenantCachePath root = {pseudonym_, workspaceID_.rawValue.lowercaseString(),
                                  ExtensionCacheKey::namespaceName};
    std::vector<TenantCachePath> out;
    for (auto& path : byteStore_->allPaths())
        if (startsWith(path, root))
            out.push_back(std::move(path));
    return out;
}

std::optional<ExtensionCacheSaveFailure> ExtensionCatalogCache::saveJson(
    const std::string& valueJson, Timestamp verifiedAt, const ExtensionCacheKey& key) const {
    const std::string envelope =
        ExtensionCacheEnvelope{verifiedAt, key.revision, valueJson}.encode();
    // The limit applies to the encoded envelope, not the value. Base64 turns 3 bytes into 4, so a
    // value of 49152 bytes already fills 65536 and the other fields push it over.
    if (envelope.size() > maximumEntryBytes)
        return ExtensionCacheSaveFailure{ExtensionCacheError::entryTooLarge, std::nullopt};
    // Checks the plain value, because inside the envelope its keys are hidden by Base64. A refusal
    // here comes before anything is written.
    if (auto refused = ExtensionCatalogWire::rejectForbiddenAuthorityKeys(valueJson))
        return ExtensionCacheSaveFailure{std::nullopt, refused};
    Bytes sealed;
    try {
        const std::string aad = key.associatedData();
        sealed = TenantCacheCrypto::seal(bytesOf(envelope), key_, bytesOf(aad));
    } catch (const std::exception&) {
        return ExtensionCacheSaveFailure{ExtensionCacheError::sealFailed, std::nullopt};
    }
    const auto path = key.pathComponents();
    try {
        byteStore_->write(sealed, path);
    } catch (const std::exception&) {
        return ExtensionCacheSaveFailure{ExtensionCacheError::writeFailed, std::nullopt};
    }
    // Runs after the write so that the new entry counts towards the limits.
    evictIfNeeded(path);
    return std::nullopt;
}

void ExtensionCatalogCache::evictIfNeeded(const TenantCachePath& justWritten) const {
    struct Stored {
        bool currentGeneration;
        std::int64_t revision;
        std::string joinedPath;
        TenantCachePath path;
        std::size_t size;
    };
    const std::string currentGeneration = "gen-" + std::to_string(mountGeneration_);
    std::vector<Stored> entries;
    std::size_t total = 0;
    std::size_t count = 0;
    for (auto& path : savedPaths()) {
        const auto revision = revisionOfName(path.back());
        // Files whose names carry no revision are left out of the totals and are not evicted.
        if (!revision)
            continue;
        const auto bytes = byteStore_->read(path);
        // An entry that cannot be read adds no bytes but still takes up one place in the count.
        const std::size_t size = bytes ? bytes->size() : 0;
        total += size;
        ++count;
        if (path == justWritten)
            continue;  // never the entry just written
        const bool current = path.size() == 7 && path[4] == currentGeneration;
        // Braced values are evaluated left to right, so joined(path) reads the path before it is
        // moved from.
        entries.push_back({current, *revision, joined(path), std::move(path), size});
    }
    // Dead mount generations are never loaded again, so they go before any live entry.
    std::stable_sort(entries.begin(), entries.end(), [](const Stored& a, const Stored& b) {
        // With generation 3 mounted, revision 9 of gen-2 is removed before revision 1 of gen-3.
        // Within a group the lowest revision goes first, whatever its resource, and the path makes
        // ties independent of listing order.
        if (a.currentGeneration != b.currentGeneration)
            return !a.currentGeneration;
        if (a.revision != b.revision)
            return a.revision < b.revision;
        return a.joinedPath < b.joinedPath;
    });
    for (const auto& entry : entries) {
        // Both limits must hold before removal stops. With 66 small entries the first two in order
        // go and 64 stay.
        if (count <= maximumEntriesPerWorkspace && total <= maximumTotalBytes)
            break;
        byteStore_->remove(entry.path);
        total -= entry.size;
        --count;
    }
}

void ExtensionCatalogCache::forEachCandidate(
    const ExtensionCacheLookup& lookup,
    const std::function<bool(const ExtensionCacheEnvelope&)>& accept) const {
    const TenantCachePath dir = directory(lookup.resource);
    // Ending the prefix in ".r" makes the digest match as a whole, not as the start of a longer
    // one.
    const std::string prefix = lookup.scopeDigest + ".r";
    struct Candidate {
        std::int64_t revision;
        std::string joinedPath;
        TenantCachePath path;
    };
    std::vector<Candidate> candidates;
    for (auto& path : savedPaths()) {
        if (path.size() != 7 || !startsWith(path, dir) || !path.back().starts_with(prefix))
            continue;
        if (const auto revision = revisionOfName(path.back()))
            candidates.push_back({*revision, joined(path), std::move(path)});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        // Highest revision first. Names such as "r5" and "r05" read as the same revision, so the
        // path settles their order.
        if (a.revision != b.revision)
            return a.revision > b.revision;
        return a.joinedPath > b.joinedPath;
    });
    for (const auto& candidate : candidates) {
        const auto sealed = byteStore_->read(candidate.path);
        if (!sealed)
            continue;
        const std::string aad =
            key(lookup.resource, lookup.scopeDigest, candidate.revision).associatedData();
        Bytes opened;
        try {
            opened = TenantCacheCrypto::open(*sealed, key_, bytesOf(aad));
        } catch (const std::exception&) {
            // An entry that does not open is passed over, so a damaged newest revision does not
            // hide an older good one.
            continue;
        }
        const auto envelope = ExtensionCacheEnvelope::decode(
            std::string_view(reinterpret_cast<const char*>(opened.data()), opened.size()));
        if (envelope && accept(*envelope))
            return;
    }
}

void ExtensionCatalogCache::purge(const ExtensionCacheLookup& lookup) const {
    const TenantCachePath dir = directory(lookup.resource);
    const std::string prefix = lookup.scopeDigest + ".r";
    // Removes every revision of the lookup under the current generation. The loop runs over a list
    // of its own, so removing files does not disturb it.
    for (const auto& path : savedPaths())
        if (path.size() == 7 && startsWith(path, dir) && path.back().starts_with(prefix))
            byteStore_->remove(path);
}

void ExtensionCatalogCache::purgeWorkspaceNamespace() const {
    // Takes the whole subtree at once, all generations and resources included, without needing
    // readable file names.
    byteStore_->removeDirectory(
        {pseudonym_, workspaceID_.rawValue.lowercaseString(), ExtensionCacheKey::namespaceName});
}

ExtensionSelectionState ExtensionTenantInvalidation::apply(
    const ExtensionCatalogCache* cache, const ExtensionSelectionState& selection,
    const ExtensionSelectionFence& fence) const {
    // A null cache skips the purge, yet the selection is still reset. Purging first means the
    // entries are gone even if the reducer refuses.
    if (cache)
        cache->purgeWorkspaceNamespace();
    using Reducer = StableSelectionReducer<ExtensionListScope, ExtensionSelection>;
    using Action = StableSelectionAction<ExtensionListScope, ExtensionSelection>;
    return Reducer::reduce(selection, Action::invalidateTenant(), fence).state;
}

}  // namespace velnor
