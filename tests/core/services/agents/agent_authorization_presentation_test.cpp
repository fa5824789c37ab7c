/*
 * Feeds pairs of feature states, one for what an agent declares it needs and one for what a
 * workspace has granted, into a presentation and checks the resulting sections, rows and wording.
 * The requirement state is the first constructor argument and drives section 0; in the two-section
 * results the grant state drives section 1. When the grants are live and something is required, a
 * further section compares both sides and says what is still missing. The builders at the top
 * supply the same three connectors to the tests, which then vary freshness, grants or labels.
 */
#include "core/services/agents/agent_authorization_presentation.h"

#include <gtest/gtest.h>

#include "core/foundation/enum_names.h"

namespace velnor {
namespace {

using P = AgentAuthorizationPresentation;
using Kind = P::Section::Kind;
using Identity = P::Section::Identity;
using Req = FeatureState<AgentRequirementDeclaration>;
using Gr = FeatureState<WorkspaceConnectorGrants>;
using N = AgentConnectorRequirement::Necessity;
using E = AgentConnectorRequirement::EffectClass;

// The two instants lie 100 seconds apart. If they were equal, the verifiedAt checks could not tell
// a requirement's time from a grant's.
const Timestamp kReqAt = timestampFromMillis(1'700'000'000'000);
const Timestamp kGrantAt = timestampFromMillis(1'700'000'100'000);
const TenantID<WorkspaceScope> kWorkspace{Uuid::random()};

// Two required connectors and one optional one, in a fixed order. Tests index the rows as 0 gmail,
// 1 drive, 2 slack and count two missing when nothing is granted, so reordering them or changing a
// necessity breaks those checks.
AgentRequirementDeclaration declaration() {
    return {"Reviewed v3",
            {{"gmail", "Gmail", E::send, N::required, "Reviewed v3", "Sends follow-ups"},
             {"drive", "Drive", E::read, N::required, "Reviewed v3", "Reads briefs"},
             {"slack", "Slack", E::write, N::optional, "Reviewed v3", "Posts notes"}}};
}

// Ids pass through unsorted and with repeats intact, which the saved-answer test relies on.
// kGrantAt is stored in the value itself, apart from the freshness that wraps it.
WorkspaceConnectorGrants grants(std::vector<std::string> ids) {
    return {kWorkspace, std::move(ids), kGrantAt};
}

// Before either side has answered, both sections must exist as placeholders, with no rows that
// might belong to the earlier tenant and no verdict on what is missing.
TEST(AgentAuthorizationPresentationTest, ResetShowsTwoLoadingSectionsAndNothingElse) {
    auto p = P::resetForTenantSwitch();
    ASSERT_EQ(p.sections.size(), 2u);
    EXPECT_EQ(p.sections[0].kind, Kind::loading);
    EXPECT_EQ(p.sections[0].title, "This agent requires");
    EXPECT_EQ(p.sections[1].kind, Kind::loading);
    EXPECT_EQ(p.sections[1].title, "Checking what's granted to you");
    EXPECT_TRUE(p.allRows().empty());
    EXPECT_EQ(p.section(Identity::stillNeeded), nullptr);
    EXPECT_EQ(p.heading, "Your workspace authorizations");
}

TEST(AgentAuthorizationPresentationTest, EveryAuthorizationIsTheUsersInThisWorkspace) {
    P p(Req::ready(declaration(), Freshness::live(kReqAt, 1)),
        Gr::ready(grants({}), Freshness::live(kGrantAt, 1)));
    EXPECT_EQ(p.scope, P::SubjectScope::userInWorkspace);
    EXPECT_EQ(enumName(p.scope), "userInWorkspace");
    EXPECT_EQ(enumFromName<P::SubjectScope>("userInWorkspace"), P::SubjectScope::userInWorkspace);
    // Lookup is case-sensitive: a capital first letter gives nullopt, not a near match.
    EXPECT_EQ(enumFromName<P::SubjectScope>("UserInWorkspace"), std::nullopt);
}

TEST(AgentAuthorizationPresentationTest, CurrentAnswersMarkMetRowsAndListWhatIsStillNeeded) {
    P p(Req::ready(declaration(), Freshness::live(kReqAt, 1)),
        Gr::ready(grants({"gmail"}), Freshness::live(kGrantAt, 1)));
    ASSERT_EQ(p.sections.size(), 3u);
    const auto& req = *p.section(Identity::requirements);
    EXPECT_EQ(req.kind, Kind::listed);
    // The section carries the time of the declaration, while a met row carries the time of the
    // grants, since that claim is only as recent as they are.
    EXPECT_EQ(req.verifiedAt, kReqAt);
    ASSERT_EQ(req.rows.size(), 3u);
    EXPECT_EQ(req.rows[0].statusText, "Requirement met for you right now");
    EXPECT_EQ(req.rows[0].verifiedAt, kGrantAt);
    // Drive is required and slack is optional, and neither is granted. Both stay without a status,
    // so a missing grant is reported in the stillNeeded section and not on the row.
    EXPECT_EQ(req.rows[1].statusText, std::nullopt);
    EXPECT_EQ(req.rows[2].statusText, std::nullopt);
    EXPECT_EQ(req.rows[0].detail,
              "Send \u00b7 Required \u00b7 Reviewed v3 \u2014 Sends follow-ups");

    const auto& still = *p.section(Identity::stillNeeded);
    EXPECT_EQ(still.kind, Kind::listed);
    // Required {gmail, drive} minus granted {gmail} leaves drive. Slack is ungranted too but
    // optional, so counting it would wrongly give 2.
    ASSERT_EQ(still.rows.size(), 1u);
    EXPECT_EQ(still.rows[0].connectorID, "drive");
    EXPECT_EQ(still.nextStep, "A workspace owner or admin can grant a connector.");
    EXPECT_EQ(still.verifiedAt, kGrantAt);

    // These grants come in the opposite order to the declaration, so matching has to go by id and
    // not by position. With nothing missing the section stays, as empty with a message, instead of
    // disappearing.
    P all(Req::ready(declaration(), Freshness::live(kReqAt, 1)),
          Gr::ready(grants({"drive", "gmail"}), Freshness::live(kGrantAt, 1)));
    EXPECT_EQ(all.section(Identity::stillNeeded)->kind, Kind::empty);
    EXPECT_EQ(all.section(Identity::stillNeeded)->message,
              "Every connector this agent requires is granted to you right now. Connection, "
              "policy, and confirmation remain separate checks.");
}

TEST(AgentAuthorizationPresentationTest, SavedOrExampleAnswersNeverMeetARequirement) {
    auto decl = declaration();
    // Gmail is granted here, but only by a cached answer, so no row is marked met and no
    // stillNeeded section appears. The two sections are requirements and grants.
    P cached(Req::ready(decl, Freshness::live(kReqAt, 1)),
             Gr::ready(grants({"gmail", "gmail"}), Freshness::cached(kGrantAt, 1)));
    ASSERT_EQ(cached.sections.size(), 2u);
    for (const auto& row : cached.section(Identity::requirements)->rows)
        EXPECT_EQ(row.statusText, std::nullopt);
    const auto& g = *cached.section(Identity::grants);
    EXPECT_EQ(g.kind, Kind::stale);
    ASSERT_EQ(g.rows.size(), 2u);  // repeats are kept, never merged
    EXPECT_TRUE(g.rows[0].isSaved);
    EXPECT_EQ(g.rows[0].statusText, "Saved \u2014 not current");

    // Fixture data on both sides keeps its two sections but yields no rows, so example connectors
    // cannot be mistaken for real ones.
    P example(Req::ready(decl, Freshness::fixture(kReqAt)),
              Gr::ready(grants({"gmail"}), Freshness::fixture(kGrantAt)));
    EXPECT_EQ(example.sections[0].kind, Kind::notAuthoritative);
    EXPECT_EQ(example.sections[1].kind, Kind::notAuthoritative);
    EXPECT_TRUE(example.allRows().empty());

    // With all three connectors optional there is nothing to compare, so the section is absent and
    // the lookup returns null. In the all-granted case above it is present and empty; code that
    // reads the section must tell the two apart.
    auto optionalOnly = decl;
    for (auto& r : optionalOnly.requirements)
        r.necessity = N::optional;
    P none(Req::ready(optionalOnly, Freshness::live(kReqAt, 1)),
           Gr::ready(grants({}), Freshness::live(kGrantAt, 1)));
    EXPECT_EQ(none.section(Identity::stillNeeded), nullptr);
}

TEST(AgentAuthorizationPresentationTest, CachedDeclarationNeedsANamedSource) {
    // Any white space or newline counts, not only ASCII: no-break, ideographic, line separator,
    // next line.
    for (const char* label : {"  \n", "\u00a0\u3000", "\u2028\t", "\u0085"}) {
        // The three requirements are still in the declaration; a blank label on a cached answer is
        // enough to withhold them as unavailable.
        auto blank = declaration();
        blank.sourceLabel = label;
        P unnamed(Req::ready(blank, Freshness::cached(kReqAt, 1)), Gr::loading());
        EXPECT_EQ(unnamed.sections[0].kind, Kind::unavailable) << label;
        EXPECT_EQ(unnamed.sections[0].title, "Not available yet") << label;
        EXPECT_EQ(unnamed.sections[0].nextStep,
                  "This part of Velnor isn't finished. Nothing is stored yet.")
            << label;
    }

    // With a named source the cached declaration is listed and compared with the live grants: none
    // are given, so gmail and drive are missing, which makes 2. A cached declaration does not
    // block the comparison, while cached grants do.
    P named(Req::ready(declaration(), Freshness::cached(kReqAt, 1)),
            Gr::ready(grants({}), Freshness::live(kGrantAt, 1)));
    EXPECT_EQ(named.sections[0].kind, Kind::listed);
    EXPECT_EQ(named.section(Identity::stillNeeded)->rows.size(), 2u);
}

TEST(AgentAuthorizationPresentationTest, NonReadyStatesOfBothSides) {
    const DenialReason reauth{DenialReason::Code::requiresReauthentication, {}};
    const DenialReason role{DenialReason::Code::insufficientRole, {}};
    const UserFacingError fatal{"x", "The list could not be read.", "CORR9", false};
    // One entry puts the same sort of state on both sides and holds the kind and title expected of
    // each. The name goes into the trace, so a failure inside the loop points to its entry.
    struct Case {
        const char* name;
        Req req;
        Gr gr;
        Kind reqKind;
        const char* reqTitle;
        Kind grKind;
        const char* grTitle;
    };
    // Offline keeps its kind with or without a saved copy and only the title changes, while
    // degraded becomes stale. For empty, the titles passed in are dropped in favour of fixed ones,
    // which is why they can be any text.
    const std::vector<Case> cases{
        {"denied for sign-in", Req::denied(reauth), Gr::denied(reauth),
         Kind::reauthenticationRequired, "Sign in again to continue",
         Kind::reauthenticationRequired, "Sign in again to continue"},
        {"denied by role", Req::denied(role), Gr::denied(role), Kind::forbidden,
         "You don't have permission for this", Kind::forbidden,
         "You don't have permission for this"},
        {"offline empty-handed", Req::offline(std::nullopt, 0), Gr::offline(std::nullopt, 0),
         Kind::offline, "You're offline", Kind::offline, "You're offline"},
        {"offline with saved copies", Req::offline(declaration(), 0), Gr::offline(grants({"a"}), 0),
         Kind::offline, "Saved \u2014 not current", Kind::offline, "Saved \u2014 not current"},
        {"unavailable", Req::unavailable(AvailabilityReason::notLaunched),
         Gr::unavailable(AvailabilityReason::notLaunched), Kind::unavailable, "Not available yet",
         Kind::unavailable, "Not available yet"},
        {"degraded", Req::degraded(declaration(), "INC1", kReqAt),
         Gr::degraded(grants({"a"}), "INC2", kGrantAt), Kind::stale, "Saved \u2014 not current",
         Kind::stale, "Saved \u2014 not current"},
        {"failed", Req::failed(fatal, RetryDescriptor{1, kReqAt}), Gr::failed(fatal, std::nullopt),
         Kind::failed, "Velnor couldn't read what this agent requires", Kind::failed,
         "Velnor couldn't check what this workspace has granted you"},
        {"empty", Req::empty({"ignored", "ignored", kReqAt}), Gr::empty({"x", "y", kGrantAt}),
         Kind::empty, "This agent requires", Kind::empty, "Granted to you"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        P p(c.req, c.gr);
        // Without a ready grant answer no stillNeeded section may be built, so the count is
        // exactly two. This has to be an ASSERT, since the indexing below would otherwise read
        // past the end.
        ASSERT_EQ(p.sections.size(), 2u);
        EXPECT_EQ(p.sections[0].kind, c.reqKind);
        EXPECT_EQ(p.sections[0].title, c.reqTitle);
        EXPECT_EQ(p.sections[1].kind, c.grKind);
        EXPECT_EQ(p.sections[1].title, c.grTitle);
        // Rows in these cases come from offline or degraded copies and must be flagged as saved. A
        // case without rows passes this loop without checking anything.
        for (const auto& row : p.allRows())
            EXPECT_TRUE(row.isSaved);
    }

    P failed(Req::failed(fatal, RetryDescriptor{1, kReqAt}), Gr::loading());
    const auto& f = failed.sections[0];
    EXPECT_EQ(f.nextStep, std::nullopt);
    // The retry descriptor's time surfaces here, and the error's CORR9 becomes both the reference
    // line and the end of the announcement.
    EXPECT_EQ(f.earliestRetry, kReqAt);
    EXPECT_EQ(f.referenceText(), "Reference: CORR9");
    EXPECT_EQ(f.announcement,
              "This agent requires Velnor couldn't read what this agent requires The list could "
              "not be read. Reference CORR9.");

    P empty(Req::empty({"t", "m", kReqAt}), Gr::loading());
    // Of the three values given to the empty state only the time shows up; title and message are
    // fixed texts. The announcement joins a lead phrase, title and message, and here the title
    // equals the lead phrase, so the repetition is expected.
    EXPECT_EQ(empty.sections[0].verifiedAt, kReqAt);
    EXPECT_EQ(empty.sections[0].announcement,
              "This agent requires This agent requires No connector requirements.");

    // A degraded state without a last value has no rows but keeps its correlation id. The grant
    // side is given an empty time, so kGrantAt can only come from the grants value itself.
    P degraded(Req::degraded(std::nullopt, "INC1", kReqAt),
               Gr::degraded(grants({"a"}), "INC2", {}));
    EXPECT_TRUE(degraded.sections[0].rows.empty());
    EXPECT_EQ(degraded.sections[0].correlationID, "INC1");
    EXPECT_EQ(degraded.sections[1].verifiedAt, kGrantAt);
}

TEST(AgentAuthorizationPresentationTest, RenderableStringsCoverEveryShownText) {
    P p(Req::ready(declaration(), Freshness::live(kReqAt, 1)),
        Gr::ready(grants({"gmail"}), Freshness::live(kGrantAt, 1)));
    // The first two positions are fixed, heading then explanation. The remaining texts are
    // searched by value, so their order is free.
    auto texts = p.renderableStrings();
    EXPECT_EQ(texts[0], p.heading);
    EXPECT_EQ(texts[1], p.explanation);
    for (const auto& row : p.allRows())
        EXPECT_NE(std::find(texts.begin(), texts.end(), row.detail), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Requirement met for you right now"),
              texts.end());
}

}  // namespace
}  // namespace velnor
