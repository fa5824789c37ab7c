/*
 * Checks the command that assigns a skill to an agent or takes it away. Command::make validates
 * its input and throws a refusal, or returns a command that holds the ids, the expected revision
 * and the idempotency key. After a revision conflict, afterConflict derives a new command from the
 * old one with another revision and key. The remaining checks cover generated keys, which outcomes
 * allow a retry with the same key, the wording, and that the hash takes in the fields.
 */
#include "core/services/skills/skill_assignment_command.h"

#include <gtest/gtest.h>

#include "tests/support/value_hashing.h"

namespace velnor {
namespace {

using Command = SkillAssignmentCommand;
using Refusal = SkillAssignmentCommandRefusal;
using Outcome = SkillAssignmentCommandOutcome;

// Must stay above kAgent, which copies it. Constants in one source file are initialised in the
// order they are written.
const TenantID<WorkspaceScope> kMounted(Uuid::random());
// Belongs to the mounted workspace, so it passes the tenant check unless a test changes its
// workspace.
const SkillAssignmentAgentChoice kAgent{kMounted, AgentInstallationID(Uuid::random()), "Nova",
                                        std::nullopt};

// Turns the thrown refusal into a value that can be compared. An empty result means the command
// was made, and another kind of exception would escape and fail the test.
std::optional<Refusal::Kind> refusal(const SkillAssignmentAgentChoice& agent, std::int64_t revision,
                                     std::string key) {
    try {
        Command::make(Command::Operation::assign, kMounted, agent,
                      *SkillLibraryProjection::entry("find-time"), revision, std::move(key));
        return std::nullopt;
    } catch (const Refusal& error) {
        return error.kind();
    }
}

TEST(SkillAssignmentCommand, ChecksComeInOrderAndTheKeyIsKeptAsGiven) {
    // Each of the next calls breaks one rule fewer, which exposes the order of the checks. The
    // first breaks three and reports the tenant, the second breaks two and reports the key, the
    // third is left with the revision.
    auto stranger = kAgent;
    stranger.workspaceID = TenantID<WorkspaceScope>(Uuid::random());
    EXPECT_EQ(refusal(stranger, -1, " "), Refusal::Kind::crossTenantSubject);
    EXPECT_EQ(refusal(kAgent, -1, " \n"), Refusal::Kind::emptyIdempotencyKey);
    EXPECT_EQ(refusal(kAgent, -1, "k"), Refusal::Kind::negativeExpectedRevision);
    // Zero is the lowest revision that make accepts.
    EXPECT_EQ(refusal(kAgent, 0, "k"), std::nullopt);
    EXPECT_EQ(Refusal::rawValue(Refusal::Kind::crossTenantSubject), "cross_tenant_subject");
    // The raw value is all a refusal says, logged or shown.
    for (const auto kind : {Refusal::Kind::crossTenantSubject, Refusal::Kind::emptyIdempotencyKey,
                            Refusal::Kind::negativeExpectedRevision}) {
        const Refusal refused(kind);
        EXPECT_EQ(refused.userMessage(), Refusal::rawValue(kind));
        EXPECT_EQ(std::string_view(refused.what()), Refusal::rawValue(kind));
        EXPECT_EQ(refused.code(), Refusal::rawValue(kind));
    }

    const auto command = Command::make(Command::Operation::assign, kMounted, kAgent,
                                       *SkillLibraryProjection::entry("find-time"), 3, "  key  ");
    EXPECT_EQ(command.skillID.rawValue(), "find-time");
    EXPECT_EQ(command.version.rawValue(), "1.0.0");
    // A key made of white space alone is refused, but spaces around a real key are kept, so keys
    // that differ only in spaces remain different.
    EXPECT_EQ(command.idempotencyKey, "  key  ");
    EXPECT_EQ(command.agentInstallationID, kAgent.agentInstallationID);

    const auto retried = command.afterConflict(7, "new");
    EXPECT_EQ(retried.expectedRevision, 7);
    EXPECT_EQ(retried.idempotencyKey, "new");
    // Putting back revision 3 and the first key gives a command equal to the original, so
    // afterConflict changes nothing else.
    EXPECT_EQ(retried.afterConflict(3, "  key  "), command);
    // The revision is taken over as given. Make would refuse -4, while afterConflict carries it
    // into the new command.
    EXPECT_EQ(command.afterConflict(-4, "").expectedRevision, -4);
}

TEST(SkillAssignmentCommand, KeysOutcomesAndCopy) {
    const auto a = Command::newIdempotencyKey();
    const auto b = Command::newIdempotencyKey();
    EXPECT_NE(a, b);
    // Has to hold before the loop, which reads positions up to 23.
    ASSERT_EQ(a.size(), 36u);
    for (const auto position : {8u, 13u, 18u, 23u})
        EXPECT_EQ(a[position], '-');
    // Parsing the key and printing it again must give the same text, so it is a UUID in the form
    // that uuidString writes, letter case included.
    EXPECT_EQ(a, Uuid::parse(a)->uuidString());

    const auto at = timestampFromMillis(1);
    // Five outcomes after which the same key may not be sent again. Unavailable, checked next, is
    // the one here that allows it.
    for (const auto& outcome :
         {Outcome{Outcome::Applied{1, at}}, Outcome{Outcome::AlreadyApplied{1, at}},
          Outcome{Outcome::CasConflict{2, at}},
          Outcome{Outcome::Denied{{DenialReason::Code::insufficientRole, std::nullopt}}},
          Outcome{Outcome::CancelledByTenantSwitch{}}})
        EXPECT_FALSE(outcome.mayRetryWithSameKey());
    EXPECT_TRUE(
        (Outcome{Outcome::Unavailable{AvailabilityReason::notLaunched}}.mayRetryWithSameKey()));

    // With no role set the label is the bare name. A role is added after a comma.
    EXPECT_EQ(kAgent.accessibilityLabel(), "Nova");
    auto withRole = kAgent;
    withRole.roleContextSnapshot = "Research lead";
    EXPECT_EQ(withRole.accessibilityLabel(), "Nova, Research lead");
    // The shared extension copy carries the assignment sentence too.
    EXPECT_EQ(ExtensionCopy::assignmentDoesNotGrant,
              "Assigning a skill to an agent grants no tool access, connects no account, and "
              "does not make the skill runnable.");
    EXPECT_EQ(Command::effectSentence(Command::Operation::assign),
              ExtensionCopy::assignmentDoesNotGrant);
    // Each operation is an extension control the control policy can judge.
    EXPECT_EQ(Command::control(Command::Operation::assign), ExtensionControl::assign);
    EXPECT_EQ(Command::control(Command::Operation::unassign), ExtensionControl::unassign);
}

TEST(SkillAssignmentCommand, AgentChoicesAndCommandsHashEveryField) {
    using testing::expectEveryFieldHashed;
    // Copies kAgent, applies one edit and returns the copy, so a variant differs from the base in
    // the edited field alone. The parameter is auto because each lambda passed in has its own
    // type.
    const auto choice = [](auto edit) {
        auto changed = kAgent;
        edit(changed);
        return changed;
    };
    expectEveryFieldHashed<SkillAssignmentAgentChoice>(
        kAgent,
        {{"workspaceID",
          choice([](auto& c) { c.workspaceID = TenantID<WorkspaceScope>(Uuid::random()); })},
         {"agentInstallationID",
          choice([](auto& c) { c.agentInstallationID = AgentInstallationID(Uuid::random()); })},
         {"displayNameSnapshot", choice([](auto& c) { c.displayNameSnapshot = "Nova 2"; })},
         {"roleContextSnapshot", choice([](auto& c) { c.roleContextSnapshot = ""; })}});

    // The base values must differ from the edits below, for example revision 3 against 4 and "key"
    // against "key2". An edit that changed nothing would prove nothing about the hash.
    const auto command = Command::make(Command::Operation::assign, kMounted, kAgent,
                                       *SkillLibraryProjection::entry("find-time"), 3, "key");
    // Does for the command what choice does for the agent. Fields are edited directly, so make's
    // checks do not run on the variants.
    const auto with = [&](auto edit) {
        auto changed = command;
        edit(changed);
        return changed;
    };
    // The label beside each variant names the field that was edited. A new field in the command
    // needs a row of its own here to be covered.
    expectEveryFieldHashed<Command>(
        command, {{"operation", with([](auto& c) { c.operation = Command::Operation::unassign; })},
                  {"workspaceID",
                   with([](auto& c) { c.workspaceID = TenantID<WorkspaceScope>(Uuid::random()); })},
                  {"agentInstallationID", with([](auto& c) {
                       c.agentInstallationID = AgentInstallationID(Uuid::random());
                   })},
                  {"skillID", with([](auto& c) { c.skillID = *SkillID::parse("event-brief"); })},
                  {"version", with([](auto& c) { c.version = *SemanticVersion::parse("1.0.1"); })},
                  {"expectedRevision", with([](auto& c) { c.expectedRevision = 4; })},
                  {"idempotencyKey", with([](auto& c) { c.idempotencyKey = "key2"; })}});
}

}  // namespace
}  // namespace velnor
