#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/services/extensions/extension_catalog_cache.h"
#include "core/tenancy/cache/file_tenant_cache_byte_store.h"
#include "core/tenancy/cache/tenant_cache_key_store.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

const TenantID<WorkspaceScope> kWorkspace(
    Uuid::fromLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const std::string kPseudonym(64, 'a');
const Timestamp kVerified = timestampFromMillis(1767323045250);

// A small cached value: a scope is a catalog value with its own JSON form.
ExtensionCatalogQueryScope scopeValue(std::string search) {
    return {ExtensionsTab::plugins, std::move(search), 1};
}

struct CacheHarness {
    testing::TempDir dir;
    std::shared_ptr<FileTenantCacheByteStore> store =
        std::make_shared<FileTenantCacheByteStore>(dir.path() / "Cache" / "v2");
    SymmetricKey master = SymmetricKey::random();
    ExtensionCatalogCache cache{kPseudonym, kWorkspace, 3, master, store};
    ExtensionCacheLookup lookup{ExtensionCacheResource::pluginsPage,
                                ExtensionCacheKey::digest("x")};

    ExtensionCatalogCache generation(std::uint64_t g) {
        return {kPseudonym, kWorkspace, g, master, store};
    }
    void saveRevision(const ExtensionCatalogCache& c, std::int64_t revision,
                      const std::string& text) {
        ASSERT_EQ(c.save(scopeValue(text), kVerified,
                         c.key(lookup.resource, lookup.scopeDigest, revision)),
                  std::nullopt);
    }
};

TEST(ExtensionCatalogCache, KeysDigestsAndEnvelopeHaveTheirFixedForms) {
    const ExtensionCacheKey key{kPseudonym, kWorkspace, 7, ExtensionCacheResource::skillVersion,
                                "d",        -4};
    EXPECT_EQ(key.pathComponents(),
              (TenantCachePath{kPseudonym, "6f9619ff-8b86-d011-b42d-00c04fc964ff", "extensions",
                               "v1", "gen-7", "skill-version", "d.r-4.enc"}));
    EXPECT_EQ(key.associatedData(),
              "extensions|v1|" + kPseudonym +
                  "|6f9619ff-8b86-d011-b42d-00c04fc964ff|gen7|skill-version|d|r-4");
    // SHA-256("abc") begins ba7816bf8f01cfea414140de5dae2223.
    EXPECT_EQ(ExtensionCacheKey::digest("abc"), "ba7816bf8f01cfea414140de5dae2223");
    EXPECT_EQ(ExtensionCacheKey::digest(ExtensionCatalogQueryScope(ExtensionsTab::skills, "a", 2)),
              ExtensionCacheKey::digest("skills|2|a"));
    EXPECT_NE(ExtensionCacheKey::digest(scopeValue("a")),
              ExtensionCacheKey::digest(scopeValue("a ")));
    EXPECT_EQ(ExtensionCacheKey::digest("writer", *SemanticVersion::parse("1.0.0")),
              ExtensionCacheKey::digest("writer|1.0.0"));

    const ExtensionCacheEnvelope envelope{kVerified, 9, R"({"a":1})"};
    const std::string text = envelope.encode();
    EXPECT_EQ(text, R"({"verified_at":789015845.25,"revision":9,"value":"eyJhIjoxfQ=="})");
    const auto back = ExtensionCacheEnvelope::decode(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->verifiedAt, kVerified);
    EXPECT_EQ(back->value, envelope.value);
    for (const std::string bad : {"", "[]", R"({"verified_at":1,"revision":1})",
                                  R"({"verified_at":1,"revision":1,"value":"@@"})",
                                  R"({"verified_at":1e300,"revision":1,"value":""})"})
        EXPECT_FALSE(ExtensionCacheEnvelope::decode(bad)) << bad;
}

TEST(ExtensionCatalogCache, LoadPrefersTheNewestRevisionThatOpens) {
    CacheHarness h;
    h.saveRevision(h.cache, 1, "one");
    h.saveRevision(h.cache, 5, "five");
    h.saveRevision(h.cache, -2, "minus");
    auto loaded = h.cache.load<ExtensionCatalogQueryScope>(h.lookup);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->value.searchText(), "five");
    EXPECT_EQ(loaded->revision, 5);
    EXPECT_EQ(loaded->verifiedAt, kVerified);

    // Revision 5 moved to revision 9's name no longer opens; revision 1 damaged: skipped.
    auto path5 = h.cache.key(h.lookup.resource, h.lookup.scopeDigest, 5).pathComponents();
    auto path9 = h.cache.key(h.lookup.resource, h.lookup.scopeDigest, 9).pathComponents();
    h.store->write(*h.store->read(path5), path9);
    auto path1 = h.cache.key(h.lookup.resource, h.lookup.scopeDigest, 1).pathComponents();
    auto damaged = *h.store->read(path1);
    damaged.back() ^= 1;
    h.store->write(damaged, path1);
    h.store->remove(path5);
    loaded = h.cache.load<ExtensionCatalogQueryScope>(h.lookup);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->value.searchText(), "minus");
    // Nothing stored was lost by the bad files.
    EXPECT_TRUE(h.store->exists(path9));
    EXPECT_TRUE(h.store->exists(path1));

    // Another mount generation never loads these.
    EXPECT_FALSE(h.generation(4).load<ExtensionCatalogQueryScope>(h.lookup));

    // One sign at most: "+7" names revision 7, "+-7" no revision at all.
    CacheHarness signs;
    const auto renamed = [&](std::int64_t revision, const std::string& text) {
        signs.saveRevision(signs.cache, revision, "signed");
        auto from = signs.cache.key(signs.lookup.resource, signs.lookup.scopeDigest, revision)
                        .pathComponents();
        auto to = from;
        to.back() = signs.lookup.scopeDigest + ".r" + text + ".enc";
        signs.store->write(*signs.store->read(from), to);
        signs.store->remove(from);
    };
    renamed(-7, "+-7");
    EXPECT_FALSE(signs.cache.load<ExtensionCatalogQueryScope>(signs.lookup));
    renamed(7, "+7");
    EXPECT_EQ(signs.cache.load<ExtensionCatalogQueryScope>(signs.lookup)->revision, 7);
}

TEST(ExtensionCatalogCache, SaveRefusesOversizeAndAuthorityKeysAndWritesNothing) {
    CacheHarness h;
    // Base64 grows in steps of four bytes: the revision's digits tune the envelope to the bound.
    auto envelopeSize = [](std::int64_t revision, std::size_t length) {
        return ExtensionCacheEnvelope{kVerified, revision,
                                      encodeCatalogJson(scopeValue(std::string(length, 's')))}
            .encode()
            .size();
    };
    std::int64_t revision = 1;
    std::size_t length = 49000;
    while (envelopeSize(revision, length) != ExtensionCatalogCache::maximumEntryBytes) {
        if (envelopeSize(revision, length) > ExtensionCatalogCache::maximumEntryBytes) {
            revision *= 10;
            length = 49000;
        } else {
            ++length;
        }
    }
    const auto key = h.cache.key(h.lookup.resource, h.lookup.scopeDigest, revision);
    EXPECT_EQ(h.cache.save(scopeValue(std::string(length, 's')), kVerified, key), std::nullopt);
    const auto before = h.cache.savedPaths();
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(h.cache.save(scopeValue(std::string(length + 3, 's')), kVerified, key),
              (ExtensionCacheSaveFailure{ExtensionCacheError::entryTooLarge, std::nullopt}));
    EXPECT_EQ(h.cache.savedPaths(), before);

    struct Forbidden {
        void encodeJson(JsonWriter& w) const {
            w.beginObject();
            w.key("role");
            w.string("owner");
            w.endObject();
        }
    };
    EXPECT_EQ(h.cache.save(Forbidden{}, kVerified, h.cache.key(h.lookup.resource, "other", 1)),
              (ExtensionCacheSaveFailure{std::nullopt,
                                         ExtensionCatalogDecodingError::forbiddenAuthorityKey}));
    EXPECT_EQ(h.cache.savedPaths(), before);
}

TEST(ExtensionCatalogCache, EvictionTakesDeadGenerationsFirstAndNeverTheNewEntry) {
    CacheHarness h;
    const auto old = h.generation(1);
    for (int i = 0; i < 10; ++i)
        h.saveRevision(old, 100 + i, "old");
    for (int i = 0; i < 54; ++i)
        h.saveRevision(h.cache, 10 + i, "live");
    ASSERT_EQ(h.cache.savedPaths().size(), 64u);
    // The 65th has the lowest revision of all: it stays, and a dead generation's entry goes.
    h.saveRevision(h.cache, 1, "newest");
    const auto paths = h.cache.savedPaths();
    EXPECT_EQ(paths.size(), 64u);
    EXPECT_EQ(h.cache.load<ExtensionCatalogQueryScope>({h.lookup.resource, h.lookup.scopeDigest})
                  ->revision,
              63);
    auto count = [&](const std::string& generation) {
        return std::count_if(paths.begin(), paths.end(),
                             [&](const TenantCachePath& p) { return p[4] == generation; });
    };
    EXPECT_EQ(count("gen-1"), 9);
    EXPECT_TRUE(
        h.store->exists(h.cache.key(h.lookup.resource, h.lookup.scopeDigest, 1).pathComponents()));
    EXPECT_FALSE(
        h.store->exists(old.key(h.lookup.resource, h.lookup.scopeDigest, 100).pathComponents()));

    // By size: large entries push the total over 2 MiB; the lowest live revisions go.
    CacheHarness big;
    const std::string large(40000, 'b');
    for (int i = 0; i < 60; ++i)
        big.saveRevision(big.cache, i, large);
    std::size_t total = 0;
    for (const auto& p : big.cache.savedPaths())
        total += big.store->read(p)->size();
    EXPECT_LE(total, ExtensionCatalogCache::maximumTotalBytes);
    EXPECT_TRUE(big.store->exists(
        big.cache.key(big.lookup.resource, big.lookup.scopeDigest, 59).pathComponents()));
    EXPECT_FALSE(big.store->exists(
        big.cache.key(big.lookup.resource, big.lookup.scopeDigest, 0).pathComponents()));
}

TEST(ExtensionCatalogCache, ReadThroughStoresFallsBackAndPurgesByState) {
    using State = FeatureState<ExtensionCatalogQueryScope>;
    using Outcome = ExtensionReadOutcome<ExtensionCatalogQueryScope>;
    const auto revisionOf = [](const ExtensionCatalogQueryScope&) {
        return std::pair{kVerified, std::int64_t{4}};
    };
    const auto cachedDegraded =
        Outcome::published(State::degraded(scopeValue("cached"), std::nullopt, std::nullopt));
    struct Case {
        std::string name;
        State origin;
        bool fallsBack;  // else the origin's state comes back unchanged
        bool purges;
    };
    const std::vector<Case> cases = {
        {"offline", State::offline(std::nullopt, 0), true, false},
        {"failed", State::failed({"c", "m", "id", true}, std::nullopt), true, false},
        {"loading", State::loading(), true, false},
        {"not launched", State::unavailable(AvailabilityReason::notLaunched), true, false},
        {"degraded without value", State::degraded(std::nullopt, "i", std::nullopt), true, false},
        {"degraded with value", State::degraded(scopeValue("fresh"), "i", std::nullopt), false,
         false},
        {"empty", State::empty({"t", "m", kVerified}), false, true},
        {"kill switch", State::unavailable(AvailabilityReason::disabledByOperator), false, true},
        {"denied", State::denied({DenialReason::Code::membershipRevoked, std::nullopt}), false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CacheHarness h;
        h.saveRevision(h.cache, 2, "cached");
        const auto result = h.cache.readThrough<ExtensionCatalogQueryScope>(
            h.lookup, revisionOf, [&] { return Outcome::published(c.origin); });
        EXPECT_EQ(result, c.fallsBack ? cachedDegraded : Outcome::published(c.origin));
        EXPECT_EQ(h.cache.load<ExtensionCatalogQueryScope>(h.lookup).has_value(), !c.purges);
        // Without a cached entry the origin's state always comes back.
        CacheHarness bare;
        EXPECT_EQ(bare.cache.readThrough<ExtensionCatalogQueryScope>(
                      bare.lookup, revisionOf, [&] { return Outcome::published(c.origin); }),
                  Outcome::published(c.origin));
    }

    CacheHarness h;
    const auto ready =
        Outcome::published(State::ready(scopeValue("live"), Freshness::live(kVerified, 4)));
    EXPECT_EQ(h.cache.readThrough<ExtensionCatalogQueryScope>(h.lookup, revisionOf,
                                                              [&] { return ready; }),
              ready);
    EXPECT_EQ(h.cache.load<ExtensionCatalogQueryScope>(h.lookup)->revision, 4);
    const auto discarded = Outcome::discarded(ExtensionDiscardReason::cancelled);
    EXPECT_EQ(h.cache.readThrough<ExtensionCatalogQueryScope>(h.lookup, revisionOf,
                                                              [&] { return discarded; }),
              discarded);
}

TEST(ExtensionCatalogCache, TenantInvalidationWipesEveryGenerationAndResetsTheSelection) {
    CacheHarness h;
    h.saveRevision(h.generation(1), 1, "old");
    h.saveRevision(h.cache, 2, "live");
    const SecondaryNavigationTenant tenant{kWorkspace, 3};
    ExtensionSelectionState state({tenant, ExtensionListScope::pluginsList});
    state.selection = decltype(state.selection)::selected(
        ExtensionSelection::plugin(*PluginID::parse("writer"), *SemanticVersion::parse("1.0.0")));
    const auto next = ExtensionTenantInvalidation{ExtensionInvalidationReason::signedOut}.apply(
        &h.cache, state, state.currentFence());
    EXPECT_TRUE(h.cache.savedPaths().empty());
    EXPECT_FALSE(next.isMounted);
    EXPECT_EQ(next.selection, decltype(state.selection)::none());
    EXPECT_EQ(next.generation.rawValue, state.generation.rawValue + 1);

    // A fence of another mount is refused by the reducer: the state comes back as it was.
    ExtensionSelectionFence stale = state.currentFence();
    stale.context.tenant.mountGeneration = 2;
    EXPECT_EQ(ExtensionTenantInvalidation{ExtensionInvalidationReason::tenantSwitched}.apply(
                  nullptr, state, stale),
              state);
}

}  // namespace
}  // namespace velnor
