#include "core/services/user_state/user_state_sync_repository.h"

#include <limits>
#include <set>
#include <utility>

namespace velnor {

namespace {

using Kind = ChannelSyncError::Kind;

[[noreturn]] void fail(Kind kind) {
    throw ChannelSyncError(kind);
}

// The top-level object of an answer. A body over the cap is refused before it is parsed.
Json decodeEnvelope(std::string_view body) {
    if (body.size() > UserStateSyncLimits::kMaxBodyBytes)
        fail(Kind::payloadTooLarge);
    Json json;
    try {
        json = Json::parse(body);
    } catch (...) {
        fail(Kind::malformedRemoteUserState);
    }
    if (!json.is_object())
        fail(Kind::malformedRemoteUserState);
    return json;
}

void requireKeys(const Json& json, std::set<std::string_view> keys) {
    if (json.size() != keys.size())
        fail(Kind::malformedRemoteUserState);
    for (const auto& [key, value] : json.items())
        if (!keys.contains(key))
            fail(Kind::malformedRemoteUserState);
}

std::int64_t requiredRevision(const Json& json) {
    const auto& value = json.at("revision");
    if (value.is_number_unsigned()) {
        const auto raw = value.get<std::uint64_t>();
        if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            fail(Kind::malformedRemoteUserState);
        return static_cast<std::int64_t>(raw);
    }
    if (!value.is_number_integer())
        fail(Kind::malformedRemoteUserState);
    return value.get<std::int64_t>();
}

RemoteUserState validatedState(const Json& json) {
    RemoteUserState state;
    try {
        from_json(json, state);
    } catch (...) {
        fail(Kind::malformedRemoteUserState);
    }
    validatedUserStateJson(state);
    return state;
}

// A revision with its state: 0 with null, or at least 1 with a valid state. Anything else: none.
std::optional<VersionedRemoteUserState> snapshot(const Json& json) {
    const auto revision = requiredRevision(json);
    const auto& state = json.at("state");
    if (revision == 0 && state.is_null())
        return VersionedRemoteUserState{std::nullopt, 0};
    if (revision >= 1 && state.is_object())
        return VersionedRemoteUserState{validatedState(state), revision};
    return std::nullopt;
}

std::string quoted(const std::string& text) {
    return Json(text).dump();
}

}  // namespace

std::string validatedUserStateJson(const RemoteUserState& state) {
    if (state.version != UserStateSyncLimits::kSupportedVersion)
        fail(Kind::malformedRemoteUserState);
    std::string encoded;
    try {
        encoded = encodeRemoteUserState(state);
    } catch (...) {
        fail(Kind::malformedRemoteUserState);
    }
    if (encoded.size() > UserStateSyncLimits::kMaxStateBytes)
        fail(Kind::payloadTooLarge);
    return encoded;
}

VersionedRemoteUserState decodeUserStateReadResponse(std::string_view body) {
    const auto json = decodeEnvelope(body);
    requireKeys(json, {"found", "revision", "state"});
    const auto& found = json.at("found");
    if (!found.is_boolean())
        fail(Kind::malformedRemoteUserState);
    const auto result = snapshot(json);
    if (!result || found.get<bool>() != result->state.has_value())
        fail(Kind::malformedRemoteUserState);
    return *result;
}

UserStateCASResult decodeUserStateCASResponse(std::string_view body) {
    const auto json = decodeEnvelope(body);
    const auto outcome = json.find("outcome");
    if (outcome == json.end() || !outcome->is_string())
        fail(Kind::malformedRemoteUserState);
    const auto& name = outcome->get_ref<const std::string&>();
    if (name == "applied") {
        requireKeys(json, {"outcome", "revision"});
        const auto revision = requiredRevision(json);
        if (revision < 1)
            fail(Kind::malformedRemoteUserState);
        return {UserStateCASResult::Applied{revision}};
    }
    if (name == "conflict") {
        requireKeys(json, {"outcome", "revision", "state"});
        const auto result = snapshot(json);
        if (!result)
            fail(Kind::malformedRemoteUserState);
        return {UserStateCASResult::Conflict{*result}};
    }
    if (name == "payload_too_large") {
        requireKeys(json, {"outcome"});
        return {UserStateCASResult::PayloadTooLarge{}};
    }
    fail(Kind::malformedRemoteUserState);
}

SupabaseStorageLegacyUserStateReader::SupabaseStorageLegacyUserStateReader(
    SupabaseConfig config, TenantID<WorkspaceScope> workspaceID,
    StorageAccessTokenProvider accessToken, std::shared_ptr<HttpTransport> http)
    : config_(std::move(config)),
      workspaceID_(std::move(workspaceID)),
      accessToken_(std::move(accessToken)),
      http_(std::move(http)) {}

std::optional<RemoteUserState> SupabaseStorageLegacyUserStateReader::readLegacyUserState(
    const std::string& userID, std::stop_token stop) {
    const auto user = Uuid::parse(userID);
    if (!user)
        fail(Kind::objectNotAddressable);
    const auto token = accessToken_ ? accessToken_(stop) : std::nullopt;
    if (!token || token->empty())
        fail(Kind::notSignedIn);
    HttpRequest request;
    request.url = WorkspaceStoragePaths::objectURL(
        config_, WorkspaceStoragePaths::userPreferences(workspaceID_, *user));
    request.headers.add("Authorization", "Bearer " + *token);
    request.headers.add("apikey", config_.anonKey);
    request.maxResponseBytes = RemoteUserState::kMaxEncodedBytes + 1;
    const auto response = http_->send(request, stop);
    if (response.status == 404)
        return std::nullopt;
    if (!response.isSuccess())
        fail(response.status == 401 ? Kind::unauthorized : Kind::requestFailed);
    if (response.body.size() > RemoteUserState::kMaxEncodedBytes)
        fail(Kind::payloadTooLarge);
    RemoteUserState state;
    try {
        state = decodeRemoteUserState(response.body);
    } catch (...) {
        fail(Kind::malformedRemoteUserState);
    }
    if (state.version != UserStateSyncLimits::kSupportedVersion)
        fail(Kind::malformedRemoteUserState);
    return state;
}

SupabaseUserStateSyncRepository::SupabaseUserStateSyncRepository(
    std::shared_ptr<PostgRESTTransport> transport, TenantID<WorkspaceScope> workspaceID,
    PostgRESTCredentials credentials, std::shared_ptr<LegacyUserStateReading> legacyStateReader)
    : transport_(std::move(transport)),
      workspaceID_(std::move(workspaceID)),
      credentials_(std::move(credentials)),
      legacyStateReader_(std::move(legacyStateReader)) {}

std::string SupabaseUserStateSyncRepository::perform(std::string_view function, std::string body,
                                                     std::stop_token stop) const {
    if (body.size() > UserStateSyncLimits::kMaxBodyBytes)
        fail(Kind::payloadTooLarge);
    // An empty token counts as none; without a refresh provider a 401 is final (the shared call
    // sequence would otherwise ask the ordinary provider again).
    PostgRESTCredentials credentials;
    credentials.requestID = credentials_.requestID;
    credentials.accessToken = [provider = credentials_.accessToken](std::stop_token s) {
        auto token = provider ? provider(s) : std::string();
        if (token.empty())
            fail(Kind::notSignedIn);
        return token;
    };
    credentials.forceRefreshedAccessToken =
        [provider = credentials_.forceRefreshedAccessToken](std::stop_token s) {
            auto token = provider ? provider(s) : std::string();
            if (token.empty())
                fail(Kind::unauthorized);
            return token;
        };
    PostgRESTRequest request;
    request.method = PostgRESTRequest::Method::post;
    request.route = PostgRESTRoute::rpc(std::string(function));
    request.body = std::move(body);
    std::string answer;
    try {
        answer = performAuthorisedPostgREST(*transport_, credentials, std::move(request), stop);
    } catch (const CancelledError&) {
        throw;
    } catch (const ChannelSyncError&) {
        throw;
    } catch (const ChannelMessageError& error) {
        switch (error.kind()) {
            case ChannelMessageError::Kind::notSignedIn:
                fail(Kind::notSignedIn);
            case ChannelMessageError::Kind::unauthenticated:
                fail(Kind::unauthorized);
            default:
                fail(Kind::requestFailed);
        }
    } catch (...) {
        fail(Kind::requestFailed);
    }
    if (answer.size() > UserStateSyncLimits::kMaxBodyBytes)
        fail(Kind::payloadTooLarge);
    return answer;
}

VersionedRemoteUserState SupabaseUserStateSyncRepository::pullUserState(const std::string& userID,
                                                                        std::stop_token stop) {
    const auto body = "{\"p_workspace_id\":" + quoted(workspaceID_.description()) + "}";
    auto result = decodeUserStateReadResponse(perform(kReadFunction, body, stop));
    if (result.revision != 0)
        return result;
    auto legacy = legacyStateReader_->readLegacyUserState(userID, stop);
    if (legacy)
        validatedUserStateJson(*legacy);
    return {std::move(legacy), 0};
}

UserStateCASResult SupabaseUserStateSyncRepository::compareAndSwapUserState(
    const std::string&, const RemoteUserState& state, std::int64_t expectedRevision,
    std::stop_token stop) {
    if (expectedRevision < 0 || expectedRevision == std::numeric_limits<std::int64_t>::max())
        fail(Kind::requestFailed);
    const auto encoded = validatedUserStateJson(state);
    std::string body = "{\"p_workspace_id\":" + quoted(workspaceID_.description()) +
                       ",\"p_expected_revision\":" + std::to_string(expectedRevision) +
                       ",\"p_state\":" + encoded + "}";
    auto result = decodeUserStateCASResponse(perform(kCompareAndSwapFunction, body, stop));
    if (const auto* applied = std::get_if<UserStateCASResult::Applied>(&result.outcome)) {
        if (applied->revision != expectedRevision + 1)
            fail(Kind::malformedRemoteUserState);
    } else if (const auto* conflict = std::get_if<UserStateCASResult::Conflict>(&result.outcome)) {
        if (conflict->snapshot.revision == expectedRevision)
            fail(Kind::malformedRemoteUserState);
    }
    return result;
}

}  // namespace velnor
