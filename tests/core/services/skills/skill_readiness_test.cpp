/*
 * Checks how a server's readiness answer is turned into a verdict, its wording and the choice to
 * offer a skill's argument form. A projection of outcome and reasons is resolved together with the
 * skill's status facts, and the explanation then derives headline, detail and announcement from
 * the result. Reasons are sorted by their place on a requirement checklist, and the difference
 * between "decided against" and "not checked yet" is kept throughout. The helpers build fully
 * confirmed facts and a server projection, so a test weakens just the part it examines.
 */
#include <gtest/gtest.h>

#include "core/services/skills/skill_readiness.h"

namespace velnor {

namespace {

using W = ExtensionReadinessReasonWord;
using Req = SkillReadinessRequirement;
using R = SkillEffectiveReadiness;

// One fixed time for all fixtures, so that freshness can be compared exactly without reading the
// clock.
const Timestamp kAt = timestampFromMillis(1'800'000'000'000);

SkillBlockingReason reason(W word) {
    return {word};
}

ExtensionReadinessProjection projection(ExtensionReadinessOutcomeWord outcome,
                                        std::vector<ExtensionReadinessReason> reasons,
                                        DataOrigin origin = DataOrigin::server) {
    ExtensionProvenance provenance;
    provenance.origin = origin;
    provenance.verifiedAt = kAt;
    // Differs from the revision 1 used in the facts, so a test can tell which side an inherited
    // revision came from.
    provenance.revision = 4;
    return ExtensionReadinessProjection::make(
        ExtensionSelection::skill(*SkillID::parse("recap"), *SemanticVersion::parse("1.0.0")),
        outcome, std::move(reasons), provenance);
}

SkillStatusFacts serverFacts() {
    const SkillStatusFactValue confirmed{SkillStatusFactValue::Confirmed{Freshness::live(kAt, 1)}};
    return {confirmed, confirmed, confirmed, confirmed, confirmed};
}

TEST(SkillBlockingReasons, PlacesEveryReasonOnTheChecklist) {
    std::size_t awaiting = 0;
    for (const auto& row : extensionReadinessReasonTable()) {
        const SkillBlockingReason r = reason(row.reason);
        EXPECT_EQ(r.id(), row.wireWord);
        const auto requirement = r.requirement();
        // A reason that belongs to no requirement gets order 9 and so sorts behind those that have
        // one.
        EXPECT_EQ(r.order(), requirement ? order(*requirement) : 9) << r.id();
        // The budget requirement can be parsed by name but no reason in the table leads to it,
        // which agrees with hasReasonVocabulary() being false below.
        EXPECT_NE(requirement, Req::availableBudget);
        awaiting += r.isAwaitingCheck() ? 1 : 0;
        EXPECT_FALSE(r.headline().empty());
    }
    EXPECT_EQ(awaiting, 10u);  // nine "could not read" reasons and the unknown term
    // Stale health and an invisible subject are findings, not open questions. The latter has no
    // requirement either, so having no place on the checklist does not by itself mean that a check
    // is pending.
    EXPECT_FALSE(reason(W::adapterHealthStale).isAwaitingCheck());
    EXPECT_FALSE(reason(W::subjectNotVisible).isAwaitingCheck());
    EXPECT_EQ(reason(W::subjectNotVisible).requirement(), std::nullopt);
    EXPECT_EQ(reason(W::killSwitchUnknown).requirement(), Req::enabledKillSwitches);
    EXPECT_EQ(reason(W::classPolicyRefused).requirement(), Req::workspaceAndClassPolicy);

    // A word outside the vocabulary keeps its raw text as identifier and counts as awaiting a
    // check, so it is never read as a refusal.
    const SkillBlockingReason unsupported{ExtensionReadinessReason::fromWire("moon_phase")};
    EXPECT_EQ(unsupported.id(), "moon_phase");
    EXPECT_TRUE(unsupported.isAwaitingCheck());
    EXPECT_EQ(unsupported.accessibleDescription(),
              "A requirement this version of Velnor cannot read. Velnor will check again. Nothing "
              "has been decided yet.");
    // The text is built as requirement, colon, headline, next step. The unknown word above has no
    // requirement, so a general phrase takes that place.
    EXPECT_EQ(reason(W::grantExpired).accessibleDescription(),
              "Explicit unexpired grants: The authorization has expired. Someone with authority "
              "has to grant this explicitly.");

    // The two adapter reasons share a requirement and go in as offline, missing but come out as
    // missing, offline, so ties are not left in input order. The unknown word ends up last.
    const auto sorted =
        SkillBlockingReason::sorted({reason(W::grantExpired), unsupported, reason(W::reviewStale),
                                     reason(W::adapterOffline), reason(W::adapterMissing)});
    std::vector<std::string> ids;
    for (const auto& r : sorted)
        ids.push_back(r.id());
    EXPECT_EQ(ids, (std::vector<std::string>{"review_stale", "adapter_missing", "adapter_offline",
                                             "grant_expired", "moon_phase"}));
    EXPECT_EQ(skillReadinessRequirementFromRaw("availableBudget"), Req::availableBudget);
    EXPECT_FALSE(hasReasonVocabulary(Req::availableBudget));
}

TEST(SkillEffectiveReadiness, ResolvesAndExplains) {
    using O = ExtensionReadinessOutcomeWord;
    const auto none = R::resolve(std::nullopt, serverFacts());
    const SkillReadinessExplanation unanswered{none};
    EXPECT_EQ(unanswered.headline(), "Not checked by the server");
    EXPECT_EQ(unanswered.detail(),
              "No server check has run for this skill, so Velnor cannot say whether it would run.");

    const SkillReadinessExplanation ready{
        R::resolve(projection(O::routableNow, {}), serverFacts())};
    EXPECT_TRUE(ready.readiness.isReady());
    EXPECT_EQ(ready.detail(), "The server checked every requirement and this can run now.");
    EXPECT_EQ(ready.reasonCount(), 0u);

    // Both reasons are still awaiting a check, so the result is partial although the outcome says
    // not routable. The adapter is named before the grant, against the input order, because the
    // reasons are sorted first.
    const SkillReadinessExplanation partial{R::resolve(
        projection(O::notRoutable, {W::grantUnknown, W::adapterUnknown}), serverFacts())};
    EXPECT_EQ(partial.headline(), "Still checking");
    EXPECT_EQ(partial.detail(),
              "The server is still checking: Compatible runtime or adapter, Explicit unexpired "
              "grants.");
    EXPECT_EQ(partial.unmetRequirements(),
              (std::vector<Req>{Req::compatibleRuntime, Req::unexpiredGrants}));
    // Still checking is no negative claim.
    EXPECT_EQ(partial.readiness.factValue(),
              SkillStatusFactValue{SkillStatusFactValue::NotYetAnswered{}});

    // One decided reason is enough to block: the provider is offline while the grant is merely
    // unread. The count of 2 still includes the unread one.
    const SkillReadinessExplanation blocked{R::resolve(
        projection(O::queueableOffline, {W::grantUnknown, W::providerOffline}), serverFacts())};
    EXPECT_EQ(blocked.headline(), "Not ready");
    EXPECT_EQ(blocked.detail(), "2 requirements are not met.");
    EXPECT_EQ(blocked.reasons()[0].id(), "provider_offline");
    EXPECT_TRUE(blocked.readiness.factValue().isNegativeClaim());
    EXPECT_EQ(blocked.announcement(),
              "Not ready. 2 requirements are not met. Connected provider: The provider is "
              "offline. Try again when the connection is back. Explicit unexpired grants: "
              "Velnor could not read the authorization. Velnor will check again. Nothing has been "
              "decided yet.");

    // Neither reason has a place on the checklist, so there are no requirement names to list and
    // the detail falls back to a general sentence.
    const SkillReadinessExplanation unknownOnly{
        R::resolve(projection(O::notRoutable,
                              {W::unknownTerm, ExtensionReadinessReason::fromWire("moon_phase")}),
                   serverFacts())};
    EXPECT_EQ(unknownOnly.detail(), "The server has not finished checking.");
    const SkillReadinessExplanation hidden{
        R::resolve(projection(O::notRoutable, {W::subjectNotVisible}), serverFacts())};
    // The detail counts reasons, so it says one requirement although the list of unmet
    // requirements is empty for an invisible subject.
    EXPECT_EQ(hidden.detail(), "One requirement is not met.");
    EXPECT_TRUE(hidden.unmetRequirements().empty());
}

TEST(SkillEffectiveReadiness, InheritsTheWeakestFreshness) {
    const Timestamp earlier = kAt - std::chrono::hours(2);
    auto facts = serverFacts();
    facts.installation = {SkillStatusFactValue::Confirmed{Freshness::cached(earlier, 1)}};
    // Seven hours before kAt, so the oldest time of all. If this fact were counted, the expected
    // time below would be this one and not the installation's.
    facts.readiness = {SkillStatusFactValue::Confirmed{
        Freshness::cached(earlier - std::chrono::hours(5), 1)}};  // never visited
    const auto p = projection(ExtensionReadinessOutcomeWord::routableNow, {});
    const Freshness inherited = R::inheritedFreshness(p, facts);
    // Origin and time come from the weakest source, the cached installation two hours before kAt,
    // while the revision stays the projection's own.
    EXPECT_EQ(inherited.origin, DataOrigin::verifiedCache);
    EXPECT_EQ(inherited.verifiedAt, earlier);
    EXPECT_EQ(inherited.revision, 4);
    const SkillReadinessExplanation ready{R::resolve(p, facts)};
    // Old data does not take the yes away; it changes the wording to say when the yes was given.
    EXPECT_EQ(ready.detail(), "The server said yes when it last checked. This is saved data.");
    EXPECT_TRUE(ready.announcement().ends_with("This is saved data and may be out of date."));

    // For a built-in skill the catalogue membership is the one confirmed fact, so the earlier time
    // must come from there; the unavailable facts have no time to add.
    const auto system = SkillStatusFacts::systemSkillToday(earlier);
    EXPECT_EQ(R::inheritedFreshness(p, system).verifiedAt, earlier);
}

TEST(SkillEffectiveReadiness, OffersTheFormOnlyWhenReadyAndToolBound) {
    using M = SkillExecutionModePresentation;
    using D = SkillArgumentDisclosure;
    const M tool{M::Kind::toolBound, "search"};
    const M prompt{M::Kind::promptOnly, ""};
    const R ready = R::Ready{Freshness::live(kAt, 1)};
    const R partial = R::Partial{
        {reason(W::grantUnknown), reason(W::adapterUnknown)}, {}, Freshness::live(kAt, 1)};
    const R unavailable = R::Unavailable{
        SkillFactUnavailableReason::of(SkillFactUnavailableReason::Kind::noReadinessResolver)};
    // A partial result withholds the form as a blocked one would, and the number is its count of
    // reasons.
    EXPECT_EQ(D::resolve(partial, tool, {"q"}), D{D::AbsentBecauseBlocked{2}});
    // The prompt-only mode decides here even though the skill is ready, as there is no tool whose
    // arguments could be asked for.
    EXPECT_EQ(D::resolve(ready, prompt, {}), D{D::NotApplicablePromptOnly{}});
    // No answer at all is kept apart from blocked, so the absence of the form is not explained by
    // reasons nobody has given.
    EXPECT_EQ(D::resolve(unavailable, tool, {}), D{D::AbsentBecauseReadinessNotAnswered{}});
    const D offered = D::resolve(ready, tool, {});
    EXPECT_EQ(offered, D{D::Offered{}});
    EXPECT_TRUE(offered.offersForm());
}

}  // namespace
}  // namespace velnor
