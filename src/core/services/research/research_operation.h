/*
 * Defines the value types in which the research runtime answers, and closed enums whose enumNames
 * tables pair each value with its wire string. The structs have public fields and guard nothing by
 * themselves: where a type has validate(), its rules are known to hold only if that call has
 * returned since the last change. ResearchOperationResponse ties the rest together, since its
 * status decides whether a result, an error or a confirmation belongs in it. The to_json and
 * from_json pairs at the end carry the structs to and from Json.
 */
#pragma once

// How the research runtime answers: the closed list of safe error codes, the safe error, the
// confirmation request and its answer, cancellation, the operation response with the rules that
// tie its one attached part to its status, and the readiness answer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/services/research/research_document.h"

namespace velnor {

enum class ResearchErrorCode {
    invalidRequest,
    unauthenticated,
    forbidden,
    grantRequired,
    disclosureRequired,
    confirmationRequired,
    privateInputRefused,
    unsafeURL,
    ssrfBlocked,
    quotaExhausted,
    busy,
    operationConflict,
    idempotencyExpired,
    providerUnavailable,
    providerOutcomeUnknown,
    malformedProviderResponse,
    deadlineExceeded,
    cancelled,
    resultExpired,
    notFound,
    temporarilyUnavailable,
    internalError,
};

// The unnamed parameter only selects the overload by its type; the value passed has no effect.
// Being constexpr, the table can also be searched at compile time.
constexpr auto enumNames(ResearchErrorCode) {
    using C = ResearchErrorCode;
    // std::array takes its length from the rows, so a code added to the enum without a row here
    // still compiles and simply has no wire string. Every row must deduce to the same pair type,
    // an enum value and a const char*, or the deduction fails.
    return std::array{std::pair{C::invalidRequest, "invalid_request"},
                      std::pair{C::unauthenticated, "unauthenticated"},
                      std::pair{C::forbidden, "forbidden"},
                      std::pair{C::grantRequired, "grant_required"},
                      std::pair{C::disclosureRequired, "disclosure_required"},
                      std::pair{C::confirmationRequired, "confirmation_required"},
                      std::pair{C::privateInputRefused, "private_input_refused"},
                      std::pair{C::unsafeURL, "unsafe_url"},
                      std::pair{C::ssrfBlocked, "ssrf_blocked"},
                      std::pair{C::quotaExhausted, "quota_exhausted"},
                      std::pair{C::busy, "busy"},
                      std::pair{C::operationConflict, "operation_conflict"},
                      std::pair{C::idempotencyExpired, "idempotency_expired"},
                      std::pair{C::providerUnavailable, "provider_unavailable"},
                      std::pair{C::providerOutcomeUnknown, "provider_outcome_unknown"},
                      std::pair{C::malformedProviderResponse, "malformed_provider_response"},
                      std::pair{C::deadlineExceeded, "deadline_exceeded"},
                      std::pair{C::cancelled, "cancelled"},
                      std::pair{C::resultExpired, "result_expired"},
                      std::pair{C::notFound, "not_found"},
                      std::pair{C::temporarilyUnavailable, "temporarily_unavailable"},
                      std::pair{C::internalError, "internal_error"}};
}

int httpStatus(ResearchErrorCode code);
// True when the same request may be sent again unchanged.
bool isRetryableUnchanged(ResearchErrorCode code);
// ResearchSafeError has a member of the same name that forwards here. It must write velnor:: in
// front, because inside the struct the member's name hides this function.
std::string_view safeUserCopy(ResearchErrorCode code);

// The code starts as internalError, so an error that nobody filled in reads as a general failure
// and not as something more specific.
struct ResearchSafeError {
    ResearchErrorCode code = ResearchErrorCode::internalError;
    std::string message;
    // Absent means that no waiting time is given, which differs from a present value of zero
    // seconds.
    std::optional<std::int64_t> retryAfterSeconds;
    std::string requestId;  // "req_" and 32 lowercase hexadecimal digits

    // Static, so an id can be tested before an error is built around it. By the form given above,
    // an accepted text has 4 + 32 = 36 characters.
    static bool isValidRequestID(std::string_view text);
    // The code's sentence, whatever the message says.
    std::string_view safeUserCopy() const { return velnor::safeUserCopy(code); }
    void validate() const;
    bool operator==(const ResearchSafeError&) const = default;
};

namespace ResearchOperationIdentifier {
// "research_v2_", 16 and 64 lowercase hexadecimal digits joined by "_".
bool isValid(std::string_view text);
}  // namespace ResearchOperationIdentifier

struct ResearchConfirmationRequired {
    std::int64_t version = 1;
    std::string operationId;
    std::string summary;
    // ResearchConfirmRequest carries a field of the same name, by which an answer can be matched
    // to the confirmation it was given for.
    std::string confirmationDigest;
    // Kept as text, so the defaulted equality compares spellings: two notations of the same moment
    // count as different.
    std::string expiresAt;

    void validate() const;
    bool operator==(const ResearchConfirmationRequired&) const = default;
};

// Holds no operation id, so whoever handles the answer must know from elsewhere which operation it
// belongs to.
struct ResearchConfirmRequest {
    enum class Decision { approve, reject };
    std::int64_t version = 1;
    // Starts as reject, so a request whose decision was never set cannot pass for an approval.
    Decision decision = Decision::reject;
    std::string confirmationDigest;
    bool operator==(const ResearchConfirmRequest&) const = default;
};

// Stands at namespace scope after the struct because the nested enum must be declared first.
// Argument-dependent lookup still finds it, as the enum's enclosing namespace is velnor.
constexpr auto enumNames(ResearchConfirmRequest::Decision) {
    using D = ResearchConfirmRequest::Decision;
    return std::array{std::pair{D::approve, "approve"}, std::pair{D::reject, "reject"}};
}

// The wire strings "cancelled" and "provider_outcome_unknown" also occur in the table of
// ResearchErrorCode, so a bare string does not tell which enum it belongs to; the field that holds
// it does.
enum class ResearchOperationStatus {
    received,
    awaitingConfirmation,
    indexRegistering,
    quotaPreparing,
    reserved,
    providerInFlight,
    providerJobBound,
    polling,
    normalizing,
    synthesizing,
    cancelRequested,
    providerOutcomeUnknown,
    deliveryReady,
    succeeded,
    partial,
    failed,
    cancelled,
    expired,
};

constexpr auto enumNames(ResearchOperationStatus) {
    using S = ResearchOperationStatus;
    return std::array{std::pair{S::received, "received"},
                      std::pair{S::awaitingConfirmation, "awaiting_confirmation"},
                      std::pair{S::indexRegistering, "index_registering"},
                      std::pair{S::quotaPreparing, "quota_preparing"},
                      std::pair{S::reserved, "reserved"},
                      std::pair{S::providerInFlight, "provider_in_flight"},
                      std::pair{S::providerJobBound, "provider_job_bound"},
                      std::pair{S::polling, "polling"},
                      std::pair{S::normalizing, "normalizing"},
                      std::pair{S::synthesizing, "synthesizing"},
                      std::pair{S::cancelRequested, "cancel_requested"},
                      std::pair{S::providerOutcomeUnknown, "provider_outcome_unknown"},
                      std::pair{S::deliveryReady, "delivery_ready"},
                      std::pair{S::succeeded, "succeeded"},
                      std::pair{S::partial, "partial"},
                      std::pair{S::failed, "failed"},
                      std::pair{S::cancelled, "cancelled"},
                      std::pair{S::expired, "expired"}};
}

bool isInternalOnly(ResearchOperationStatus status);
// Not interchangeable with carriesOnePart: awaitingConfirmation carries a confirmation although
// the operation is still waiting for its answer.
bool isTerminal(ResearchOperationStatus status);
// The statuses whose response carries exactly one of result, error and confirmation.
bool carriesOnePart(ResearchOperationStatus status);

struct ResearchCancelRequest {
    std::int64_t version = 1;
    bool operator==(const ResearchCancelRequest&) const = default;
};

// The disposition tells what the cancel call achieved, the status where the operation stands. Both
// are needed: alreadyTerminal alone does not say whether the operation had succeeded, failed or
// expired.
struct ResearchCancelResponse {
    enum class Disposition { cancelRequested, cancelled, alreadyTerminal };

    std::int64_t version = 1;
    std::string operationId;
    // This default and that of status describe the same situation, so a change to one of them
    // needs the same change to the other.
    Disposition disposition = Disposition::cancelRequested;
    ResearchOperationStatus status = ResearchOperationStatus::cancelRequested;
    std::string updatedAt;

    void validate() const;
    bool operator==(const ResearchCancelResponse&) const = default;
};

constexpr auto enumNames(ResearchCancelResponse::Disposition) {
    using D = ResearchCancelResponse::Disposition;
    return std::array{std::pair{D::cancelRequested, "cancel_requested"},
                      std::pair{D::cancelled, "cancelled"},
                      std::pair{D::alreadyTerminal, "already_terminal"}};
}

// The three parts are separate optionals, so the type itself would accept two of them or none;
// only validate() ties them to the status. Code that changes the status must set and clear the
// parts along with it. For example, going from awaitingConfirmation to partial means clearing
// confirmation and setting result.
struct ResearchOperationResponse {
    std::int64_t version = 1;
    std::string operationId;
    ResearchCapability capability = ResearchCapability::searchWeb;
    ResearchSurface surface = ResearchSurface::directJWT;
    ResearchOperationStatus status = ResearchOperationStatus::received;
    std::string createdAt;
    std::string updatedAt;
    std::optional<std::string> contentExpiresAt;
    std::optional<ResearchResult> result;
    std::optional<ResearchSafeError> error;
    std::optional<ResearchConfirmationRequired> confirmation;
    std::int64_t resultPageCount = 0;

    // The one part a status carries is the one that status means: succeeded and partial a
    // result, awaiting confirmation a confirmation, the other final states an error. Otherwise a
    // failure could read as a success.
    void validate() const;
    bool operator==(const ResearchOperationResponse&) const = default;
};

struct ResearchReadinessComponent {
    enum class Status { ok, unready };
    std::string name;
    // Starts as ok, whereas ResearchReadinessResponse::ok starts as false, so code that adds a
    // component must set unready explicitly.
    Status status = Status::ok;
    bool operator==(const ResearchReadinessComponent&) const = default;
};

constexpr auto enumNames(ResearchReadinessComponent::Status) {
    using S = ResearchReadinessComponent::Status;
    return std::array{std::pair{S::ok, "ok"}, std::pair{S::unready, "unready"}};
}

struct ResearchReadinessResponse {
    static constexpr std::string_view serviceName = "research-runtime";

    bool ok = false;
    // Starts as the constant but is an ordinary field that can be overwritten, so a response may
    // hold another name.
    std::string service{serviceName};
    std::int64_t version = 1;
    std::vector<ResearchReadinessComponent> components;
    // The order is that of the wire strings, not of the enumerators. Equality compares the vectors
    // position by position, so the same capabilities in another order make two responses unequal.
    std::vector<ResearchCapability> availableDirectJwtCapabilities;  // ascending wire strings

    void validate() const;
    bool offers(ResearchCapability capability) const;
    bool operator==(const ResearchReadinessResponse&) const = default;
};

// These overloads have the form that nlohmann::json finds by argument-dependent lookup, so they
// must stay in the namespace of their types. from_json fills an object that already exists, which
// is why the structs need to remain default-constructible.
void to_json(Json& j, const ResearchSafeError& e);
void from_json(const Json& j, ResearchSafeError& e);
void to_json(Json& j, const ResearchConfirmationRequired& c);
void from_json(const Json& j, ResearchConfirmationRequired& c);
void to_json(Json& j, const ResearchConfirmRequest& c);
void from_json(const Json& j, ResearchConfirmRequest& c);
void to_json(Json& j, const ResearchCancelRequest& c);
void from_json(const Json& j, ResearchCancelRequest& c);
void to_json(Json& j, const ResearchCancelResponse& c);
void from_json(const Json& j, ResearchCancelResponse& c);
void to_json(Json& j, const ResearchOperationResponse& r);
void from_json(const Json& j, ResearchOperationResponse& r);
void to_json(Json& j, const ResearchReadinessComponent& c);
void from_json(const Json& j, ResearchReadinessComponent& c);
void to_json(Json& j, const ResearchReadinessResponse& r);
void from_json(const Json& j, ResearchReadinessResponse& r);

}  // namespace velnor
