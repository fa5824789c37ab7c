/*
 * Follows a readiness answer from its source to the words on a chip. A FeatureState or a
 * conversation availability becomes an answer with an authority, a chip joins that answer to a
 * kind, and the strip puts the chips in a fixed order. The tests also hold hashing in step with
 * equality and keep words about access and permission out of the text.
 */
#include "core/services/agents/agent_readiness_chip.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace velnor {
namespace {

using F = FeatureState<int>;
using Chip = AgentReadinessChip;
const Timestamp kAt = timestampFromMillis(1'700'000'000'000);

TEST(AgentReadinessChipTest, FeatureStatesMapToReadinessWordsAndSpokenValues) {
    struct Case {
        const char* name;
        F state;
        const char* word;
        const char* spoken;
    };
    // Having a value is not enough to be ready: cached and degraded both carry 1 and still give
    // "Unknown", because the last answer may no longer hold. Empty and denied are real answers, so
    // they say "Not ready", while loading, offline and failed leave the question open and speak
    // the reason.
    const std::vector<Case> cases{
        {"live", F::ready(1, Freshness::live(kAt, 1)), "Ready", "Ready"},
        {"fixture", F::ready(1, Freshness::fixture(kAt)), "Ready", "Ready"},
        {"cached", F::ready(1, Freshness::cached(kAt, 1)), "Unknown",
         "Unknown. The last answer is out of date."},
        {"degraded", F::degraded(1, std::nullopt, std::nullopt), "Unknown",
         "Unknown. The last answer is out of date."},
        {"loading", F::loading(), "Unknown", "Unknown. Still checking."},
        {"offline", F::offline(std::nullopt, 0), "Unknown",
         "Unknown. Velnor could not be reached."},
        {"failed", F::failed({"c", "m", "id", true}, std::nullopt), "Unknown",
         "Unknown. The check did not complete."},
        {"empty", F::empty({"t", "m", kAt}), "Not ready", "Not ready"},
        {"denied", F::denied({DenialReason::Code::insufficientRole, {}}), "Not ready", "Not ready"},
        {"not launched", F::unavailable(AvailabilityReason::notLaunched), "Unknown",
         "Unknown. Not available yet. This part of Velnor isn't finished. Nothing is stored "
         "yet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = Chip::answer(c.state, AgentReadinessAuthority::agentRuntimeState);
        EXPECT_EQ(answer.authority, AgentReadinessAuthority::agentRuntimeState);
        // One kind serves all rows, as the word and the spoken value are expected to follow from
        // the state alone.
        Chip chip(Chip::Kind::runtime, answer);
        EXPECT_EQ(chip.state.word(), c.word);
        EXPECT_EQ(chip.accessibilityValue(), c.spoken);
        EXPECT_FALSE(chip.usesForbiddenVocabulary());
    }
}

TEST(AgentReadinessChipTest, StripKeepsTheFixedOrderAndSkipsMissingAnswers) {
    const AgentReadinessAnswer yes{AgentReadinessState::ready(true),
                                   AgentReadinessAuthority::connectorMount};
    // With no answers there is no strip at all, not a row of unknown chips.
    EXPECT_TRUE(Chip::strip({}, {}, {}, {}).empty());

    // This overload is given no authority; it names the conversation seam itself, as the check
    // below confirms.
    auto dm = Chip::answer(
        AgentConversationAvailability::ready(TenantID<AgentInstallationScope>(Uuid::random())));
    EXPECT_EQ(dm.state, AgentReadinessState::ready(true));
    EXPECT_EQ(dm.authority, AgentReadinessAuthority::agentConversationSeam);
    auto only = Chip::strip({}, {}, {}, dm);
    // Stops the test on a wrong size, since indexing past the end of the vector below would be
    // undefined.
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].kind, Chip::Kind::directMessage);
    EXPECT_EQ(only[0].label(), "Direct message");

    // The kind comes from the position of the argument and not from the answer. The same value is
    // passed twice and comes out as connectors from the second place and as direct message from
    // the fourth.
    auto some = Chip::strip(std::nullopt, yes, std::nullopt, yes);
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].kind, Chip::Kind::connectors);
    EXPECT_EQ(some[1].kind, Chip::Kind::directMessage);

    auto all = Chip::strip(yes, yes, yes, yes);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].label(), "Skill tools");
    // The order is label, word, spoken value. The last two are equal here because a ready answer
    // has no reason to add; an unknown one would be longer in the third string.
    EXPECT_EQ(all[0].renderedStrings(),
              (std::array<std::string, 3>{"Agent runtime", "Ready", "Ready"}));
}

// Equal values hash alike: a reason beside a kind other than unavailable counts for neither.
TEST(AgentReadinessChipTest, ReasonsStatesAnswersAndChipsHashAsTheyCompare) {
    using R = AgentReadinessUnknownReason;
    R pending = R::of(R::Kind::pending);
    R pendingWithReason = pending;
    pendingWithReason.reason = AvailabilityReason::workspacePolicy;
    // Equality is asserted first because equal hashes are only required of equal values. If a
    // later change made these two differ, the hash check below would no longer mean anything.
    ASSERT_EQ(pending, pendingWithReason);
    EXPECT_EQ(std::hash<R>{}(pending), std::hash<R>{}(pendingWithReason));
    // Four go in and three stay: the two pending ones collapse, while the two unavailable ones
    // remain apart, since for that kind the reason does count.
    std::unordered_set<R> reasons{pending, pendingWithReason,
                                  R::unavailable(AvailabilityReason::notLaunched),
                                  R::unavailable(AvailabilityReason::workspacePolicy)};
    EXPECT_EQ(reasons.size(), 3u);

    auto ready = AgentReadinessState::ready(true);
    auto readyWithReason = ready;
    // A leftover reason on a ready state must not affect equality or hash, otherwise the same
    // readiness could sit in a set twice.
    readyWithReason.unknownReason = R::of(R::Kind::offline);
    ASSERT_EQ(ready, readyWithReason);
    EXPECT_EQ(std::hash<AgentReadinessState>{}(ready),
              std::hash<AgentReadinessState>{}(readyWithReason));

    const AgentReadinessAnswer answer{ready, AgentReadinessAuthority::connectorMount};
    // The first two collapse although one carries the stray reason, which shows that the rule for
    // states also holds inside an answer. Changing true to false is a real difference, so two
    // remain.
    std::unordered_set<AgentReadinessAnswer> answers{
        answer,
        {readyWithReason, AgentReadinessAuthority::connectorMount},
        {AgentReadinessState::ready(false), AgentReadinessAuthority::connectorMount}};
    EXPECT_EQ(answers.size(), 2u);
    // The answer is identical in all three, so the second entry that survives is there because of
    // its kind.
    std::unordered_set<AgentReadinessChip> chips{
        AgentReadinessChip(AgentReadinessChip::Kind::connectors, answer),
        AgentReadinessChip(AgentReadinessChip::Kind::connectors, answer),
        AgentReadinessChip(AgentReadinessChip::Kind::runtime, answer)};
    EXPECT_EQ(chips.size(), 2u);
}

TEST(AgentReadinessChipTest, VocabularyGuardMatchesStemsInAnyCase) {
    auto unavailable = Chip::answer(
        AgentConversationAvailability::unavailable(AvailabilityReason::workspacePolicy));
    Chip chip(Chip::Kind::directMessage, unavailable);
    EXPECT_FALSE(chip.usesForbiddenVocabulary());
    EXPECT_EQ(chip.accessibilityValue(),
              "Unknown. Blocked by workspace policy. A workspace owner controls this setting.");
    // Capitals, endings and position in the sentence make no difference: "GRANTED" and "no grants"
    // are both caught. "Connectors" below shows that an ordinary label still passes.
    for (auto text : {"GRANTED to you", "Accessible", "Authorised", "no grants"})
        EXPECT_TRUE(Chip::mentionsForbiddenVocabulary(text)) << text;
    EXPECT_FALSE(Chip::mentionsForbiddenVocabulary("Connectors"));
    // The spoken value includes text that belongs to the availability reason, so rewording that
    // text elsewhere can bring in a forbidden stem. The message prints the full sentence to show
    // which one did.
    for (auto reason :
         {AvailabilityReason::notInPlan, AvailabilityReason::disabledByOperator,
          AvailabilityReason::providerNotConfigured, AvailabilityReason::clientUpgradeRequired}) {
        Chip c(Chip::Kind::runtime,
               {AgentReadinessState::unknown(AgentReadinessUnknownReason::unavailable(reason)),
                AgentReadinessAuthority::agentRuntimeState});
        EXPECT_FALSE(c.usesForbiddenVocabulary()) << c.accessibilityValue();
    }
}

}  // namespace
}  // namespace velnor
