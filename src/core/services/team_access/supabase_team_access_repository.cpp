/*
 * Carries out team-access operations over HTTP: member and invitation lists, invitation changes,
 * hand-off codes and membership changes. The endpoint methods check arguments, build path, query
 * and body, and go through performDecoding, or straight to perform when no result is wanted.
 * perform gets a request ID, sends with an access token, turns a status outside 200 to 299 into an
 * InviteError and gives the body to a decoder. Changes to an existing invitation or member send
 * the expected version and check that the answer names the same record.
 */
#include "core/services/team_access/supabase_team_access_repository.h"

#include <stdexcept>

#include "core/platform/text/text.h"
#include "core/tenancy/invitation_deep_link_router.h"

namespace velnor {
namespace {

using Code = InviteError::Code;

// Each field is optional so that decodeError can replace a missing one on its own, without giving
// up the others.
struct ErrorEnvelope {
    std::optional<std::string> code;
    std::optional<std::string> requestID;
    std::optional<std::int64_t> retryAfterSeconds;
    std::optional<std::string> maskedEmail;
};

// Nothing when the body is not an envelope with an "error" object.
std::optional<ErrorEnvelope> parseEnvelope(const std::string& body) {
    try {
        const Json document = parseJson(body);
        if (!document.is_object())
            return std::nullopt;
        const auto it = document.find("error");
        if (it == document.end() || it->is_null() || !it->is_object())
            return std::nullopt;
        const Json& error = *it;
        ErrorEnvelope envelope;
        envelope.code = optional<std::string>(error, "code");
        envelope.requestID = optional<std::string>(error, "request_id");
        envelope.retryAfterSeconds = optional<std::int64_t>(error, "retry_after_seconds");
        envelope.maskedEmail = optional<std::string>(error, "recipient_email_masked");
        return envelope;
    } catch (const DecodingError&) {
        // One DecodingError drops the whole envelope, and decodeError then works from the HTTP
        // status alone.
        return std::nullopt;
    }
}

std::string jsonBody(const Json& body) {
    return body.dump();
}

std::string workspacePath(const TenantID<WorkspaceScope>& workspaceID) {
    return "workspaces/" + workspaceID.description();
}

std::vector<Url::QueryItem> queryItems(const std::optional<std::string>& cursor,
                                       const RosterFilter& filter) {
    std::vector<Url::QueryItem> items;
    // An empty cursor counts as none, so the list starts at its beginning. The query text, in
    // contrast, is sent whenever it is set.
    if (cursor && !cursor->empty())
        items.push_back({"cursor", *cursor});
    if (filter.query)
        items.push_back({"q", *filter.query});
    // An unknown role adds no item, which leaves the list unfiltered by role.
    if (filter.role && *filter.role != WorkspaceRole::unknown)
        items.push_back({"role", std::string(enumName(*filter.role))});
    return items;
}

void appendUtf8(std::string& out, char32_t c) {
    out += text::fromCodePoints(std::u32string_view(&c, 1));
}

}  // namespace

SupabaseTeamAccessRepository::SupabaseTeamAccessRepository(
    std::shared_ptr<TeamAccessTransport> transport, std::shared_ptr<AccessTokenProviding> tokens,
    RequestIDProvider requestIDProvider, ForcedRefresh forcedRefresh)
    : transport_(std::move(transport)),
      tokens_(std::move(tokens)),
      requestIDProvider_(std::move(requestIDProvider)),
      afterUnauthorized_(forcedRefresh == ForcedRefresh::available
                             ? AfterUnauthorized::forceRefresh
                             : AfterUnauthorized::askAgain) {
    // Tests the members, since the parameters have already been moved from at this point.
    if (!transport_ || !tokens_)
        throw std::invalid_argument("SupabaseTeamAccessRepository: transport and tokens required");
}

// Escapes everything but alphanumerics, "-" and "_", so the result stays one path segment: "a/b"
// becomes "a%2Fb", and ".." becomes "%2E%2E" and cannot climb up the path.
std::string SupabaseTeamAccessRepository::encodedPathSegment(std::string_view segment) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char32_t c : text::toCodePoints(segment)) {
        if (text::isAlphanumeric(c) || c == U'-' || c == U'_') {
            appendUtf8(out, c);
            continue;
        }
        std::string bytes;
        appendUtf8(bytes, c);
        // Percent-encoding works on UTF-8 bytes, not on code points: the euro sign gives
        // "%E2%82%AC". The unsigned type matters, because a negative char shifted right would
        // index before kHex.
        for (const unsigned char byte : bytes) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// What the envelope says wins over the response around it: with 30 seconds in the body and 60 in
// response.retryAfterSeconds, the error carries 30. The request ID falls back to the client's own
// in the same way.
InviteError SupabaseTeamAccessRepository::decodeError(const TeamAccessHTTPResponse& response,
                                                      const std::string& requestID) {
    const auto envelope = parseEnvelope(response.body);
    if (!envelope)
        return InviteError(InviteError::codeForStatus(response.status), response.status, requestID,
                           response.retryAfterSeconds);
    // The view points into envelope, which must therefore live until map has returned.
    std::optional<std::string_view> code;
    if (envelope->code)
        code = *envelope->code;
    return InviteError::map(
        response.status, code, envelope->requestID.value_or(requestID),
        envelope->retryAfterSeconds ? envelope->retryAfterSeconds : response.retryAfterSeconds,
        envelope->maskedEmail);
}

std::string SupabaseTeamAccessRepository::handoffPath(const std::string& code,
                                                      std::string_view suffix) {
    // Only codes the backend's hand-off router accepts are sent: anything else from an outside
    // link could steer the call, and the user's token, somewhere else.
    if (!InvitationDeepLinkRouter::isValidHandoffCode(code))
        throw InviteError(Code::invalidRequest);
    // The suffix is added without encoding because its slash must stay a separator; the callers
    // pass only fixed text such as "/accept".
    return "handoffs/" + encodedPathSegment(code) + std::string(suffix);
}

void SupabaseTeamAccessRepository::perform(Method method, Function function, std::string path,
                                           std::vector<Url::QueryItem> query,
                                           std::optional<std::string> idempotencyKey,
                                           std::optional<std::string> body, const Decoder& decode,
                                           std::stop_token stop) {
    // Drawn once per operation, so each attempt made below carries the same ID, and so do the
    // errors raised here when the server names none.
    const std::string requestID = requestIDProvider_();
    // The empty braces stand for the access token, which is filled in for each attempt.
    TeamAccessHTTPRequest request{
        method,    function,       std::move(path), std::move(query), {}, std::move(idempotencyKey),
        requestID, std::move(body)};
    const auto response = sendWithAccessToken(
        *tokens_, stop,
        [&](const SecretString& token) {
            // Only the token changes between attempts. The request is not moved into send, so
            // path, body and idempotency key are still there if the call is repeated with another
            // token.
            request.accessToken = token;
            return transport_->send(request, stop);
        },
        [&] { throw InviteError(Code::unauthenticated, std::nullopt, requestID); },
        afterUnauthorized_);

    // Checked before any decoding, so the decoder never sees the body of a failed call.
    if (response.status < 200 || response.status > 299)
        throw decodeError(response, requestID);
    try {
        if (response.body.empty()) {
            try {
                // An empty body is first tried as an empty object, which suits results that need
                // no field. If that fails, the decoder runs again on the real body below, so a
                // decoder must tolerate being called twice.
                decode("{}");
                return;
            } catch (...) {
            }
        }
        decode(response.body);
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        // Replaces whatever the decoder threw, including an InviteError from a check, with one
        // that has the status and request ID. A check can therefore throw a bare error without
        // these details.
        throw InviteError(Code::malformedResponse, response.status, requestID);
    }
}

// Runs perform with a decoder that parses the body into Result and then applies the optional
// check. The check runs inside the decoder, so an answer it rejects ends as malformedResponse just
// like broken JSON.
template <typename Result>
Result SupabaseTeamAccessRepository::performDecoding(
    Method method, Function function, std::string path, std::vector<Url::QueryItem> query,
    std::optional<std::string> idempotencyKey, std::optional<std::string> body,
    std::stop_token stop, const std::function<void(const Result&)>& check) {
    // Captured by reference in the decoder, which is sound because perform calls it before
    // returning. Result must be default-constructible.
    Result result;
    perform(
        method, function, std::move(path), std::move(query), std::move(idempotencyKey),
        std::move(body),
        [&](const std::string& answer) {
            result = parseJson(answer).get<Result>();
            if (check)
                check(result);
        },
        std::move(stop));
    return result;
}

MemberPage SupabaseTeamAccessRepository::listMembers(const TenantID<WorkspaceScope>& workspaceID,
                                                     const std::optional<std::string>& cursor,
                                                     const RosterFilter& filter,
                                                     std::stop_token stop) {
    // A plain read: it has neither an idempotency key nor a body, and paging and filter travel in
    // the query.
    return performDecoding<MemberPage>(
        Method::get, Function::invitationsAdmin, workspacePath(workspaceID) + "/members",
        queryItems(cursor, filter), std::nullopt, std::nullopt, std::move(stop));
}

InvitationPage SupabaseTeamAccessRepository::listInvitations(
    const TenantID<WorkspaceScope>& workspaceID, const std::optional<std::string>& cursor,
    const RosterFilter& filter, std::stop_token stop) {
    return performDecoding<InvitationPage>(
        Method::get, Function::invitationsAdmin, workspacePath(workspaceID) + "/invitations",
        queryItems(cursor, filter), std::nullopt, std::nullopt, std::move(stop));
}

InvitationPreview SupabaseTeamAccessRepository::previewHandoff(const std::string& code,
                                                               std::stop_token stop) {
    auto preview = performDecoding<InvitationPreview>(Method::get, Function::invitationsHandoff,
                                                      handoffPath(code, ""), {}, std::nullopt,
                                                      std::nullopt, std::move(stop));
    // Clears the expiry whatever the server sent, so callers of the preview never get one.
    preview.handoffExpiresAt.reset();
    return preview;
}

std::vector<InvitationReceipt> SupabaseTeamAccessRepository::createInvitations(
    const TenantID<WorkspaceScope>& workspaceID, const std::vector<InvitationInput>& inputs,
    const std::string& idempotencyKey, std::stop_token stop) {
    // Nothing to invite means no request at all, and the idempotency key stays unused.
    if (inputs.empty())
        return {};
    // A batch of exactly hardMaximum still passes; a larger one is refused as a whole before
    // anything is sent, never split.
    if (inputs.size() > InvitationBatch::hardMaximum)
        throw InviteError(Code::invalidRequest);
    // Created as an array explicitly, since a default Json value would be null. The entries keep
    // the order of the inputs, and the addresses are sent as given.
    Json entries = Json::array();
    for (const auto& input : inputs)
        entries.push_back(
            Json{{"email", input.email}, {"role", std::string(enumName(input.role))}});
    return performDecoding<InvitationCreateResponse>(
               Method::post, Function::invitationsAdmin,
               workspacePath(workspaceID) + "/invitations", {}, idempotencyKey,
               jsonBody(Json{{"invitations", std::move(entries)}}), std::move(stop))
        .receipts;
}

// Shared by resend and revoke, which differ only in the last path segment. The action goes into
// the path without encoding, so it must be a fixed word and never outside text.
InvitationMutationResult SupabaseTeamAccessRepository::invitationAction(
    const TenantID<WorkspaceScope>& workspaceID, const TenantID<InvitationScope>& invitationID,
    std::string_view action, std::int64_t expectedVersion, const std::string& idempotencyKey,
    std::stop_token stop) {
    return performDecoding<InvitationMutationResult>(
        Method::post, Function::invitationsAdmin,
        workspacePath(workspaceID) + "/invitations/" + invitationID.description() + "/" +
            std::string(action),
        {}, idempotencyKey, jsonBody(Json{{"expected_version", expectedVersion}}), std::move(stop),
        [&](const InvitationMutationResult& result) {
            // An answer about another invitation is as unusable as one that does not parse.
            if (result.invitation.id != invitationID)
                throw InviteError(Code::malformedResponse);
        });
}

InvitationMutationResult SupabaseTeamAccessRepository::resendInvitation(
    const TenantID<WorkspaceScope>& workspaceID, const TenantID<InvitationScope>& invitationID,
    std::int64_t expectedVersion, const std::string& idempotencyKey, std::stop_token stop) {
    return invitationAction(workspaceID, invitationID, "resend", expectedVersion, idempotencyKey,
                            std::move(stop));
}

InvitationMutationResult SupabaseTeamAccessRepository::revokeInvitation(
    const TenantID<WorkspaceScope>& workspaceID, const TenantID<InvitationScope>& invitationID,
    std::int64_t expectedVersion, const std::string& idempotencyKey, std::stop_token stop) {
    return invitationAction(workspaceID, invitationID, "revoke", expectedVersion, idempotencyKey,
                            std::move(stop));
}

ActiveWorkspaceContext SupabaseTeamAccessRepository::acceptHandoff(
    const std::string& code, const std::string& idempotencyKey, std::stop_token stop) {
    // Built first, so a code that is not valid throws before a request is made.
    const auto path = handoffPath(code, "/accept");
    // Always asks for the joined workspace to become the active one; the answer is decoded as that
    // context.
    return performDecoding<ActiveWorkspaceContext>(
        Method::post, Function::invitationsHandoff, path, {}, idempotencyKey,
        jsonBody(Json{{"set_active_workspace", true}}), std::move(stop));
}

void SupabaseTeamAccessRepository::declineHandoff(const std::string& code,
                                                  const std::string& idempotencyKey,
                                                  std::stop_token stop) {
    const auto path = handoffPath(code, "/decline");
    // Skips performDecoding because no result is wanted. The decoder ignores its input, so any
    // status from 200 to 299 counts as success, even with an empty or non-JSON body.
    perform(
        Method::post, Function::invitationsHandoff, path, {}, idempotencyKey, std::nullopt,
        [](const std::string&) {}, std::move(stop));
}

MemberMutationResult SupabaseTeamAccessRepository::updateMemberRole(
    const TenantID<WorkspaceScope>& workspaceID, const TenantID<MembershipScope>& membershipID,
    WorkspaceRole role, std::int64_t expectedVersion, const std::string& idempotencyKey,
    std::stop_token stop) {
    // This path never assigns ownership, and unknown is not a role to send; both are refused
    // before a request is made.
    if (role == WorkspaceRole::owner || role == WorkspaceRole::unknown)
        throw InviteError(Code::roleInvalid);
    // The suffix is empty because the role change patches the membership itself, while suspend and
    // remove post to a path below it.
    return memberChange(
        Method::patch, workspaceID, membershipID, "", idempotencyKey,
        Json{{"role", std::string(enumName(role))}, {"expected_version", expectedVersion}},
        std::move(stop));
}

// Common end of all member changes: the caller gives the method, suffix and body, and this adds
// the path to the member and the check of the answer.
MemberMutationResult SupabaseTeamAccessRepository::memberChange(
    Method method, const TenantID<WorkspaceScope>& workspaceID,
    const TenantID<MembershipScope>& membershipID, std::string_view pathSuffix,
    const std::string& idempotencyKey, const Json& body, std::stop_token stop) {
    return performDecoding<MemberMutationResult>(
        method, Function::invitationsAdmin,
        workspacePath(workspaceID) + "/members/" + membershipID.description() +
            std::string(pathSuffix),
        {}, idempotencyKey, jsonBody(body), std::move(stop),
        [&](const MemberMutationResult& result) {
            // Guards against taking another member's state and version for the one that was
            // changed; perform turns the throw into a malformedResponse with status and request
            // ID.
            if (result.member.membershipID != membershipID)
                throw InviteError(Code::malformedResponse);
        });
}

MemberMutationResult SupabaseTeamAccessRepository::memberAction(
    const TenantID<WorkspaceScope>& workspaceID, const TenantID<MembershipScope>& membershipID,
    std::string_view action, std::int64_t expectedVersion, const std::string& idempotencyKey,
    std::stop_token stop) {
    // The slash is added here because memberChange appends the suffix as it is: "suspend" becomes
    // "/suspend" after the membership ID.
    return memberChange(Method::post, workspaceID, membershipID, "/" + std::string(action),
                        idempotencyKey, Json{{"expected_version", expectedVersion}},
                        std::move(stop));
}

MemberMutationResult SupabaseTeamAccessRepository::suspendMember(
    const TenantID<WorkspaceScope>& workspaceID, const TenantID<MembershipScope>& membershipID,
    std::int64_t expectedVersion, const std::string& idempotencyKey, std::stop_token stop) {
    return memberAction(workspaceID, membershipID, "suspend", expectedVersion, idempotencyKey,
                        std::move(stop));
}

MemberMutationResult SupabaseTeamAccessRepository::removeMember(
    const TenantID<WorkspaceScope>& workspaceID, const TenantID<MembershipScope>& membershipID,
    std::int64_t expectedVersion, const std::string& idempotencyKey, std::stop_token stop) {
    // Removal is a POST to a "remove" action, not an HTTP DELETE, so it sends the expected version
    // in its body like the suspension does.
    return memberAction(workspaceID, membershipID, "remove", expectedVersion, idempotencyKey,
                        std::move(stop));
}

}  // namespace velnor
