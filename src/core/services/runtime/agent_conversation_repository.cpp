/*
 * Opens an agent's direct-message conversation through a remote procedure call and turns the
 * answer into either a checked record or a typed error. openConversation validates the idempotency
 * key, builds the request, obtains a token and sends; a 401 gets one more try with a different
 * token. Successful bodies go through decodeEnvelope, others through errorFor and fromResponse,
 * which prefer the backend's own code over the HTTP status. Cancellation passes through the token
 * steps unchanged instead of becoming a sign-in error.
 */
#include "core/services/runtime/agent_conversation_repository.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/foundation/error_code_table.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

using Kind = AgentConversationRepositoryError::Kind;

constexpr std::string_view kCouldNotOpen = "The conversation could not be opened.";
constexpr std::string_view kSignInAgain = "Sign in again to continue.";

// Each row gives a kind its name, its wire code and the message shown. Kinds with {} for a code
// are chosen locally: server for an unmatched response, notSignedIn when no token can be had,
// offline by send, and malformedResponse by the decoding helpers.
constexpr auto kCodes = errorCodeTable<Kind>({
    {Kind::rateLimited, "rateLimited", "RATE_LIMITED", "Too many requests; try again shortly."},
    {Kind::server, "server", {}, kCouldNotOpen},
    {Kind::notSignedIn, "notSignedIn", {}, kSignInAgain},
    {Kind::unauthenticated, "unauthenticated", "UNAUTHENTICATED", kSignInAgain},
    {Kind::workspaceAccessRevoked, "workspaceAccessRevoked", "WORKSPACE_ACCESS_REVOKED",
     kCouldNotOpen},
    {Kind::workspaceNotActive, "workspaceNotActive", "WORKSPACE_NOT_ACTIVE", kCouldNotOpen},
    {Kind::workspaceUnavailable, "workspaceUnavailable", "WORKSPACE_UNAVAILABLE", kCouldNotOpen},
    {Kind::roleForbidden, "roleForbidden", "ROLE_FORBIDDEN", kCouldNotOpen},
    {Kind::agentInstallationUnavailable, "agentInstallationUnavailable",
     "AGENT_INSTALLATION_UNAVAILABLE", kCouldNotOpen},
    {Kind::membershipForbidden, "membershipForbidden", "AGENT_DM_MEMBERSHIP_FORBIDDEN",
     kCouldNotOpen},
    {Kind::idempotencyKeyReused, "idempotencyKeyReused", "IDEMPOTENCY_KEY_REUSED", kCouldNotOpen},
    {Kind::invalidRequest, "invalidRequest", "INVALID_REQUEST", kCouldNotOpen},
    {Kind::offline, "offline", {}, "The backend could not be reached."},
    {Kind::malformedResponse, "malformedResponse", {}, kCouldNotOpen},
});
static_assert(kCodes.inDeclarationOrder());

// Returns nullopt for a code it doesn't know, which lets fromResponse fall back to the HTTP
// status.
std::optional<Kind> kindForCode(std::string_view code) {
    // Two more refusals of a direct-message channel's shape read as a membership refusal.
    if (code == "AGENT_DM_BINDING_IMMUTABLE" || code == "AGENT_DM_CHANNEL_SHAPE_FORBIDDEN")
        return Kind::membershipForbidden;
    return kCodes.fromWire(code);
}

// A missing field, a non-string and a string that doesn't parse as an ID all fail the same way, as
// malformedResponse.
template <typename Scope>
TenantID<Scope> requiredID(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    auto id = TenantID<Scope>::parse(it->get<std::string>());
    if (!id)
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    return *id;
}

// The reference points into the object passed in, so the parsed document must outlive it;
// decodeEnvelope keeps that document in a local until it returns.
const nlohmann::json& requiredObject(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    return *it;
}

// Absent and null read as false; any other type fails.
bool optionalBool(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return false;
    if (!it->is_boolean())
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    return it->get<bool>();
}

// Also returns a reference into the document. Called for its check alone, the result can be
// ignored.
const std::string& requiredString(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    return it->get_ref<const std::string&>();
}

// Narrows without wrapping: -5 becomes 0 and 3000000000 becomes 2147483647. An absent delay stays
// absent, which differs from a delay of 0.
std::optional<int> clampedSeconds(std::optional<std::int64_t> seconds) {
    if (!seconds)
        return std::nullopt;
    return static_cast<int>(std::clamp<std::int64_t>(*seconds, 0, INT32_MAX));
}

}  // namespace

AgentConversationRepositoryError::AgentConversationRepositoryError(
    Kind kind, std::optional<int> retryAfterSeconds, int status, std::optional<std::string> code)
    : Error(std::string(kCodes[kind].name), std::string(kCodes[kind].message)),
      kind_(kind),
      retryAfterSeconds_(retryAfterSeconds),
      status_(status),
      code_(std::move(code)) {}

// A known code wins over the status: a 403 carrying "IDEMPOTENCY_KEY_REUSED" gives
// idempotencyKeyReused, not roleForbidden. The retry delay is kept only for rateLimited, and the
// status and raw code only for server, where no more exact kind was found.
AgentConversationRepositoryError AgentConversationRepositoryError::fromResponse(
    int status, const std::optional<std::string>& code, std::optional<int> retryAfterSeconds) {
    if (code) {
        if (auto kind = kindForCode(*code)) {
            if (*kind == Kind::rateLimited)
                return AgentConversationRepositoryError(*kind, retryAfterSeconds);
            return AgentConversationRepositoryError(*kind);
        }
    }
    if (status == 401)
        return AgentConversationRepositoryError(Kind::unauthenticated);
    if (status == 403)
        return AgentConversationRepositoryError(Kind::roleForbidden);
    if (status == 429)
        return AgentConversationRepositoryError(Kind::rateLimited, retryAfterSeconds);
    return AgentConversationRepositoryError(Kind::server, std::nullopt, status, code);
}

SupabaseAgentConversationRepository::SupabaseAgentConversationRepository(
    std::shared_ptr<PostgRESTTransport> transport, PostgRESTCredentials credentials)
    : transport_(std::move(transport)), credentials_(std::move(credentials)) {
    // Refused at construction because send dereferences the transport without checking it.
    if (!transport_)
        throw std::invalid_argument("SupabaseAgentConversationRepository: transport required");
}

std::string SupabaseAgentConversationRepository::requestBody(
    const TenantID<WorkspaceScope>& workspaceID,
    const TenantID<AgentInstallationScope>& agentInstallationID, const std::string& idempotencyKey,
    const std::optional<TenantID<ChannelScope>>& channelID) {
    nlohmann::json body{{"p_workspace_id", workspaceID.description()},
                        {"p_agent_installation_id", agentInstallationID.description()},
                        {"p_idempotency_key", idempotencyKey}};
    // The field is left out altogether, not sent as null, when the caller names no channel.
    if (channelID)
        body["p_channel_id"] = channelID->description();
    // Invalid UTF-8 in the key cannot be encoded.
    try {
        return body.dump();
    } catch (const nlohmann::json::exception&) {
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    }
}

// Only the transport's offline error is translated. Other channel errors, and exceptions of other
// types, reach the caller of openConversation as they are.
PostgRESTResponse SupabaseAgentConversationRepository::send(const PostgRESTRequest& request,
                                                            std::stop_token stop) {
    try {
        return transport_->send(request, stop);
    } catch (const ChannelMessageError& e) {
        if (e.kind() == ChannelMessageError::Kind::offline)
            throw AgentConversationRepositoryError(Kind::offline);
        throw;
    }
}

OpenedAgentConversation SupabaseAgentConversationRepository::openConversation(
    const TenantID<WorkspaceScope>& workspaceID,
    const TenantID<AgentInstallationScope>& agentInstallationID, const std::string& idempotencyKey,
    const std::optional<TenantID<ChannelScope>>& channelID, std::stop_token stop) {
    // Rejects a blank or overlong key before a token is fetched or anything is sent. Trimming
    // serves this test only; the key goes out exactly as given.
    if (text::trimmed(idempotencyKey).empty() ||
        text::graphemeCount(idempotencyKey) > kMaxIdempotencyKeyLength)
        throw AgentConversationRepositoryError(Kind::invalidRequest);

    PostgRESTRequest request;
    request.method = PostgRESTRequest::Method::post;
    request.route = PostgRESTRoute::rpc(std::string(routeName));
    request.body = requestBody(workspaceID, agentInstallationID, idempotencyKey, channelID);
    // Set once, so the retry after a 401 carries the same request ID as the first attempt.
    request.requestID =
        credentials_.requestID ? credentials_.requestID() : PostgRESTCredentials::makeRequestID();
    try {
        // Thrown inside the try on purpose of sharing its handlers: the catch-all below turns it,
        // like any failure of the token provider except cancellation, into notSignedIn.
        if (!credentials_.accessToken)
            throw AgentConversationRepositoryError(Kind::notSignedIn);
        request.accessToken = credentials_.accessToken(stop);
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        throw AgentConversationRepositoryError(Kind::notSignedIn);
    }

    auto response = send(request, stop);
    // At most one retry. It repeats the same body and idempotency key with only the token
    // replaced, and a second 401 is reported through errorFor like any other failure.
    if (response.status == 401) {
        std::optional<std::string> fresh;
        try {
            // Falls back to the ordinary provider, which is known to be set because the first
            // attempt used it.
            const auto& refresh = credentials_.forceRefreshedAccessToken
                                      ? credentials_.forceRefreshedAccessToken
                                      : credentials_.accessToken;
            fresh = refresh(stop);
        } catch (const CancelledError&) {
            throw;
        } catch (...) {
            // The first answer stands.
        }
        // Without a new token the retry would only repeat the rejected request, so the first 401
        // is reported instead.
        if (!fresh || *fresh == request.accessToken)
            throw errorFor(response);
        request.accessToken = std::move(*fresh);
        response = send(request, stop);
    }
    if (!response.isSuccess())
        throw errorFor(response);
    return decodeEnvelope(response.body);
}

// The backend's code is read from "message"; "code" only has to have an acceptable type. With
// status 400, {"message":"RATE_LIMITED"} gives rateLimited, but adding "code":7 discards the
// message and the result is server.
AgentConversationRepositoryError SupabaseAgentConversationRepository::errorFor(
    const PostgRESTResponse& response) {
    std::optional<std::string> sentinel;
    // Parsing without exceptions lets a body that isn't JSON, such as a proxy's HTML page, fall
    // through to classification by status alone.
    const auto parsed = nlohmann::json::parse(response.body, nullptr, false);
    // A body whose "message" or "code" is not a string does not decode: no sentinel.
    if (parsed.is_object()) {
        const auto message = parsed.find("message");
        const auto code = parsed.find("code");
        const bool messageOK =
            message == parsed.end() || message->is_string() || message->is_null();
        const bool codeOK = code == parsed.end() || code->is_string() || code->is_null();
        if (messageOK && codeOK && message != parsed.end() && message->is_string())
            sentinel = message->get<std::string>();
    }
    const auto status = static_cast<int>(std::clamp<std::int64_t>(response.status, 0, INT32_MAX));
    return AgentConversationRepositoryError::fromResponse(
        status, sentinel, clampedSeconds(response.retryAfterSeconds));
}

// Accepts a bare object or an array of rows and returns a record only when every check passes;
// otherwise it throws malformedResponse.
OpenedAgentConversation SupabaseAgentConversationRepository::decodeEnvelope(std::string_view body) {
    // Invalid JSON yields a discarded value, neither array nor object, so the object check below
    // rejects it.
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    const nlohmann::json* envelope = &parsed;
    // A function returning rows comes back as an array: its first row is the answer.
    if (parsed.is_array()) {
        // Must come before the index below, since reading element 0 of an empty const array is
        // undefined.
        if (parsed.empty())
            throw AgentConversationRepositoryError(Kind::malformedResponse);
        envelope = &parsed[0];
    }
    if (!envelope->is_object())
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    const auto& conversation = requiredObject(*envelope, "conversation");
    const auto& channel = requiredObject(*envelope, "channel");
    // Every field must have its type before the checks run in their order.
    for (const char* key : {"workspace_id", "agent_installation_id", "channel_id"})
        requiredString(conversation, key);
    for (const char* key : {"id", "name", "kind", "visibility"})
        requiredString(channel, key);
    OpenedAgentConversation opened;
    // Both flags may be missing or null and then read as false, but a value such as "true" in
    // quotes fails the whole answer.
    opened.created = optionalBool(*envelope, "created");
    opened.replayed = optionalBool(*envelope, "replayed");
    opened.channelID = requiredID<ChannelScope>(conversation, "channel_id");
    opened.workspaceID = requiredID<WorkspaceScope>(conversation, "workspace_id");
    opened.agentInstallationID =
        requiredID<AgentInstallationScope>(conversation, "agent_installation_id");
    // The two objects must describe the same channel, and it must be a private direct message. A
    // matching ID with visibility "public" is still refused.
    if (requiredID<ChannelScope>(channel, "id") != opened.channelID ||
        requiredString(channel, "kind") != "dm" ||
        requiredString(channel, "visibility") != "private")
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    // Stored as received, surrounding blanks included; a name made only of white space is
    // rejected.
    opened.name = requiredString(channel, "name");
    if (text::trimmed(opened.name).empty())
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    return opened;
}

}  // namespace velnor
