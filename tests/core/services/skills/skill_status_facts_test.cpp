/*
 * Checks the five status facts of a skill and the sentences made from them. A set of facts yields
 * statements in a fixed order, and each statement pairs a kind of fact with a value and words it
 * for display or for accessibility. The values keep unavailable, forbidden and not yet answered
 * apart from a confirmed no, and the wording must keep that difference.
 */
#include "core/services/skills/skill_status_facts.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using Value = SkillStatusFactValue;
using Reason = SkillFactUnavailableReason;
const auto kAt = timestampFromMillis(1'700'000'000'000);

TEST(SkillStatusFacts, ABuiltInSkillTodayIsBuiltInAndOtherwiseUnavailable) {
    const auto facts = SkillStatusFacts::systemSkillToday(kAt);
    std::vector<std::string> values;
    for (const auto& statement : facts.statements())
        values.push_back(statement.value.statementValue());
    // The bytes E2 80 94 are an em dash in UTF-8.
    const std::string dash = "Unavailable \xE2\x80\x94 ";
    EXPECT_EQ(values,
              (std::vector<std::string>{
                  "Built in", dash + "No installation record", dash + "No assignment record",
                  dash + "No authorization source", dash + "Not checked by the server"}));
    const auto installation = facts.statements()[1];
    const std::string explanation(
        Reason::of(Reason::Kind::noInstallationRecordForSystemSkill).explanation());
    // Pins the length in bytes, so a change to the sentence is noticed here; the next check takes
    // its text from the same source and would pass with any wording.
    EXPECT_EQ(explanation.size(), 138u);
    EXPECT_EQ(installation.accessibilityText(), "Installation, unavailable. " + explanation);
    EXPECT_EQ(facts.statements()[0].text(), "Catalog membership: Built in");
    // Membership is live at the time passed in and has no revision.
    EXPECT_EQ(facts.catalogMembership.freshness(), Freshness::live(kAt, std::nullopt));
}

TEST(SkillStatusFacts, StatementsNeverTurnTheUnknownIntoANo) {
    const auto statement = [](SkillStatusFactKind kind, Value value) {
        return SkillStatusStatement{kind, std::move(value)}.accessibilityText();
    };
    EXPECT_EQ(statement(SkillStatusFactKind::assignment,
                        Value{Value::Confirmed{Freshness::cached(kAt, 1)}}),
              "Assignment, Yes. This is saved data.");
    // Cached data adds a sentence about being saved, but fixture data is worded like a plain yes.
    EXPECT_EQ(statement(SkillStatusFactKind::assignment,
                        Value{Value::Confirmed{Freshness::fixture(kAt)}}),
              "Assignment, Yes.");
    // A refusal is worded as lack of access with a way forward, not as the authorization being
    // absent.
    EXPECT_EQ(
        statement(SkillStatusFactKind::authorization,
                  Value{Value::Forbidden{{DenialReason::Code::membershipRevoked, std::nullopt}}}),
        "Authorization, no access. Ask a workspace owner to restore your access.");
    EXPECT_EQ(statement(SkillStatusFactKind::readiness, Value{Value::NotYetAnswered{}}),
              "Readiness, not checked yet. Velnor has not asked the server's readiness check.");

    const Value notConnected{
        Value::Unavailable{Reason::of(AvailabilityReason::providerNotConfigured)}};
    EXPECT_EQ(notConnected.statementValue(), "Unavailable \xE2\x80\x94 Not connected");
    EXPECT_EQ(std::get<Value::Unavailable>(notConnected.value).reason.explanation(),
              "Connect the provider before using this.");

    // A confirmed absence is a real no, in contrast to the three values in the loop below, which
    // are neither negative nor authoritative.
    EXPECT_TRUE(
        (Value{Value::ConfirmedAbsent{Freshness::live(kAt, std::nullopt)}}.isNegativeClaim()));
    for (const auto& value :
         {notConnected, Value{Value::NotYetAnswered{}},
          Value{Value::Forbidden{{DenialReason::Code::notAMember, std::nullopt}}}}) {
        EXPECT_FALSE(value.isNegativeClaim());
        EXPECT_FALSE(value.isAuthoritative());
    }
}

}  // namespace
}  // namespace velnor
