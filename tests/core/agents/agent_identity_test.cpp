#include <type_traits>

#include <gtest/gtest.h>

#include "core/agents/agent_identity.h"
#include "tests/support/value_hashing.h"

namespace velnor {
namespace {

AgentIdentity sampleIdentity() {
    return AgentIdentity(
        Uuid::fromLiteral("11111111-1111-4111-8111-111111111111"),
        {Uuid::fromLiteral("22222222-2222-4222-8222-222222222222")}, "Oskel", "Velnor",
        "Coordination", "Workspace coordinator", AgentLevel::coordinator, "Routes work.",
        {"Own it."}, {"Not that."}, {AgentInputType::document, AgentInputType::codeChange},
        AgentOutputContract({"Answer"}, true, true, false, std::nullopt), {"catch-me-up"},
        {"read_channel"}, {"search.web"}, AgentSensitivityClass::restricted, {"purchase"},
        std::nullopt, {Uuid::fromLiteral("33333333-3333-4333-8333-333333333333")},
        {"Coordination", "Data"}, {"Checked."},
        AgentEvidenceRules(true, false, 2, {"workspace document"}),
        AgentCostPreference::qualityFirst, AgentLatencyPreference::interactive,
        AgentModelPolicyClass::coordination, AgentMemoryVisibility::workspace,
        AgentMemoryVisibility::ownAgent, AgentRetentionClass::workspaceLifetime, 1,
        AgentLifecycleState::active);
}

TEST(AgentIdentity, IsBuiltOnlyWithEveryFieldGiven) {
    // A forgotten field must not compile into a silently filled default.
    static_assert(!std::is_default_constructible_v<AgentIdentity>);
    static_assert(!std::is_default_constructible_v<AgentOutputContract>);
    static_assert(!std::is_default_constructible_v<AgentEvidenceRules>);
    static_assert(!std::is_constructible_v<AgentIdentity, Uuid>);
    static_assert(
        !std::is_constructible_v<AgentOutputContract, std::vector<std::string>, bool, bool, bool>);
    static_assert(!std::is_constructible_v<AgentEvidenceRules, bool, bool, std::int64_t>);

    // Stored unchanged: nothing is trimmed, de-duplicated or checked.
    const AgentIdentity a(Uuid::fromLiteral("11111111-1111-4111-8111-111111111111"), {}, " r ", "",
                          "d", "t", AgentLevel::departmentLead, "m", {"x", "x"}, {}, {},
                          AgentOutputContract({}, true, false, false, -1), {}, {}, {},
                          AgentSensitivityClass::confidential, {}, std::nullopt, {}, {}, {},
                          AgentEvidenceRules(false, true, -3, {}), AgentCostPreference::economical,
                          AgentLatencyPreference::batch, AgentModelPolicyClass::reviewCritique,
                          AgentMemoryVisibility::department, AgentMemoryVisibility::none,
                          AgentRetentionClass::auditWindow, 7, AgentLifecycleState::paused);
    EXPECT_EQ(a.rosterName, " r ");
    EXPECT_EQ(a.canonicalDisplayName, "");
    EXPECT_EQ(a.level, AgentLevel::departmentLead);
    EXPECT_EQ(a.responsibilities, (std::vector<std::string>{"x", "x"}));
    EXPECT_TRUE(a.outputContract.requiresCitations);
    EXPECT_FALSE(a.outputContract.requiresOpenQuestions);
    EXPECT_EQ(a.outputContract.maximumWords, -1);
    EXPECT_EQ(a.sensitivityCeiling, AgentSensitivityClass::confidential);
    EXPECT_EQ(a.evidenceRules.minimumIndependentSources, -3);
    EXPECT_TRUE(a.evidenceRules.allowsUncitedInference);
    EXPECT_EQ(a.costPreference, AgentCostPreference::economical);
    EXPECT_EQ(a.latencyPreference, AgentLatencyPreference::batch);
    EXPECT_EQ(a.modelPolicyClass, AgentModelPolicyClass::reviewCritique);
    EXPECT_EQ(a.memoryReadScope, AgentMemoryVisibility::department);
    EXPECT_EQ(a.memoryWriteScope, AgentMemoryVisibility::none);
    EXPECT_EQ(a.retentionClass, AgentRetentionClass::auditWindow);
    EXPECT_EQ(a.version, 7);
    EXPECT_EQ(a.lifecycle, AgentLifecycleState::paused);
}

TEST(AgentIdentity, RoundTripsThroughJsonWithOptionalKeysOmitted) {
    const auto a = sampleIdentity();
    const Json j = a;
    EXPECT_FALSE(j.contains("escalatesTo"));
    EXPECT_FALSE(j["outputContract"].contains("maximumWords"));
    EXPECT_EQ(j["level"], "coordinator");
    EXPECT_EQ(j["id"], "11111111-1111-4111-8111-111111111111");
    EXPECT_EQ(j.size(), 29u);  // 30 fields, escalatesTo absent
    EXPECT_EQ(j.get<AgentIdentity>(), a);
    EXPECT_EQ(std::hash<AgentIdentity>{}(j.get<AgentIdentity>()), std::hash<AgentIdentity>{}(a));

    auto withLimit = a;
    withLimit.outputContract.maximumWords = 400;
    withLimit.escalatesTo = a.mayDelegateTo[0];
    EXPECT_NE(withLimit, a);
    EXPECT_EQ(Json(withLimit).get<AgentIdentity>(), withLimit);

    Json extra = j;
    extra["unknown"] = 1;
    extra["escalatesTo"] = nullptr;
    EXPECT_EQ(extra.get<AgentIdentity>(), a);
}

TEST(AgentIdentity, NestedRecordsHashEveryField) {
    using testing::expectEveryFieldHashed;
    const AgentOutputContract contract{{"Summary", "Evidence"}, true, false, true, std::nullopt};
    const auto output = [&](auto edit) {
        auto v = contract;
        edit(v);
        return v;
    };
    expectEveryFieldHashed<AgentOutputContract>(
        contract,
        {{"requiredSections", output([](auto& v) {
              v.requiredSections = {"Evidence", "Summary"};
          })},
         {"requiresCitations", output([](auto& v) { v.requiresCitations = false; })},
         {"requiresOpenQuestions", output([](auto& v) { v.requiresOpenQuestions = true; })},
         {"requiresRecommendedNextAction",
          output([](auto& v) { v.requiresRecommendedNextAction = false; })},
         // An absent limit differs from every present one, zero included.
         {"maximumWords", output([](auto& v) { v.maximumWords = 0; })}});

    const AgentEvidenceRules rules{true, false, 2, {"workspace document", "web page"}};
    const auto evidence = [&](auto edit) {
        auto v = rules;
        edit(v);
        return v;
    };
    expectEveryFieldHashed<AgentEvidenceRules>(
        rules,
        {{"requiresProvenanceForRetrievedFacts",
          evidence([](auto& v) { v.requiresProvenanceForRetrievedFacts = false; })},
         {"allowsUncitedInference", evidence([](auto& v) { v.allowsUncitedInference = true; })},
         {"minimumIndependentSources", evidence([](auto& v) { v.minimumIndependentSources = 3; })},
         {"acceptedSourceKinds",
          evidence([](auto& v) { v.acceptedSourceKinds = {"workspace document"}; })}});
}

TEST(AgentIdentity, DecodingFailsAsAWholeOnBadFields) {
    const Json good = sampleIdentity();
    struct Case {
        const char* what;
        std::function<void(Json&)> edit;
    };
    const std::vector<Case> cases{
        {"no mayDelegateTo", [](Json& j) { j.erase("mayDelegateTo"); }},
        {"null title", [](Json& j) { j["title"] = nullptr; }},
        {"unknown lifecycle", [](Json& j) { j["lifecycle"] = "archived"; }},
        {"level in other case", [](Json& j) { j["level"] = "Coordinator"; }},
        {"version as text", [](Json& j) { j["version"] = "1"; }},
        {"list as object",
         [](Json& j) {
             j["responsibilities"] = Json::object({{"a", "b"}});
         }},
        {"bad uuid", [](Json& j) { j["alternateIDs"] = Json::array({"nope"}); }},
        {"contract without flag", [](Json& j) { j["outputContract"].erase("requiresCitations"); }},
        {"evidence kinds not strings",
         [](Json& j) { j["evidenceRules"]["acceptedSourceKinds"] = {1}; }},
    };
    for (const auto& c : cases) {
        Json broken = good;
        c.edit(broken);
        EXPECT_THROW(broken.get<AgentIdentity>(), DecodingError) << c.what;
    }
}

TEST(AgentIdentity, DelegationAndWorkSourcesCompareExactly) {
    auto a = sampleIdentity();
    EXPECT_TRUE(a.acceptsWork("Data"));
    EXPECT_FALSE(a.acceptsWork("data"));
    EXPECT_FALSE(a.acceptsWork(" Data"));
    a.acceptsWorkFrom = {"*"};
    EXPECT_TRUE(a.acceptsWork(""));

    AgentIdentity target = sampleIdentity();
    target.id = Uuid::random();
    target.alternateIDs = {a.mayDelegateTo[0]};
    EXPECT_FALSE(a.mayDelegate(target));
    target.id = a.mayDelegateTo[0];
    EXPECT_TRUE(a.mayDelegate(target));

    a.alternateIDs.push_back(Uuid::random());
    const auto ids = a.resolvableIDs();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], a.id);
}

TEST(AgentIdentity, ScannableStringsListFreeTextsInOrder) {
    const AgentIdentity empty(Uuid::random(), {}, "r", "c", "d", "t", AgentLevel::specialist, "m",
                              {}, {}, {}, AgentOutputContract({}, false, false, false, {}), {}, {},
                              {}, AgentSensitivityClass::publicOnly, {}, std::nullopt, {}, {}, {},
                              AgentEvidenceRules(false, false, 0, {}),
                              AgentCostPreference::balanced, AgentLatencyPreference::standard,
                              AgentModelPolicyClass::deepReasoning, AgentMemoryVisibility::none,
                              AgentMemoryVisibility::none, AgentRetentionClass::runScoped, 0,
                              AgentLifecycleState::draft);
    EXPECT_EQ(empty.scannableStrings(), (std::vector<std::string>{"r", "c", "d", "t", "m"}));
    const auto all = sampleIdentity().scannableStrings();
    EXPECT_EQ(all.size(), 5u + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 2 + 1 + 1);
    EXPECT_EQ(all.back(), "workspace document");
}

TEST(AgentIdentity, LifecycleAndSensitivityRules) {
    EXPECT_TRUE(isSelectable(AgentLifecycleState::canary));
    EXPECT_FALSE(isSelectable(AgentLifecycleState::paused));
    EXPECT_EQ(unavailabilityReason(AgentLifecycleState::draft),
              "is still in draft and has not been activated");
    EXPECT_EQ(unavailabilityReason(AgentLifecycleState::retired), "has been retired");
    EXPECT_FALSE(unavailabilityReason(AgentLifecycleState::active));
    EXPECT_GT(AgentSensitivityClass::restricted, AgentSensitivityClass::confidential);
    EXPECT_LT(AgentSensitivityClass::publicOnly, AgentSensitivityClass::workspaceInternal);
}

}  // namespace
}  // namespace velnor
