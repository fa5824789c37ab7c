/*
 * Checks which numbers and raw names the agent-memory domain types accept, what a refusal says,
 * how values order and hash, and how byte and calendar ceilings are counted. The JSON tests parse
 * one array, split it with elements() and pass single items to a decoder; descriptionOf() folds
 * the result into a string, so one comparison covers the kind of exception and its text. Rules
 * about construction and hashability are held by static_assert and break the build, not a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "core/platform/json/iso8601.h"
#include "core/platform/json/json_support.h"
#include "core/services/agent_memory/agent_memory_domain.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;

Timestamp at(const char* iso) {
    return *iso8601::parse(iso);
}

// Copies the items out in document order, so values[2] is the third item of the literal. Callers
// keep the document in a local for as long as they use the result.
std::vector<JsonValue> elements(const JsonDocument& document) {
    std::vector<JsonValue> out;
    for (const JsonValue value : document.root())
        out.push_back(value);
    return out;
}

// Gives the bare description for an AgentMemoryDecodingError, the detail behind an "ordinary: "
// prefix for a DecodingError, and "decoded" when nothing is thrown. The prefix keeps a plain type
// error from passing for a domain refusal.
template <typename F>
std::string descriptionOf(F&& decode) {
    try {
        decode();
    } catch (const AgentMemoryDecodingError& e) {
        return e.description();
    } catch (const DecodingError& e) {
        return "ordinary: " + e.detail();
    }
    return "decoded";
}

TEST(AgentMemoryDomain, CountersStartAtOne) {
    EXPECT_EQ(AgentMemoryRevision::make(1)->value(), 1);
    EXPECT_FALSE(AgentMemoryRevision::make(0));
    EXPECT_FALSE(AgentMemoryDeletionGeneration::make(-5));
    EXPECT_LT(*AgentMemoryRevision::make(2), *AgentMemoryRevision::make(3));

    const auto doc = JsonDocument::parse("[0, 1, -5, 1.0]");
    const auto values = elements(doc);
    EXPECT_EQ(
        descriptionOf([&] { decodeAgentMemoryCounter<AgentMemoryRevisionTag>(values[0], "r"); }),
        "Agent memory revisions start at 1.");
    EXPECT_EQ(descriptionOf([&] {
                  decodeAgentMemoryCounter<AgentMemoryDeletionGenerationTag>(values[2], "g");
              }),
              "Deletion generations start at 1.");
    EXPECT_EQ(decodeAgentMemoryCounter<AgentMemoryRevisionTag>(values[1], "r").value(), 1);
    // 1.0 equals 1 in value but is not spelled as an integer, so it is refused as a type error and
    // not by the start-at-1 rule.
    EXPECT_EQ(
        descriptionOf([&] { decodeAgentMemoryCounter<AgentMemoryRevisionTag>(values[3], "r"); }),
        "ordinary: r: expected an integer");
}

// The counters and the confidence are built only through their own failable initialisers and
// `confirmed`: no default value, no second road that takes either form.
template <typename T>
concept BuiltFromAnyNumber = requires { T::make(0.5); };
// The concept asks only whether T::make(0.5) compiles. AgentMemoryConfidence has candidate() and
// confirmed() instead, so a caller must say which form is meant.
static_assert(!std::is_default_constructible_v<AgentMemoryRevision> &&
              !std::is_default_constructible_v<AgentMemoryDeletionGeneration> &&
              !BuiltFromAnyNumber<AgentMemoryConfidence>);

TEST(AgentMemoryDomain, ConfidenceIsConfirmedOrACandidate) {
    EXPECT_EQ(AgentMemoryConfidence::candidate(0.5)->value(), 0.5);
    // Both ends are excluded; 1.0 comes from confirmed(). NaN needs its own case because it
    // compares false with both bounds, so a check written as value <= 0 || value >= 1 would let it
    // through.
    for (double refused : {0.0, 1.0, 1.2, -0.1, std::nan("")})
        EXPECT_FALSE(AgentMemoryConfidence::candidate(refused)) << refused;
    EXPECT_TRUE(AgentMemoryConfidence::confirmed().isActivationEligible());

    const auto doc = JsonDocument::parse("[1.0, 1, 0.0, 1.0000001, 0.25, -3]");
    const auto v = elements(doc);
    // Unlike the counters, confidence takes both spellings, 1.0 and 1, as confirmed.
    EXPECT_TRUE(decodeAgentMemoryConfidence(v[0], "c").isActivationEligible());
    EXPECT_TRUE(decodeAgentMemoryConfidence(v[1], "c").isActivationEligible());
    EXPECT_EQ(decodeAgentMemoryConfidence(v[4], "c").value(), 0.25);
    // Items 2, 3 and 5 are 0.0, 1.0000001 and -3; a value just above 1 is not rounded down to
    // confirmed.
    for (int i : {2, 3, 5})
        EXPECT_EQ(descriptionOf(
                      [&] { decodeAgentMemoryConfidence(v[static_cast<std::size_t>(i)], "c"); }),
                  "Confidence must be 1.0 or a candidate value in (0, 1).");
}

// A std::hash without an enabled specialisation is not default constructible, so this shows that
// the listed types can be hashed.
static_assert(std::is_default_constructible_v<std::hash<AgentMemoryRevision>> &&
              std::is_default_constructible_v<std::hash<AgentMemoryDeletionGeneration>> &&
              std::is_default_constructible_v<std::hash<AgentMemoryConfidence>> &&
              std::is_default_constructible_v<std::hash<AgentMemoryProvenance>> &&
              std::is_default_constructible_v<std::hash<AgentMemoryRecord>> &&
              std::is_default_constructible_v<std::hash<AgentMemoryCandidate>> &&
              std::is_default_constructible_v<std::hash<AgentMemoryTombstone>> &&
              std::is_default_constructible_v<std::hash<AgentMemoryConsentRecord>>);

TEST(AgentMemoryDomain, ConfidenceOrdersAndValuesHashByContent) {
    const auto low = *AgentMemoryConfidence::candidate(0.25);
    const auto high = *AgentMemoryConfidence::candidate(0.5);
    EXPECT_TRUE(low < high && low <= high && high > low && high >= low && low <= low);
    EXPECT_TRUE(AgentMemoryConfidence::confirmed() > high);
    EXPECT_FALSE(low > high || low >= high);

    AgentMemoryRecord record;
    record.claim = "prefers tea";
    record.lastUsedAt = at("2024-03-05T07:08:09Z");
    AgentMemoryRecord same = record;
    EXPECT_EQ(std::hash<AgentMemoryRecord>{}(record), std::hash<AgentMemoryRecord>{}(same));
    // Each kind of field takes part: text, an enumeration by its raw value, a nested record, an
    // optional time, the confidence.
    std::vector<AgentMemoryRecord> changed(5, record);
    // Each copy departs from record in one field, so a hash that skipped that field would be
    // caught below. This rests on the defaults: if the default class were boundary, changed[1]
    // would equal record.
    changed[0].claim = "prefers coffee";
    changed[1].memoryClass = AgentMemoryClass::boundary;
    changed[2].provenance.sourceLabel = "chat";
    changed[3].lastUsedAt.reset();
    changed[4].confidence = high;
    std::unordered_set<AgentMemoryRecord> set{record, same};
    for (const auto& c : changed) {
        EXPECT_NE(std::hash<AgentMemoryRecord>{}(c), std::hash<AgentMemoryRecord>{}(record));
        set.insert(c);
    }
    // record and same collapse into one entry, and the five changed copies add one each.
    EXPECT_EQ(set.size(), 6u);

    AgentMemoryTombstone tombstone;
    AgentMemoryTombstone later = tombstone;
    later.deletionGeneration = *AgentMemoryDeletionGeneration::make(2);
    EXPECT_NE(std::hash<AgentMemoryTombstone>{}(tombstone),
              std::hash<AgentMemoryTombstone>{}(later));
    AgentMemoryConsentRecord consent;
    AgentMemoryConsentRecord withdrawn = consent;
    withdrawn.withdrawnAt = at("2024-03-05T07:08:09Z");
    EXPECT_NE(std::hash<AgentMemoryConsentRecord>{}(consent),
              std::hash<AgentMemoryConsentRecord>{}(withdrawn));
}

TEST(AgentMemoryDomain, EnumerationsDecodeTheirExactRawValues) {
    // Miscased twins follow their valid names at 1, 6 and 8, item 3 is unknown, and item 10 is a
    // wrong name for a ceiling. The checks below go by index, so new items belong at the end.
    const auto doc = JsonDocument::parse(
        R"(["workspace_context","Workspace_context","user_saved","x","avoid_repeated_question",)"
        R"("claim_mismatch","Claim_mismatch","expired","EXPIRED","record_bytes","bytes"])");
    const auto v = elements(doc);
    EXPECT_EQ(decodeAgentMemoryEnum<AgentMemoryClass>(v[0], "c"),
              AgentMemoryClass::workspaceContext);
    EXPECT_EQ(decodeAgentMemoryEnum<AgentMemorySource>(v[2], "s"), AgentMemorySource::userSaved);
    EXPECT_EQ(decodeAgentMemoryEnum<AgentMemoryPurpose>(v[4], "p"),
              AgentMemoryPurpose::avoidRepeatedQuestion);
    EXPECT_EQ(decodeAgentMemoryEnum<AgentMemoryRejectionReason>(v[5], "r"),
              AgentMemoryRejectionReason::claimMismatch);
    EXPECT_EQ(decodeAgentMemoryEnum<AgentMemoryDeletionReason>(v[7], "d"),
              AgentMemoryDeletionReason::expired);
    EXPECT_EQ(decodeAgentMemoryEnum<AgentMemoryQuotaCeiling>(v[9], "q"),
              AgentMemoryQuotaCeiling::recordBytes);

    // The lambdas capture v by reference and run in the loop below while v is alive; std::function
    // gives them one type for the table. Raw names are matched by exact case.
    const struct {
        std::function<void()> decode;
        const char* description;
    } refusals[] = {
        {[&] { decodeAgentMemoryEnum<AgentMemoryClass>(v[1], "c"); },
         "Unknown agent memory class; the enum is closed."},
        {[&] { decodeAgentMemoryEnum<AgentMemorySource>(v[3], "s"); },
         "Unknown agent memory source; the enum is closed."},
        {[&] { decodeAgentMemoryEnum<AgentMemoryPurpose>(v[3], "p"); },
         "Unknown agent memory purpose; the enum is closed."},
        {[&] { decodeAgentMemoryEnum<AgentMemoryRejectionReason>(v[6], "r"); },
         "Unknown agent memory rejection reason."},
        {[&] { decodeAgentMemoryEnum<AgentMemoryDeletionReason>(v[8], "d"); },
         "Unknown agent memory deletion reason."},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(descriptionOf(r.decode), r.description);
    EXPECT_NE(descriptionOf([&] { decodeAgentMemoryEnum<AgentMemoryQuotaCeiling>(v[10], "q"); }),
              "decoded");
    // Adding or removing a case fails here until the number is changed too.
    EXPECT_EQ(agentMemoryAllCases<AgentMemoryClass>().size(), 4u);
    EXPECT_EQ(agentMemoryAllCases<AgentMemoryRejectionReason>().size(), 12u);
    EXPECT_EQ(agentMemoryAllCases<AgentMemoryDeletionReason>().size(), 11u);
}

TEST(AgentMemoryDomain, RecordsDescribeThemselvesWithoutContent) {
    // These ids are random, while the audit text is compared whole, so a scope id in that text
    // would fail the test.
    const auto scope = AgentMemoryScopeKey{TenantID<WorkspaceScope>(Uuid::random()),
                                           TenantID<AgentInstallationScope>(Uuid::random()),
                                           TenantID<UserScope>(Uuid::random())};
    AgentMemoryRecord record;
    // Given in upper case and expected in lower case below, so the description prints a normalised
    // id.
    record.key = {scope, *TenantID<AgentMemoryScope>::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"),
                  *AgentMemoryRevision::make(3)};
    record.claim = "secret claim";
    record.memoryClass = AgentMemoryClass::workflowContext;
    EXPECT_EQ(record.auditDescription(),
              "memory e621e1f8-c36c-495a-93fc-0c247a3e6e5f rev 3 class workflow_context");

    AgentMemoryCandidate candidate;
    candidate.candidateID =
        *TenantID<AgentMemoryCandidateScope>::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5E");
    candidate.confidence = *AgentMemoryConfidence::candidate(0.9);
    // Being inert follows the confidence: 0.9 is a candidate value, and the same object stops
    // being inert once it holds confirmed().
    EXPECT_TRUE(candidate.isInert());
    EXPECT_EQ(candidate.auditDescription(),
              "candidate e621e1f8-c36c-495a-93fc-0c247a3e6e5e class preference");
    candidate.confidence = AgentMemoryConfidence::confirmed();
    EXPECT_FALSE(candidate.isInert());

    AgentMemoryTombstone tombstone;
    EXPECT_FALSE(tombstone.isPurgeComplete());
    tombstone.completedAt = at("2025-01-01T00:00:00Z");
    EXPECT_TRUE(tombstone.isPurgeComplete());
    AgentMemoryConsentRecord consent;
    EXPECT_TRUE(consent.isLive());
    consent.withdrawnAt = at("2025-01-01T00:00:00Z");
    EXPECT_FALSE(consent.isLive());

    EXPECT_EQ(std::hash<AgentMemoryKey>{}(record.key), std::hash<AgentMemoryKey>{}(record.key));
}

TEST(AgentMemoryDomain, ClaimFitsCountsUtf8Bytes) {
    EXPECT_TRUE(AgentMemoryQuota::claimFits(std::string(2048, 'a')));
    EXPECT_FALSE(AgentMemoryQuota::claimFits(std::string(2049, 'a')));
    // Only 683 characters, so a limit that counted characters instead of bytes would accept this
    // claim.
    std::string wide;
    for (int i = 0; i < 683; ++i)
        wide += "\u20AC";  // three bytes each: 2049
    EXPECT_FALSE(AgentMemoryQuota::claimFits(wide));
    EXPECT_TRUE(AgentMemoryQuota::claimFits(""));
}

// The ceilings count calendar days on the zone's wall clock, not 24-hour steps.
TEST(AgentMemoryDomain, ExpiryCeilingsFollowCalendarDaysAcrossDaylightSaving) {
    const auto berlin = *GregorianCalendar::inZone("Europe/Berlin");
    // 12:00 in Berlin on 2024-03-01 (CET); 90 calendar days later is 12:00 on 2024-05-30 (CEST),
    // which is one hour less than 90 x 24 hours.
    const Timestamp start = at("2024-03-01T11:00:00Z");
    const Timestamp ninetyDays = at("2024-05-30T10:00:00Z");
    using R = AgentMemoryRetention;
    // The accepted range is start < expiry <= ceiling: the start itself is refused and the 90-day
    // instant is taken.
    EXPECT_FALSE(R::activeExpiryIsWithinCeiling(start, start, berlin));
    EXPECT_TRUE(R::activeExpiryIsWithinCeiling(start, start + 1s, berlin));
    EXPECT_TRUE(R::activeExpiryIsWithinCeiling(start, ninetyDays, berlin));
    EXPECT_FALSE(R::activeExpiryIsWithinCeiling(start, ninetyDays + 1s, berlin));
    // 90 x 24 hours from start is 11:00 UTC on 30 May, an hour past the ceiling of 10:00 UTC.
    EXPECT_FALSE(R::activeExpiryIsWithinCeiling(start, start + 90 * 24h, berlin));

    const Timestamp created = at("2024-03-28T12:00:00Z");  // 13:00 CET
    // Seven calendar days later is 13:00 CEST on 4 April, which is 11:00 UTC. Counting 7 x 24
    // hours would give 12:00 UTC and let 11:00:01 on the next line pass.
    EXPECT_TRUE(R::candidateExpiryIsWithinCeiling(created, at("2024-04-04T11:00:00Z"), berlin));
    EXPECT_FALSE(R::candidateExpiryIsWithinCeiling(created, at("2024-04-04T11:00:01Z"), berlin));
    EXPECT_FALSE(R::candidateExpiryIsWithinCeiling(created, created + 8 * 24h, berlin));
}

TEST(AgentMemoryDomain, RolloutGatesAreAllUnmet) {
    // An assertion that stops the test, since front() and back() need a non-empty container.
    ASSERT_EQ(kUnmetAgentMemoryRolloutGates.size(), 12u);
    EXPECT_EQ(kUnmetAgentMemoryRolloutGates.front(), AgentMemoryRolloutGate::ownerPolicyApproval);
    EXPECT_EQ(kUnmetAgentMemoryRolloutGates.back(),
              AgentMemoryRolloutGate::ownerHostedAuthorization);
    EXPECT_EQ(enumName(AgentMemoryRolloutGate::internalCanary),
              "gate_11_internal_canary_with_kill_switches");
    EXPECT_EQ(requiredApproval(AgentMemoryRolloutGate::noResurrectionDrill),
              "An executed backup-restore deletion drill proving no resurrection.");
    for (const auto gate : kUnmetAgentMemoryRolloutGates)
        EXPECT_FALSE(requiredApproval(gate).empty());
    // The gates are read and shown, never stored or sent: no JSON form, unlike the closed
    // enumerations of a record.
    EXPECT_FALSE((std::is_constructible_v<Json, AgentMemoryRolloutGate>));
    EXPECT_FALSE(CodedEnum<AgentMemoryRolloutGate>);
    // Shows that Json does take a record's enumeration. The inner parentheses keep the comma
    // between template arguments from splitting the macro argument.
    EXPECT_TRUE((std::is_constructible_v<Json, AgentMemoryClass>));
}

}  // namespace
}  // namespace velnor
