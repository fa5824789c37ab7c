/*
 * Checks the path from a decoded plugin version to what a person reads and may do with it. Small
 * helpers build the inputs: a version detail goes through the real wire decoder, so the
 * projections work on decoded values and not on hand-filled structs. The tests then cover declared
 * consequences and connector states, the checks made when commands and rows are constructed, the
 * machine that holds one idempotency key per running operation, and the install review order. The
 * last tests cover version diffs, rollback targets, terminal states and scopes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/services/extensions/extension_catalog_wire.h"
#include "core/services/extensions/plugin_consequence_projection.h"
#include "core/services/extensions/plugin_operations.h"
#include "core/services/extensions/plugin_version_diff.h"

namespace velnor {
namespace {

using E = ExtensionCatalogDecodingError;
using L = PluginConnectorLiveState;

// Returns the decoding error that f throws, or nullopt when f finishes. Other exception types are
// not caught here, so they fail the test instead of passing as "no error".
std::optional<E> errorOf(const std::function<void()>& f) {
    try {
        f();
        return std::nullopt;
    } catch (const ExtensionCatalogDecodingFailure& e) {
        return e.error();
    }
}

SemanticVersion v(const char* text) {
    return *SemanticVersion::parse(text);
}
PluginID plugin(const char* text) {
    return *PluginID::parse(text);
}

// The effects and data arguments are pasted in as raw JSON, so they need their own brackets and
// quotes, such as ["read"]. The egress argument is placed inside quotes already and must be a bare
// word such as none. A malformed argument breaks the decode whose result is dereferenced below.
PluginVersionDetail detail(const std::string& effects, const std::string& egress,
                           const std::string& data) {
    const std::string json =
        R"({"plugin_id":"writer","version":"1.2.0","lifecycle":"published","package_kind":"declarative_manifest","evidence":{"digest_prefix":"0123456789ab","state":"verified","trust_root":"first_party_in_tree","trust_root_freshness":"x","publisher_label":"Velnor","file_count":1,"total_bytes":2},"declared_effects":)" +
        effects + R"(,"declared_egress":")" + egress + R"(","declared_data_classes":)" + data +
        R"(,"min_runtime_version":"1.0.0","max_runtime_version":"2.0.0","provenance":{"verified_at":"2026-01-02T03:04:05Z","revision":3}})";
    return *ExtensionCatalogWire::decode<PluginVersionDetail>(json).value();
}

// The id must parse, because its result is dereferenced unchecked; the name is free display text.
PluginConnectorRequirement requirement(const char* id, const char* name, L state) {
    return {*ConnectorID::parse(id), name, std::move(state)};
}

TEST(PluginConsequences, DeclarationsNeverReadAsPermissions) {
    using P = CapabilityConsequencePresentation;
    // An effect or egress word the client doesn't know is neither dropped nor shown raw:
    // "teleport" keeps its place in the list and reads "undeclared", and so does "carrier_pigeon".
    const auto projection = PluginConsequenceProjection::resolve(
        detail(R"(["read","teleport"])", "carrier_pigeon", "[]"), {});
    EXPECT_EQ(projection.declaredEffects.displayValues(),
              (std::vector<std::string>{"read", "undeclared"}));
    // An empty array is an answer, "requests nothing", and must stay distinct from undeclared: it
    // shows no values at all, while the undeclared group shows one word.
    EXPECT_TRUE(projection.requestedData.displayValues().empty());
    EXPECT_FALSE(projection.requestedData.isUndeclared());
    EXPECT_EQ(projection.declaredEgress.displayValues(), (std::vector<std::string>{"undeclared"}));
    // Data classes stay in the order received; D3 before D0 would come out reversed if they were
    // sorted.
    EXPECT_EQ(PluginConsequenceProjection::resolve(
                  detail("[]", "workspace_internal", R"(["D3","D0"])"), {})
                  .requestedData.displayValues(),
              (std::vector<std::string>{"D3", "D0"}));
    EXPECT_EQ(PluginDeclarationGroup::undeclared().displayValues(),
              (std::vector<std::string>{"undeclared"}));
    EXPECT_EQ(P::accessibleDescription(P::dataHeading, CapabilityConsequenceValue::undeclared()),
              "Requested data \u2014 declared by this package: undeclared. Declared by this "
              "package. It is not a permission; declaring is not authorizing.");
}

TEST(PluginConsequences, ConnectorStatesAndCompleteness) {
    const auto unavailable =
        requirement("slack", "Slack", L{L::StateUnavailable{AvailabilityReason::notInPlan}});
    // The expected text is built from the shared headline and next step for the reason, so this
    // check follows that copy when it changes and pins only the way the parts are joined.
    EXPECT_EQ(unavailable.liveStateStatement(),
              "Slack: Connection state unavailable. " +
                  std::string(headline(AvailabilityReason::notInPlan)) + ". " +
                  std::string(nextStep(AvailabilityReason::notInPlan)));
    const auto connected = requirement("gmail", "Gmail", L{L::Connected{Timestamp{}}});
    EXPECT_EQ(connected.accessibleDescription(),
              "Gmail: required by this package. Gmail: Connected. A live connection exists for "
              "this workspace. Open in Connectors.");
    EXPECT_EQ(connected.navigationDestination(),
              SecondaryDestination::connectors(*ConnectorID::parse("gmail")));

    // Ten answered connectors make a complete list, and so does an empty one. Adding an eleventh
    // that has not been answered turns the same list incomplete.
    std::vector<PluginConnectorRequirement> list(10, connected);
    const auto d = detail("[]", "none", "[]");
    EXPECT_FALSE(PluginConsequenceProjection::resolve(d, list).connectorListIsIncomplete());
    EXPECT_FALSE(PluginConsequenceProjection::resolve(d, {}).connectorListIsIncomplete());
    list.push_back(requirement("zoom", "Zoom", L{L::NotYetAnswered{}}));
    EXPECT_TRUE(PluginConsequenceProjection::resolve(d, list).connectorListIsIncomplete());
    // Being refused sight of a connector is not an answer about it, whereas "not connected" is
    // one.
    EXPECT_FALSE(L{L::Forbidden{}}.isAuthoritative());
    EXPECT_TRUE(L{L::NotConnected{Timestamp{}}}.isAuthoritative());
}

TEST(PluginConsequences, OnlyAnAnswerOfTheConnectorAuthorityIsAuthoritative) {
    const Timestamp answered = timestampFromMillis(1'700'000'000'000);
    // Each row gives a live state, its word, its sentence and whether it counts as an answer. The
    // anonymous struct is enough because the rows are used only in the loop of this test.
    const struct {
        L state;
        const char* word;
        const char* sentence;  // null: the reason's own copy
        bool authoritative;
    } cases[] = {
        {L{L::Connected{answered}}, "Connected", "A live connection exists for this workspace.",
         true},
        {L{L::NotConnected{answered}}, "Not connected",
         "The connector authority answered, and no connection exists.", true},
        {L{L::StateUnavailable{AvailabilityReason::notInPlan}}, "Connection state unavailable",
         nullptr, false},
        {L{L::Forbidden{}}, "Not available in this workspace",
         "Velnor can't show this connector here.", false},
        {L{L::NotYetAnswered{}}, "Not checked", "Velnor hasn't read the connector state yet.",
         false},
    };
    const auto d = detail("[]", "none", "[]");
    // Both authoritative answers, "no connection" included, make a complete list.
    const std::vector<PluginConnectorRequirement> answers{
        requirement("gmail", "Gmail", L{L::Connected{answered}}),
        requirement("slack", "Slack", L{L::NotConnected{answered}})};
    EXPECT_FALSE(PluginConsequenceProjection::resolve(d, answers).connectorListIsIncomplete());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.state.word(), c.word);
        // A null sentence skips this check, since the unavailable state takes its text from its
        // reason.
        if (c.sentence) {
            EXPECT_EQ(c.state.sentence(), c.sentence);
        }
        EXPECT_EQ(c.state.isAuthoritative(), c.authoritative);
        // Wherever it stands in the list, a state without an answer leaves the list incomplete.
        for (std::size_t at = 0; at <= answers.size(); ++at) {
            // Copied afresh in each pass, so that states inserted earlier don't pile up and decide
            // the result.
            auto list = answers;
            // Iterator arithmetic takes a signed offset, hence the cast from size_t.
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at),
                        requirement("zoom", "Zoom", c.state));
            EXPECT_EQ(PluginConsequenceProjection::resolve(d, list).connectorListIsIncomplete(),
                      !c.authoritative)
                << at;
        }
    }
}

TEST(PluginOperations, KeysRowsAndCommandsAreChecked) {
    // Generated keys are random, so the round trip through raw text is repeated to cover more than
    // one value.
    for (int i = 0; i < 20; ++i) {
        const auto key = PluginOperationIdempotencyKey::generate();
        EXPECT_EQ(PluginOperationIdempotencyKey::fromRaw(key.rawValue()), key);
    }
    // In order: dashes, capital letters, 31 digits, 33 digits and an empty string. The accepted
    // form is thus narrower than a usual UUID text, and nothing is normalised to fit it.
    for (const char* bad :
         {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "E621E1F8C36C495A93FC0C247A3E6E5F",
          "e621e1f8c36c495a93fc0c247a3e6e5", "e621e1f8c36c495a93fc0c247a3e6e5f0", ""})
        EXPECT_FALSE(PluginOperationIdempotencyKey::fromRaw(bad)) << bad;

    ExtensionProvenance cached;
    cached.origin = DataOrigin::verifiedCache;
    const PluginLifecycleState disabled = PluginLifecycleState::Plain::installedDisabled;
    // This row is wrong twice, with a cached origin and a negative revision. The origin error
    // wins, which fixes the order of the checks; the next line keeps the revision -1 but uses
    // default provenance and gets the revision error.
    EXPECT_EQ(errorOf([&] { PluginAuthoritativeRow(disabled, -1, cached); }), E::invalidEvidence);
    EXPECT_EQ(errorOf([&] { PluginAuthoritativeRow(disabled, -1, {}); }), E::invalidType);

    const auto key = PluginOperationIdempotencyKey::generate();
    // Holds everything but the receipt constant, so an error from this helper can be put down to
    // the receipt.
    const auto install = [&](std::string receipt) {
        return PluginInstallCommand({}, plugin("writer"), v("1.2.0"),
                                    PluginDigestDisplay("0123456789ab"), receipt, key);
    };
    // Blanks and line breaks around a receipt are removed before it is stored.
    EXPECT_EQ(install("  r-1 \n").reviewReceiptID(), "r-1");
    EXPECT_EQ(install("r").confirmControlAccessibleName(), "Install writer version 1.2.0");
    // The limit is 128 characters inclusive: 128 pass and 129 fail.
    EXPECT_EQ(errorOf([&] { install(std::string(128, 'r')); }), std::nullopt);
    EXPECT_EQ(errorOf([&] { install(std::string(129, 'r')); }), E::invalidID);
    // Only whitespace leaves nothing after trimming and is treated as an invalid ID.
    EXPECT_EQ(errorOf([&] { install(" \t"); }), E::invalidID);
    // An "@" gives an error of its own, different from the one for a bad length or an empty
    // receipt.
    EXPECT_EQ(errorOf([&] { install("a@b"); }), E::forbiddenAuthorityKey);

    const auto lifecycle = [&](PluginLifecycleOperation op, std::int64_t revision) {
        return PluginLifecycleCommand({}, plugin("writer"), v("1.2.0"), op, revision, key);
    };
    // Revision 0 is valid and -1 is not, so the lower bound is inclusive.
    EXPECT_EQ(lifecycle(PluginLifecycleOperation::disable, 0).accessibleName(),
              "Disable writer version 1.2.0");
    EXPECT_EQ(errorOf([&] { lifecycle(PluginLifecycleOperation::enable, -1); }), E::invalidType);
    EXPECT_TRUE(requiresConfirmation(PluginLifecycleOperation::remove));
    EXPECT_FALSE(requiresConfirmation(PluginLifecycleOperation::enable));
    // Removing has no control of its own; it falls under the same control as installing.
    EXPECT_EQ(control(PluginLifecycleOperation::remove), ExtensionControl::install);
    EXPECT_EQ(PluginLifecycleRule::removeConfirmationTitle(plugin("writer"), v("1.2.0")),
              "Remove writer 1.2.0 from this workspace?");
}

TEST(PluginOperations, MachineKeepsOneKeyPerOperation) {
    PluginOperationMachine machine;
    EXPECT_TRUE(machine.acceptsSubmission());
    EXPECT_FALSE(machine.pendingLifecycle());
    const auto first = PluginOperationIdempotencyKey::generate();
    // An accepted submit hands back the key it was given. While that operation is running, a
    // second submit returns nothing and leaves the first key in place, so a repeated click can't
    // start a second operation under a new key.
    EXPECT_EQ(machine.submit(first), first);
    EXPECT_EQ(machine.submit(PluginOperationIdempotencyKey::generate()), std::nullopt);
    EXPECT_EQ(machine.retryKey(), first);
    // While an operation runs, the machine offers an installing state to show; before the first
    // submit it offered none.
    EXPECT_EQ(machine.pendingLifecycle()->kind(), PluginLifecycleKind::installing);
    // Completion ends the operation even when the result is a failure marked as retryable:
    // submissions are accepted again and the retry key is gone.
    machine.complete({PluginOperationResult::Failed{{"x", "m", "C", true}}});
    EXPECT_TRUE(machine.acceptsSubmission());
    EXPECT_FALSE(machine.retryKey());
    // Puts the machine back into a running operation, so that the tenant change below has
    // something to cancel. The cancelled result then stands as the terminal phase.
    machine.submit(first);
    machine.cancelForTenantChange();
    EXPECT_EQ(
        machine.phase(),
        PluginOperationPhase{PluginOperationPhase::Terminal{{PluginOperationResult::Cancelled{}}}});

    // Wraps a state as a successfully applied result at revision 1, so that the two checks below
    // differ only in the state.
    const auto applied = [](PluginLifecycleState state) {
        return PluginOperationResult{
            PluginOperationResult::Applied{PluginAuthoritativeRow(std::move(state), 1, {})}};
    };
    // An install may end only as installed but disabled. A result claiming that the install also
    // enabled the plugin is rejected as invalid evidence, since enabling is a separate operation.
    EXPECT_EQ(errorOf([&] {
                  PluginInstallRule::validate(applied(PluginLifecycleState::Plain::enabled));
              }),
              E::invalidEvidence);
    EXPECT_EQ(
        errorOf([&] {
            PluginInstallRule::validate(applied(PluginLifecycleState::Plain::installedDisabled));
        }),
        std::nullopt);
    // A revision conflict reports the row as it stands, here enabled at revision 4, and does not
    // claim that the install produced it. So validation lets it through, but the person has to
    // decide again.
    const PluginOperationResult conflict{PluginOperationResult::CasConflict{
        PluginAuthoritativeRow(PluginLifecycleState::Plain::enabled, 4, {})}};
    EXPECT_EQ(errorOf([&] { PluginInstallRule::validate(conflict); }), std::nullopt);
    EXPECT_TRUE(PluginLifecycleRule::requiresFreshDecision(conflict));
    // The enable control is offered for a disabled installation and not for one that is already
    // on.
    EXPECT_FALSE(PluginLifecycleRule::exposesEnableControl(PluginLifecycleState::Plain::enabled));
    EXPECT_TRUE(
        PluginLifecycleRule::exposesEnableControl(PluginLifecycleState::Plain::installedDisabled));
}

TEST(PluginOperations, InstallReviewReadsInItsFixedOrder) {
    const auto d = detail(R"(["write"])", "none", R"(["D1"])");
    const auto identity = PluginIdentityProjection::resolve(
        d, PluginEvidenceAuthority::shippedToday(), std::nullopt, std::nullopt);
    // Nothing in the supply chain has been read here, yet it still takes up its lines in the
    // reading order below.
    const PluginSupplyChainProjection supply{
        {PluginEvidenceUnknownReason::notRead},
        {PluginEvidenceUnknownReason::notRead},
        {PluginEvidenceUnknownReason::notRead},
        {v("1.0.0"), v("2.0.0"), {PluginEvidenceUnknownReason::notRead}},
        {}};
    const PluginInstallReviewPresentation review{
        identity, supply,
        PluginConsequenceProjection::resolve(
            d, {requirement("gmail", "Gmail", L{L::NotYetAnswered{}})})};
    const auto order = review.readingOrder();
    // The parts add up to 15 entries. The first 1 + 6 + 5 = 12 take indexes 0 to 11, which puts
    // the effect at 12, the connector at 13 and the closing statement at 14. Adding a row to an
    // earlier part shifts the fixed indexes below.
    ASSERT_EQ(order.size(), 1u + 6u + 5u + 1u + 1u + 1u);
    EXPECT_EQ(order.front(), identity.headerIdentityLine());
    EXPECT_EQ(order[12], "write");
    // Calling rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(order[13].rfind("Gmail: required by this package.", 0), 0u);
    // The statement that installing grants nothing must come last, after all that the package
    // declares.
    EXPECT_EQ(order.back(), ExtensionCopy::installDoesNotGrant);
    EXPECT_EQ(PluginInstallReviewPresentation::sectionTitles()[2],
              "Effects \u2014 declared by this package");
}

TEST(PluginVersionDiff, LinesCountAddedAndRemovedAsSets) {
    // "write" is on both sides and drops out, "admin" is added and "read" is removed. The repeated
    // "admin" counts once as an addition but stays twice in the "Now" text, which shows the values
    // as given.
    const PluginDiffLine line("Effects", {"read", "write"}, {"write", "admin", "admin"});
    EXPECT_EQ(line.added(), (std::vector<std::string>{"admin"}));
    EXPECT_EQ(line.removed(), (std::vector<std::string>{"read"}));
    EXPECT_EQ(line.change(), PluginDiffChange::widenedAndNarrowed);
    EXPECT_EQ(line.accessibleDescription(),
              "Effects: Widened and narrowed. Added: admin. Removed: read. Was: read, write. Now: "
              "write, admin, admin.");
    // Order alone is no change, because both sides are compared as sets.
    EXPECT_EQ(PluginDiffLine("C", {"b", "a"}, {"a", "b"}).change(), PluginDiffChange::unchanged);
    // With an empty earlier side there is nothing to remove, so the line is purely widened, and
    // the "Was" part is kept with no values.
    EXPECT_EQ(PluginDiffLine("C", {}, {"x"}).accessibleDescription(),
              "C: Widened \u2014 this version names something the previous one did not. Added: x. "
              "Was: . Now: x.");
    EXPECT_EQ(PluginDiffLine("C", {"x"}, {}).change(), PluginDiffChange::narrowed);

    const PluginEvidenceField unknown =
        PluginEvidenceField::Unknown{PluginEvidenceUnknownReason::verificationNotImplemented,
                                     PluginEvidenceSource::signatureVerifier};
    const PluginVersionFacet previous{v("1.0.0"),      PluginDigestDisplay("0123456789ab"),
                                      unknown,         {},
                                      {"D1"},          {"read"},
                                      {"none"},        {"slack", "gmail"},
                                      "1.0.0 to 2.0.0"};
    // Starts as a copy, so that exactly two fields differ: the version, and the order of the
    // connectors.
    PluginVersionFacet candidate = previous;
    candidate.version = v("1.1.0");
    candidate.requiredConnectorIDs = {"gmail", "slack"};
    const PluginVersionDiff diff{previous, candidate};
    const auto lines = diff.lines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6].label(), "Required connectors");
    // Swapping "slack" and "gmail" must not look like a new requirement to the person reading the
    // diff.
    EXPECT_EQ(lines[6].change(), PluginDiffChange::unchanged);
    // The new version number is itself a value the previous version didn't have, so the version
    // line counts as widening. It is the only one here.
    ASSERT_EQ(diff.wideningLines().size(), 1u);
    EXPECT_EQ(diff.wideningLines()[0].label(), "Version");
    EXPECT_FALSE(diff.candidateEvidenceIsVerified());
}

TEST(PluginVersionDiff, RollbackTargetsTerminalStatesAndScopes) {
    using W = ExtensionVersionLifecycleWord;
    // The two flags say whether the server listed the version and whether its review was accepted.
    // This target is both unlisted and revoked, and the missing listing is the reason given, so
    // that check comes first.
    const PluginRollbackTarget unlistedRevoked(v("0.9.0"), W::revoked, false, true);
    EXPECT_EQ(unlistedRevoked.ineligibility(), PluginRollbackIneligibility::serverDidNotListIt);
    EXPECT_EQ(unlistedRevoked.accessibleName(),
              "Version 0.9.0 \u2014 This version isn't in the workspace's eligible rollback list.");
    const PluginRollbackTarget deprecated(v("1.1.0"), W::deprecated, true, true);
    EXPECT_TRUE(deprecated.isEligible());
    EXPECT_EQ(deprecated.accessibleName(), "Roll back to version 1.1.0");
    // A lifecycle word the client doesn't know doesn't block a rollback by itself when the version
    // is listed and reviewed.
    const PluginRollbackTarget unknownWord(
        v("1.0.5"), ExtensionVersionLifecycle::fromWire("archived"), true, true);
    const PluginRollbackTarget quarantined(v("1.0.4"), W::quarantined, true, true);
    const PluginRollbackTarget unreviewed(v("1.0.3"), W::published, true, false);
    EXPECT_EQ(quarantined.ineligibility(), PluginRollbackIneligibility::versionQuarantined);
    EXPECT_EQ(unreviewed.ineligibility(), PluginRollbackIneligibility::reviewNotAccepted);
    const auto eligible =
        PluginRollbackRule::eligibleTargets({deprecated, quarantined, unknownWord, unreviewed});
    // The targets that remain keep their input order: the second and fourth of the four are
    // dropped.
    EXPECT_EQ(eligible, (std::vector<PluginRollbackTarget>{deprecated, unknownWord}));
    EXPECT_TRUE(PluginRollbackRule::eligibleTargets({}).empty());

    // There is a presentation only for a state that is terminal; an enabled plugin yields none.
    EXPECT_FALSE(PluginTerminalStatePresentation::make(PluginLifecycleState::Plain::enabled, {}));
    const auto revoked = PluginTerminalStatePresentation::make(
        PluginLifecycleState::Revoked{PluginTerminalCause::operatorAction}, {});
    ASSERT_TRUE(revoked);
    EXPECT_FALSE(revoked->exposesEnableControl());
    EXPECT_EQ(revoked->whoCanChange(), "Nobody in this workspace can change this.");
    const std::string description = revoked->accessibleDescription();
    EXPECT_EQ(description.rfind("Revoked. ", 0), 0u);
    // The match runs across the end of one sentence into "Nobody", so it also fixes that the kept
    // history is stated before who can change the state.
    EXPECT_NE(description.find("The installation history and the audit record are kept. Nobody"),
              std::string::npos);
    EXPECT_TRUE(description.ends_with(" No action is available here."));

    EXPECT_EQ(PluginScopePolicy::filterOptionWireValues(),
              (std::vector<std::string>{"system", "workspace_plugin"}));
    EXPECT_FALSE(PluginScopePolicy::mayRender(ExtensionInstallationScopeWord::personalSkill));
    // An unknown scope word is not rendered, so a scope added on the server stays hidden until the
    // client knows it.
    EXPECT_FALSE(PluginScopePolicy::mayRender(ExtensionInstallationScope::fromWire("galaxy")));
}

}  // namespace
}  // namespace velnor
