#pragma once

// The coding coordinator's wire protocol: device challenge, job claim, lease renewal, running
// mark, progress event and final result, each one JSON POST. The device proves itself in the body
// (workspace, device, challenge nonce, signature); the client forwards the proof untouched.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/http/http_transport.h"
#include "core/platform/json/json_document.h"
#include "local_execution/security/local_execution_error.h"
#include "local_execution/security/output_redactor.h"

namespace velnor {

// The sealed task objective as the coordinator sends it.
struct SealEnvelope {
    std::string alg;
    std::string ephemeralPublicKey;
    std::int64_t deviceKeyVersion = 1;
    std::string nonce;
    std::string ciphertext;
    std::string tag;
    std::string digest;

    bool operator==(const SealEnvelope&) const = default;
};

// The task fields bound into the seal.
struct SealFields {
    std::string taskId;
    std::string requestId;
    std::int64_t revision = 0;
    std::string workspaceId;
    std::string deviceId;
    std::string grantId;
    std::string adapterId;
    std::string policyVersion;

    bool operator==(const SealFields&) const = default;
};

struct DeviceProof {
    std::string workspaceId;
    std::string deviceId;
    std::string nonce;
    std::string signature;

    bool operator==(const DeviceProof&) const = default;
};

struct ClaimedJob {
    std::string taskId;
    std::string workspaceId;
    std::string deviceId;
    std::string resourceGrantId;
    std::string adapterId;
    std::string mode;
    std::int64_t revision = 0;
    std::string planHash;
    std::string policyVersion;
    std::int64_t leaseGeneration = 0;
    std::string leaseToken;
    SealEnvelope envelope;
    SealFields fields;

    bool operator==(const ClaimedJob&) const = default;
};

enum class CoordinatorClientErrorKind {
    unauthenticated,
    invalidResponse,
    oversized,
    timedOut,
    offline,
    schema,
    notFound,
    insecureEndpoint,  // a base URL that would send device proofs in the clear
};

constexpr auto enumNames(CoordinatorClientErrorKind) {
    using K = CoordinatorClientErrorKind;
    return std::array{std::pair{K::unauthenticated, "unauthenticated"},
                      std::pair{K::invalidResponse, "invalidResponse"},
                      std::pair{K::oversized, "oversized"},
                      std::pair{K::timedOut, "timedOut"},
                      std::pair{K::offline, "offline"},
                      std::pair{K::schema, "schema"},
                      std::pair{K::notFound, "notFound"},
                      std::pair{K::insecureEndpoint, "insecureEndpoint"}};
}
using CoordinatorClientError = CodedError<CoordinatorClientErrorKind>;

class CodingCoordinatorTalking {
  public:
    virtual ~CodingCoordinatorTalking() = default;

    virtual std::string issueChallenge(const std::string& workspaceId, const std::string& deviceId,
                                       std::stop_token stop) = 0;
    // Nothing when the coordinator has no job for the device.
    virtual std::optional<ClaimedJob> claim(const DeviceProof& proof,
                                            const std::vector<std::string>& adapters,
                                            const std::vector<std::string>& localResourceIds,
                                            std::stop_token stop) = 0;
    // The lease state the coordinator reports.
    virtual std::string renew(const std::string& taskId, const DeviceProof& proof,
                              std::int64_t generation, const std::string& token,
                              std::stop_token stop) = 0;
    virtual void markRunning(const std::string& taskId, const DeviceProof& proof,
                             std::int64_t generation, const std::string& token,
                             const std::string& eventId, std::stop_token stop) = 0;
    // Only the event's ID, type and safe code leave the device.
    virtual void appendEvent(const std::string& taskId, const DeviceProof& proof,
                             std::int64_t generation, const std::string& token,
                             const SafeEvent& event, std::stop_token stop) = 0;
    // Whether the coordinator took the finish as a replay.
    virtual bool finish(const std::string& taskId, const DeviceProof& proof,
                        std::int64_t generation, const std::string& token,
                        const std::string& eventId, const std::string& terminalState,
                        const std::string& category, const std::optional<std::string>& digest,
                        std::stop_token stop) = 0;
};

// Decodes a claim response object (the job keys at the top level). Nothing for
// {"claimed": false}. Throws CoordinatorClientError(schema); shared with the fuzz target.
std::optional<ClaimedJob> decodeClaimResponse(std::string_view body);

// Stateless and safe for concurrent use when the transport is.
class CoordinatorClient final : public CodingCoordinatorTalking {
  public:
    // `baseUrl` must be https, or http to a loopback host; otherwise insecureEndpoint.
    // `maxBytes` caps both the request and the response body.
    CoordinatorClient(std::string baseUrl, HttpTransport& transport, std::size_t maxBytes);

    // All three are settable; a new base URL is held to the constructor's rule.
    const std::string& baseURL() const { return baseUrl_; }
    void setBaseURL(std::string baseUrl);
    HttpTransport& transport() const { return *transport_; }
    void setTransport(HttpTransport& transport) { transport_ = &transport; }
    std::size_t maxBytes() const { return maxBytes_; }
    void setMaxBytes(std::size_t maxBytes) { maxBytes_ = maxBytes; }

    std::string issueChallenge(const std::string& workspaceId, const std::string& deviceId,
                               std::stop_token stop) override;
    std::optional<ClaimedJob> claim(const DeviceProof& proof,
                                    const std::vector<std::string>& adapters,
                                    const std::vector<std::string>& localResourceIds,
                                    std::stop_token stop) override;
    std::string renew(const std::string& taskId, const DeviceProof& proof, std::int64_t generation,
                      const std::string& token, std::stop_token stop) override;
    void markRunning(const std::string& taskId, const DeviceProof& proof, std::int64_t generation,
                     const std::string& token, const std::string& eventId,
                     std::stop_token stop) override;
    void appendEvent(const std::string& taskId, const DeviceProof& proof, std::int64_t generation,
                     const std::string& token, const SafeEvent& event,
                     std::stop_token stop) override;
    bool finish(const std::string& taskId, const DeviceProof& proof, std::int64_t generation,
                const std::string& token, const std::string& eventId,
                const std::string& terminalState, const std::string& category,
                const std::optional<std::string>& digest, std::stop_token stop) override;

  private:
    // One exchange; the parsed response, whose root is an object.
    JsonDocument post(const std::string& path, const std::string& body, std::stop_token stop);

    std::string baseUrl_;
    HttpTransport* transport_;
    std::size_t maxBytes_;
};

}  // namespace velnor
