/*
 * Checks how supply chain facts about a package version are decoded and then worded. Dependency
 * pins and component counts are validated as they are built, and a projection combines files,
 * component list, dependency lock and runtime range into rows. One projection is changed step by
 * step, so each later check depends on the assignments before it. The main distinction is between
 * a fact that was not read and one that is partly or not at all available.
 */
#include <gtest/gtest.h>

#include "core/services/extensions/plugin_supply_chain_projection.h"

namespace velnor {
namespace {

using E = ExtensionCatalogDecodingError;
using K = PluginDependencyPin::Kind;
using U = PluginEvidenceUnknownReason;

std::optional<E> errorOf(const std::function<void()>& f) {
    try {
        f();
        return std::nullopt;
    } catch (const ExtensionCatalogDecodingFailure& e) {
        return e.error();
    }
}

TEST(PluginSupplyChain, PinsAreExactAndKeptAsReceived) {
    // The leading space in the name is deliberate: it is neither trimmed nor rejected, and it
    // shows up in the ID and in the text.
    const auto pin = PluginDependencyPin::decode(K::tool, " search", "2.0.0",
                                                 PluginEvidenceSource::dependencySolver);
    EXPECT_EQ(pin.id(), "tool: search@2.0.0");
    EXPECT_EQ(pin.displayValue(), " search 2.0.0 (tool)");
    EXPECT_EQ(pin.accessibleDescription(), " search 2.0.0 (tool). Resolved by Dependency solver.");
    const auto decode = [](std::string id, std::string version) {
        return errorOf([&] {
            (void)PluginDependencyPin::decode(K::skill, id, version,
                                              PluginEvidenceSource::catalogRecord);
        });
    };
    // The ID limit is 256 characters inclusive.
    EXPECT_EQ(decode(std::string(256, 'a'), "1.0.0"), std::nullopt);
    EXPECT_EQ(decode(std::string(257, 'a'), "1.0.0"), E::invalidID);
    // Both parts are bad here, and the ID error is reported, so the ID is checked before the
    // version.
    EXPECT_EQ(decode("", "latest"), E::invalidID);
    // A range such as "~1.0.0" is reported as floating, while "1.0", which merely lacks a part, is
    // an invalid version.
    EXPECT_EQ(decode("a", "~1.0.0"), E::floatingVersion);
    EXPECT_EQ(decode("a", "1.0"), E::invalidVersion);
    // A declared component list needs at least one component; 0 is refused, and 1 is the smallest
    // accepted count.
    EXPECT_EQ(errorOf([] { (void)PluginSBOMSummary::checkedDeclared(0); }), E::invalidEvidence);
    EXPECT_EQ(PluginSBOMSummary::checkedDeclared(1).componentCount(), 1);
}

TEST(PluginSupplyChain, RowsAndPartialness) {
    const auto v = [](const char* t) { return *SemanticVersion::parse(t); };
    const auto pin = PluginDependencyPin::decode(K::plugin, "dep", "1.0.0",
                                                 PluginEvidenceSource::dependencySolver);
    PluginSupplyChainProjection projection{
        {PluginFileSummary::Counted{1, 20}},
        {PluginSBOMSummary::Absent{}},
        {PluginDependencyLock::Locked{{pin}, PluginDigestDisplay("0123456789ab")}},
        {v("1.0.0"),
         v("2.0.0"),
         {PluginRuntimeEvaluation::Incompatible{
             v("3.0.0"), PluginIncompatibilityReason::runtimeVersionOutOfRange}}},
        {}};
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& row : projection.rows())
        rows.emplace_back(row.value, row.stateWord);
    EXPECT_EQ(rows,
              (std::vector<std::pair<std::string, std::string>>{
                  {"1 files, 20 bytes", "Counted"},
                  {"No component list was provided with this version", "Not provided"},
                  {"1 exact pins, lock digest 0123456789ab.", "Complete"},
                  {"Requires runtime 1.0.0 to 2.0.0, inclusive", "Declared"},
                  {"This client runs 3.0.0. This version was reviewed against a runtime range that "
                   "excludes this client.",
                   "Incompatible"}}));
    // Neither a missing component list nor an incompatible runtime makes the projection partial:
    // both are definite answers.
    EXPECT_FALSE(projection.isPartial());

    // A lock that was not read has the state word "Incomplete" in its row but still doesn't make
    // the whole projection partial. A lock that was read in part does.
    projection.dependencyLock = {U::notRead};
    EXPECT_FALSE(projection.isPartial());
    EXPECT_EQ(projection.rows()[2].stateWord, "Incomplete");
    projection.dependencyLock = {PluginDependencyLock::Partial{
        {pin},
        {ExtensionMissingDimension::versions, ExtensionMissingDimension::assignments},
        std::nullopt}};
    EXPECT_TRUE(projection.isPartial());
    // The missing dimensions were passed as versions, then assignments, and come out in the
    // opposite order, so the sentence doesn't follow the input order.
    EXPECT_EQ(projection.dependencyLock.summarySentence(),
              "Incomplete. 1 pins read; missing: assignments, versions.");
    // Sets the lock back to a value shown above not to be partial, so the component list alone
    // must cause the result.
    projection.dependencyLock = {U::notRead};
    projection.sbom = {U::verificationNotImplemented};
    EXPECT_TRUE(projection.isPartial());
    EXPECT_EQ(projection.sbom.displayValue(),
              "Unavailable \xE2\x80\x94 Velnor has no service that can answer this yet.");
}

}  // namespace
}  // namespace velnor
