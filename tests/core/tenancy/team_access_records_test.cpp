/*
 * Pins the JSON contract of the roster, invitation and preview records and the values computed
 * from them. Small builders make a valid answer, a test edits one spot of a fresh copy, and the
 * decoder must then refuse it with a given text or error kind. Member pages are strict, while an
 * invitation row forgives missing fields and bad dates but not an unknown status word. The derived
 * values, such as cooldown, delivery phrase and labels, are checked on records built in code with
 * fixed times.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/tenancy/team_access_records.h"
#include "core/tenancy/tenancy_json.h"

namespace velnor {
namespace {

// Has the form the page decoder demands, "req_" and 32 lower-case hex digits; the rule tables
// break it on purpose.
const char* kRequestID = "req_0123456789abcdef0123456789abcdef";
const char* kUser = "6f1c2a9e-1111-4a2b-9c3d-aaaaaaaaaaaa";
const char* kMembership = "3f0c2a9e-2222-4a2b-9c3d-bbbbbbbbbbbb";
const char* kInvitation = "9a0c2a9e-3333-4a2b-9c3d-cccccccccccc";

// Values chosen to be valid at the edge: 20 is the largest batch size accepted, and owner appears
// among the assignable roles only, because as an invitable role it is refused.
Json capabilitiesJson() {
    return Json{{"can_view_roster", true},
                {"can_view_invitations", true},
                {"can_invite", true},
                {"can_resend_invitation", true},
                {"can_revoke_invitation", true},
                {"can_change_roles", true},
                {"can_remove_members", true},
                {"can_suspend_members", false},
                {"invitable_roles", {"admin", "member"}},
                {"assignable_roles", {"owner", "admin"}},
                {"max_batch_size", 20}};
}

// The smallest valid membership_version is 1, and joined_at is left out because it is optional.
Json memberJson() {
    return Json{{"membership_id", kMembership},
                {"user_id", kUser},
                {"display_name", "Ann"},
                {"role", "admin"},
                {"membership_status", "active"},
                {"membership_version", 1},
                {"capabilities",
                 {{"can_change_role", true},
                  {"can_remove", true},
                  {"can_suspend", false},
                  {"is_last_owner", false},
                  {"assignable_roles", {"member"}}}}};
}

// A null next_cursor marks the last page. The key has to be there even then, since leaving it out
// is an error of its own.
Json memberPageJson() {
    return Json{{"request_id", kRequestID},
                {"items", {memberJson()}},
                {"next_cursor", nullptr},
                {"capabilities", capabilitiesJson()}};
}

// Turns a decode into text that can be compared: the detail of a DecodingError, or "decoded" when
// nothing was thrown. Any other exception passes through and fails the test, so a decoder must not
// let foreign exception types escape.
std::string decodeFailure(const Json& j, auto decode) {
    try {
        decode(j);
    } catch (const DecodingError& e) {
        return e.detail();
    }
    return "decoded";
}

std::string memberPageFailure(const Json& j) {
    return decodeFailure(j, [](const Json& json) { return json.get<MemberPage>(); });
}

// First the untouched page must decode, or the refusals below would prove nothing; then each case
// spoils a single field.
TEST(TeamAccessRecords, MemberPageDecodesAndEnforcesItsRules) {
    const auto page = memberPageJson().get<MemberPage>();
    ASSERT_EQ(page.members.size(), 1u);
    EXPECT_EQ(page.members[0].displayName, "Ann");
    EXPECT_EQ(page.members[0].accessLabel(), "Full access");
    EXPECT_EQ(page.nextCursor, std::nullopt);
    EXPECT_EQ(page.requestID, kRequestID);
    EXPECT_EQ(page.capabilities.maximumBatchSize, 20);

    struct Case {
        std::function<void(Json&)> edit;
        std::string expected;  // a fragment of the failure
    };
    // The edits reach into the page, its capabilities and its first member, so nested records have
    // to enforce their rules when decoded as part of a page. Leaving next_cursor out and sending
    // it empty are separate failures with separate texts.
    const Case cases[] = {
        {[](Json& j) { j.erase("next_cursor"); }, "next_cursor is required."},
        {[](Json& j) { j["next_cursor"] = ""; }, "next_cursor must be non-empty when present."},
        {[](Json& j) { j["request_id"] = "req_0123456789ABCDEF0123456789abcdef"; },
         "request_id does not match the v1 wire contract."},
        {[](Json& j) { j["capabilities"]["max_batch_size"] = 0; },
         "max_batch_size must be between 1 and 20."},
        {[](Json& j) { j["capabilities"]["max_batch_size"] = 21; },
         "max_batch_size must be between 1 and 20."},
        {[](Json& j) {
             // Two plain strings in braces become a JSON array; they would become an object only
             // if each element were itself a pair starting with a string.
             j["capabilities"]["invitable_roles"] = {"admin", "owner"};
         },
         "owner is not an invitable role."},
        {[](Json& j) { j["items"][0]["membership_version"] = 0; },
         "membership_version must be at least 1."},
        {[](Json& j) { j["items"][0]["joined_at"] = "yesterday"; }, "joined_at must be RFC3339."},
        {[](Json& j) { j["items"][0]["role"] = "unknown"; }, "Unknown workspace role."},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one edit from hiding the next.
        Json j = memberPageJson();
        c.edit(j);
        // Searching for a fragment leaves room for surrounding text such as a path. A page that
        // wrongly decodes fails too, as "decoded" contains none of the fragments.
        EXPECT_NE(memberPageFailure(j).find(c.expected), std::string::npos) << memberPageFailure(j);
    }
    // The accepted side of the same limits: 1 is the lowest batch size, a non-empty cursor is
    // kept, fractional seconds survive to the millisecond (.250 gives the final 250), and an
    // unknown key is ignored.
    Json edges = memberPageJson();
    edges["capabilities"]["max_batch_size"] = 1;
    edges["next_cursor"] = "c2";
    edges["items"][0]["joined_at"] = "2024-03-01T10:00:00.250Z";
    edges["unknown_key"] = 1;
    const auto decoded = edges.get<MemberPage>();
    EXPECT_EQ(decoded.nextCursor, "c2");
    EXPECT_EQ(decoded.members[0].joinedAt, timestampFromMillis(1709287200250));
}

// The rules of these records fail as corrupted data, a missing "next_cursor" as a missing key,
// also from deep inside an answer; wrong types and other missing keys are the JSON layer's own.
TEST(TeamAccessRecords, FailuresCarryTheirKind) {
    enum class Kind { dataCorrupted, keyNotFound, jsonLayer, decoded };
    // The catch order matters: both specific errors are also DecodingErrors, so catching the base
    // first would report every failure as jsonLayer.
    const auto kindOf = [](const Json& j, auto decode) {
        try {
            decode(j);
        } catch (const tenancy_detail::DataCorruptedError&) {
            return Kind::dataCorrupted;
        } catch (const tenancy_detail::KeyNotFoundError&) {
            return Kind::keyNotFound;
        } catch (const DecodingError&) {
            return Kind::jsonLayer;
        }
        return Kind::decoded;
    };
    // The decoded value is thrown away, since only the kind of failure counts here.
    const auto page = [](const Json& j) { (void)j.get<MemberPage>(); };
    const auto invitations = [](const Json& j) { (void)j.get<InvitationPage>(); };
    const auto created = [](const Json& j) { (void)j.get<InvitationCreateResponse>(); };
    const auto resent = [](const Json& j) { (void)j.get<InvitationMutationResult>(); };
    // Works on its own copy of a valid page and returns it, so the edits in separate checks cannot
    // add up.
    const auto edited = [](std::function<void(Json&)> edit) {
        Json j = memberPageJson();
        edit(j);
        return j;
    };
    // The bad status sits in a row inside a page: its error must come out with its kind intact,
    // not rewrapped by the layers around it.
    const Json invitationRow{{"id", kInvitation}, {"status", "gone"}};
    Json invitationPage = memberPageJson();
    // Items must be an array, so the single row is wrapped explicitly.
    invitationPage["items"] = Json::array({invitationRow});
    // The first receipt has a valid state and the second does not, so the decoder has to check
    // beyond the first element.
    const Json receipts{{"request_id", kRequestID},
                        {"receipts", {{{"state", "queued"}}, {{"state", "sent"}}}},
                        {"replayed", false}};
    const Json otherDelivery{{"request_id", kRequestID},
                             {"invitation", {{"id", kInvitation}, {"delivery_status", "lost"}}},
                             {"replayed", false}};

    EXPECT_EQ(kindOf(memberPageJson(), page), Kind::decoded);
    EXPECT_EQ(kindOf(edited([](Json& j) { j.erase("next_cursor"); }), page), Kind::keyNotFound);
    EXPECT_EQ(kindOf(edited([](Json& j) { j["next_cursor"] = ""; }), page), Kind::dataCorrupted);
    EXPECT_EQ(kindOf(edited([](Json& j) { j["request_id"] = "req_x"; }), page),
              Kind::dataCorrupted);
    EXPECT_EQ(kindOf(edited([](Json& j) { j["capabilities"]["max_batch_size"] = 21; }), page),
              Kind::dataCorrupted);
    EXPECT_EQ(kindOf(edited([](Json& j) { j["items"][0]["membership_version"] = 0; }), page),
              Kind::dataCorrupted);
    EXPECT_EQ(kindOf(edited([](Json& j) { j["items"][0]["joined_at"] = "soon"; }), page),
              Kind::dataCorrupted);
    EXPECT_EQ(kindOf(invitationPage, invitations), Kind::dataCorrupted);
    EXPECT_EQ(kindOf(receipts, created), Kind::dataCorrupted);
    EXPECT_EQ(kindOf(otherDelivery, resent), Kind::dataCorrupted);
    // Only next_cursor reports its absence as keyNotFound; a missing items list stays with the
    // JSON layer, and so do a number as cursor and a string as a flag.
    EXPECT_EQ(kindOf(edited([](Json& j) { j.erase("items"); }), page), Kind::jsonLayer);
    EXPECT_EQ(kindOf(edited([](Json& j) { j["next_cursor"] = 3; }), page), Kind::jsonLayer);
    EXPECT_EQ(kindOf(edited([](Json& j) { j["capabilities"]["can_invite"] = "yes"; }), page),
              Kind::jsonLayer);
}

// An encoding leaves absent optional values out: the last page writes no "next_cursor".
TEST(TeamAccessRecords, PagesEncodeTheCursorOnlyWhenThereIsOne) {
    auto page = memberPageJson().get<MemberPage>();
    // The decoded page still holds its request ID, which would be written again; clearing it shows
    // that an absent one leaves no key behind, not a null.
    page.requestID.reset();
    const Json last = page;
    // Reading is stricter than writing here: the decoder wants the key even when it is null, so an
    // encoded last page is not valid input as it stands. On a const Json, contains() is the way to
    // ask, because operator[] requires the key to exist.
    EXPECT_FALSE(last.contains("next_cursor"));
    EXPECT_FALSE(last.contains("request_id"));
    page.nextCursor = "c2";
    EXPECT_EQ(Json(page)["next_cursor"], "c2");
    // An empty list of rows is still a page, and it keeps its request ID.
    InvitationPage invitations{{}, std::nullopt, TeamAccessCapabilities::denied(), kRequestID};
    const Json encoded = invitations;
    EXPECT_FALSE(encoded.contains("next_cursor"));
    EXPECT_EQ(encoded["request_id"], kRequestID);
}

// The id alone is enough for a row. Everything else falls back to a neutral value: unknown for the
// enums, "***" for the address, zero for the counters.
TEST(TeamAccessRecords, InvitationRowIsLenient) {
    const auto bare = Json{{"id", kInvitation}}.get<WorkspaceInvitation>();
    EXPECT_EQ(bare.role, WorkspaceRole::unknown);
    EXPECT_EQ(bare.status, InvitationStatus::unknown);
    EXPECT_EQ(bare.deliveryStatus, DeliveryStatus::unknown);
    EXPECT_EQ(bare.recipientEmailMasked, "***");
    EXPECT_EQ(bare.inviter, InviterSummary{});
    EXPECT_EQ(bare.createdAt, std::nullopt);
    EXPECT_EQ(bare.resendCount, 0);
    EXPECT_EQ(bare.version, 0);

    // A date of the wrong type and one that does not parse both become absent, where a member's
    // joined_at would fail the whole page. A null status counts as missing, and the masked address
    // is derived from the full one when only that is sent.
    const auto row = Json{
        {"id", kInvitation},
        {"recipient_email", "ann@example.com"},
        {"created_at", 12345},
        {"last_sent_at", "not a date"},
        {"expires_at", "2024-03-01T10:00:00Z"},
        {"status", nullptr},
        {"delivery_status", "failed_retryable"},
        {"version", 7}}.get<WorkspaceInvitation>();
    EXPECT_EQ(row.recipientEmailMasked, "a***@example.com");
    EXPECT_EQ(row.displayEmail(), "ann@example.com");
    EXPECT_EQ(row.createdAt, std::nullopt);
    EXPECT_EQ(row.lastSentAt, std::nullopt);
    EXPECT_EQ(row.expiresAt, timestampFromMillis(1709287200000));
    EXPECT_EQ(row.status, InvitationStatus::unknown);
    EXPECT_EQ(row.deliveryStatus, DeliveryStatus::failedRetryable);
    EXPECT_EQ(row.version, 7);

    // Leniency ends once a status is given: it must be a known word in the exact case. Even
    // "unknown" is refused, because that value stands for a missing status and is not a wire word.
    for (const char* status : {"unknown", "Pending", "gone"}) {
        const Json j{{"id", kInvitation}, {"status", status}};
        EXPECT_NE(decodeFailure(j, [](const Json& v) { return v.get<WorkspaceInvitation>(); })
                      .find("Unknown invitation status."),
                  std::string::npos);
    }
    const Json badDelivery{{"id", kInvitation}, {"delivery_status", "unknown"}};
    EXPECT_NE(decodeFailure(badDelivery, [](const Json& v) { return v.get<WorkspaceInvitation>(); })
                  .find("Unknown delivery status."),
              std::string::npos);
}

TEST(TeamAccessRecords, InvitationDerivedValues) {
    const Timestamp now = timestampFromMillis(1'700'000'000'000);
    WorkspaceInvitation invitation;
    // The wait is rounded up to whole seconds: 200 ms gives 1 and 61,500 ms gives 62. Rounding
    // down would show 0 while resending is still blocked.
    invitation.resendAvailableAt = now + std::chrono::milliseconds(200);
    EXPECT_EQ(invitation.resendCooldownSeconds(now), 1);
    EXPECT_TRUE(invitation.isResendOnCooldown(now));
    invitation.resendAvailableAt = now + std::chrono::milliseconds(61'500);
    EXPECT_EQ(invitation.resendCooldownSeconds(now), 62);
    // The cooldown ends at the very instant resending becomes available, and then there is no
    // number at all, not a zero.
    invitation.resendAvailableAt = now;
    EXPECT_EQ(invitation.resendCooldownSeconds(now), std::nullopt);
    EXPECT_FALSE(invitation.isResendOnCooldown(now));

    invitation.createdAt = now;
    invitation.deliveryStatus = DeliveryStatus::failedPermanent;
    EXPECT_EQ(invitation.deliveryPhrase(),
              (WorkspaceInvitation::DeliveryPhrase{"send failed — not delivered", now}))
        << "not sent yet: the creation date";
    // With no lastSentAt, a submitted invitation gets no date, whereas a failed one falls back on
    // its creation date.
    invitation.deliveryStatus = DeliveryStatus::submitted;
    EXPECT_EQ(invitation.deliveryPhrase(),
              (WorkspaceInvitation::DeliveryPhrase{"sent", std::nullopt}));
    // The answer follows the delivery status, as lastSentAt is still unset at this point.
    EXPECT_TRUE(invitation.hasReallyBeenSent());

    // Each state's verb and the date it names, once the invitation has also been sent.
    const Timestamp sent = now + std::chrono::seconds(1);
    // One second after createdAt, so a phrase that takes the wrong one of the two dates compares
    // unequal.
    invitation.lastSentAt = sent;
    // Queued, processing and unknown name the creation date even though a send date now exists;
    // the other states name the send date.
    const struct {
        DeliveryStatus status;
        const char* verb;
        Timestamp at;
    } phrases[] = {
        {DeliveryStatus::queued, "queued to send", now},
        {DeliveryStatus::processing, "sending now", now},
        {DeliveryStatus::submitted, "sent", sent},
        {DeliveryStatus::delivered, "delivered", sent},
        {DeliveryStatus::bounced, "bounced — the address rejected it", sent},
        {DeliveryStatus::complained, "marked as spam by the recipient", sent},
        {DeliveryStatus::failedRetryable, "send failed, retrying", sent},
        {DeliveryStatus::failedPermanent, "send failed — not delivered", sent},
        {DeliveryStatus::unknown, "delivery state unknown", now},
    };
    for (const auto& row : phrases) {
        invitation.deliveryStatus = row.status;
        EXPECT_EQ(invitation.deliveryPhrase(),
                  (WorkspaceInvitation::DeliveryPhrase{row.verb, row.at}))
            << row.verb;
    }
    EXPECT_EQ(displayLabel(DeliveryStatus::processing), "Sending");
    EXPECT_TRUE(isFailure(DeliveryStatus::failedRetryable));
    EXPECT_TRUE(isTerminal(InvitationStatus::revoked));
    // An unknown status is not final, so it must not be treated as closed.
    EXPECT_FALSE(isTerminal(InvitationStatus::unknown));

    WorkspaceRosterMember guest;
    guest.role = WorkspaceRole::guest;
    guest.status = WorkspaceMembershipStatus::active;
    EXPECT_EQ(guest.accessLabel(), "Limited access");
    EXPECT_EQ(guest.roleLabel(), "Guest");
}

Json previewJson() {
    return Json{{"request_id", kRequestID},
                {"preview",
                 {{"workspace_name", "Acme"},
                  {"role", "member"},
                  {"recipient_email_masked", "a***@acme.io"},
                  {"invite_expires_at", "2024-03-01T10:00:00Z"}}},
                {"account_matches", true}};
}

// The flag may stand at the top or inside preview, but one of them must hold it: a missing answer
// is an error and is not read as false.
TEST(TeamAccessRecords, PreviewReadsAccountMatchesAtTheTopOrInsidePreview) {
    const auto preview = previewJson().get<InvitationPreview>();
    EXPECT_EQ(preview.workspaceName, "Acme");
    EXPECT_EQ(preview.accountMatches, true);
    EXPECT_EQ(preview.handoffExpiresAt, std::nullopt);
    EXPECT_EQ(preview.roleLabel(), "Member");

    Json nested = previewJson();
    nested.erase("account_matches");
    nested["preview"]["account_matches"] = false;
    EXPECT_EQ(nested.get<InvitationPreview>().accountMatches, false);

    Json missing = previewJson();
    missing.erase("account_matches");
    EXPECT_NE(memberPageFailure(missing), "decoded");
    EXPECT_NE(decodeFailure(missing, [](const Json& v) { return v.get<InvitationPreview>(); }),
              "decoded");

    // The two places apply to account_matches only; a role outside preview does not stand in for
    // the one inside.
    Json roleOutside = previewJson();
    roleOutside["preview"].erase("role");
    roleOutside["role"] = "member";
    EXPECT_NE(decodeFailure(roleOutside, [](const Json& v) { return v.get<InvitationPreview>(); }),
              "decoded");

    // The encoder writes the shape it reads, dates without fractions.
    Json encoded = preview;
    // This holds because the sample has its flag at the top and a date in whole seconds, and
    // because the absent handoff expiry is left out, not written as null.
    EXPECT_EQ(encoded, previewJson());
    EXPECT_EQ(encoded.get<InvitationPreview>(), preview);
}

TEST(TeamAccessRecords, ReceiptsResultsAndFilter) {
    const auto receipt = Json::object({{"state", "already_pending"}}).get<InvitationReceipt>();
    // Without a receipt_id the id is built from the client index, which counts as 0 when it is
    // missing. A receipt_id wins when there is one, as "r1" does over index 1 further down.
    EXPECT_EQ(receipt.id(), "client-index-0");
    EXPECT_EQ(receipt.state, InvitationReceipt::State::alreadyPending);
    EXPECT_NE(decodeFailure(Json{{"state", "bounced"}},
                            [](const Json& v) { return v.get<InvitationReceipt>(); })
                  .find("Unknown invitation receipt state."),
              std::string::npos);

    const auto response = Json{
        {"request_id", kRequestID},
        {"receipts", {{{"client_index", 1}, {"receipt_id", "r1"}, {"state", "queued"}}}},
        {"replayed", true}}.get<InvitationCreateResponse>();
    EXPECT_TRUE(response.replayed);
    EXPECT_EQ(response.receipts.at(0).id(), "r1");

    const auto result = Json{
        {"request_id", kRequestID},
        {"member", memberJson()},
        {"replayed", false}}.get<MemberMutationResult>();
    EXPECT_EQ(result.member.membershipID.description(), kMembership);

    // A query of nothing but whitespace and an unknown role both mean no filter, so the result
    // equals none() and does not search for blanks.
    EXPECT_EQ(RosterFilter(std::string(" \n "), WorkspaceRole::unknown), RosterFilter::none());
    EXPECT_TRUE(RosterFilter(std::string(" "), std::nullopt).isEmpty());
    const RosterFilter filter(std::string("  ann "), WorkspaceRole::admin);
    EXPECT_EQ(filter.query, "ann");
    EXPECT_EQ(filter.role, WorkspaceRole::admin);

    // Denied capabilities still carry a batch size inside the valid range of 1 to 20; it is the
    // can-flags that forbid the action.
    EXPECT_EQ(TeamAccessCapabilities::denied().maximumBatchSize, 20);
    EXPECT_FALSE(TeamAccessCapabilities::denied().canInvite);
}

}  // namespace
}  // namespace velnor
