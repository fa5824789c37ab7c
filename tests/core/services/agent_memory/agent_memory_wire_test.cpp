/*
 * Checks how agent-memory JSON from the server is read and how requests to it are written. Small
 * builders return valid payloads, with() changes one key, and outcome() decodes the result and
 * turns it into a string that holds the path and text of a refusal. An envelope is parsed first
 * and throws its denial only when value() is called, while malformed content is already refused
 * during parsing. Denials and raised messages become AgentMemoryFailure values. The request tests
 * go the other way and check key names, key counts and the clamped page limit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <unordered_set>

#include "core/platform/json/iso8601.h"
#include "core/services/agent_memory/agent_memory_wire.h"

namespace velnor {
namespace {

namespace wire = agent_memory_wire;
using namespace std::chrono_literals;

constexpr const char* kWorkspace = "11111111-1111-4111-8111-111111111111";
constexpr const char* kInstallation = "22222222-2222-4222-8222-222222222222";

// Goes through text so that values are read as they arrive in a response. The document is gone
// when this returns, so T has to own what it decoded. Decoder exceptions pass through to the
// caller.
template <typename T>
T decode(const Json& json) {
    const auto document = JsonDocument::parse(json.dump());
    return T::decode(document.root());
}

// "decoded", the path and description of a refusal, or "ordinary" for the decoder's own errors.
template <typename T>
std::string outcome(const Json& json) {
    try {
        decode<T>(json);
        return "decoded";
    } catch (const AgentMemoryDecodingError& e) {
        // The path tells which field was refused, so a right message raised for the wrong field
        // still fails the comparison.
        return e.codingPath() + ": " + e.description();
    } catch (const DecodingError& e) {
        // Leaves out the error's text, so tests that expect this do not depend on the general
        // decoder's wording.
        return "ordinary";
    }
}

// A valid record that spells its times in three ways: with six fraction digits, with Z alone and
// with +00:00. The expiry lies 61 days after confirmation, inside the 90-day ceiling.
Json inspectedMemory() {
    return {{"memory_id", "33333333-3333-4333-8333-333333333333"},
            {"claim", "Prefers mornings"},
            {"memory_class", "preference"},
            {"purpose", "honor_stated_preference"},
            {"source_type", "user_saved"},
            {"source_label", "chat"},
            {"content_digest", "d"},
            {"confidence", 1.0},
            {"revision", 2},
            {"created_at", "2025-03-01T10:15:30.123456Z"},
            {"confirmed_at", "2025-03-01T10:15:30Z"},
            {"updated_at", "2025-03-01T10:15:30+00:00"},
            {"expires_at", "2025-05-01T10:15:30Z"}};
}

// Holds the status beside the payload, so the same JSON serves the envelope and the bare receipt
// decoder. The optional previous_revision is left out, and confidence is the integer 1.
Json memoryReceipt() {
    return {{"status", "ok"},
            {"memory_id", "33333333-3333-4333-8333-333333333333"},
            {"workspace_id", kWorkspace},
            {"installation_id", kInstallation},
            {"memory_class", "boundary"},
            {"purpose", "honor_stated_boundary"},
            {"content_digest", "d"},
            {"confidence", 1},
            {"revision", 1},
            {"confirmed_at", "2025-03-01T10:00:00Z"},
            {"expires_at", "2025-04-01T10:00:00Z"}};
}

// Carries its confidence as text, a form the decoder reads beside plain numbers. The expiry is two
// days after creation, inside the seven-day ceiling.
Json candidateReceipt() {
    return {{"candidate_id", "44444444-4444-4444-8444-444444444444"},
            {"workspace_id", kWorkspace},
            {"installation_id", kInstallation},
            {"memory_class", "preference"},
            {"purpose", "avoid_repeated_question"},
            {"content_digest", "d"},
            {"confidence", "0.4"},
            {"created_at", "2025-03-01T10:00:00Z"},
            {"expires_at", "2025-03-03T10:00:00Z"}};
}

// Takes the JSON by value, so the base payload stays unchanged and calls can be nested to alter
// two keys. It adds a missing key or replaces one; nullptr leaves the key present with a JSON
// null.
Json with(Json json, const char* key, Json value) {
    json[key] = std::move(value);
    return json;
}

TEST(AgentMemoryWire, EnvelopeCarriesThePayloadBesideTheStatus) {
    const auto ok = wire::Envelope<wire::MemoryReceipt>::parse(memoryReceipt().dump());
    ASSERT_TRUE(ok.isOk());
    EXPECT_EQ(ok.value().memoryClass, AgentMemoryClass::boundary);
    // A missing flag reads as false and a missing source type as empty; neither makes the receipt
    // invalid.
    EXPECT_FALSE(ok.value().replayed);
    EXPECT_FALSE(ok.value().sourceType);

    // Parsing a denial succeeds, and the failure is thrown by value(). The limit sent along has no
    // effect on the resulting consent_required failure.
    const auto denied = wire::Envelope<wire::MemoryReceipt>::parse(
        R"({"status":"denied","reason":"consent_required","limit":3})");
    try {
        denied.value();
        ADD_FAILURE() << "no failure";
    } catch (const AgentMemoryFailure& f) {
        EXPECT_EQ(f, AgentMemoryFailure::consentRequired());
    }
    // Each payload is otherwise valid, so the refusal comes from the status alone. OK differs from
    // ok in case only, which is enough.
    for (const char* status : {"OK", "fine", "Denied"}) {
        try {
            wire::Envelope<wire::MemoryReceipt>::parse(
                with(memoryReceipt(), "status", status).dump());
            ADD_FAILURE() << status;
        } catch (const AgentMemoryDecodingError& e) {
            EXPECT_EQ(e.codingPath(), "status");
            EXPECT_EQ(e.description(), "Unknown Agent Memory response status.");
        }
    }
    // A missing status, or a denial without a reason, is refused while parsing, so value() is
    // never reached.
    EXPECT_THROW(wire::Envelope<wire::MemoryReceipt>::parse(R"({"reason":"not_found"})"),
                 DecodingError);
    EXPECT_THROW(wire::Envelope<wire::MemoryReceipt>::parse(R"({"status":"denied"})"),
                 DecodingError);
}

TEST(AgentMemoryWire, DenialsBecomeFailures) {
    using F = AgentMemoryFailure;
    // Reasons that need a number or a ceiling fall back to a malformed failure when it is absent
    // or unusable: current_revision 0 cannot be an AgentMemoryRevision, which starts at 1, and the
    // ceiling name bytes is unknown. A quota limit is passed on unjudged, so -1 stays -1, while
    // null counts as missing. Other reasons become a rejection reason, as claim_mismatch does, or
    // are kept as a code if their form allows it.
    const struct {
        const char* json;
        F expected;
    } cases[] = {
        {R"({"reason":"consent_required"})", F::consentRequired()},
        {R"({"reason":"not_found","limit":4})", F::notFound()},
        {R"({"reason":"revision_conflict","current_revision":7})",
         F::revisionConflict(*AgentMemoryRevision::make(7))},
        {R"({"reason":"revision_conflict","current_revision":0})",
         F::failed("revision_conflict_malformed")},
        {R"({"reason":"revision_conflict","current_revision":-2})",
         F::failed("revision_conflict_malformed")},
        {R"({"reason":"revision_conflict"})", F::failed("revision_conflict_malformed")},
        {R"({"reason":"deletion_pending","deletion_generation":1})",
         F::deletionPending(*AgentMemoryDeletionGeneration::make(1))},
        {R"({"reason":"deletion_pending","deletion_generation":0})",
         F::failed("deletion_pending_malformed")},
        {R"({"reason":"quota_exceeded","ceiling":"claim_bytes","limit":2048})",
         F::quotaExceeded(AgentMemoryQuotaCeiling::claimBytes, 2048)},
        {R"({"reason":"quota_exceeded","ceiling":"record_bytes","limit":-1})",
         F::quotaExceeded(AgentMemoryQuotaCeiling::recordBytes, -1)},
        {R"({"reason":"quota_exceeded","ceiling":"bytes","limit":1})",
         F::failed("quota_exceeded_malformed")},
        {R"({"reason":"quota_exceeded","limit":1})", F::failed("quota_exceeded_malformed")},
        {R"({"reason":"quota_exceeded","ceiling":"claim_bytes","limit":null})",
         F::failed("quota_exceeded_malformed")},
        {R"({"reason":"claim_mismatch"})",
         F::contentRejected(AgentMemoryRejectionReason::claimMismatch)},
        {R"({"reason":"rate_limited_2"})", F::failed("rate_limited_2")},
        {R"({"reason":"Rate_limited"})", F::failed("unrecognized_server_state")},
        {R"({"reason":"rate-limited"})", F::failed("unrecognized_server_state")},
        {R"({"reason":""})", F::failed("unrecognized_server_state")},
    };
    for (const auto& c : cases) {
        const auto document = JsonDocument::parse(c.json);
        // decode() must accept each row: a bad detail turns into a failure value and does not
        // throw.
        EXPECT_EQ(wire::Denial::decode(document.root()).failure(), c.expected) << c.json;
    }
}

TEST(AgentMemoryWire, SafeCodeKeepsOnlyShortLowerCaseCodes) {
    // Length is limited to 64, and the longer code is replaced whole instead of being cut. The
    // rows keep lower-case letters, digits and underscores; a space, dot, capital or accented
    // letter replaces the code.
    const struct {
        std::string code;
        std::string expected;
    } cases[] = {
        {"abc_123", "abc_123"},
        {std::string(64, 'a'), std::string(64, 'a')},
        {std::string(65, 'a'), "unrecognized_server_state"},
        {"", "unrecognized_server_state"},
        {"has space", "unrecognized_server_state"},
        {"dotted.code", "unrecognized_server_state"},
        {"UPPER", "unrecognized_server_state"},
        {"caf\u00E9", "unrecognized_server_state"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wire::Denial::safeCode(c.code), c.expected) << c.code;
}

TEST(AgentMemoryWire, RaisedMessagesBecomeFailures) {
    using F = AgentMemoryFailure;
    using C = DenialReason::Code;
    // Messages are matched in exact upper case. boom has the form of a short code that safeCode()
    // would keep, yet it is not passed on: an unlisted message gives the generic failure.
    const struct {
        const char* message;
        F expected;
    } cases[] = {
        {"UNAUTHENTICATED", F::denied({C::requiresReauthentication, std::nullopt})},
        {"WORKSPACE_ACCESS_REVOKED", F::denied({C::membershipRevoked, std::nullopt})},
        {"INSTALLATION_UNAVAILABLE", F::denied({C::missingCapability, "memory.policy"})},
        {"INVALID_REQUEST", F::failed("invalid_request")},
        {"installation_unavailable", F::failed("unrecognized_server_state")},
        {"boom", F::failed("unrecognized_server_state")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wire::failureForRaisedMessage(c.message), c.expected) << c.message;
}

TEST(AgentMemoryWire, ConfidenceTextIsReadWhole) {
    // Reading is apart from judging: the text 0 is a readable number, and the candidate decoder
    // below refuses it with the range message, not as malformed.
    EXPECT_EQ(wire::readConfidenceText("0.4"), 0.4);
    EXPECT_EQ(wire::readConfidenceText("1"), 1.0);
    EXPECT_EQ(wire::readConfidenceText("4e-1"), 0.4);
    // Read as the C library reads a number in the C locale: a sign and hexadecimal forms too.
    EXPECT_EQ(wire::readConfidenceText("+0.4"), 0.4);
    EXPECT_EQ(wire::readConfidenceText("0x1p-1"), 0.5);
    // strtod alone would skip the leading space and tab and stop quietly at the letter, the
    // trailing space or the comma, so the whole text has to be checked.
    for (const char* malformed : {" 0.4", "0.4a", "", "\t1", "0.4 ", "0,4"})
        EXPECT_FALSE(wire::readConfidenceText(malformed)) << malformed;
}

TEST(AgentMemoryWire, DecodersRefuseValuesOutsideTheCeilings) {
    const auto receipt = memoryReceipt();
    const auto candidate = candidateReceipt();
    const auto inspected = inspectedMemory();
    // 683 characters of three bytes each make 2049 bytes, one over the claim ceiling of 2048,
    // though far fewer characters.
    const std::string wide = [] {
        std::string s;
        for (int i = 0; i < 683; ++i)
            s += "\u20AC";
        return s;
    }();
    // The decoding happens while this table is built, and the loop only compares strings. An
    // exception that outcome() does not catch would therefore end the test before any row is
    // compared. The row with both activation confidence and a late expiry fixes which refusal
    // wins: confidence is reported. An expiry equal to the confirmation time gets the same message
    // as one 100 days later, since both fall outside the one accepted range.
    const struct {
        const char* name;
        std::string actual;
        std::string expected;
    } cases[] = {
        {"receipt", outcome<wire::MemoryReceipt>(receipt), "decoded"},
        {"revision 0", outcome<wire::MemoryReceipt>(with(receipt, "revision", 0)),
         "revision: Agent memory revisions start at 1."},
        {"previous null", outcome<wire::MemoryReceipt>(with(receipt, "previous_revision", nullptr)),
         "decoded"},
        {"previous 0", outcome<wire::MemoryReceipt>(with(receipt, "previous_revision", 0)),
         "previous_revision: Agent memory revisions start at 1."},
        {"expiry at confirmation",
         outcome<wire::MemoryReceipt>(with(receipt, "expires_at", "2025-03-01T10:00:00Z")),
         "expires_at: Active expiry exceeds the 90-day ADR-0001 ceiling."},
        {"expiry after 100 days",
         outcome<wire::MemoryReceipt>(with(receipt, "expires_at", "2025-06-09T10:00:00Z")),
         "expires_at: Active expiry exceeds the 90-day ADR-0001 ceiling."},
        {"unknown class", outcome<wire::MemoryReceipt>(with(receipt, "memory_class", "Preference")),
         "memory_class: Unknown agent memory class; the enum is closed."},
        {"bad timestamp", outcome<wire::MemoryReceipt>(with(receipt, "confirmed_at", "2025-03-01")),
         "confirmed_at: Malformed Agent Memory timestamp."},
        {"missing digest", outcome<wire::MemoryReceipt>([&] {
             // with() can set a key but not remove one, so this row copies the receipt and erases
             // the key.
             auto j = receipt;
             j.erase("content_digest");
             return j;
         }()),
         "ordinary"},
        {"candidate", outcome<wire::CandidateReceipt>(candidate), "decoded"},
        {"candidate activation and late expiry",
         outcome<wire::CandidateReceipt>(
             with(with(candidate, "confidence", 1.0), "expires_at", "2025-03-31T10:00:00Z")),
         "confidence: A candidate cannot carry activation confidence."},
        {"candidate 8 days",
         outcome<wire::CandidateReceipt>(with(candidate, "expires_at", "2025-03-09T10:00:00Z")),
         "expires_at: Candidate expiry exceeds the seven-day ADR-0001 ceiling."},
        {"confidence text 0", outcome<wire::CandidateReceipt>(with(candidate, "confidence", "0")),
         "confidence: Confidence must be 1.0 or a candidate value in (0, 1)."},
        {"confidence 1.5", outcome<wire::CandidateReceipt>(with(candidate, "confidence", 1.5)),
         "confidence: Confidence must be 1.0 or a candidate value in (0, 1)."},
        {"confidence 0", outcome<wire::CandidateReceipt>(with(candidate, "confidence", 0)),
         "confidence: Confidence must be 1.0 or a candidate value in (0, 1)."},
        {"confidence text with letter",
         outcome<wire::CandidateReceipt>(with(candidate, "confidence", "0.4a")),
         "confidence: Malformed Agent Memory confidence."},
        {"confidence empty text",
         outcome<wire::CandidateReceipt>(with(candidate, "confidence", "")),
         "confidence: Malformed Agent Memory confidence."},
        {"confidence bool", outcome<wire::CandidateReceipt>(with(candidate, "confidence", true)),
         "ordinary"},
        {"inspected", outcome<wire::InspectedMemory>(inspected), "decoded"},
        {"claim 2048",
         outcome<wire::InspectedMemory>(with(inspected, "claim", std::string(2048, 'a'))),
         "decoded"},
        {"claim 2049",
         outcome<wire::InspectedMemory>(with(inspected, "claim", std::string(2049, 'a'))),
         "claim: Claim exceeds the 2 KiB ADR-0001 ceiling."},
        {"claim 683 wide", outcome<wire::InspectedMemory>(with(inspected, "claim", wide)),
         "claim: Claim exceeds the 2 KiB ADR-0001 ceiling."},
        {"inspected candidate activation",
         outcome<wire::InspectedCandidate>(Json{{"candidate_id", kWorkspace},
                                                {"proposed_claim", "p"},
                                                {"memory_class", "boundary"},
                                                {"purpose", "honor_stated_boundary"},
                                                {"source_label", "l"},
                                                {"content_digest", "d"},
                                                {"confidence", 1},
                                                {"created_at", "2025-03-01T10:00:00Z"},
                                                {"expires_at", "2026-03-01T10:00:00Z"}}),
         "confidence: A candidate cannot carry activation confidence."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(AgentMemoryWire, MemoryReceiptAcceptsExactlyNinetyCalendarDays) {
    const Timestamp confirmed = *iso8601::parse("2025-03-01T10:00:00Z");
    // Worked out with the current calendar, because a daylight-saving change between March and May
    // moves the 90-day instant by an hour in UTC. A fixed UTC text would be right only in some
    // zones.
    const Timestamp ceiling = *GregorianCalendar::current().addingDays(confirmed, 90);
    EXPECT_EQ(outcome<wire::MemoryReceipt>(
                  with(memoryReceipt(), "expires_at", iso8601::formatWithFraction(ceiling))),
              "decoded");
    EXPECT_NE(outcome<wire::MemoryReceipt>(
                  with(memoryReceipt(), "expires_at", iso8601::formatWithFraction(ceiling + 1s))),
              "decoded");
}

TEST(AgentMemoryWire, PagesAreBoundedAndCursorsChecked) {
    // total_active_count stays 3 whatever count is, and the records share one id; the page is
    // accepted all the same.
    auto pageOf = [](std::size_t count) {
        Json page{{"workspace_id", kWorkspace},
                  {"installation_id", kInstallation},
                  {"records", Json::array()},
                  {"total_active_count", 3}};
        for (std::size_t i = 0; i < count; ++i)
            page["records"].push_back(inspectedMemory());
        return page;
    };
    const auto full = decode<wire::MemoryPageResponse>(with(pageOf(100), "next_cursor", "abc"));
    EXPECT_EQ(full.records.size(), 100u);
    EXPECT_FALSE(full.consentLive);
    EXPECT_EQ(full.nextCursor->rawValue(), "abc");
    EXPECT_EQ(outcome<wire::MemoryPageResponse>(pageOf(101)),
              "records: Page exceeds the 100-record ADR-0001 bound.");
    // A bad cursor does not sink the page. Empty or over 512 bytes, it is read as no cursor, while
    // an invalid record refuses the whole page.
    EXPECT_FALSE(decode<wire::MemoryPageResponse>(with(pageOf(0), "next_cursor", "")).nextCursor);
    EXPECT_FALSE(
        decode<wire::MemoryPageResponse>(with(pageOf(0), "next_cursor", std::string(513, 'c')))
            .nextCursor);

    auto bad = pageOf(3);
    // Breaks the third record; the path in the refusal counts from zero and names the index,
    // records[2].
    bad["records"][2]["revision"] = 0;
    EXPECT_EQ(outcome<wire::MemoryPageResponse>(bad),
              "records[2].revision: Agent memory revisions start at 1.");

    Json candidates{{"workspace_id", kWorkspace},
                    {"installation_id", kInstallation},
                    {"consent_live", true},
                    {"candidates", Json::array()},
                    {"total_pending_count", 0}};
    EXPECT_TRUE(decode<wire::CandidatePageResponse>(candidates).consentLive);
}

TEST(AgentMemoryWire, ConsentReceiptReadsOptionalWithdrawal) {
    // Seven fraction digits are accepted, and formatting gives back three: .1234567 becomes .123.
    Json consent{{"consent_id", kWorkspace},
                 {"workspace_id", kWorkspace},
                 {"installation_id", kInstallation},
                 {"policy_version", "p1"},
                 {"disclosure_copy_version", "d1"},
                 {"locale", "en"},
                 {"granted_at", "2025-03-01T10:00:00.1234567Z"}};
    const auto receipt = decode<wire::ConsentReceipt>(consent);
    EXPECT_FALSE(receipt.withdrawnAt);
    EXPECT_EQ(iso8601::formatWithFraction(receipt.grantedAt), "2025-03-01T10:00:00.123Z");
    EXPECT_TRUE(decode<wire::ConsentReceipt>(with(consent, "withdrawn_at", "2025-03-02T10:00:00Z"))
                    .withdrawnAt);
}

// One false result makes the whole fold false, so a failed assertion does not say which type lacks
// a hash.
template <typename... T>
constexpr bool kAllHashable = (std::is_default_constructible_v<std::hash<T>> && ...);
static_assert(kAllHashable<wire::Denial, wire::GrantConsentRequest, wire::WithdrawConsentRequest,
                           wire::SaveMemoryRequest, wire::CreateCandidateRequest,
                           wire::ConfirmCandidateRequest, wire::UpdateMemoryRequest,
                           wire::ListRequest, wire::ConsentReceipt, wire::MemoryReceipt,
                           wire::CandidateReceipt, wire::InspectedMemory, wire::InspectedCandidate,
                           wire::MemoryPageResponse, wire::CandidatePageResponse>);

TEST(AgentMemoryWire, RecordsHashEveryField) {
    const wire::Denial denial{"quota_exceeded", "claim_bytes", 2048, std::nullopt, std::nullopt};
    auto noLimit = denial;
    // A missing limit is a value of its own and has to stay distinct from 2048.
    noLimit.limit.reset();
    auto generation = denial;
    generation.deletionGeneration = 3;
    EXPECT_EQ((std::unordered_set<wire::Denial>{denial, noLimit, generation, denial}).size(), 3u);

    wire::UpdateMemoryRequest update;
    auto revised = update;
    // The changed values must differ from the request's defaults, or an entry would merge with
    // update and the size would drop below 3.
    revised.expectedRevision = *AgentMemoryRevision::make(2);
    auto purposed = update;
    purposed.purpose = AgentMemoryPurpose::avoidRepeatedQuestion;
    EXPECT_EQ(
        (std::unordered_set<wire::UpdateMemoryRequest>{update, revised, purposed, update}).size(),
        3u);

    wire::MemoryPageResponse page;
    auto live = page;
    live.consentLive = true;
    auto withRecord = page;
    withRecord.records.emplace_back();
    EXPECT_EQ((std::unordered_set<wire::MemoryPageResponse>{page, live, withRecord, page}).size(),
              3u);
}

TEST(AgentMemoryWire, RequestsCarryEveryKey) {
    const Uuid workspace = *Uuid::parse(kWorkspace);
    const Uuid installation = *Uuid::parse(kInstallation);
    // The limit is clamped into 1 to 100 and not refused: 0 and -3 become 1, and 250 becomes 100,
    // the most records a page response may hold.
    EXPECT_EQ(wire::ListRequest::make(workspace, installation, std::nullopt, 0).limit, 1);
    EXPECT_EQ(wire::ListRequest::make(workspace, installation, std::nullopt, -3).limit, 1);
    EXPECT_EQ(wire::ListRequest::make(workspace, installation, std::nullopt, 100).limit, 100);
    EXPECT_EQ(wire::ListRequest::make(workspace, installation, std::nullopt, 250).limit, 100);
    // Comparing the text fixes the key order too, and shows that p_cursor is left out when there
    // is no cursor, not sent as null.
    EXPECT_EQ(wire::ListRequest::make(workspace, installation, std::nullopt, 5).encode().dump(),
              std::string(R"({"p_workspace_id":")") + kWorkspace + R"(","p_installation_id":")" +
                  kInstallation + R"(","p_limit":5})");
    EXPECT_EQ(wire::ListRequest::make(workspace, installation, AgentMemoryPageCursor::make("c"), 5)
                  .encode()["p_cursor"],
              "c");

    // The empty claim must still be sent under its key; encode() does not drop it.
    wire::UpdateMemoryRequest update{workspace,
                                     installation,
                                     workspace,
                                     *AgentMemoryRevision::make(4),
                                     "",
                                     AgentMemoryClass::boundary,
                                     AgentMemoryPurpose::honorStatedBoundary,
                                     "k"};
    const auto json = update.encode();
    EXPECT_EQ(json.size(), 8u);
    EXPECT_EQ(json["p_expected_revision"], 4);
    EXPECT_EQ(json["p_claim"], "");
    EXPECT_EQ(json["p_memory_class"], "boundary");
    // The key counts are checked on default requests, so these keys do not depend on fields being
    // filled in.
    EXPECT_EQ(wire::SaveMemoryRequest{}.encode().size(), 8u);
    EXPECT_TRUE(wire::CreateCandidateRequest{}.encode().contains("p_proposed_claim"));
    EXPECT_EQ(wire::GrantConsentRequest{}.encode().size(), 6u);
    EXPECT_EQ(wire::WithdrawConsentRequest{}.encode().size(), 3u);
    EXPECT_EQ(wire::ConfirmCandidateRequest{}.encode().size(), 5u);
    EXPECT_EQ(enumName(wire::Function::listCandidates), "list_agent_memory_candidates");
    EXPECT_FALSE(enumFromName<wire::Function>("List_agent_memories"));
}

}  // namespace
}  // namespace velnor
