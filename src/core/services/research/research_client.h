#pragma once

// The HTTP client of the remote research runtime: readiness, creating a deep-research operation,
// reading one, asking for its cancellation, and the request for one page of a result. It sends
// nothing it has not validated, follows no redirect (a 3xx answer is reported as such), keeps no
// cookie or cache, and measures every answer against its cap before a strict parser reads it.
// Network operations return a value and never throw, not even on a stop request (readiness then
// gives none, the others a transport failure); only the request builders throw, and only
// ResearchClientError.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/foundation/error.h"
#include "core/models/tenant_id.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/storage/velnor_resource_resolver.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/research/research_configuration.h"
#include "core/services/research/research_idempotency_key.h"
#include "core/services/research/research_operation.h"

namespace velnor {

class ResearchClientError : public Error {
  public:
    enum class Kind {
        invalidRequest,     // refused before sending; message() names the rule
        refused,            // answered outside 2xx: status, and the runtime's code when named
        notConfigured,      // no runtime configuration
        notSignedIn,        // the token provider gave no token
        malformedResponse,  // an answer over its cap or not in the expected form
        redirected,         // a 3xx answer
        transportFailure,   // the exchange itself failed
    };

    explicit ResearchClientError(Kind kind);
    static ResearchClientError invalidRequest(std::string message);
    static ResearchClientError refused(int status, std::optional<std::string> code);

    Kind kind() const noexcept { return kind_; }
    int status() const noexcept { return status_; }
    // The runtime's error code of a refusal, when its body named one.
    const std::optional<std::string>& runtimeCode() const noexcept { return code_; }

    // By case and payload.
    bool operator==(const ResearchClientError& other) const;

  private:
    ResearchClientError(Kind kind, std::string message, int status,
                        std::optional<std::string> code);
    Kind kind_;
    int status_ = 0;
    std::optional<std::string> code_;
};

class ResearchClient {
  public:
    // The client's vocabulary is the wire model's own.
    using Capability = ResearchCapability;
    using IntentClass = ResearchIntentClass;
    using OperationStatus = ResearchOperationStatus;
    using RuntimeConfiguration = ResearchRuntimeConfiguration;
    using ClientError = ResearchClientError;
    static bool isValidOperationID(std::string_view text) {
        return isValidResearchOperationID(text);
    }
    static bool isCanonicalOriginForm(std::string_view text, bool allowingLoopbackHTTP) {
        return isCanonicalResearchOrigin(text, allowingLoopbackHTTP);
    }

    template <typename T>
    using Result = std::variant<T, ClientError>;

    // Called once per request, before it is built; any thread.
    using AccessTokenProvider = std::function<std::optional<std::string>(std::stop_token)>;

    static constexpr std::string_view readinessPath = "/health/ready";
    static constexpr std::string_view operationsPath = "/v1/research/operations";
    static constexpr std::string_view workspaceHeaderField = "X-Velnor-Workspace-ID";
    static constexpr std::string_view idempotencyHeaderField = "Idempotency-Key";
    static constexpr std::string_view serviceName = "research-runtime";
    static constexpr std::string_view disclosureVersion = ResearchCopy::disclosureVersion;
    static constexpr std::size_t readinessResponseBytes = 4096;
    static constexpr std::size_t operationResponseBytes = 1048576;
    static constexpr std::size_t resultPageResponseBytes = 524288;
    static constexpr std::size_t cancelResponseBytes = 16384;
    static constexpr std::size_t createRequestBytes = 32768;
    static constexpr std::size_t cancelRequestBytes = 256;
    static constexpr int maximumResultPage = 9;
    static constexpr std::int64_t deepResearchMaxSources = 6;
    static constexpr std::int64_t deepResearchMaxFetches = 4;
    static constexpr std::int64_t deepResearchMaxDurationSeconds = 180;
    static constexpr std::size_t questionMinimumCharacters = 4;  // grapheme clusters
    static constexpr std::size_t questionMaximumCharacters = 1000;
    static constexpr std::size_t questionMaximumBytes = 4000;
    static constexpr std::chrono::seconds requestTimeout{60};

    struct Readiness {
        bool ok = false;
        std::string service;
        std::int64_t version = 1;
        std::vector<Capability> availableDirectJwtCapabilities;

        bool offersDeepResearch() const;
        bool operator==(const Readiness&) const = default;
    };

    struct DeepResearchRequest {
        std::string question;        // normalised
        std::string canonicalInput;  // the UTF-8 bytes of the canonical input text
        std::string canonicalInputSHA256;
        std::string idempotencyKey;
        bool operator==(const DeepResearchRequest&) const = default;
    };

    struct OperationSnapshot {
        std::string operationID;
        Capability capability = Capability::research;
        OperationStatus status = OperationStatus::received;
        std::optional<std::string> resultKind;
        std::optional<std::string> deliveryText;
        std::optional<std::string> errorCode;
        std::int64_t resultPageCount = 0;
        bool operator==(const OperationSnapshot&) const = default;
    };

    ResearchClient(RuntimeConfiguration runtime, TenantID<WorkspaceScope> workspaceID,
                   AccessTokenProvider accessTokenProvider,
                   std::shared_ptr<HttpTransport> transport = defaultTransport());

    // Production builds with the approved runtime, a workspace and a token provider only.
    static std::optional<ResearchClient> resolveForApplication(
        AuthBuildFlavor flavor, std::optional<TenantID<WorkspaceScope>> workspaceID,
        AccessTokenProvider accessTokenProvider,
        const VelnorResourceResolver& resources = VelnorResourceResolver::application(),
        std::shared_ptr<HttpTransport> transport = defaultTransport());

    // The process's one transport for the runtime, made on first use.
    static std::shared_ptr<HttpTransport> defaultTransport();

    const RuntimeConfiguration& runtime() const { return runtime_; }
    const TenantID<WorkspaceScope>& workspaceID() const { return workspaceID_; }
    // The only field that may change after construction (tests put fakes here).
    void setTransport(std::shared_ptr<HttpTransport> transport) {
        transport_ = std::move(transport);
    }

    // ---- readiness ----
    std::optional<Readiness> fetchReadiness(std::stop_token stop = {}) const;
    static std::optional<Readiness> parseReadiness(std::string_view body);
    HttpRequest makeReadinessRequest() const;

    // ---- building a deep-research request ----
    static std::optional<DeepResearchRequest> makeDeepResearchRequest(
        std::string_view question, const TenantID<WorkspaceScope>& workspaceID,
        const Uuid& threadID, const Uuid& messageID, std::int64_t createdAt);
    static std::optional<std::string> normalizedQuestion(std::string_view text);
    static std::string canonicalResearchInputJSON(std::string_view normalizedQuestion);
    static std::string deepResearchCreateBody(const DeepResearchRequest& request);

    // ---- request builders (throw ResearchClientError::invalidRequest) ----
    HttpRequest makeCreateRequest(std::string body, std::string_view idempotencyKey,
                                  std::string_view token) const;
    HttpRequest makeDeepResearchCreateRequest(const DeepResearchRequest& request,
                                              std::string_view token) const;
    HttpRequest makeStatusRequest(std::string_view operationID, std::string_view token) const;
    HttpRequest makeResultPageRequest(std::string_view operationID, int page,
                                      std::string_view token) const;
    HttpRequest makeCancelRequest(std::string_view operationID, std::string_view idempotencyKey,
                                  std::string_view token) const;

    // ---- operations ----
    Result<OperationSnapshot> createDeepResearch(const DeepResearchRequest& request,
                                                 std::stop_token stop = {}) const;
    Result<OperationSnapshot> fetchOperation(std::string_view operationID,
                                             std::stop_token stop = {}) const;
    // The runtime's cancellation record, validated and about this very operation.
    Result<ResearchCancelResponse> cancelOperation(std::string_view operationID,
                                                   std::string_view idempotencyKey,
                                                   std::stop_token stop = {}) const;

    // ---- reduced readers ----
    // Reads only what a snapshot holds, and refuses an answer whose attached part is not the one
    // its status means (a failure never reads as a success).
    static std::optional<OperationSnapshot> parseOperation(std::string_view body);
    // The runtime's error code in a refusal body ({"error":{"code":...}}), or nothing.
    static std::optional<std::string> errorCode(std::string_view body);
    static std::optional<ResearchCancelResponse> parseCancel(std::string_view body,
                                                             std::string_view operationID);

  private:
    struct Exchange;
    std::string url(std::string_view path) const;
    HttpRequest authorized(std::string method, std::string_view path, std::string_view token) const;
    // Status first; the body read up to one byte past `limit`.
    Exchange exchange(const HttpRequest& request, std::size_t limit, std::stop_token stop) const;
    Result<OperationSnapshot> sendForOperation(const HttpRequest& request,
                                               std::stop_token stop) const;

    RuntimeConfiguration runtime_;
    TenantID<WorkspaceScope> workspaceID_;
    AccessTokenProvider accessTokenProvider_;
    std::shared_ptr<HttpTransport> transport_;
};

}  // namespace velnor
