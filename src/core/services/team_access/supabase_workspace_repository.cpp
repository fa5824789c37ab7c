/*
 * Turns each workspace operation into an edge-function request, and its answer into a typed value
 * or a WorkspaceAccessError. A public method sets path, body and key and hands the request to
 * perform, which has a token filled in, sends it and lets only 2xx answers through. Where the
 * operation returns a value, decodeAnswer then parses the body; the request ID is held in a local
 * there, because the request itself is given away to perform and a decoding error still has to
 * carry the ID.
 */
#include "core/services/team_access/supabase_workspace_repository.h"

#include <stdexcept>

namespace velnor {
namespace {

using Code = WorkspaceAccessError::Code;

// Parsing and the conversion to T share one try block, so broken JSON and a missing or mistyped
// field both end as malformedResponse. The error keeps the status of the answer, so it can carry
// 200.
template <typename T>
T decodeAnswer(const std::string& body, int status, const std::string& requestID) {
    try {
        return parseJson(body).get<T>();
    } catch (const std::exception&) {
        throw WorkspaceAccessError(Code::malformedResponse, status, requestID);
    }
}

}  // namespace

SupabaseWorkspaceRepository::SupabaseWorkspaceRepository(
    std::shared_ptr<WorkspaceTransport> transport, std::shared_ptr<AccessTokenProviding> tokens,
    RequestIDProvider requestIDProvider, ForcedRefresh forcedRefresh)
    : transport_(std::move(transport)),
      tokens_(std::move(tokens)),
      requestIDProvider_(std::move(requestIDProvider)),
      afterUnauthorized_(forcedRefresh == ForcedRefresh::available
                             ? AfterUnauthorized::forceRefresh
                             : AfterUnauthorized::giveUp) {
    // Tests the members because the parameters have been moved from and are null by now. perform
    // dereferences both pointers without a further check.
    if (!transport_ || !tokens_)
        throw std::invalid_argument("SupabaseWorkspaceRepository: transport and tokens required");
}

WorkspaceAccessError SupabaseWorkspaceRepository::decodeError(const WorkspaceHTTPResponse& response,
                                                              const std::string& requestID) {
    // Stays empty unless the body is an object holding an "error" object with a string "code".
    // {"error":{"code":"x"}} gives x; {"error":"x"} or a body that is not JSON gives none, and the
    // status alone then goes to the mapping.
    std::optional<std::string> code;
    try {
        const Json document = parseJson(response.body);
        if (document.is_object()) {
            const auto error = document.find("error");
            if (error != document.end() && error->is_object()) {
                const auto value = error->find("code");
                if (value != error->end() && value->is_string())
                    code = value->get<std::string>();
            }
        }
    } catch (const DecodingError&) {
    }
    // A view into `code`, which has to stay alive and unchanged until map returns.
    std::optional<std::string_view> envelopeCode;
    if (code)
        envelopeCode = *code;
    return WorkspaceAccessError::map(response.status, envelopeCode, requestID);
}

WorkspaceHTTPResponse SupabaseWorkspaceRepository::perform(WorkspaceHTTPRequest request,
                                                           std::stop_token stop) {
    // Both callbacks hold `request` by reference, so a second attempt overwrites only the access
    // token and sends the rest as it was.
    auto response = sendWithAccessToken(
        *tokens_, stop,
        [&](const SecretString& token) {
            request.accessToken = token;
            return transport_->send(request, stop);
        },
        [&] {
            throw WorkspaceAccessError(Code::unauthenticated, std::nullopt, request.requestID);
        },
        afterUnauthorized_);
    // Redirects count as failures too: 204 is returned, 304 throws.
    if (response.status < 200 || response.status > 299)
        throw decodeError(response, request.requestID);
    return response;
}

WorkspaceBootstrap SupabaseWorkspaceRepository::bootstrap(std::stop_token stop) {
    const auto requestID = requestIDProvider_();
    const auto response = perform({WorkspaceHTTPRequest::Method::get,
                                   "workspace-bootstrap",
                                   {},
                                   std::nullopt,
                                   requestID,
                                   std::nullopt},
                                  std::move(stop));
    return decodeAnswer<WorkspaceBootstrap>(response.body, response.status, requestID);
}

ActiveWorkspaceContext SupabaseWorkspaceRepository::createWorkspace(
    const CreateWorkspaceInput& input, const std::string& idempotencyKey, std::stop_token stop) {
    // Serialised once before sending, so a repeated attempt under the same idempotency key carries
    // identical bytes.
    const std::string body = OrderedJson(input).dump();
    const auto requestID = requestIDProvider_();
    const auto response = perform(
        {WorkspaceHTTPRequest::Method::post, "workspaces", {}, idempotencyKey, requestID, body},
        std::move(stop));
    return decodeAnswer<ActiveWorkspaceContext>(response.body, response.status, requestID);
}

ActiveWorkspaceContext SupabaseWorkspaceRepository::activateWorkspace(
    const TenantID<WorkspaceScope>& workspaceID,
    std::optional<std::int64_t> expectedMembershipVersion, std::stop_token stop) {
    // Starts as an object so that a call without an expected version sends {} and not null. With
    // version 3 the body is {"expected_membership_version":3}.
    Json body = Json::object();
    if (expectedMembershipVersion)
        body["expected_membership_version"] = *expectedMembershipVersion;
    const auto path = "workspaces/" + workspaceID.description() + "/activate";
    const auto requestID = requestIDProvider_();
    const auto response = perform(
        {WorkspaceHTTPRequest::Method::post, path, {}, std::nullopt, requestID, body.dump()},
        std::move(stop));
    return decodeAnswer<ActiveWorkspaceContext>(response.body, response.status, requestID);
}

void SupabaseWorkspaceRepository::leaveWorkspace(const TenantID<WorkspaceScope>& workspaceID,
                                                 const std::string& idempotencyKey,
                                                 std::stop_token stop) {
    const auto path = "workspaces/" + workspaceID.description() + "/leave";
    // The answer is dropped undecoded, so an empty 2xx body is a success; any other status still
    // throws from perform.
    perform({WorkspaceHTTPRequest::Method::post,
             path,
             {},
             idempotencyKey,
             requestIDProvider_(),
             std::nullopt},
            std::move(stop));
}

}  // namespace velnor
