/*
 * Moves one versioned user state to and from the backend through two remote functions, one that
 * reads and one that swaps if the revision still matches. Both go through perform, which sends the
 * request and retries once after a 401; the decoders then accept only exact answer shapes whose
 * revision and state agree. A pull that finds revision 0 falls back to the older settings file
 * when a reader is attached. Version and size are checked on states going out and coming in.
 */
#include "core/services/user_state/user_state_sync_repository.h"

#include <limits>
#include <set>
#include <utility>

#include "core/models/remote_user_state_text.h"

namespace velnor {

namespace {

using Kind = ChannelSyncError::Kind;

[[noreturn]] void fail(Kind kind) {
    throw ChannelSyncError(kind);
}

// The top-level object of an answer, read by simdjson: an answer near the cap is mostly one
// state, and nlohmann's reader takes several times as long over it. A body over the cap is
// refused before it is parsed.
struct Answer {
    JsonDocument document;
    JsonValue root;
};

Answer decodeEnvelope(std::string_view body) {
    if (body.size() > UserStateSyncLimits::kMaxBodyBytes)
        fail(Kind::payloadTooLarge);
    std::optional<JsonDocument> document;
    try {
        document = JsonDocument::parse(body);
    } catch (...) {
        fail(Kind::malformedRemoteUserState);
    }
    const auto root = document->root();
    if (!root.isObject())
        fail(Kind::malformedRemoteUserState);
    return {std::move(*document), root};
}

// Exactly these member names; a repeated name counts once, its last value read.
void requireKeys(const JsonValue& json, std::set<std::string_view> keys) {
    std::set<std::string_view> seen;
    for (const JsonValue member : json) {
        if (!keys.contains(member.memberKey()))
            fail(Kind::malformedRemoteUserState);
        seen.insert(member.memberKey());
    }
    // Every name seen is an expected one, so equal counts mean none is missing. With three names
    // expected, "found" twice plus "revision" counts as 2 and is refused.
    if (seen.size() != keys.size())
        fail(Kind::malformedRemoteUserState);
}

JsonValue member(const JsonValue& json, std::string_view key) {
    const auto value = json.find(key);
    if (!value)
        fail(Kind::malformedRemoteUserState);
    return *value;
}

// An integer within the signed range (a larger one reads as a floating-point number).
std::int64_t requiredRevision(const JsonValue& json) {
    const auto value = member(json, "revision");
    if (value.type() != JsonValue::Type::integer)
        fail(Kind::malformedRemoteUserState);
    return value.integerValue();
}

// Version 1 and at most 1 MiB of JSON, measured without making the text.
void checkUserState(const RemoteUserState& state) {
    if (state.version != UserStateSyncLimits::kSupportedVersion)
        fail(Kind::malformedRemoteUserState);
    std::size_t size = 0;
    try {
        size = encodedJsonSize(Json(state));
    } catch (...) {
        fail(Kind::malformedRemoteUserState);
    }
    // This check stays outside the try block, whose catch-all would turn payloadTooLarge into
    // malformedRemoteUserState.
    if (size > UserStateSyncLimits::kMaxStateBytes)
        fail(Kind::payloadTooLarge);
}

RemoteUserState validatedState(const JsonValue& json) {
    RemoteUserState state;
    try {
        decodeJsonValue(json, state);
    } catch (...) {
        fail(Kind::malformedRemoteUserState);
    }
    checkUserState(state);
    return state;
}

// A revision with its state: 0 with null, or at least 1 with a valid state. Anything else: none.
std::optional<VersionedRemoteUserState> snapshot(const JsonValue& json) {
    // A missing or non-integer revision throws at once, while a pair that disagrees, such as 0
    // with an object, 3 with null or -1 with anything, returns none and leaves the refusal to the
    // caller.
    const auto revision = requiredRevision(json);
    const auto state = member(json, "state");
    if (revision == 0 && state.isNull())
        return VersionedRemoteUserState{std::nullopt, 0};
    if (revision >= 1 && state.isObject())
        return VersionedRemoteUserState{validatedState(state), revision};
    return std::nullopt;
}

// Dumping through Json adds the quotes and escapes, so the result can be joined straight into a
// hand-built body.
std::string quoted(const std::string& text) {
    return Json(text).dump();
}

}  // namespace

// Returns the very text that goes into the swap request, so the size measured here is the size
// sent. Unlike checkUserState it has to produce the text anyway.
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
    const auto answer = decodeEnvelope(body);
    const auto& json = answer.root;
    requireKeys(json, {"found", "revision", "state"});
    const auto found = member(json, "found");
    if (found.type() != JsonValue::Type::boolean)
        fail(Kind::malformedRemoteUserState);
    auto result = snapshot(json);
    // "found" has to agree with the state: true needs an object, false needs null. Either mismatch
    // is refused, not resolved in favour of one side.
    if (!result || found.boolValue() != result->state.has_value())
        fail(Kind::malformedRemoteUserState);
    return std::move(*result);
}

UserStateCASResult decodeUserStateCASResponse(std::string_view body) {
    const auto answer = decodeEnvelope(body);
    const auto& json = answer.root;
    // The outcome is read before the key check because it decides which other keys are allowed.
    const auto outcome = json.find("outcome");
    if (!outcome || !outcome->isString())
        fail(Kind::malformedRemoteUserState);
    const auto name = outcome->stringValue();
    if (name == "applied") {
        requireKeys(json, {"outcome", "revision"});
        const auto revision = requiredRevision(json);
        // An applied swap has stored a state, and a stored state has revision 1 or more.
        if (revision < 1)
            fail(Kind::malformedRemoteUserState);
        return {UserStateCASResult::Applied{revision}};
    }
    if (name == "conflict") {
        requireKeys(json, {"outcome", "revision", "state"});
        // A conflict may carry revision 0 with null, meaning that the backend holds no state at
        // all.
        auto result = snapshot(json);
        if (!result)
            fail(Kind::malformedRemoteUserState);
        return {UserStateCASResult::Conflict{std::move(*result)}};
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
    // The ID is parsed before a token is requested, and the path is built from the parsed UUID
    // instead of the caller's text.
    const auto user = Uuid::parse(userID);
    if (!user)
        fail(Kind::objectNotAddressable);
    // Only a missing token means signed out; an empty one is sent as it is.
    const auto token = accessToken_ ? accessToken_(stop) : std::nullopt;
    if (!token)
        fail(Kind::notSignedIn);
    HttpRequest request;
    request.url = WorkspaceStoragePaths::objectURL(
        config_, WorkspaceStoragePaths::userPreferences(workspaceID_, *user));
    request.headers.add("Authorization", "Bearer " + *token);
    request.headers.add("apikey", config_.anonKey);
    // One byte past the limit is enough to know the file is too large.
    request.maxResponseBytes = RemoteUserState::kMaxEncodedBytes + 1;
    HttpResponse response;
    try {
        response = http_->send(request, stop);
    } catch (const HttpError& error) {
        // Only the size failure is translated; other transport errors reach the caller as
        // HttpError.
        if (error.kind() == HttpErrorKind::tooLarge)
            fail(Kind::payloadTooLarge);
        throw;
    }
    // A missing file is a normal result, so it has to be handled before the general status check
    // turns it into requestFailed.
    if (response.status == 404)
        return std::nullopt;
    // A 401 is final here; unlike perform, this reader doesn't try a refreshed token.
    if (!response.isSuccess())
        fail(response.status == 401 ? Kind::unauthorized : Kind::requestFailed);
    // The transport was allowed one byte more than the limit, so a body of exactly that size
    // arrives without an error and is refused here.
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

// Sends one remote call and returns its body only for a successful status within the size cap. An
// oversized request fails before any token is requested.
std::string SupabaseUserStateSyncRepository::perform(std::string_view function, std::string body,
                                                     std::stop_token stop) const {
    if (body.size() > UserStateSyncLimits::kMaxBodyBytes)
        fail(Kind::payloadTooLarge);
    PostgRESTRequest request;
    request.method = PostgRESTRequest::Method::post;
    request.route = PostgRESTRoute::rpc(std::string(function));
    request.body = std::move(body);
    // Set once, so a retry after a 401 repeats the same request ID.
    request.requestID =
        credentials_.requestID ? credentials_.requestID() : PostgRESTCredentials::makeRequestID();
    try {
        // Without a provider the token is empty, which ends in notSignedIn below, just as a
        // provider that throws does.
        request.accessToken = credentials_.accessToken ? credentials_.accessToken(stop) : "";
    } catch (...) {
        fail(Kind::notSignedIn);
    }
    if (request.accessToken.empty())
        fail(Kind::notSignedIn);
    // The answer's status decides, whatever its body says: an error body names no outcome here.
    const auto send = [&](bool first) {
        try {
            return transport_->send(request, stop);
        } catch (const ChannelSyncError&) {
            throw;
        } catch (const PostgRESTResponseTooLarge& tooLarge) {
            // A first 401 refreshes whatever its body; anything else over what the HTTP layer
            // reads is over the body cap too.
            if (first && tooLarge.status() == 401)
                return PostgRESTResponse{.status = 401};
            fail(Kind::payloadTooLarge);
        } catch (...) {
            fail(Kind::requestFailed);
        }
    };
    auto response = send(true);
    if (response.status == 401) {
        if (!credentials_.forceRefreshedAccessToken)
            fail(Kind::unauthorized);
        std::string fresh;
        try {
            fresh = credentials_.forceRefreshedAccessToken(stop);
        } catch (...) {
            fail(Kind::unauthorized);
        }
        // The same token again would only repeat the 401, so the retry is skipped.
        if (fresh.empty() || fresh == request.accessToken)
            fail(Kind::unauthorized);
        // The send lambda holds the request by reference, so the second attempt picks up the new
        // token with the body unchanged.
        request.accessToken = std::move(fresh);
        response = send(false);
        // On the retry size comes before status: an oversized second 401 is payloadTooLarge,
        // matching what the lambda reports when the transport itself stops reading.
        if (response.body.size() > UserStateSyncLimits::kMaxBodyBytes)
            fail(Kind::payloadTooLarge);
        if (response.status == 401)
            fail(Kind::unauthorized);
    }
    // Size is also judged before success, so an oversized error answer is reported as
    // payloadTooLarge and not as requestFailed.
    if (response.body.size() > UserStateSyncLimits::kMaxBodyBytes)
        fail(Kind::payloadTooLarge);
    if (!response.isSuccess())
        fail(Kind::requestFailed);
    return std::move(response.body);
}

// The user ID serves the legacy reader alone; the remote call names the workspace and carries the
// access token.
VersionedRemoteUserState SupabaseUserStateSyncRepository::pullUserState(const std::string& userID,
                                                                        std::stop_token stop) {
    const auto body = "{\"p_workspace_id\":" + quoted(workspaceID_.description()) + "}";
    auto result = decodeUserStateReadResponse(perform(kReadFunction, body, stop));
    // Revision 0 means the backend has no state yet. Any stored state wins, and the older file
    // isn't read at all.
    if (result.revision != 0 || !legacyStateReader_)
        return result;
    auto legacy = legacyStateReader_->readLegacyUserState(userID, stop);
    if (legacy)
        checkUserState(*legacy);
    // The legacy state keeps revision 0, so a caller that saves it has to expect 0, and a
    // successful swap then answers 1.
    return {std::move(legacy), 0};
}

UserStateCASResult SupabaseUserStateSyncRepository::compareAndSwapUserState(
    const std::string&, const RemoteUserState& state, std::int64_t expectedRevision,
    std::stop_token stop) {
    // The largest value is refused because expectedRevision + 1 below would overflow. Both cases
    // fail before anything is sent.
    if (expectedRevision < 0 || expectedRevision == std::numeric_limits<std::int64_t>::max())
        fail(Kind::requestFailed);
    const auto encoded = validatedUserStateJson(state);
    // Joined as text because the state is already encoded; putting it in a Json object would mean
    // parsing it again.
    std::string body = "{\"p_workspace_id\":" + quoted(workspaceID_.description()) +
                       ",\"p_expected_revision\":" + std::to_string(expectedRevision) +
                       ",\"p_state\":" + encoded + "}";
    auto result = decodeUserStateCASResponse(perform(kCompareAndSwapFunction, body, stop));
    if (const auto* applied = std::get_if<UserStateCASResult::Applied>(&result.outcome)) {
        // A swap raises the revision by exactly one: expecting 4, only 5 is accepted as applied.
        if (applied->revision != expectedRevision + 1)
            fail(Kind::malformedRemoteUserState);
    } else if (const auto* conflict = std::get_if<UserStateCASResult::Conflict>(&result.outcome)) {
        // A conflict at the expected revision contradicts itself. Expecting 4, a conflict at 7 is
        // passed on with its state, while one at 4 is malformed.
        if (conflict->snapshot.revision == expectedRevision)
            fail(Kind::malformedRemoteUserState);
    }
    return result;
}

}  // namespace velnor
