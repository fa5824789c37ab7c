/*
 * Requests a bulk install for one workspace with a single POST and returns the relay's tally only
 * if its numbers agree. installAll obtains a token, draws an idempotency key, sends the request,
 * maps size and status problems to error kinds, then decodes and cross-checks the summary. A
 * returned summary may still report failures; isComplete tells full success from partial.
 */
#include "core/services/agents/agent_bulk_install_service.h"

#include <limits>
#include <stdexcept>

#include "core/platform/http/url.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

using K = AgentBulkInstallErrorKind;

// a + b without overflow; nothing when the sum cannot be represented.
std::optional<std::int64_t> checkedSum(std::int64_t a, std::int64_t b) {
    // Holds a usable sum only when the builtin reports no overflow; plain signed addition would be
    // undefined behaviour in that case.
    std::int64_t out;
    if (__builtin_add_overflow(a, b, &out))
        return std::nullopt;
    return out;
}

}  // namespace

// Total 5 with 3 installed and 2 already present is complete, and so is total 0 with no installs.
// Negative counts are ruled out first, since 6 and -1 would also add up to 5.
bool AgentBulkInstallSummary::isComplete() const {
    if (total < 0 || installed < 0 || alreadyInstalled < 0 || failed != 0)
        return false;
    const auto sum = checkedSum(installed, alreadyInstalled);
    return sum && *sum == total;
}

void to_json(Json& j, const AgentBulkInstallSummary& v) {
    j = Json{{"total", v.total},
             {"installed", v.installed},
             {"alreadyInstalled", v.alreadyInstalled},
             {"failed", v.failed},
             {"failureIDs", v.failureIDs},
             {"requestID", v.requestID}};
}

void from_json(const Json& j, AgentBulkInstallSummary& v) {
    requireObject(j, "summary");
    // Decoding into a local leaves v unchanged if a field throws. Whether the counts agree is
    // checked in installAll.
    AgentBulkInstallSummary out;
    out.total = required<std::int64_t>(j, "total");
    out.installed = required<std::int64_t>(j, "installed");
    out.alreadyInstalled = required<std::int64_t>(j, "alreadyInstalled");
    out.failed = required<std::int64_t>(j, "failed");
    const Json& ids = requiredValue(j, "failureIDs");
    if (!ids.is_array())
        throw DecodingError("failureIDs: expected an array");
    for (const auto& id : ids) {
        if (!id.is_string())
            throw DecodingError("failureIDs: expected strings");
        out.failureIDs.push_back(id.get<std::string>());
    }
    out.requestID = required<std::string>(j, "requestID");
    v = std::move(out);
}

AgentBulkInstallService::AgentBulkInstallService(
    InferenceRelayConfig config, std::shared_ptr<AccessTokenProviding> tokens,
    std::shared_ptr<AgentBulkInstallTransport> transport, std::function<Uuid()> requestIDProvider)
    : config_(std::move(config)),
      tokens_(std::move(tokens)),
      transport_(std::move(transport)),
      requestIDProvider_(std::move(requestIDProvider)) {
    // Tests the members, because the parameters have already been moved from.
    if (!tokens_ || !transport_)
        throw std::invalid_argument("AgentBulkInstallService: tokens and transport required");
}

AgentBulkInstallSummary AgentBulkInstallService::installAll(std::stop_token stop) const {
    // The token comes first: without one nothing is sent and no idempotency key is drawn.
    std::string token;
    try {
        token = text::trimmed(
            tokens_->validAccessToken(AccessTokenProviding::minimumTTL, stop).reveal());
    } catch (...) {
        throw AgentBulkInstallError(K::unauthenticated);
    }
    if (token.empty())
        throw AgentBulkInstallError(K::unauthenticated);

    // Sent in the body and later compared with the reply's requestID, so both uses need this same
    // lowercase string.
    const std::string idempotencyKey = requestIDProvider_().lowercaseString();
    const std::string workspace = config_.workspaceID.description();

    AgentBulkInstallRequest request;
    request.url = appendingPathComponent(config_.baseURL, endpointPath);
    request.method = "POST";
    request.accessToken = SecretString(std::move(token));
    request.timeout = std::chrono::seconds(30);
    request.headers = {{"X-Velnor-Workspace-ID", workspace},
                       {"Content-Type", "application/json"},
                       {"Accept", "application/json"},
                       {"Cache-Control", "no-store"}};
    request.body =
        OrderedJson{{"workspaceId", workspace}, {"idempotencyKey", idempotencyKey}}.dump();

    // Sent once: a 401 is the relay's answer, not a cue to refresh and resend.
    AgentBulkInstallResponse response;
    try {
        response = transport_->send(request, stop);
    } catch (const AgentBulkInstallError&) {
        // Errors the transport has already classified keep their kind.
        throw;
    } catch (...) {
        // A network failure, a time-out or a cancellation alike.
        throw AgentBulkInstallError(K::temporarilyUnavailable);
    }

    // Comes before the status, so an oversized body is invalidResponse even with a 401.
    if (response.body.size() > maximumResponseBytes)
        throw AgentBulkInstallError(K::invalidResponse);
    switch (response.status) {
        case 200:
            break;
        case 401:
            throw AgentBulkInstallError(K::unauthenticated);
        case 403:
            throw AgentBulkInstallError(K::forbidden);
        case 400:
            throw AgentBulkInstallError(K::invalidResponse);
        // Success codes other than 200 end here too, for example 204.
        default:
            throw AgentBulkInstallError(K::temporarilyUnavailable);
    }

    AgentBulkInstallSummary summary;
    try {
        summary = parseJson(response.body).get<AgentBulkInstallSummary>();
    } catch (const DecodingError&) {
        throw AgentBulkInstallError(K::invalidResponse);
    }
    // Two checked additions make huge counts fail instead of wrapping to a matching total. Total 5
    // with 2 installed, 2 already present and 1 failed passes if there is exactly one failure ID;
    // with none it is rejected.
    const auto installedOrPresent = checkedSum(summary.installed, summary.alreadyInstalled);
    const auto accounted =
        installedOrPresent ? checkedSum(*installedOrPresent, summary.failed) : std::nullopt;
    const bool consistent =
        summary.total >= 0 && summary.installed >= 0 && summary.alreadyInstalled >= 0 &&
        summary.failed >= 0 &&
        static_cast<std::int64_t>(summary.failureIDs.size()) == summary.failed && accounted &&
        *accounted == summary.total && summary.requestID == idempotencyKey;
    if (!consistent)
        throw AgentBulkInstallError(K::invalidResponse);
    return summary;
}

}  // namespace velnor
