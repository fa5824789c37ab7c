/*
 * Pins down the built-in agent registry and the definitions generated for agents outside it:
 * lookup by kind, ID and name, which tool a skill unlocks under given grants, and the exact prompt
 * text. The prompts are compared as whole strings, so any change of wording needs a matching
 * change here.
 */
#include <gtest/gtest.h>

#include "core/agents/agent_definition.h"
#include "core/agents/agent_org_catalog.h"

namespace velnor {
namespace {

// Matching is exact: another case, a leading space or a display name is refused. "roster" is
// refused as well, although AgentKind::roster exists, so that kind cannot be obtained from its
// name.
TEST(AgentKind, ConstructsOnlyFromExactRawValues) {
    EXPECT_EQ(agentKindFromRawValue("velnor"), AgentKind::velnor);
    for (const char* bad : {"Velnor", " qa", "QA Agent", "roster"})
        EXPECT_FALSE(agentKindFromRawValue(bad)) << bad;
    EXPECT_EQ(displayName(AgentKind::velnor), "Soline");
}

TEST(AgentRegistry, HoldsTheFiveBuiltIns) {
    ASSERT_EQ(AgentRegistry::all().size(), 5u);
    const auto& coordinator = AgentRegistry::definition(AgentKind::velnor);
    EXPECT_EQ(coordinator.id.uuidString(), "5D986E19-748B-46FC-A1CE-0C98BEF68AC9");
    EXPECT_EQ(coordinator.config.reasoningEffort, "max");
    EXPECT_EQ(coordinator.handoffTargets.size(), 4u);
    EXPECT_EQ(AgentRegistry::definition(AgentKind::research).config.reasoningEffort, "high");
    EXPECT_EQ(AgentRegistry::definition(seedID(AgentKind::qa))->name, "QA Agent");
    // Lookup by name ignores case and surrounding spaces and tabs, but not a newline: "Soline\n"
    // finds nothing and gives a null pointer.
    EXPECT_EQ(AgentRegistry::definition(std::string_view("  Soline\t"))->kind, AgentKind::velnor);
    EXPECT_EQ(AgentRegistry::definition(std::string_view("RISK AGENT"))->kind, AgentKind::risk);
    EXPECT_EQ(AgentRegistry::definition(std::string_view("Soline\n")), nullptr);
    EXPECT_EQ(
        AgentRegistry::definition(AgentKind::delivery).systemPrompt.find('\n') != std::string::npos,
        true);
}

// "lead-enrich" yields its tool only with the search.web grant, whereas "catch-me-up" needs no
// grant. The last two skills yield no tool with the grants given here.
TEST(AgentRegistry, UnlocksToolsByGrant) {
    EXPECT_EQ(AgentRegistry::unlockedTool("lead-enrich", {"search.web"}), "web_search");
    EXPECT_FALSE(AgentRegistry::unlockedTool("lead-enrich", {}));
    EXPECT_EQ(AgentRegistry::unlockedTool("catch-me-up", {}), "read_channel");
    EXPECT_FALSE(AgentRegistry::unlockedTool("daily-digest", {"search.web"}));
    EXPECT_FALSE(AgentRegistry::unlockedTool("tone-pass", {}));
}

TEST(AgentRegistry, FallbackPromptListsRunnableAndAssignedSkills) {
    // A role of blanks counts as no role, so the prompt has no role sentence. The two basic tools
    // are there even without skills.
    const auto bare =
        AgentRegistry::fallbackGeneric("Wrenna", std::string("   "), std::nullopt, {}, {});
    EXPECT_EQ(bare.systemPrompt,
              "You are Wrenna, an AI agent inside a Velnor workspace channel. Answer concisely and "
              "accurately. Use tools only if they are provided.");
    EXPECT_EQ(bare.subDescription, "A workspace assistant that answers helpfully in this channel.");
    EXPECT_EQ(bare.toolNames, (std::set<std::string>{"read_channel", "post_message"}));

    // The skill list covers the edge cases: the repeated "catch-me-up" is listed once, the unknown
    // "nope" is dropped, and "tone-pass", which has no tool, moves to the assigned skills. Two of
    // the runnable skills share read_channel, so the tool set grows only by web_search. The
    // drive.read grant adds no tool but is still kept among the capabilities.
    const auto full = AgentRegistry::fallbackGeneric(
        "Dario", std::string(" Backend engineer "), std::string("Builds the endpoints"),
        {"catch-me-up", "lead-enrich", "catch-me-up", "nope", "summarize-channel", "tone-pass"},
        {"search.web", "drive.read"});
    EXPECT_EQ(
        full.systemPrompt,
        "You are Dario, an AI agent inside a Velnor workspace channel. Your role here: Backend "
        "engineer. Your charter — what people hand you: Builds the endpoints Skills you can run "
        "here, and the tool each one calls: Catch Me Up (read_channel), Lead Enrich (web_search), "
        "Channel Recap (read_channel). Skills this workspace assigns you: Tone Pass. These "
        "describe "
        "what you are expected to be good at — they are not tools you can call. Answer concisely "
        "and accurately. Use tools only if they are provided.");
    EXPECT_EQ(full.toolNames,
              (std::set<std::string>{"read_channel", "post_message", "web_search"}));
    EXPECT_EQ(full.grantedCapabilities, (std::set<std::string>{"search.web", "drive.read"}));
    EXPECT_TRUE(full.handoffTargets.empty());
}

// A roster agent's definition is its own: not the coordinator's kind, and the same id on every
// call, so runs, tool calls and audit records of one agent stay attributed to it.
TEST(AgentRegistry, FallbackDefinitionsHaveTheirOwnKindAndAStableRosterId) {
    const auto first = AgentRegistry::fallbackGeneric("Dario", std::string("Backend engineer"),
                                                      std::nullopt, {}, {});
    const auto second = AgentRegistry::fallbackGeneric("Dario", std::string("Backend engineer"),
                                                       std::nullopt, {}, {});
    EXPECT_EQ(first.kind, AgentKind::roster);
    EXPECT_NE(first.kind, AgentKind::velnor);
    EXPECT_EQ(first.id, second.id);
    EXPECT_EQ(first, second);
    // The ID is the one the organization catalog gives for the same name, so both sides refer to
    // one agent.
    EXPECT_EQ(first.id, AgentOrgCatalog::memberID("Dario"));
    EXPECT_NE(AgentRegistry::fallbackGeneric("Imani", std::nullopt, std::nullopt, {}, {}).id,
              first.id);
}

}  // namespace
}  // namespace velnor
