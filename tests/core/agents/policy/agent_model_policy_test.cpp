#include "core/agents/policy/agent_model_policy.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/agents/policy/policy_json.h"
#include "tests/core/agents/policy/policy_fixtures.h"

namespace velnor {
namespace {

using namespace policy_test;
using C = AgentModelPolicyClass;

AgentIdentity modelAgent(C modelClass, AgentLatencyPreference latency, AgentCostPreference cost) {
    AgentIdentity identity = agent(1, "Ada");
    identity.modelPolicyClass = modelClass;
    identity.latencyPreference = latency;
    identity.costPreference = cost;
    return identity;
}

AgentModelOption option(std::string id, double cost = 1.0, std::int64_t tier = 3,
                        std::int64_t latency = 1000) {
    return {std::move(id), tier, latency, 200000, true, true, cost, true, {}};
}

TEST(AgentModelPolicyTest, RequirementsFromClassAndPreferences) {
    using L = AgentLatencyPreference;
    using K = AgentCostPreference;
    EXPECT_EQ(AgentModelPolicy::requirements(
                  modelAgent(C::coordination, L::interactive, K::balanced), 10000, false, {}),
              (AgentModelRequirements{3, 6000, 64000, true, true, 4.0, {}}));
    EXPECT_EQ(AgentModelPolicy::requirements(
                  modelAgent(C::deepReasoning, L::interactive, K::economical), 0, false, {"eu"}),
              (AgentModelRequirements{3, 6000, 32000, true, false, 1.0, {"eu"}}));
    EXPECT_EQ(AgentModelPolicy::requirements(modelAgent(C::fastDrafting, L::batch, K::qualityFirst),
                                             200000, false, {}),
              (AgentModelRequirements{1, std::nullopt, 200000, false, true, std::nullopt, {}}));
    EXPECT_EQ(AgentModelPolicy::requirements(
                  modelAgent(C::reviewCritique, L::standard, K::qualityFirst), 0, true, {}),
              (AgentModelRequirements{3, std::nullopt, 32000, true, false, std::nullopt, {}}));
    EXPECT_EQ(AgentModelPolicy::baseRequirements(C::toolExecution),
              (AgentModelRequirements{2, 6000, 32000, true, false, std::nullopt, {}}));
    EXPECT_EQ(AgentModelPolicy::baseRequirements(C::longContextSynthesis),
              (AgentModelRequirements{2, std::nullopt, 128000, true, false, std::nullopt, {}}));
}

TEST(AgentModelPolicyTest, RefusalReasons) {
    const AgentModelRequirements req{3, 2000, 64000, true, true, 1.0, {"a", "b"}};
    auto ok = option("ok");
    ok.dataPolicyTags = {"a", "b", "c"};
    const auto with = [&](auto change) {
        auto o = ok;
        change(o);
        return o;
    };
    const struct {
        std::vector<AgentModelOption> options;
        std::string reason;
    } cases[] = {
        {{}, "no model option is currently available"},
        {{with([](auto& o) { o.isAvailable = false; })}, "no model option is currently available"},
        {{with([](auto& o) { o.qualityTier = 2; })}, "no available option reaches quality tier 3"},
        {{with([](auto& o) { o.contextTokens = 63999; })},
         "no available option holds 64000 context tokens"},
        {{with([](auto& o) { o.supportsTools = false; })},
         "no available option supports tool calls"},
        {{with([](auto& o) { o.supportsStreaming = false; })},
         "no available option supports streaming"},
        {{with([](auto& o) { o.typicalLatencyMilliseconds = 2001; })},
         "no available option responds within 2000 ms"},
        {{with([](auto& o) { o.relativeCost = 2.5; })},
         "no available option costs at or below 1.0"},
        {{with([](auto& o) { o.dataPolicyTags = {"a"}; })},
         "no available option satisfies the required data policy"},
        // The last option examined gives the reason.
        {{with([](auto& o) { o.qualityTier = 1; }),
          with([](auto& o) { o.supportsStreaming = false; })},
         "no available option supports streaming"},
    };
    for (const auto& c : cases) {
        const auto selection = AgentModelPolicy::select(c.options, req);
        ASSERT_NE(selection.unsatisfiable(), nullptr) << c.reason;
        EXPECT_EQ(selection.unsatisfiable()->reason, c.reason);
    }
    // Exactly at every limit is eligible.
    const AgentModelOption edge{"edge", 3, 2000, 64000, true, true, 1.0, true, {"a", "b"}};
    EXPECT_EQ(AgentModelPolicy::select({edge}, req), AgentModelSelection{edge});
}

TEST(AgentModelPolicyTest, ChoosesCheapestThenBestThenFastestThenName) {
    const AgentModelRequirements any{1, std::nullopt, 0, false, false, std::nullopt, {}};
    const auto chosen = [&](std::vector<AgentModelOption> options) {
        const auto selection = AgentModelPolicy::select(options, any);
        return selection.selected() ? selection.selected()->id : std::string("none");
    };
    EXPECT_EQ(chosen({option("dear", 2.0, 5), option("cheap", 1.0, 1)}), "cheap");
    EXPECT_EQ(chosen({option("tier3", 1.0, 3), option("tier4", 1.0, 4)}), "tier4");
    EXPECT_EQ(chosen({option("slow", 1.0, 3, 1200), option("fast", 1.0, 3, 900)}), "fast");
    EXPECT_EQ(chosen({option("beta"), option("alpha")}), "alpha");
}

TEST(AgentModelPolicyTest, AnOptionWithoutAFiniteCostIsNeverEligible) {
    // NaN passes every "above the limit" comparison and loses no "cheaper" one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const AgentModelRequirements capped{1, std::nullopt, 0, false, false, 4.0, {}};
    const AgentModelRequirements uncapped{1, std::nullopt, 0, false, false, std::nullopt, {}};

    EXPECT_EQ(AgentModelPolicy::select({option("nan", nan), option("real", 3.0)}, capped),
              AgentModelSelection{option("real", 3.0)});
    EXPECT_EQ(AgentModelPolicy::select({option("nan", nan)}, capped),
              (AgentModelSelection{AgentModelSelection::Unsatisfiable{
                  "no available option costs at or below 4.0"}}));
    EXPECT_EQ(AgentModelPolicy::select({option("nan", nan), option("real", 3.0)}, uncapped),
              AgentModelSelection{option("real", 3.0)});
    EXPECT_EQ(AgentModelPolicy::select({option("inf", -inf)}, uncapped),
              (AgentModelSelection{
                  AgentModelSelection::Unsatisfiable{"no available option states a finite cost"}}));
    EXPECT_EQ(AgentModelPolicy::select({option("free", -inf), option("real", 3.0)}, capped),
              AgentModelSelection{option("real", 3.0)});
    EXPECT_EQ(AgentModelPolicy::select({option("dear", inf)}, uncapped),
              (AgentModelSelection{
                  AgentModelSelection::Unsatisfiable{"no available option states a finite cost"}}));
}

TEST(AgentModelPolicyTest, JsonForms) {
    auto o = option("m1", 0.5);
    o.dataPolicyTags = {"eu", "hipaa"};
    const std::string optionText = toJson(o).dump();
    EXPECT_EQ(
        optionText,
        R"({"id":"m1","qualityTier":3,"typicalLatencyMilliseconds":1000,"contextTokens":200000,)"
        R"("supportsTools":true,"supportsStreaming":true,"relativeCost":0.5,"isAvailable":true,)"
        R"("dataPolicyTags":["eu","hipaa"]})");
    EXPECT_EQ(policy_json::decodeDocument<AgentModelOption>(optionText), o);
    EXPECT_THROW(policy_json::decodeDocument<AgentModelOption>(R"({"id":"m1"})"), DecodingError);
    // A cost beyond the range of a double would be written back as null: refused when read.
    auto overflowing = optionText;
    overflowing.replace(overflowing.find("0.5"), 3, "1e400");
    EXPECT_THROW(policy_json::decodeDocument<AgentModelOption>(overflowing), DecodingError);

    const AgentModelRequirements r{2, std::nullopt, 100, true, false, 4.0, {"eu"}};
    const std::string reqText = toJson(r).dump();
    EXPECT_EQ(
        reqText,
        R"({"minimumQualityTier":2,"minimumContextTokens":100,"requiresTools":true,)"
        R"("requiresStreaming":false,"maximumRelativeCost":4.0,"requiredDataPolicyTags":["eu"]})");
    EXPECT_EQ(policy_json::decodeDocument<AgentModelRequirements>(reqText), r);
    EXPECT_EQ(
        policy_json::decodeDocument<AgentModelRequirements>(
            R"({"minimumQualityTier":2,"maximumLatencyMilliseconds":null,"minimumContextTokens":100,)"
            R"("requiresTools":true,"requiresStreaming":false,"requiredDataPolicyTags":["eu"]})"),
        (AgentModelRequirements{2, std::nullopt, 100, true, false, std::nullopt, {"eu"}}));
    EXPECT_EQ(policy_json::decimalText(4.0), "4.0");
    EXPECT_EQ(policy_json::decimalText(0.1), "0.1");
    EXPECT_EQ(policy_json::decimalText(2.5), "2.5");
}

}  // namespace
}  // namespace velnor
