/*
 * Turns each coordinator operation into one JSON POST, and turns the reply into a typed value or a
 * CoordinatorClientError. The public methods build a body from the proof and, once a job is held,
 * its lease fields; they hand it to post and read what they need from the returned document. post
 * holds both directions to the size limit and maps transport failures and HTTP statuses to error
 * kinds, while the decoding helpers report missing or mistyped required keys as schema. Nothing is
 * retried or remembered between calls, so the caller carries the nonce, lease generation and token
 * from one call to the next.
 */
#include "local_execution/transport/coordinator_client.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/platform/http/url.h"

namespace velnor {

namespace {

using K = CoordinatorClientErrorKind;
using Json = nlohmann::json;

// A missing key and a value of another type both give nothing, so callers cannot tell them apart.
// An empty string counts as present.
std::optional<std::string> stringAt(const JsonValue& object, std::string_view key) {
    auto value = object.find(key);
    if (value && value->isString())
        return std::string(value->stringValue());
    return std::nullopt;
}

// A number with an integral value, written as an integer or not.
std::optional<std::int64_t> integerAt(const JsonValue& object, std::string_view key) {
    auto value = object.find(key);
    if (!value)
        return std::nullopt;
    if (value->type() == JsonValue::Type::integer)
        return value->integerValue();
    if (value->type() == JsonValue::Type::floating) {
        const double d = value->numberValue();
        // The bound lies just under 2^63 (about 9.223e18), which keeps the cast defined; isfinite
        // drops NaN and infinities first. 3.0 gives 3, while 3.5 and 1e19 give nothing.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18)
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// The snake-case key wins when both are present. A snake-case value of the wrong type does not
// fail at once: the camel-case key is still tried. An empty `camel` means the key has one spelling
// only.
std::string requireString(const JsonValue& object, std::string_view snake,
                          std::string_view camel = {}) {
    if (auto value = stringAt(object, snake))
        return *value;
    if (!camel.empty())
        if (auto value = stringAt(object, camel))
            return *value;
    throw CoordinatorClientError(K::schema);
}

// Same lookup order as requireString. No range is checked here: zero and negative numbers pass.
std::int64_t requireInteger(const JsonValue& object, std::string_view snake,
                            std::string_view camel = {}) {
    if (auto value = integerAt(object, snake))
        return *value;
    if (!camel.empty())
        if (auto value = integerAt(object, camel))
            return *value;
    throw CoordinatorClientError(K::schema);
}

Json proofFields(const DeviceProof& proof) {
    return {{"workspaceId", proof.workspaceId},
            {"deviceId", proof.deviceId},
            {"nonce", proof.nonce},
            {"signature", proof.signature}};
}

// Returns a fresh object on each call, so callers can add their own keys to it without affecting
// another request.
Json leaseFields(const std::string& taskId, const DeviceProof& proof, std::int64_t generation,
                 const std::string& token) {
    Json body = proofFields(proof);
    body["taskId"] = taskId;
    body["leaseGeneration"] = generation;
    body["leaseToken"] = token;
    return body;
}

// The library's default handler throws on a string that is not valid UTF-8. With `replace` the bad
// bytes become U+FFFD, so such a string is sent altered instead of failing the call.
std::string dump(const Json& body) {
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// All or nothing: the first required key that is missing or mistyped throws schema, and no partly
// filled job gets out. The envelope's keys are accepted in snake case only.
ClaimedJob decodeJob(const JsonValue& o) {
    ClaimedJob job;
    job.taskId = requireString(o, "task_id", "taskId");
    job.workspaceId = requireString(o, "workspace_id", "workspaceId");
    job.deviceId = requireString(o, "device_id", "deviceId");
    job.resourceGrantId = requireString(o, "resource_grant_id", "resourceGrantId");
    job.adapterId = requireString(o, "adapter_id", "adapterId");
    job.mode = requireString(o, "mode");
    job.revision = requireInteger(o, "revision");
    job.planHash = requireString(o, "plan_hash", "planHash");
    job.policyVersion = requireString(o, "policy_version", "policyVersion");
    job.leaseGeneration = requireInteger(o, "lease_generation", "leaseGeneration");
    job.leaseToken = requireString(o, "lease_token", "leaseToken");
    job.envelope.ciphertext = requireString(o, "objective_ciphertext");
    job.envelope.digest = requireString(o, "objective_digest");
    job.envelope.alg = requireString(o, "objective_alg");
    job.envelope.ephemeralPublicKey = requireString(o, "objective_ephemeral_public");
    job.envelope.nonce = requireString(o, "objective_nonce");
    job.envelope.tag = requireString(o, "objective_tag");
    // An absent or non-integral version counts as 1, the same default SealEnvelope declares.
    job.envelope.deviceKeyVersion = integerAt(o, "objective_device_key_version").value_or(1);
    // Filled by position, so the order must follow SealFields' declaration; two swapped strings,
    // such as workspace and device, would still compile. Without a request_id the task ID stands
    // in for it.
    job.fields = SealFields{job.taskId,    stringAt(o, "request_id").value_or(job.taskId),
                            job.revision,  job.workspaceId,
                            job.deviceId,  job.resourceGrantId,
                            job.adapterId, job.policyVersion};
    return job;
}

// Only an explicit boolean false means that there is no job. With `claimed` missing, true or of
// another type the object is decoded as a job, so {} throws schema instead of passing for an empty
// queue.
std::optional<ClaimedJob> decodeClaim(const JsonValue& root) {
    if (auto claimed = root.find("claimed");
        claimed && claimed->type() == JsonValue::Type::boolean && !claimed->boolValue())
        return std::nullopt;
    return decodeJob(root);
}

// Refuses arrays and bare values at the root, so the decoders can look up keys without checking
// the root again.
JsonDocument parseObject(std::string_view body) {
    try {
        auto document = JsonDocument::parse(body);
        if (!document.root().isObject())
            throw CoordinatorClientError(K::schema);
        return document;
    } catch (const DecodingError&) {
        throw CoordinatorClientError(K::schema);
    }
}

}  // namespace

std::optional<ClaimedJob> decodeClaimResponse(std::string_view body) {
    const auto document = parseObject(body);
    return decodeClaim(document.root());
}

CoordinatorClient::CoordinatorClient(std::string baseUrl, HttpTransport& transport,
                                     std::size_t maxBytes)
    : transport_(&transport), maxBytes_(maxBytes) {
    // Goes through the setter so that the endpoint rule lives in one place; a refused URL throws
    // and no client comes into being. The transport is held by pointer and not owned, so it must
    // outlive the client.
    setBaseURL(std::move(baseUrl));
}

void CoordinatorClient::setBaseURL(std::string baseUrl) {
    // Checked before the assignment, so a refused URL leaves the previous one in force.
    if (!isValidEndpointUrl(baseUrl) || !isCredentialSafeUrl(baseUrl))
        throw CoordinatorClientError(K::insecureEndpoint);
    baseUrl_ = std::move(baseUrl);
}

JsonDocument CoordinatorClient::post(const std::string& path, const std::string& body,
                                     std::stop_token stop) {
    // Checked before anything is sent. A body of exactly maxBytes_ passes.
    if (body.size() > maxBytes_)
        throw CoordinatorClientError(K::oversized);
    // An absolute path replaces whatever path, query or fragment the base carries.
    auto url = Url::parse(baseUrl_);
    // Stays empty when the base does not parse or cannot be written back; the path is then
    // appended to the base as text. In the usual case a base path of /api is dropped, and
    // /v1/jobs/claim becomes the whole path.
    std::optional<std::string> address;
    if (url) {
        url->path = path;
        url->queryItems.reset();
        url->fragment.reset();
        address = url->string();
    }
    HttpRequest request;
    request.method = "POST";
    request.url = address ? *address : appendingPathComponent(baseUrl_, path);
    request.headers.set("content-type", "application/json");
    request.body = body;
    request.timeout = std::chrono::seconds(60);
    request.maxResponseBytes = maxBytes_;

    HttpResponse response;
    try {
        response = transport_->send(request, stop);
    } catch (const HttpError& error) {
        // Every transport error other than tooLarge becomes offline, and so does any other
        // standard exception in the handler below.
        throw CoordinatorClientError(error.kind() == HttpErrorKind::tooLarge ? K::oversized
                                                                             : K::offline);
    } catch (const std::exception&) {
        throw CoordinatorClientError(K::offline);
    }
    // Holds the limit even if the transport returns more than it was asked to. It comes before the
    // status checks, so an oversized 401 is reported as oversized.
    if (response.body.size() > maxBytes_)
        throw CoordinatorClientError(K::oversized);
    if (response.status == 401)
        throw CoordinatorClientError(K::unauthenticated);
    if (response.status == 404)
        throw CoordinatorClientError(K::notFound);
    // Reported like a failed connection, so callers see an unavailable coordinator and an
    // unreachable one alike.
    if (response.status == 503)
        throw CoordinatorClientError(K::offline);
    if (!response.isSuccess())
        throw CoordinatorClientError(K::invalidResponse);
    // A success status is not enough: the body must be a JSON object even for markRunning and
    // appendEvent, which discard it.
    return parseObject(response.body);
}

// The one request without a proof, since the nonce it fetches is itself part of the proof.
std::string CoordinatorClient::issueChallenge(const std::string& workspaceId,
                                              const std::string& deviceId, std::stop_token stop) {
    const auto document =
        post("/v1/device/challenge",
             dump(Json{{"workspaceId", workspaceId}, {"deviceId", deviceId}}), stop);
    if (auto nonce = stringAt(document.root(), "nonce"))
        return *nonce;
    throw CoordinatorClientError(K::schema);
}

std::optional<ClaimedJob> CoordinatorClient::claim(const DeviceProof& proof,
                                                   const std::vector<std::string>& adapters,
                                                   const std::vector<std::string>& localResourceIds,
                                                   std::stop_token stop) {
    Json body = proofFields(proof);
    body["supportedAdapters"] = adapters;
    body["localResourceIds"] = localResourceIds;
    const auto document = post("/v1/jobs/claim", dump(body), stop);
    return decodeClaim(document.root());
}

std::string CoordinatorClient::renew(const std::string& taskId, const DeviceProof& proof,
                                     std::int64_t generation, const std::string& token,
                                     std::stop_token stop) {
    const auto document =
        post("/v1/jobs/renew", dump(leaseFields(taskId, proof, generation, token)), stop);
    // `state` is preferred to `authority`. A reply with neither as a string gives "unknown"
    // instead of an error, so callers must be ready for that value.
    if (auto state = stringAt(document.root(), "state"))
        return *state;
    if (auto authority = stringAt(document.root(), "authority"))
        return *authority;
    return "unknown";
}

void CoordinatorClient::markRunning(const std::string& taskId, const DeviceProof& proof,
                                    std::int64_t generation, const std::string& token,
                                    const std::string& eventId, std::stop_token stop) {
    Json body = leaseFields(taskId, proof, generation, token);
    body["eventId"] = eventId;
    post("/v1/jobs/running", dump(body), stop);
}

void CoordinatorClient::appendEvent(const std::string& taskId, const DeviceProof& proof,
                                    std::int64_t generation, const std::string& token,
                                    const SafeEvent& event, std::stop_token stop) {
    Json body = leaseFields(taskId, proof, generation, token);
    body["eventId"] = event.eventId;
    body["eventType"] = event.type;
    body["safeCode"] = event.safeCode;
    post("/v1/jobs/event", dump(body), stop);
}

bool CoordinatorClient::finish(const std::string& taskId, const DeviceProof& proof,
                               std::int64_t generation, const std::string& token,
                               const std::string& eventId, const std::string& terminalState,
                               const std::string& category,
                               const std::optional<std::string>& digest, std::stop_token stop) {
    Json body = leaseFields(taskId, proof, generation, token);
    body["eventId"] = eventId;
    body["terminalState"] = terminalState;
    body["terminalCategory"] = category;
    // Without a digest the key is left out, not sent as null.
    if (digest)
        body["resultDigest"] = *digest;
    const auto document = post("/v1/jobs/finish", dump(body), stop);
    // An absent or non-boolean `replayed` counts as false, so a reply that omits it reads as a
    // first finish.
    auto replayed = document.root().find("replayed");
    return replayed && replayed->type() == JsonValue::Type::boolean && replayed->boolValue();
}

}  // namespace velnor
