#include "core/services/connectors/connector_grant_presentation.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using P = ConnectorGrantPresentation;
using State = FeatureState<WorkspaceConnectorGrants>;
const auto kAt = timestampFromMillis(1'700'000'000'000);
const WorkspaceConnectorGrants kGrants{
    TenantID<WorkspaceScope>(Uuid::random()), {"box", "gmail"}, kAt};

TEST(ConnectorGrantPresentation, OnlyALiveServerAnswerIsAGrantedList) {
    struct Case {
        State state;
        P::Kind kind;
        bool staleList;
    };
    const std::vector<Case> cases{
        {State::ready(kGrants, Freshness::live(kAt, std::nullopt)), P::Kind::granted, false},
        {State::ready(kGrants, Freshness::cached(kAt, 3)), P::Kind::stale, true},
        {State::ready(kGrants, Freshness::fixture(kAt)), P::Kind::notAuthoritative, false},
        {State::loading(), P::Kind::loading, false},
        {State::loading(kGrants), P::Kind::stale, true},
        {State::degraded(kGrants, "inc-1", kAt), P::Kind::stale, true},
        {State::offline(kGrants, 2), P::Kind::offline, true},
        {State::offline(std::nullopt, 0), P::Kind::offline, false},
        {State::denied({DenialReason::Code::requiresReauthentication, std::nullopt}),
         P::Kind::reauthenticationRequired, false},
        {State::denied({DenialReason::Code::missingCapability, "connectors.read"}),
         P::Kind::forbidden, false},
        {State::unavailable(AvailabilityReason::providerNotConfigured), P::Kind::unavailable,
         false},
    };
    for (const auto& c : cases) {
        const P p(c.state);
        EXPECT_EQ(p.kind, c.kind) << P::rawValue(c.kind);
        EXPECT_EQ(p.isAuthoritativeList(), c.kind == P::Kind::granted);
        EXPECT_EQ(p.grantedConnectorIDs.has_value(), c.kind == P::Kind::granted);
        EXPECT_EQ(p.staleConnectorIDs.has_value(), c.staleList) << P::rawValue(c.kind);
        EXPECT_EQ(p.heading, "Your workspace authorizations");
    }
    EXPECT_EQ(P(State::ready(kGrants, Freshness::live(kAt, std::nullopt))).grantedConnectorIDs,
              kGrants.connectorIDs);
    const P fixture(State::ready(kGrants, Freshness::fixture(kAt)));
    EXPECT_FALSE(fixture.verifiedAt);

    // Whose authorisations these are, by its raw value.
    EXPECT_EQ(fixture.scope, P::SubjectScope::userInWorkspace);
    EXPECT_EQ(P::rawValue(P::SubjectScope::userInWorkspace), "userInWorkspace");
    EXPECT_EQ(P::subjectScopeFromRawValue("userInWorkspace"), P::SubjectScope::userInWorkspace);
    EXPECT_EQ(P::subjectScopeFromRawValue("UserInWorkspace"), std::nullopt);

    const P forbidden(State::denied({DenialReason::Code::missingCapability, "connectors.read"}));
    EXPECT_EQ(forbidden.title, "You don't have permission for this");
    EXPECT_EQ(forbidden.nextStep, "Ask a workspace owner or admin.");
}

TEST(ConnectorGrantPresentation, AnnouncementsAndReferences) {
    const P degraded(State::degraded(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(degraded.kind, P::Kind::stale);
    EXPECT_FALSE(degraded.referenceText());
    EXPECT_EQ(degraded.announcement,
              "Your workspace authorizations Saved \xE2\x80\x94 not current Velnor could not "
              "confirm your authorizations just now. Check again shortly.");

    const P retryable(State::failed({"connector_grants_unavailable", "Down.", "ABC", true},
                                    RetryDescriptor{1, kAt}));
    EXPECT_EQ(retryable.announcement,
              "Your workspace authorizations Velnor couldn't check your authorizations Down. Try "
              "again. Reference ABC.");
    EXPECT_EQ(retryable.referenceText(), "Reference: ABC");
    EXPECT_EQ(retryable.earliestRetry, kAt);
    const P refused(State::failed({"connector_grants_refused", "No.", "XYZ", false}, std::nullopt));
    EXPECT_FALSE(refused.nextStep);
    EXPECT_TRUE(refused.announcement.ends_with("No. Reference XYZ."));

    const P empty(
        State::empty({"No connectors granted",
                      "This workspace has not granted you access to any connector.", kAt}));
    EXPECT_EQ(empty.kind, P::Kind::empty);
    EXPECT_EQ(empty.title, "No connectors granted");
    EXPECT_EQ(empty.nextStep, "A workspace owner or admin can grant a connector.");
    EXPECT_EQ(empty.verifiedAt, kAt);

    const P offlineSaved(State::offline(kGrants, 1));
    const P offlineNone(State::offline(std::nullopt, 1));
    EXPECT_EQ(offlineSaved.title, offlineNone.title);
    EXPECT_EQ(offlineSaved.nextStep, offlineNone.nextStep);
    EXPECT_NE(offlineSaved.message, offlineNone.message);
    EXPECT_EQ(offlineSaved.verifiedAt, kAt);
}

}  // namespace
}  // namespace velnor
