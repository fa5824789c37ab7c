/*
 * Checks that value types used for extensions and plugins compare and hash by content, so that
 * they can serve as keys in an unordered set. One helper takes a base value and a list of
 * variants, and the test calls it once per type. Small values come first, because pins, locks,
 * runtime evaluations and provenance built early are reused inside larger values further down. For
 * the record-like types a variant changes one part, so a failure points at the part that equality
 * or hashing left out.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/services/extensions/extension_catalog_cache.h"
#include "core/services/extensions/plugin_operations.h"

namespace velnor {
namespace {

// The parse result is dereferenced unchecked, so callers must pass text that parses as a version.
SemanticVersion v(const char* text) {
    return *SemanticVersion::parse(text);
}

// Equal values hash alike and are one key; each changed value hashes apart from the base and is
// a key of its own.
template <typename T>
void expectHashing(const std::string& name, const T& base, const std::vector<T>& changed) {
    SCOPED_TRACE(name);
    // A separate object is hashed, so a hash built from an object's address would fail here.
    const T copy = base;
    EXPECT_EQ(copy.hashValue(), base.hashValue());
    // Base and copy must collapse into one key, which is the extra one in the final count.
    std::unordered_set<T> keys{base, copy};
    for (std::size_t i = 0; i < changed.size(); ++i) {
        SCOPED_TRACE(i);
        // Inequality and hash are checked separately. A hash that skips a field would still work
        // in the set, since the set settles collisions by equality.
        EXPECT_NE(changed[i], base);
        // Unequal values may share a hash under the standard's rules, so this asks for more than a
        // container needs. A new variant has to meet it too.
        EXPECT_NE(changed[i].hashValue(), base.hashValue());
        keys.insert(changed[i]);
    }
    // Variants are compared with the base but not with one another, and this count covers that
    // gap. With two variants the set must hold 3 keys; if the two were equal it would hold 2.
    EXPECT_EQ(keys.size(), changed.size() + 1);
}

TEST(ExtensionValues, EqualValuesHashAlikeAndEachFieldTellsThemApart) {
    // The base carries no text and the variants carry different ones, so both the presence of a
    // text and its content must matter.
    expectHashing<ExtensionScopeSupport>("scope support", {std::nullopt},
                                         {{"Not yet."}, {"Not here."}});

    using State = ExtensionEvidenceStateWord;
    // Fixes the trust-root kind, leaving the six parameters as the parts that can vary between two
    // summaries.
    const auto evidence = [](std::string digest, ExtensionEvidenceState state, std::string fresh,
                             std::string publisher, std::int64_t files, std::int64_t bytes) {
        return ExtensionEvidenceSummary::make(std::move(digest), state,
                                              ExtensionTrustRootKindWord::firstPartyInTree,
                                              std::move(fresh), std::move(publisher), files, bytes);
    };
    const auto baseEvidence = evidence("0123456789ab", State::verified, "x", "Velnor", 1, 2);
    // The state gets two rows, one with another known word and one with an unsupported word that
    // keeps its own text. The other parts get one row each.
    expectHashing<ExtensionEvidenceSummary>(
        "evidence", baseEvidence,
        {evidence("0123456789ac", State::verified, "x", "Velnor", 1, 2),
         evidence("0123456789ab", State::unverified, "x", "Velnor", 1, 2),
         evidence("0123456789ab", ExtensionEvidenceState::unsupported("signed"), "x", "Velnor", 1,
                  2),
         evidence("0123456789ab", State::verified, "y", "Velnor", 1, 2),
         evidence("0123456789ab", State::verified, "x", "Other", 1, 2),
         evidence("0123456789ab", State::verified, "x", "Velnor", 2, 2),
         evidence("0123456789ab", State::verified, "x", "Velnor", 1, 3)});

    using Outcome = ExtensionReadinessOutcomeWord;
    using Reason = ExtensionReadinessReasonWord;
    const auto writer = ExtensionSelection::plugin(*PluginID::parse("writer"), v("1.0.0"));
    // Starts as a default provenance and changes the revision alone. It is used again in the
    // supply chain check.
    ExtensionProvenance later;
    later.revision = 9;
    const auto projection = [](ExtensionSelection subject, ExtensionReadinessOutcome outcome,
                               std::vector<ExtensionReadinessReason> reasons,
                               ExtensionProvenance provenance) {
        return ExtensionReadinessProjection::make(std::move(subject), outcome, std::move(reasons),
                                                  provenance);
    };
    // The fourth variant keeps the base's first reason and adds a second, so a hash that read just
    // the first element would fail.
    expectHashing<ExtensionReadinessProjection>(
        "readiness", projection(writer, Outcome::notRoutable, {Reason::reviewMissing}, {}),
        {projection(ExtensionSelection::plugin(*PluginID::parse("writer"), v("1.0.1")),
                    Outcome::notRoutable, {Reason::reviewMissing}, {}),
         projection(writer, Outcome::queueableOffline, {Reason::reviewMissing}, {}),
         projection(writer, Outcome::notRoutable, {Reason::reviewStale}, {}),
         projection(writer, Outcome::notRoutable, {Reason::reviewMissing, Reason::reviewStale}, {}),
         projection(writer, Outcome::notRoutable, {Reason::reviewMissing}, later)});

    // The base lists no controls. The second variant holds the first one's control plus another,
    // and the shared member must not make them equal.
    expectHashing<ExtensionOperationSupport>(
        "operation support", {{}},
        {{{ExtensionControl::install}}, {{ExtensionControl::install, ExtensionControl::rollback}}});

    const PluginLifecycleFailure failure{"code", "CID", true};
    expectHashing<PluginLifecycleFailure>(
        "lifecycle failure", failure,
        {{"other", "CID", true}, {"code", "CID2", true}, {"code", "CID", false}});
    using L = PluginLifecycleState;
    // Quarantined and Revoked both carry evidenceInvalid, so the kind of state has to enter the
    // hash as well as its payload. The second and third UpdateAvailable rows each move one version
    // of the first.
    expectHashing<PluginLifecycleState>(
        "lifecycle state", L::Plain::enabled,
        {L::Plain::installing, L::Plain::notInstalled, L::UpdateAvailable{v("1.0.0"), v("1.1.0")},
         L::UpdateAvailable{v("1.0.1"), v("1.1.0")}, L::UpdateAvailable{v("1.0.0"), v("1.2.0")},
         L::Incompatible{PluginIncompatibilityReason::runtimeVersionOutOfRange},
         L::Incompatible{PluginIncompatibilityReason::packageKindNotAdmitted}, L::Failed{failure},
         L::Failed{{"code", "CID", false}}, L::Quarantined{PluginTerminalCause::evidenceInvalid},
         L::Quarantined{PluginTerminalCause::operatorAction},
         L::Revoked{PluginTerminalCause::evidenceInvalid}});

    using K = PluginDependencyPin::Kind;
    using Source = PluginEvidenceSource;
    const auto pin =
        PluginDependencyPin::decode(K::plugin, "dep", "1.0.0", Source::dependencySolver);
    // Differs from pin in the patch version alone, and serves again below to change a lock through
    // its list of pins.
    const auto otherPin =
        PluginDependencyPin::decode(K::plugin, "dep", "1.0.1", Source::dependencySolver);
    expectHashing<PluginDependencyPin>(
        "pin", pin,
        {PluginDependencyPin::decode(K::skill, "dep", "1.0.0", Source::dependencySolver),
         PluginDependencyPin::decode(K::plugin, "dep2", "1.0.0", Source::dependencySolver),
         otherPin, PluginDependencyPin::decode(K::plugin, "dep", "1.0.0", Source::catalogRecord)});
    const PluginDigestDisplay digest("0123456789ab");
    using Lock = PluginDependencyLock;
    using Missing = ExtensionMissingDimension;
    using Unknown = PluginEvidenceUnknownReason;
    const Lock lock{Lock::Locked{{pin}, digest}};
    // Locked and Partial can hold the same pin and digest, so the alternative itself must count.
    // The Partial rows then vary the missing list and drop the digest, and the last two rows carry
    // different unknown reasons.
    expectHashing<PluginDependencyLock>("lock", lock,
                                        {{Lock::Locked{{otherPin}, digest}},
                                         {Lock::Locked{{pin}, PluginDigestDisplay("0123456789ac")}},
                                         {Lock::Partial{{pin}, {}, digest}},
                                         {Lock::Partial{{pin}, {Missing::versions}, digest}},
                                         {Lock::Partial{{pin}, {}, std::nullopt}},
                                         {Unknown::notRead},
                                         {Unknown::tenantChanged}});
    using Files = PluginFileSummary;
    const Files files{Files::Counted{1, 20}};
    // The two counts are raised one at a time from {1, 20}; the third variant replaces them with
    // an unknown reason.
    expectHashing<PluginFileSummary>(
        "files", files, {{Files::Counted{2, 20}}, {Files::Counted{1, 21}}, {Unknown::notRead}});
    using SBOM = PluginSBOMSummary;
    const SBOM sbom{SBOM::Declared{1}};
    expectHashing<PluginSBOMSummary>("sbom", sbom,
                                     {{SBOM::Declared{2}}, {SBOM::Absent{}}, {Unknown::notRead}});
    using Runtime = PluginRuntimeEvaluation;
    const Runtime runtime{Runtime::Compatible{v("1.5.0")}};
    const auto outOfRange = PluginIncompatibilityReason::runtimeVersionOutOfRange;
    // The base and the second variant carry the same 1.5.0, so the verdict has to count alongside
    // the version. The two Incompatible rows differ in their reason alone.
    expectHashing<PluginRuntimeEvaluation>(
        "runtime evaluation", runtime,
        {{Runtime::Compatible{v("1.6.0")}},
         {Runtime::Incompatible{v("1.5.0"), outOfRange}},
         {Runtime::Incompatible{v("1.5.0"), PluginIncompatibilityReason::packageKindNotAdmitted}},
         {Unknown::notRead}});
    const PluginSupplyChainRow row{"Files", "1 files", "Counted", Source::catalogRecord};
    expectHashing<PluginSupplyChainRow>(
        "row", row,
        {{"Other", "1 files", "Counted", Source::catalogRecord},
         {"Files", "2 files", "Counted", Source::catalogRecord},
         {"Files", "1 files", "Unknown", Source::catalogRecord},
         {"Files", "1 files", "Counted", Source::dependencySolver}});
    const PluginRuntimeCompatibility compatibility{v("1.0.0"), v("2.0.0"), runtime};
    // The last variant changes the nested evaluation and leaves both bounds as they were, so
    // hashing has to reach into the nested value.
    expectHashing<PluginRuntimeCompatibility>("runtime compatibility", compatibility,
                                              {{v("1.1.0"), v("2.0.0"), runtime},
                                               {v("1.0.0"), v("2.1.0"), runtime},
                                               {v("1.0.0"), v("2.0.0"), {Unknown::notRead}}});
    const PluginSupplyChainProjection supplyChain{files, sbom, lock, compatibility, {}};
    // Swaps one of the five parts at a time for a value already tried above. A failure here but
    // not there points at how the parts are combined.
    expectHashing<PluginSupplyChainProjection>(
        "supply chain", supplyChain,
        {{{Unknown::notRead}, sbom, lock, compatibility, {}},
         {files, {SBOM::Absent{}}, lock, compatibility, {}},
         {files, sbom, {Unknown::notRead}, compatibility, {}},
         {files, sbom, lock, {v("1.1.0"), v("2.0.0"), runtime}, {}},
         {files, sbom, lock, compatibility, later}});

    // The two generated keys must differ for the last variant of both commands to hold. key is
    // generated once and shared, because a fresh key per command would add a second difference to
    // the other variants.
    const auto key = PluginOperationIdempotencyKey::generate();
    const auto otherKey = PluginOperationIdempotencyKey::generate();
    // A workspace id other than the default one that {} gives below.
    const TenantID<WorkspaceScope> elsewhere(
        Uuid::fromLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    const auto install = [&](TenantID<WorkspaceScope> ws, const char* id, const char* version,
                             const char* lockDigest, const char* receipt,
                             PluginOperationIdempotencyKey k) {
        return PluginInstallCommand(ws, *PluginID::parse(id), v(version),
                                    PluginDigestDisplay(lockDigest), receipt, k);
    };
    // Two commands that differ just in their key are different values, even though they ask for
    // the same install.
    expectHashing<PluginInstallCommand>(
        "install command", install({}, "writer", "1.0.0", "0123456789ab", "r-1", key),
        {install(elsewhere, "writer", "1.0.0", "0123456789ab", "r-1", key),
         install({}, "reader", "1.0.0", "0123456789ab", "r-1", key),
         install({}, "writer", "1.0.1", "0123456789ab", "r-1", key),
         install({}, "writer", "1.0.0", "0123456789ac", "r-1", key),
         install({}, "writer", "1.0.0", "0123456789ab", "r-2", key),
         install({}, "writer", "1.0.0", "0123456789ab", "r-1", otherKey)});
    using Op = PluginLifecycleOperation;
    const auto command = [&](TenantID<WorkspaceScope> ws, const char* id, const char* version,
                             Op op, std::int64_t revision, PluginOperationIdempotencyKey k) {
        return PluginLifecycleCommand(ws, *PluginID::parse(id), v(version), op, revision, k);
    };
    // The revision moves from 3 to 4 and the operation from enable to disable in separate rows, so
    // neither can hide behind the other.
    expectHashing<PluginLifecycleCommand>(
        "lifecycle command", command({}, "writer", "1.0.0", Op::enable, 3, key),
        {command(elsewhere, "writer", "1.0.0", Op::enable, 3, key),
         command({}, "reader", "1.0.0", Op::enable, 3, key),
         command({}, "writer", "1.0.1", Op::enable, 3, key),
         command({}, "writer", "1.0.0", Op::disable, 3, key),
         command({}, "writer", "1.0.0", Op::enable, 4, key),
         command({}, "writer", "1.0.0", Op::enable, 3, otherKey)});

    using Resource = ExtensionCacheResource;
    expectHashing<ExtensionCacheLookup>(
        "cache lookup", {Resource::pluginsPage, "d"},
        {{Resource::skillsPage, "d"}, {Resource::pluginsPage, "e"}});
    // The first variant below has the same length with another letter, so content and not length
    // tells the two apart.
    const std::string pseudonym(64, 'a');
    // The base and the first six variants leave out the seventh value and take its default. The
    // last one passes 2, so the default has to be something else for this row to hold.
    expectHashing<ExtensionCacheKey>("cache key", {pseudonym, {}, 1, Resource::pluginsPage, "d", 5},
                                     {{std::string(64, 'b'), {}, 1, Resource::pluginsPage, "d", 5},
                                      {pseudonym, elsewhere, 1, Resource::pluginsPage, "d", 5},
                                      {pseudonym, {}, 2, Resource::pluginsPage, "d", 5},
                                      {pseudonym, {}, 1, Resource::skillVersion, "d", 5},
                                      {pseudonym, {}, 1, Resource::pluginsPage, "e", 5},
                                      {pseudonym, {}, 1, Resource::pluginsPage, "d", 6},
                                      {pseudonym, {}, 1, Resource::pluginsPage, "d", 5, 2}});
}

}  // namespace
}  // namespace velnor
