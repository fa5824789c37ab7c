#include "core/services/runtime/agent_conversation_repository.h"

#include <array>
#include <charconv>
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

std::optional<Kind> kindForCode(std::string_view code) {
    // Two more refusals of a direct-message channel's shape read as a membership refusal.
    if (code == "AGENT_DM_BINDING_IMMUTABLE" || code == "AGENT_DM_CHANNEL_SHAPE_FORBIDDEN")
        return Kind::membershipForbidden;
    return kCodes.fromWire(code);
}

std::optional<int> parseSeconds(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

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

const nlohmann::json& requiredObject(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    return *it;
}

bool requiredBool(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    return it->get<bool>();
}

}  // namespace

AgentConversationRepositoryError::AgentConversationRepositoryError(
    Kind kind, std::optional<int> retryAfterSeconds, int status, std::optional<std::string> code)
    : Error(std::string(kCodes[kind].name), std::string(kCodes[kind].message)),
      kind_(kind),
      retryAfterSeconds_(retryAfterSeconds),
      status_(status),
      code_(std::move(code)) {}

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
    std::string projectURL, std::string anonKey, std::shared_ptr<AccessTokenProviding> tokens,
    std::shared_ptr<HttpTransport> transport)
    : anonKey_(std::move(anonKey)), tokens_(std::move(tokens)), transport_(std::move(transport)) {
    if (!tokens_ || !transport_)
        throw std::invalid_argument(
            "SupabaseAgentConversationRepository: tokens and transport required");
    while (!projectURL.empty() && projectURL.back() == '/')
        projectURL.pop_back();
    endpoint_ = projectURL + "/rest/v1/rpc/open_agent_conversation";
}

OpenedAgentConversation SupabaseAgentConversationRepository::openConversation(
    const TenantID<WorkspaceScope>& workspaceID,
    const TenantID<AgentInstallationScope>& agentInstallationID, const std::string& idempotencyKey,
    const std::optional<TenantID<ChannelScope>>& channelID, std::stop_token stop) {
    nlohmann::json body{
        {"p_workspace_id", workspaceID.description()},
        {"p_agent_installation_id", agentInstallationID.description()},
        {"p_idempotency_key", idempotencyKey},
        {"p_channel_id", channelID ? nlohmann::json(channelID->description()) : nlohmann::json()}};
    HttpRequest request;
    request.method = "POST";
    request.url = endpoint_;
    request.headers.set("apikey", anonKey_);
    request.headers.set("Content-Type", "application/json");
    request.headers.set("Accept", "application/json");
    request.body = body.dump();
    request.maxResponseBytes = 1024 * 1024;

    const HttpResponse response = sendWithAccessToken(
        *tokens_, stop,
        [&](const SecretString& token) {
            HttpRequest authorised = request;
            authorised.headers.set("Authorization", "Bearer " + token.reveal());
            try {
                return transport_->send(authorised, stop);
            } catch (const HttpError&) {
                throw AgentConversationRepositoryError(Kind::offline);
            }
        },
        [] { throw AgentConversationRepositoryError(Kind::notSignedIn); });

    if (!response.isSuccess()) {
        const auto parsed = nlohmann::json::parse(response.body, nullptr, false);
        std::optional<std::string> code;
        std::optional<int> retryAfter;
        if (auto header = response.headers.value("Retry-After"))
            retryAfter = parseSeconds(text::trimmed(*header));
        if (parsed.is_object()) {
            for (const char* key : {"code", "error", "message"}) {
                auto it = parsed.find(key);
                if (it != parsed.end() && it->is_string() && kindForCode(it->get<std::string>())) {
                    code = it->get<std::string>();
                    break;
                }
            }
            if (!code) {
                if (auto it = parsed.find("code"); it != parsed.end() && it->is_string())
                    code = it->get<std::string>();
            }
            if (auto it = parsed.find("retry_after_seconds");
                !retryAfter && it != parsed.end() && it->is_number_integer() &&
                it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= INT32_MAX)
                retryAfter = static_cast<int>(it->get<std::int64_t>());
        }
        throw AgentConversationRepositoryError::fromResponse(response.status, code, retryAfter);
    }

    return decodeEnvelope(response.body);
}

OpenedAgentConversation SupabaseAgentConversationRepository::decodeEnvelope(std::string_view body) {
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    // A function returning one row may come back as a one-element array.
    const nlohmann::json* envelope = &parsed;
    if (parsed.is_array() && parsed.size() == 1)
        envelope = &parsed[0];
    if (!envelope->is_object())
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    const auto& conversation = requiredObject(*envelope, "conversation");
    const auto& channel = requiredObject(*envelope, "channel");
    OpenedAgentConversation opened;
    opened.channelID = requiredID<ChannelScope>(conversation, "channel_id");
    opened.workspaceID = requiredID<WorkspaceScope>(conversation, "workspace_id");
    opened.agentInstallationID =
        requiredID<AgentInstallationScope>(conversation, "agent_installation_id");
    if (requiredID<ChannelScope>(channel, "id") != opened.channelID)
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    auto name = channel.find("name");
    if (name == channel.end() || !name->is_string())
        throw AgentConversationRepositoryError(Kind::malformedResponse);
    opened.name = name->get<std::string>();
    opened.created = requiredBool(*envelope, "created");
    opened.replayed = requiredBool(*envelope, "replayed");
    return opened;
}

}  // namespace velnor
