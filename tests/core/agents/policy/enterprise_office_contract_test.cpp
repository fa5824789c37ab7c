/*
 * Pins how the enterprise office records are decoded from JSON, and the generated tables of states
 * and transitions. Valid documents go straight through Office::decode and are compared as whole
 * records. Rejected ones go through officeError, which turns the thrown office error into a value
 * to compare with the expected one. Several rejected documents break more than one rule, so the
 * error that comes back also fixes the order of the checks. Input that the office errors do not
 * describe must surface as the general DecodingError.
 */
#include "core/agents/policy/enterprise_office_contract.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using Office = EnterpriseOfficeDecoding;
using OfficeError = EnterpriseOfficeDecodingError;
using Tables = EnterpriseOfficeGeneratedTables;

// Eight characters is the lower bound: the string bounds test refuses a runId of 7 and accepts one
// of 8.
const std::string kId8 = "abcdefgh";
// Parentheses are needed here: with braces the string would hold two characters, the one with code
// 64 and a 'd', instead of 64 copies of 'd'.
const std::string kDigest(64, 'd');

// Adds the quotes but escapes nothing, so the text must not contain quotes or backslashes.
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Runs the reader and returns its office error, or fails the test.
template <typename T>
OfficeError officeError(const std::string& json) {
    try {
        Office::decode<T>(json);
        // ADD_FAILURE records the failure without leaving the function, so control goes on to the
        // return at the end.
        ADD_FAILURE() << "decoded: " << json;
    } catch (const OfficeError& e) {
        // Returned as a copy, because the caught exception object does not outlive its handler.
        return e;
    } catch (const DecodingError& e) {
        ADD_FAILURE() << "platform error " << e.detail() << " for " << json;
    }
    // Reached after a failure has been recorded, just to give the caller a value. A caller that
    // happens to expect mixedIdentity still fails, since the recorded failure stands.
    return OfficeError::mixedIdentity();
}

TEST(EnterpriseOfficeTablesTest, EnumerationsAndTransitions) {
    // Fixed counts make an added or dropped enumerator fail here, as a reminder that names and
    // transitions have to change with it.
    EXPECT_EQ(allCases<EnterpriseOfficeRunState>().size(), 19u);
    EXPECT_EQ(allCases<EnterpriseOfficeNodeState>().size(), 15u);
    EXPECT_EQ(allCases<EnterpriseOfficeEventType>().size(), 21u);
    // Lookup is by the exact wire name. Camel case, different capitals, or an underscore where the
    // name has a dot all give nullopt rather than a near match.
    EXPECT_EQ(enumFromName<EnterpriseOfficeRunState>("awaiting_scope"),
              EnterpriseOfficeRunState::awaitingScope);
    EXPECT_EQ(enumFromName<EnterpriseOfficeRunState>("timedOut"), std::nullopt);
    EXPECT_EQ(enumFromName<EnterpriseOfficeRunState>("Timed_Out"), std::nullopt);
    EXPECT_EQ(enumFromName<EnterpriseOfficeEventType>("run.state_changed"),
              EnterpriseOfficeEventType::runStateChanged);
    EXPECT_EQ(enumFromName<EnterpriseOfficeEventType>("run_state_changed"), std::nullopt);

    const auto& run = Tables::runTransitions();
    // If each key names a state, 11 keys for 19 run states leave 8 terminal ones, and 9 keys for
    // 15 node states leave 6, because a state must be one or the other.
    EXPECT_EQ(run.size(), 11u);
    EXPECT_EQ(Tables::nodeTransitions().size(), 9u);
    const auto allows = [](const Tables::Transitions& t, std::string_view from,
                           std::string_view to) {
        // Uses find rather than at, so a state with no entry, such as a terminal one, allows
        // nothing instead of throwing.
        const auto it = t.find(from);
        return it != t.end() &&
               std::find(it->second.begin(), it->second.end(), to) != it->second.end();
    };
    // A run reaches completed by way of synthesizing, not straight from executing, and a requested
    // cancellation cannot be undone by going back to executing.
    EXPECT_FALSE(allows(run, "executing", "completed"));
    EXPECT_TRUE(allows(run, "synthesizing", "completed"));
    EXPECT_TRUE(allows(run, "awaiting_scope", "planning"));
    EXPECT_FALSE(allows(run, "cancellation_requested", "executing"));
    // Vectors compare element by element, so the order of the targets is fixed here as well as
    // their names.
    EXPECT_EQ(Tables::nodeTransitions().at("proposed"),
              (std::vector<std::string>{"policy_check", "cancelled"}));
    EXPECT_TRUE(allows(Tables::nodeTransitions(), "running", "succeeded"));
    EXPECT_FALSE(run.contains("completed"));

    // Every state is a key or terminal, never both; every target is a state of its kind.
    const auto checkInvariants = [](const auto& states, const Tables::Transitions& transitions,
                                    const std::vector<std::string>& terminal) {
        // Collected as a set of names because the tables hold text, not enumerators.
        std::set<std::string> names;
        for (const auto state : states)
            names.insert(std::string(enumName(state)));
        for (const auto& name : names) {
            const bool isTerminal =
                std::find(terminal.begin(), terminal.end(), name) != terminal.end();
            // Unequal booleans mean exactly one is true: a state in both tables gives true and
            // true, a state in neither gives false and false, and both cases fail.
            EXPECT_NE(transitions.contains(name), isTerminal) << name;
        }
        for (const auto& [from, targets] : transitions)
            for (const auto& to : targets)
                EXPECT_TRUE(names.contains(to)) << from << " -> " << to;
    };
    checkInvariants(allCases<EnterpriseOfficeRunState>(), run, Tables::runTerminalStates());
    checkInvariants(allCases<EnterpriseOfficeNodeState>(), Tables::nodeTransitions(),
                    Tables::nodeTerminalStates());
    EXPECT_NE(std::find(Tables::runTerminalStates().begin(), Tables::runTerminalStates().end(),
                        "partial"),
              Tables::runTerminalStates().end());
}

// Each record is compared whole, so a value stored in the wrong field fails just as a lost one
// does.
TEST(EnterpriseOfficeDecodingTest, ValidRecords) {
    EXPECT_EQ(Office::decode<EnterpriseOfficeContractHeader>(
                  R"({"version":1,"id":"enterprise-agent-office"})"),
              (EnterpriseOfficeContractHeader{1, "enterprise-agent-office"}));
    // The key that is present picks the kind of identity: agentId gives a persistent agent, and
    // sponsorAgentId in the next case gives an intern principal.
    EXPECT_EQ(
        Office::decode<EnterpriseOfficeIdentity>(
            R"({"agentId":")" + kId8 + R"(","descriptorRevision":1,"digest":")" + kDigest + "\"}"),
        (EnterpriseOfficeIdentity{EnterpriseOfficePersistentAgent{kId8, 1, kDigest}}));
    EXPECT_EQ(Office::decode<EnterpriseOfficeIdentity>(
                  R"({"sponsorAgentId":")" + kId8 + R"(","taskId":")" + std::string(64, 't') +
                  R"(","materializedDigest":")" + kDigest + "\"}"),
              (EnterpriseOfficeIdentity{
                  EnterpriseOfficeInternPrincipal{kId8, std::string(64, 't'), kDigest}}));
    // Zero is an accepted amount in all four fields and equals a default envelope; the next test
    // shows that the refused values start at -1.
    EXPECT_EQ(Office::decode<EnterpriseOfficeBudgetEnvelope>(
                  R"({"turns":0,"tokens":0,"costUSD":0,"wallSeconds":0})"),
              EnterpriseOfficeBudgetEnvelope{});
    // An explicit null in an optional field reads as nullopt. The replay cursor below leaves its
    // optional field out altogether and gets the same result.
    EXPECT_EQ(Office::decode<EnterpriseOfficeReadinessProjection>(
                  R"({"projection":"not_routable","reasonCategory":null})"),
              (EnterpriseOfficeReadinessProjection{"not_routable", std::nullopt}));
    EXPECT_EQ(Office::decode<EnterpriseOfficeEventProjection>(
                  R"({"eventId":"event-001","workspaceId":"workspace","threadId":"thread-01",)"
                  R"("runId":"run-0001","nodeId":null,"sequence":1,"type":"run.state_changed"})"),
              (EnterpriseOfficeEventProjection{"event-001", "workspace", "thread-01", "run-0001",
                                               std::nullopt, 1,
                                               EnterpriseOfficeEventType::runStateChanged}));
    EXPECT_EQ(Office::decode<EnterpriseOfficeReplayCursor>(R"({"runId":"run-0001","sequence":3})"),
              (EnterpriseOfficeReplayCursor{"run-0001", 3, std::nullopt}));
    // An empty capability list is valid, so the count has an upper limit but no lower one.
    EXPECT_EQ(Office::decode<EnterpriseOfficeCapabilityRequest>(
                  R"({"capabilities":[],"dataCeiling":"pii","effectCeiling":"read"})"),
              (EnterpriseOfficeCapabilityRequest{{}, "pii", "read"}));
    EXPECT_EQ(Office::decode<EnterpriseOfficeThreadProjection>(
                  R"({"workspaceId":"workspace","kind":"ceo_private"})"),
              (EnterpriseOfficeThreadProjection{"workspace", "ceo_private"}));
    // A character made of several code points counts once: 8 flags are 8 characters.
    std::string flags;
    // Each flag is two code points of four bytes, so the text holds 16 code points and 64 bytes
    // for its 8 characters, and it must come back unchanged.
    for (int i = 0; i < 8; ++i)
        flags += "\U0001F1EB\U0001F1F7";
    EXPECT_EQ(
        Office::decode<EnterpriseOfficeReplayCursor>(R"({"runId":")" + flags + R"(","sequence":1})")
            .runId,
        flags);
}

TEST(EnterpriseOfficeDecodingTest, UnknownVersion) {
    // Each read is wrapped in a lambda so that it runs inside the loop below. The value is the
    // number the error must carry. In the first case the id is too short as well, yet version 2 is
    // what gets reported.
    const struct {
        std::function<OfficeError()> read;
        std::int64_t value;
    } cases[] = {
        {[] { return officeError<EnterpriseOfficeContractHeader>(R"({"version":2,"id":"x"})"); },
         2},
        {[] {
             // The digest is too short as well, but the revision is checked first. Revisions and
             // sequences start at 1, so 0 is refused.
             return officeError<EnterpriseOfficeIdentity>(
                 R"({"agentId":")" + kId8 + R"(","descriptorRevision":0,"digest":"x"})");
         },
         0},
        {[] {
             // Two amounts are negative and the error carries -1, from turns: the fields are
             // checked in turn and the first bad one ends the read.
             return officeError<EnterpriseOfficeBudgetEnvelope>(
                 R"({"turns":-1,"tokens":-5,"costUSD":0,"wallSeconds":0})");
         },
         -1},
        {[] {
             // The first three amounts pass, which shows that the check goes on to the last field.
             return officeError<EnterpriseOfficeBudgetEnvelope>(
                 R"({"turns":1,"tokens":2,"costUSD":3,"wallSeconds":-4})");
         },
         -4},
        {[] {
             // The type is too short too, so getting 0 back shows that the sequence is checked
             // before the type.
             return officeError<EnterpriseOfficeEventProjection>(
                 R"({"eventId":"event-001","workspaceId":"workspace","threadId":"thread-01",)"
                 R"("runId":"run-0001","sequence":0,"type":"x"})");
         },
         0},
        {[] {
             return officeError<EnterpriseOfficeReplayCursor>(
                 R"({"runId":"run-0001","sequence":0})");
         },
         0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(), OfficeError::unknownVersion(c.value));
}

TEST(EnterpriseOfficeDecodingTest, WrongContractIdAndStringBounds) {
    // This id has an acceptable length and fails on its content, so the error carries the text.
    // The id "short" in the table below fails on length instead, so length is checked before the
    // comparison.
    EXPECT_EQ(
        officeError<EnterpriseOfficeContractHeader>(R"({"version":1,"id":"another-contract"})"),
        OfficeError::wrongContractId("another-contract"));
    // Closes the runId string and completes the document, so the cases that use it differ in the
    // length of runId alone.
    const std::string cursor = R"(","sequence":1})";
    // The error names the JSON key, not the text. A bad list element is reported under the key of
    // its list, and an optional field that is present but empty is refused although null would be
    // accepted. Digests must have exactly 64 characters, so both 63 and 65 fail.
    const struct {
        std::string json;
        std::string key;
        // Holds an instance of officeError itself, so the loop can pass the document in and also
        // print it when a case fails.
        std::function<OfficeError(const std::string&)> read;
    } cases[] = {
        {R"({"version":1,"id":"short"})", "id", officeError<EnterpriseOfficeContractHeader>},
        {R"({"runId":")" + std::string(7, 'r') + cursor, "runId",
         officeError<EnterpriseOfficeReplayCursor>},
        {R"({"runId":")" + std::string(65, 'r') + cursor, "runId",
         officeError<EnterpriseOfficeReplayCursor>},
        {R"({"agentId":")" + kId8 + R"(","descriptorRevision":1,"digest":")" +
             std::string(63, 'd') + "\"}",
         "digest", officeError<EnterpriseOfficeIdentity>},
        {R"({"agentId":")" + kId8 + R"(","descriptorRevision":1,"digest":")" +
             std::string(65, 'd') + "\"}",
         "digest", officeError<EnterpriseOfficeIdentity>},
        {R"({"sponsorAgentId":")" + kId8 + R"(","taskId":")" + kId8 +
             R"(","materializedDigest":"x"})",
         "materializedDigest", officeError<EnterpriseOfficeIdentity>},
        {R"({"workspaceId":"workspace","kind":"ab"})", "kind",
         officeError<EnterpriseOfficeThreadProjection>},
        {R"({"projection":"short"})", "projection",
         officeError<EnterpriseOfficeReadinessProjection>},
        {R"({"projection":"routable_now","reasonCategory":""})", "reasonCategory",
         officeError<EnterpriseOfficeReadinessProjection>},
        {R"({"eventId":"event-001","workspaceId":"workspace","threadId":"thread-01","runId":"run-0001",)"
         R"("nodeId":"","sequence":1,"type":"run.state_changed"})",
         "nodeId", officeError<EnterpriseOfficeEventProjection>},
        {R"({"eventId":"event-001","workspaceId":"workspace","threadId":"thread-01","runId":"run-0001",)"
         R"("sequence":1,"type":"ab"})",
         "type", officeError<EnterpriseOfficeEventProjection>},
        {R"({"capabilities":["abc","xy"],"dataCeiling":"pii","effectCeiling":"read"})",
         "capabilities", officeError<EnterpriseOfficeCapabilityRequest>},
        {R"({"capabilities":[],"dataCeiling":"p","effectCeiling":"read"})", "dataCeiling",
         officeError<EnterpriseOfficeCapabilityRequest>},
        {R"({"capabilities":[],"dataCeiling":"abcde","effectCeiling":"read"})", "dataCeiling",
         officeError<EnterpriseOfficeCapabilityRequest>},
        {R"({"capabilities":[],"dataCeiling":"pii","effectCeiling":"re"})", "effectCeiling",
         officeError<EnterpriseOfficeCapabilityRequest>},
        {R"({"capabilities":[],"dataCeiling":"pii","effectCeiling":")" + std::string(17, 'e') +
             "\"}",
         "effectCeiling", officeError<EnterpriseOfficeCapabilityRequest>},
    };
    // Enumerated fields take part too: the kind "ab" and the type "ab" give a bounds error, not an
    // unknown value, because length is checked before the lookup.
    for (const auto& c : cases)
        EXPECT_EQ(c.read(c.json), OfficeError::stringOutOfBounds(c.key)) << c.json;
    // The exact bounds pass.
    EXPECT_NO_THROW(Office::decode<EnterpriseOfficeReplayCursor>(R"({"runId":")" +
                                                                 std::string(64, 'r') + cursor));
    EXPECT_NO_THROW(Office::decode<EnterpriseOfficeReplayCursor>(R"({"runId":")" +
                                                                 std::string(8, 'r') + cursor));
}

TEST(EnterpriseOfficeDecodingTest, CollectionTooLarge) {
    // Builds a request that is valid apart from its list, so only the count and the repeated
    // element can cause an error.
    const auto list = [](int count, const std::string& element) {
        std::string json = R"({"capabilities":[)";
        // The comma goes before each element but the first, so a count of 0 would still give valid
        // JSON.
        for (int i = 0; i < count; ++i)
            json += (i ? "," : "") + quoted(element);
        return json + R"(],"dataCeiling":"pii","effectCeiling":"read"})";
    };
    // Counted before any element is examined.
    EXPECT_EQ(officeError<EnterpriseOfficeCapabilityRequest>(list(101, "x")),
              OfficeError::collectionTooLarge(101));
    // A count of 100 is still allowed, so the read moves on to the elements and the two-character
    // one fails.
    EXPECT_EQ(officeError<EnterpriseOfficeCapabilityRequest>(list(100, "xy")),
              OfficeError::stringOutOfBounds("capabilities"));
    // Both limits are met exactly here: 100 elements of three characters.
    EXPECT_EQ(
        Office::decode<EnterpriseOfficeCapabilityRequest>(list(100, "abc")).capabilities.size(),
        100u);
}

TEST(EnterpriseOfficeDecodingTest, UnknownFieldsInDocumentOrder) {
    // The key is the one the error must name: the first unknown key as written in the document.
    const struct {
        std::function<OfficeError()> read;
        std::string key;
    } cases[] = {
        // Unknown keys are checked before any field is read.
        {[] {
             // The runId is too short and the sequence is 0, yet the unknown key wins.
             return officeError<EnterpriseOfficeReplayCursor>(
                 R"({"zeta":1,"runId":"x","sequence":0})");
         },
         "zeta"},
        {[] {
             // The keys are out of alphabetical order on purpose: a reader that went through a
             // sorted map would report alpha.
             return officeError<EnterpriseOfficeReplayCursor>(
                 R"({"runId":"run-0001","beta":1,"alpha":2,"sequence":1})");
         },
         "beta"},
        {[] {
             // A key of the other identity kind counts as unknown once agentId has picked the
             // kind. It is reported ahead of the missing digest.
             return officeError<EnterpriseOfficeIdentity>(
                 R"({"agentId":")" + kId8 + R"(","taskId":"x","descriptorRevision":1})");
         },
         "taskId"},
        {[] {
             // The required fields are valid here, so an extra key alone is enough to refuse a
             // document.
             return officeError<EnterpriseOfficeContractHeader>(
                 R"({"version":1,"id":"enterprise-agent-office","v":2})");
         },
         "v"},
        {[] { return officeError<EnterpriseOfficeBudgetEnvelope>(R"({"turns":0,"Tokens":0})"); },
         "Tokens"},
    };
    // The last case shows that keys match by exact case: Tokens is unknown although tokens is a
    // field, and this is reported before the missing amounts.
    for (const auto& c : cases)
        EXPECT_EQ(c.read(), OfficeError::unknownField(c.key));
}

TEST(EnterpriseOfficeDecodingTest, IdentityCasesAndEnums) {
    // Presence alone counts, so a null agentId beside sponsorAgentId is still a mix. This is
    // decided before the unknown key is looked at.
    EXPECT_EQ(officeError<EnterpriseOfficeIdentity>(
                  R"({"agentId":null,"sponsorAgentId":"x","unknown":1})"),
              OfficeError::mixedIdentity());
    // With neither key there is no kind to check against, so taskId is not called unknown; the
    // error names both possible keys, joined by a bar.
    EXPECT_EQ(officeError<EnterpriseOfficeIdentity>(R"({"taskId":"abcdefgh"})"),
              OfficeError::missingField("agentId|sponsorAgentId"));
    // From here on the texts pass their length bounds and fail only the lookup, and the error
    // carries the text that was refused.
    EXPECT_EQ(officeError<EnterpriseOfficeThreadProjection>(
                  R"({"workspaceId":"workspace","kind":"slack_dm"})"),
              OfficeError::unknownEnum("slack_dm"));
    EXPECT_EQ(
        officeError<EnterpriseOfficeReadinessProjection>(R"({"projection":"routable_later"})"),
        OfficeError::unknownEnum("routable_later"));
    EXPECT_EQ(officeError<EnterpriseOfficeEventProjection>(
                  R"({"eventId":"event-001","workspaceId":"workspace","threadId":"thread-01",)"
                  R"("runId":"run-0001","sequence":1,"type":"run.exploded"})"),
              OfficeError::unknownEnum("run.exploded"));
}

TEST(EnterpriseOfficeDecodingTest, WhatTheOfficeErrorsDoNotCoverIsThePlatformError) {
    // These documents fail on syntax, shape, absence or type, before an office rule about a value
    // could apply.
    for (const char* json : {
             "not json",
             "[]",
             R"({"version":1})",                                    // missing id
             R"({"version":null,"id":"enterprise-agent-office"})",  // null required value
             R"({"version":"1","id":"enterprise-agent-office"})",   // wrong type
             R"({"turns":0,"tokens":0,"costUSD":0})",               // missing wallSeconds
             R"({"runId":"run-0001","sequence":1,"inclusive":"yes"})",
             R"({"capabilities":[1],"dataCeiling":"pii","effectCeiling":"read"})",
         }) {
        // Picks the record type by searching the text for a telling key. The first match wins, and
        // a document with none of them, including the two that are not objects, goes to the
        // contract header. A new case for another record needs its own branch.
        const auto attempt = [&] {
            const std::string text(json);
            if (text.find("turns") != std::string::npos)
                Office::decode<EnterpriseOfficeBudgetEnvelope>(text);
            else if (text.find("runId") != std::string::npos)
                Office::decode<EnterpriseOfficeReplayCursor>(text);
            else if (text.find("capabilities") != std::string::npos)
                Office::decode<EnterpriseOfficeCapabilityRequest>(text);
            else
                Office::decode<EnterpriseOfficeContractHeader>(text);
        };
        // The document is printed on failure because all the cases share this one line.
        EXPECT_THROW(attempt(), DecodingError) << json;
    }
}

}  // namespace
}  // namespace velnor
