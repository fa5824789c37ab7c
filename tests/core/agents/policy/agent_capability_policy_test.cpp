/*
 * Tests how an agent's requested capabilities are reduced to the ones it may use for a task. An
 * authority carries a workspace, grants, recorded approvals and an expiry. Resolving a role
 * against it at a given time yields effective capabilities, a refusal for each one withheld, and
 * the tool names that may be offered. Authorities can be narrowed and compared, but narrowing must
 * not add rights. The JSON form and the hashing of refusals are covered as well, since both must
 * keep distinct values distinct.
 */
#include "core/agents/policy/agent_capability_policy.h"

#include <gtest/gtest.h>

#include "core/agents/policy/policy_json.h"
#include "tests/core/agents/policy/policy_fixtures.h"

namespace velnor {
namespace {

using namespace policy_test;
using Kind = AgentCapabilityRefusal::Kind;

// Builds an authority for workspace 1. It expires at second 100 by default, so tests that resolve
// at 1 or 10 see it as active.
AgentCapabilityAuthority authority(std::set<std::string> granted, std::set<std::string> approvals,
                                   Timestamp expires = at(100)) {
    return {uuid(1), std::move(granted), std::move(approvals), expires};
}

TEST(AgentCapabilityPolicyTest, CapabilityIdForm) {
    // A valid id is two non-empty parts joined by exactly one dot, in lowercase ASCII letters or
    // underscores in the accepted rows. A hyphen, a space, an uppercase or an accented letter
    // makes it invalid.
    const struct {
        const char* id;
        bool wellFormed;
    } cases[] = {
        {"search.fetch_url", true}, {"calendar.list_events", true}, {"a.b", true},
        {"search", false},          {"search.web.more", false},     {".web", false},
        {"search.", false},         {"Search.web", false},          {"search.we b", false},
        {"search.wéb", false},      {"search-x.web", false},        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentCapabilityPolicy::isWellFormedCapabilityID(c.id), c.wellFormed) << c.id;
    EXPECT_FALSE(AgentCapabilityPolicy::requiresApproval("drive.read"));
    EXPECT_TRUE(AgentCapabilityPolicy::requiresApproval("email.send"));
    // An id that cannot be parsed is treated as needing approval, so a malformed name does not
    // pass as harmless.
    EXPECT_TRUE(AgentCapabilityPolicy::requiresApproval("NOT AN ID"));
    EXPECT_EQ(AgentCapabilityPolicy::readOnlyCapabilities().size(), 5u);
    EXPECT_EQ(AgentCapabilityPolicy::webCapabilities().size(), 6u);
}

TEST(AgentCapabilityPolicyTest, ResolvesEachRequestedCapabilityByTheFirstRuleThatApplies) {
    // The five requests take different paths: granted outright, lacking approval, not granted,
    // approved but not granted, and malformed.
    const AgentIdentity role = agent(2, "Soline")
                                   .capabilities({"calendar.free_slots", "email.send", "drive.read",
                                                  "crm.write", "Bad ID"});
    const auto resolution = AgentCapabilityPolicy::resolve(
        role,
        authority({"calendar.free_slots", "email.send", "docs.read", "WEIRD id"}, {"crm.write"}),
        at(10));
    // Only calendar.free_slots is requested, granted and free of an approval requirement.
    // docs.read is granted too, but a grant the role did not ask for has no effect.
    EXPECT_EQ(resolution.effectiveCapabilities, (std::set<std::string>{"calendar.free_slots"}));
    const std::map<std::string, AgentCapabilityRefusal> expected{
        {"email.send", AgentCapabilityRefusal::requiresApprovalOf("email.send")},
        {"drive.read", {Kind::notGrantedByWorkspace, {}}},
        // An approval without a grant gives nothing.
        {"crm.write", {Kind::notGrantedByWorkspace, {}}},
        {"Bad ID", {Kind::malformedCapabilityID, {}}},
        {"docs.read", {Kind::notRequestedByRole, {}}},
        {"WEIRD id", {Kind::notRequestedByRole, {}}},
    };
    // Compares the whole map, so an extra refusal would fail too. "WEIRD id" is reported as not
    // requested although it is malformed: form is reported only for ids the role asks for.
    EXPECT_EQ(resolution.refusals, expected);
    EXPECT_EQ(resolution.refusals.at("email.send").explanation(),
              "'email.send' requires a recorded human approval");

    const auto approved =
        AgentCapabilityPolicy::resolve(agent(2, "Soline").capabilities({"email.send"}),
                                       authority({"email.send"}, {"email.send"}), at(10));
    // With the grant and the recorded approval both present, the same capability becomes effective
    // and leaves no refusal behind.
    EXPECT_EQ(approved.effectiveCapabilities, (std::set<std::string>{"email.send"}));
    EXPECT_TRUE(approved.refusals.empty());
}

TEST(AgentCapabilityPolicyTest, AnAuthorityAtItsExpiryHoldsNothing) {
    const AgentIdentity role =
        agent(2, "Soline")
            .capabilities({"search.web", "Bad"})
            .tools({"web_search", "spreadsheet", "generate_briefing", "connect_google"});
    // Expiry and current time are both second 10, which already counts as expired.
    const auto resolution = AgentCapabilityPolicy::resolve(
        role, authority({"search.web", "drive.read"}, {}, at(10)), at(10));
    EXPECT_TRUE(resolution.effectiveCapabilities.empty());
    // Expiry replaces the result only for a well-formed requested id. "Bad" is still reported as
    // malformed and drive.read as not requested, so those two checks take precedence.
    EXPECT_EQ(resolution.refusals.at("search.web").kind, Kind::authorityExpired);
    EXPECT_EQ(resolution.refusals.at("Bad").kind, Kind::malformedCapabilityID);
    EXPECT_EQ(resolution.refusals.at("drive.read").kind, Kind::notRequestedByRole);
    // Tools the map does not know are offered whatever the authority.
    EXPECT_EQ(resolution.effectiveToolNames, (std::set<std::string>{"spreadsheet"}));
    EXPECT_EQ(resolution.refusals.at("search.web").explanation(),
              "the authority for this task has expired");
}

TEST(AgentCapabilityPolicyTest, OffersMappedToolsOnlyForEffectiveCapabilities) {
    const AgentIdentity role =
        agent(2, "Soline")
            .capabilities({"search.web"})
            .tools({"web_search", "send_email", "spreadsheet", "connect_google"});
    const auto resolution =
        AgentCapabilityPolicy::resolve(role, authority({"search.web"}, {}), at(1));
    // web_search is offered because search.web is effective. send_email and connect_google are
    // known to the map but their capabilities are not held, so they are left out, here without
    // failing the resolution.
    EXPECT_EQ(resolution.effectiveToolNames, (std::set<std::string>{"spreadsheet", "web_search"}));
    // With no requests, grants or tools the result equals a default-constructed one, with no
    // refusals in it.
    EXPECT_EQ(AgentCapabilityPolicy::resolve(agent(3, "Empty"), authority({}, {}), at(1)),
              AgentCapabilityResolution{});
}

TEST(AgentCapabilityPolicyTest, NarrowingNeverWidensAndEncompassingChecksAllFour) {
    const auto parent = authority({"a.b", "c.d"}, {"a.b", "c.d"}, at(100));
    // Grants are intersected, so "x.y" is not added, and the expiry is the earlier of 100 and 500.
    // Passing no approval set keeps the parent's approvals, even "c.d", whose grant is gone.
    const auto later = parent.narrowed({"a.b", "x.y"}, std::nullopt, at(500));
    EXPECT_EQ(later, (AgentCapabilityAuthority{uuid(1), {"a.b"}, {"a.b", "c.d"}, at(100)}));
    // A given approval set is intersected as well: "z.z" is dropped because the parent does not
    // hold it. The earlier time, 50, becomes the expiry.
    const auto filtered = parent.narrowed({"c.d"}, std::set<std::string>{"c.d", "z.z"}, at(50));
    EXPECT_EQ(filtered, (AgentCapabilityAuthority{uuid(1), {"c.d"}, {"c.d"}, at(50)}));
    EXPECT_TRUE(parent.encompasses(parent));
    EXPECT_TRUE(parent.encompasses(filtered));
    // Each copy below departs from the parent in one field, so a failed comparison points to that
    // field alone.
    auto foreign = parent;
    foreign.workspaceID = uuid(9);
    EXPECT_FALSE(parent.encompasses(foreign));
    auto outliving = parent;
    // One second past the parent's expiry is enough, whereas an equal expiry is accepted, as the
    // parent encompasses itself.
    outliving.expiresAt = at(101);
    EXPECT_FALSE(parent.encompasses(outliving));
    auto wider = parent;
    wider.recordedApprovals.insert("e.f");
    EXPECT_FALSE(parent.encompasses(wider));
    // The authority is active up to, but not including, its expiry.
    EXPECT_TRUE(parent.isActive(at(99)));
    EXPECT_FALSE(parent.isActive(at(100)));
    EXPECT_EQ(AgentCapabilityAuthority::none(uuid(1), at(5)),
              (AgentCapabilityAuthority{uuid(1), {}, {}, at(5)}));
}

TEST(AgentCapabilityPolicyTest, JsonFormRoundTripsAndReadsStrictly) {
    const auto value = authority({"search.web", "email.send"}, {"email.send"},
                                 timestampFromMillis(1'700'000'000'123));
    const std::string text = toJson(value).dump();
    // Sets are written in sorted order, so email.send comes first although it was passed second.
    // The timestamp keeps its milliseconds: 1,700,000,000,123 ends in .123Z.
    EXPECT_EQ(text,
              R"({"workspaceID":"00000000-0000-0000-0000-000000000001","grantedCapabilities":)"
              R"(["email.send","search.web"],"recordedApprovals":["email.send"],)"
              R"("expiresAt":"2023-11-14T22:13:20.123Z"})");
    EXPECT_EQ(policy_json::decodeDocument<AgentCapabilityAuthority>(text), value);
    // Other keys are ignored; a missing or mistyped key fails.
    EXPECT_EQ(
        policy_json::decodeDocument<AgentCapabilityAuthority>(
            R"({"extra":1,"workspaceID":"00000000-0000-0000-0000-000000000001",)"
            R"("grantedCapabilities":[],"recordedApprovals":[],"expiresAt":"1970-01-01T00:00:05Z"})"),
        authority({}, {}, at(5)));
    // In turn: no expiry, an invalid UUID, a number among the capabilities, and an array where an
    // object is expected.
    for (
        const char* bad :
        {R"({"workspaceID":"00000000-0000-0000-0000-000000000001","grantedCapabilities":[],"recordedApprovals":[]})",
         R"({"workspaceID":"nope","grantedCapabilities":[],"recordedApprovals":[],"expiresAt":"1970-01-01T00:00:05Z"})",
         R"({"workspaceID":"00000000-0000-0000-0000-000000000001","grantedCapabilities":[1],"recordedApprovals":[],"expiresAt":"1970-01-01T00:00:05Z"})",
         R"([])"})
        EXPECT_THROW(policy_json::decodeDocument<AgentCapabilityAuthority>(bad), DecodingError)
            << bad;
}

// Refusals are kept in sets: by case and, for an approval, by its action.
TEST(AgentCapabilityPolicyTest, RefusalsHashByCaseAndAction) {
    // Changes one field at a time from the same starting value, so a hash that ignored the case or
    // the action would be noticed.
    expectHashedByEveryField<AgentCapabilityRefusal>(
        AgentCapabilityRefusal::requiresApprovalOf("email.send"),
        {{"case", [](auto& r) { r.kind = Kind::malformedCapabilityID; }},
         {"action", [](auto& r) { r.action = "email.draft"; }}});
    std::unordered_set<AgentCapabilityRefusal> all;
    for (const auto kind : {Kind::notRequestedByRole, Kind::notGrantedByWorkspace,
                            Kind::authorityExpired, Kind::malformedCapabilityID})
        all.insert(AgentCapabilityRefusal{kind, {}});
    all.insert(AgentCapabilityRefusal::requiresApprovalOf("email.send"));
    // The second insertion equals the first and is absorbed, leaving four plain cases and one
    // approval refusal.
    all.insert(AgentCapabilityRefusal::requiresApprovalOf("email.send"));
    EXPECT_EQ(all.size(), 5u);
}

}  // namespace
}  // namespace velnor
