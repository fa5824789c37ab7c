/*
 * Checks the rules for asking an agent to answer again: which message may be retried, who answers
 * it, when a retry unlocks and which notice a runtime state yields. Four tests feed hand-made
 * values to the functions of agent_run_retry and need no store. The two on the RespondAgain
 * fixture drive a real store; where a reply is expected, the test runs the executor until the
 * pending flag clears and reads the messages after that.
 */
#include "core/stores/workspace/agent_run_retry_policy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/agents/chief_of_staff_identity.h"
#include "core/stores/workspace/workspace_store.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using K = WorkspaceMessage::Kind;
using Style = WorkspaceMember::AvatarStyle;

WorkspaceMember person(const char* name, Style style) {
    return {Uuid::random(), name, "", style};
}

// Two calls with the same name give two members with different ids, so a test that needs the same
// agent twice has to keep the value.
WorkspaceMember agent(const char* name) {
    WorkspaceMember member{Uuid::random(), name, "Agent"};
    member.isAgent = true;
    return member;
}

WorkspaceMessage message(K kind, std::optional<WorkspaceMember> author, std::string text,
                         bool seeded = false) {
    WorkspaceMessage m;
    m.id = Uuid::random();
    m.kind = kind;
    m.author = std::move(author);
    m.text = std::move(text);
    m.isSeeded = seeded;
    return m;
}

TEST(AgentRunRetry, OnlyTheSignedInPersonsLastRequestIsATarget) {
    const auto me = person("Me", Style::currentUser);
    struct Case {
        const char* name;
        WorkspaceMessage last;
        bool isTarget;
    };
    // Without an author the kind decides: a prompt counts as the person's own request, a plain
    // message does not. The blank row shows that whitespace alone is no request either.
    const std::vector<Case> cases = {
        {"own message", message(K::message, me, "plan it"), true},
        {"prompt without author", message(K::prompt, std::nullopt, "plan it"), true},
        {"agent's message", message(K::message, agent("Scout"), "done"), false},
        {"system message", message(K::system, std::nullopt, "renamed"), false},
        {"seeded", message(K::message, me, "plan it", true), false},
        {"another person", message(K::message, person("Bo", Style::blue), "hi"), false},
        {"message without author", message(K::message, std::nullopt, "hi"), false},
        {"blank", message(K::message, me, " \n\t "), false},
    };
    for (const auto& c : cases) {
        // The earlier message would qualify by itself, so a null result shows that the lookup
        // stops at the last entry instead of falling back to an older request.
        const std::vector<WorkspaceMessage> list = {message(K::message, me, "earlier"), c.last};
        EXPECT_EQ(agent_run_retry::retryTarget(list) != nullptr, c.isTarget) << c.name;
    }
    EXPECT_EQ(agent_run_retry::retryTarget({}), nullptr);
}

TEST(AgentRunRetry, TheCoordinatorAnswersByIdentityNotByName) {
    const auto impostor = agent("Soline");
    const auto scout = agent("Scout");
    const auto coordinator = agent("Renamed coordinator");
    const auto me = person("Me", Style::currentUser);
    // The coordinator stands last and under another name, so neither position nor name could pick
    // it; the id does.
    EXPECT_EQ(agent_run_retry::responder({me, impostor, scout, coordinator}, coordinator.id),
              coordinator);
    EXPECT_EQ(agent_run_retry::responder({me, scout, impostor}, coordinator.id), scout)
        << "without the coordinator: the first agent, not the one carrying its name";
    EXPECT_EQ(agent_run_retry::responder({me}, coordinator.id), std::nullopt);
}

TEST(AgentRunRetry, ARetryUnlocksAtItsEarliestTime) {
    const Timestamp now = Timestamp{} + 1000s;
    // No descriptor means no retry at all, whereas a descriptor without a time is open at once.
    EXPECT_FALSE(agent_run_retry::isUnlocked(std::nullopt, now));
    EXPECT_TRUE(agent_run_retry::isUnlocked(RetryDescriptor{1, std::nullopt}, now));
    // The bound is inclusive: with now at 1000 s the retry opens at 1010 s, so it is still locked
    // at 1009 s and unlocked at exactly 1010 s.
    const RetryDescriptor later{1, now + 10s};
    EXPECT_FALSE(agent_run_retry::isUnlocked(later, now + 9s));
    EXPECT_TRUE(agent_run_retry::isUnlocked(later, now + 10s));
}

TEST(AgentRunRetry, TheRuntimeNoticeFollowsTheStateAndHidesARetriedFailure) {
    using State = FeatureState<AgentRuntimeStatus>;
    const UserFacingError error{"provider", "The provider timed out.", "F00D", true};
    EXPECT_EQ(agent_run_retry::runtimeNotice(State::loading(), {}, true), std::nullopt);
    // A degraded state without a reason text has nothing to show; the same state with one, below,
    // gives a notice.
    EXPECT_EQ(agent_run_retry::runtimeNotice(
                  State::degraded(AgentRuntimeStatus{"p", false, std::nullopt}, {}, {}), {}, true),
              std::nullopt);
    const auto budget = agent_run_retry::runtimeNotice(
        State::degraded(AgentRuntimeStatus{"p", false, "Out of budget."}, {}, {}), {}, true);
    ASSERT_TRUE(budget);
    EXPECT_EQ(budget->title, "The agent run stopped early");
    const auto unavailable = agent_run_retry::runtimeNotice(
        State::unavailable(AvailabilityReason::providerNotConfigured), {}, false);
    ASSERT_TRUE(unavailable);
    EXPECT_EQ(unavailable->title, "Agents \u2014 Not connected");
    EXPECT_EQ(unavailable->message, "Connect the provider before using this.");

    const auto failed = State::failed(error, RetryDescriptor{1, std::nullopt});
    ASSERT_TRUE(agent_run_retry::runtimeNotice(failed, {}, true));
    // The flag decides about the action, not about the notice: with false the failure is still
    // reported, just without a button to press.
    EXPECT_TRUE(agent_run_retry::runtimeNotice(failed, {}, true)->showsAction());
    EXPECT_FALSE(agent_run_retry::runtimeNotice(failed, {}, false)->showsAction());
    // The code matches the one in the error above, which marks this failure as already retried and
    // suppresses its notice.
    EXPECT_EQ(agent_run_retry::runtimeNotice(failed, {"F00D"}, true), std::nullopt);
}

// A provider that answers every request at once with the same text.
class EchoRoad final : public AgentReplyRoad {
  public:
    bool hasModelProvider() const override { return true; }
    void respond(const AgentReplyRequest& request, AgentReplyWriter& writer,
                 std::stop_token) override {
        // The whole reply is written before the call returns, so there is no wait that the stop
        // token could cut short. The prefix tells the reply from the request it repeats.
        writer.append("Again: " + request.message.text);
    }
};

struct RespondAgain : testing_workspace::WorkspaceStoreFixture {};

TEST_F(RespondAgain, TheResponderAnswersTheTargetOnceMoreThroughTheProvider) {
    const auto store = makeAnsweringStore(std::make_shared<EchoRoad>());
    ASSERT_TRUE(store->hasAgentReplyProvider());
    const auto channel = *store->selectedChannelID();
    const auto sent = store->sendMessage("plan the launch");
    ASSERT_TRUE(sent);
    // Sending already starts a first reply. It has to be finished before the count is taken, or
    // its message would be mistaken for the result of the retry.
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channel); }));
    const auto count = store->messages(channel).size();
    const auto responder =
        agent_run_retry::responder(store->members(), ChiefOfStaffIdentity::stableID());
    ASSERT_TRUE(responder);

    ASSERT_TRUE(store->respondAgain(sent->id, *responder, channel));
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channel); }));
    // One more message, not two: the retry adds the answer and does not post the request again.
    ASSERT_EQ(store->messages(channel).size(), count + 1);
    // The text comes from the target, not from the latest message; echoing the first reply would
    // give "Again: Again: plan the launch".
    EXPECT_EQ(store->messages(channel).back().text, "Again: plan the launch");
    EXPECT_EQ(store->messages(channel).back().author->id, responder->id);

    EXPECT_FALSE(store->respondAgain(Uuid::random(), *responder, channel)) << "unknown message";
}

TEST_F(RespondAgain, NothingStartsWithoutAProvider) {
    const auto store = makeAnsweringStore(AgentReplyRoad::none());
    EXPECT_FALSE(store->hasAgentReplyProvider());
    const auto channel = *store->selectedChannelID();
    const auto& list = store->messages(channel);
    ASSERT_FALSE(list.empty());
    EXPECT_FALSE(store->respondAgain(list.back().id, agent("Scout"), channel));
    // A refused call must not leave the channel marked as pending, since no reply would come to
    // clear it.
    EXPECT_FALSE(store->isReplyPending(channel));
}

}  // namespace
}  // namespace velnor
