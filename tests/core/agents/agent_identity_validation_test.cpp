#include <gtest/gtest.h>

#include "core/agents/agent_identity_catalog.h"
#include "core/agents/agent_identity_validation.h"
#include "core/agents/agent_secret_scanner.h"
#include "tests/support/value_hashing.h"

namespace velnor {
namespace {

using K = AgentIdentityDefect::Kind;

// A small sound organisation: coordinator C, lead L escalating to C, specialist S under L.
const AgentIdentityRegistry& catalogue() {
    return AgentIdentityCatalog::registry(EnvironmentPolicy::unitTesting());
}

struct Org {
    AgentIdentity c = *catalogue().coordinator();
    AgentIdentity l = catalogue().identitiesInDepartment("Data")[0];
    AgentIdentity s = catalogue().identitiesInDepartment("Data")[1];
    Org() {
        c.mayDelegateTo = {l.id};
        l.mayDelegateTo = {s.id};
    }
    std::vector<AgentIdentity> list() const { return {c, l, s}; }
};

std::vector<K> kinds(const std::vector<AgentIdentityDefect>& defects) {
    std::vector<K> out;
    for (const auto& d : defects)
        out.push_back(d.kind);
    return out;
}

TEST(AgentIdentityDefect, HashesAllThreeFields) {
    const AgentIdentityDefect defect{K::selfDelegation, "Maren", "Maren delegates to itself"};
    testing::expectEveryFieldHashed<AgentIdentityDefect>(
        defect, {{"kind", {K::specialistDelegates, "Maren", "Maren delegates to itself"}},
                 {"subject", {K::selfDelegation, "Oskel", "Maren delegates to itself"}},
                 // No subject differs from an empty one.
                 {"subject absent", {K::selfDelegation, std::nullopt, "Maren delegates to itself"}},
                 {"subject empty", {K::selfDelegation, "", "Maren delegates to itself"}},
                 {"detail", {K::selfDelegation, "Maren", "Maren delegates to itself."}}});
}

TEST(AgentIdentityValidation, EmptyListAndCounts) {
    const auto empty = AgentIdentityValidation::validate({});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].description(), "[missingCoordinator] no identity has level .coordinator");
    const auto counted = AgentIdentityValidation::validate({}, 363);
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_EQ(counted[0].detail, "expected 363 identities, found 0");
    EXPECT_TRUE(AgentIdentityValidation::validate(Org().list(), 3).empty());
}

TEST(AgentIdentityValidation, ReportsIdentifierAndContentDefects) {
    Org org;
    auto copy1 = org.s, copy2 = org.s;
    copy1.rosterName = "Dupa";
    copy2.rosterName = "dupa";  // differs only in case: not a duplicate name
    auto list = org.list();
    list.push_back(copy1);
    list.push_back(copy2);
    list[2].alternateIDs = {list[2].id};
    list[2].mission = " \n ";
    list[2].qualityChecklist = {"   "};  // a blank element is fine
    list[2].responsibilities.clear();
    const auto defects = AgentIdentityValidation::validate(list);
    ASSERT_GE(defects.size(), 4u);
    EXPECT_EQ(defects[0], (AgentIdentityDefect{K::duplicateID, "Dupa",
                                               "id " + org.s.id.uuidString() +
                                                   " is already held by " + org.s.rosterName}));
    EXPECT_EQ(defects[1].kind, K::duplicateID);
    EXPECT_EQ(defects[1].detail, defects[0].detail);
    EXPECT_EQ(defects[2].kind, K::alternateIDCollidesWithPrimary);
    EXPECT_EQ(defects[3],
              (AgentIdentityDefect{K::blankRequiredField, org.s.rosterName, "mission is blank"}));
    EXPECT_EQ(defects[4], (AgentIdentityDefect{K::emptyRequiredList, org.s.rosterName,
                                               "responsibilities is empty"}));
    const auto found = kinds(defects);
    EXPECT_EQ(std::count(found.begin(), found.end(), K::duplicateRosterName), 0);
}

TEST(AgentIdentityValidation, CoordinatorAndEscalationRules) {
    Org org;
    auto second = org.c;
    second.id = Uuid::random();
    second.rosterName = "Second";
    second.canonicalDisplayName = "Deputy";
    second.alternateIDs.clear();
    second.escalatesTo = second.id;  // no coordinatorHasEscalation when there are two
    org.s.escalatesTo = second.id;   // reaches only the second coordinator
    const auto defects = AgentIdentityValidation::validate({org.c, second, org.l, org.s});
    ASSERT_FALSE(defects.empty());
    EXPECT_EQ(defects[0], (AgentIdentityDefect{K::multipleCoordinators, std::nullopt,
                                               "found 2: Velnor, Deputy"}));
    EXPECT_EQ(defects[1].kind, K::escalationDoesNotReachCoordinator);
    EXPECT_EQ(defects[1].detail, "escalation chain " + org.s.canonicalDisplayName +
                                     " \u2192 Deputy never reaches the main coordinator");

    Org noCoordinator;
    noCoordinator.l.escalatesTo = std::nullopt;
    noCoordinator.s.escalatesTo = Uuid::random();
    const auto k = kinds(AgentIdentityValidation::validate({noCoordinator.l, noCoordinator.s}));
    EXPECT_EQ(k, (std::vector<K>{K::missingCoordinator, K::missingEscalationTarget,
                                 K::undefinedDelegationTarget}));

    Org self;
    self.s.escalatesTo = self.s.id;
    const auto selfDefects = AgentIdentityValidation::validate(self.list());
    ASSERT_EQ(selfDefects.size(), 1u);
    EXPECT_EQ(selfDefects[0].detail, "escalation chain " + self.s.canonicalDisplayName +
                                         " never reaches the main coordinator");
}

TEST(AgentIdentityValidation, DelegationRulesAndCycles) {
    Org org;
    org.l.mayDelegateTo = {org.s.id, org.l.id};
    org.s.mayDelegateTo = {org.c.alternateIDs[0]};  // resolves through the alternate id
    org.s.lifecycle = AgentLifecycleState::active;
    auto defects = AgentIdentityValidation::validate(org.list());
    EXPECT_EQ(kinds(defects),
              (std::vector<K>{K::selfDelegation, K::specialistDelegates, K::delegationCycle}));
    EXPECT_EQ(defects[2].subject, org.l.canonicalDisplayName);
    EXPECT_EQ(defects[2].detail, "delegation cycle: " + org.l.canonicalDisplayName + " \u2192 " +
                                     org.l.canonicalDisplayName);

    Org mutual;
    mutual.c.mayDelegateTo = {mutual.l.id};
    mutual.l.mayDelegateTo = {mutual.c.id};
    const auto cycles = AgentIdentityValidation::delegationCycles(mutual.list());
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0].subject, "Velnor");
    EXPECT_EQ(cycles[0].detail, "delegation cycle: Velnor \u2192 " + mutual.l.canonicalDisplayName +
                                    " \u2192 Velnor");

    Org retired;
    retired.s.lifecycle = AgentLifecycleState::retired;
    EXPECT_EQ(kinds(AgentIdentityValidation::validate(retired.list())),
              std::vector<K>{K::retiredAgentStillReferenced});
}

TEST(AgentIdentityValidation, CredentialsAndCapabilityForms) {
    Org org;
    org.s.qualityChecklist.push_back("token: Bearer abcdefghijklmnopqrstuvwxyz0123");
    org.s.qualityChecklist.push_back("sk-ant-abcdefghijklmnopqrstuvwxyz");
    org.s.requestedCapabilities = {"drive.read", "a.b.c", "Drive.read", "drive-x.read", "drive.",
                                   "drive",      ""};
    const auto defects = AgentIdentityValidation::validate(org.list());
    ASSERT_EQ(defects.size(), 2u + 6u);
    EXPECT_EQ(defects[0].detail,
              "value matches bearer token \u2014 an identity may never carry a credential");
    EXPECT_EQ(defects[1].detail,
              "value matches anthropic key \u2014 an identity may never carry a credential");
    EXPECT_EQ(defects[2].detail, "'a.b.c' is not a capability id of the form 'connector.action'");
}

TEST(AgentSecretScanner, LabelsEachKindInTableOrderWithoutEchoingIt) {
    const std::vector<std::pair<std::string, std::string>> samples{
        {"sb_secret_AbCdEfGhIjKlMnOpQrStUv12", "supabase secret key"},
        {"key sb_publishable_AbCdEfGhIjKlMnOpQrStUv12", "supabase publishable key"},
        {"sk-proj-AbCdEfGhIjKlMnOpQrStUv12", "openai-style key"},
        {"sk-ant-api03-AbCdEfGhIjKlMnOpQrStUv12", "anthropic key"},
        {"authorization: BEARER abcdefghijklmnopqrstuvwxyz", "bearer token"},
        {"-----BEGIN RSA PRIVATE KEY-----", "pem private key"},
        {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NSJ9.c2lnbmF0dXJlLXRleHQ", "json web token"},
        {"PASSWORD = hunter2", "credential assignment"},
    };
    for (const auto& [sample, label] : samples) {
        EXPECT_EQ(AgentSecretScanner::firstMatch(sample), label) << sample;
        EXPECT_EQ(AgentSecretScanner::redacted(sample).find(sample), std::string::npos) << sample;
    }
    EXPECT_FALSE(AgentSecretScanner::firstMatch(""));
    EXPECT_FALSE(AgentSecretScanner::containsSecret("Review the password policy with the team."));
    EXPECT_EQ(AgentSecretScanner::redacted("nothing here"), "nothing here");
    EXPECT_EQ(AgentSecretScanner::patterns().size(), 8u);
}

TEST(AgentSecretScanner, ATextTheEngineGivesUpOnIsNeverPassedAsClean) {
    // A capture inside a long repetition exhausts the engine's backtracking stack.
    const auto table = AgentSecretScanner::compile(
        {{"plain", "never-present"}, {"exhausting", "(?:(a)|b)*c"}, {"later", "a"}});
    const std::string text(1'000'000, 'a');
    EXPECT_EQ(AgentSecretScanner::firstMatch(table, text), "exhausting");
    EXPECT_EQ(AgentSecretScanner::redacted(table, text), "[redacted]");
    EXPECT_EQ(AgentSecretScanner::firstMatch(table, "xyz"), std::nullopt);
}

TEST(AgentSecretScannerDeathTest, APatternThatDoesNotCompileStopsTheProcess) {
    EXPECT_DEATH(AgentSecretScanner::compile({{"broken", "(unclosed"}}), "unclosed");
}

}  // namespace
}  // namespace velnor
