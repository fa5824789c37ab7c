/*
 * Gives a workspace access failure its fixed texts and decides which failure an HTTP answer stands
 * for. One constexpr table ties a code to its name, wire text and sentence; the static lookups
 * read it, and the constructor uses them to fill the base error. A failed answer enters through
 * map, which tries the envelope text against the table first and falls back to the status switch.
 */
#include "core/tenancy/workspace_access_error.h"

#include "core/foundation/error_code_table.h"

namespace velnor {
namespace {

using Code = WorkspaceAccessError::Code;

constexpr std::string_view kGeneric = "Something went wrong. Try again.";
constexpr std::string_view kUnavailable = "This workspace is unavailable.";

// A new code needs an enumerator, a row here and a larger array size in both places that name
// allCodes; the presentation's switches over codes need a case too.
constexpr auto kCodes = errorCodeTable<Code>({
    {Code::invalidRequest, "invalidRequest", "INVALID_REQUEST", kGeneric},
    {Code::unauthenticated, "unauthenticated", "UNAUTHENTICATED",
     "Your session expired. Sign in again."},
    {Code::accessRevoked, "accessRevoked", "WORKSPACE_ACCESS_REVOKED", kUnavailable},
    {Code::workspaceUnavailable, "workspaceUnavailable", "WORKSPACE_UNAVAILABLE", kUnavailable},
    {Code::idempotencyKeyReused, "idempotencyKeyReused", "IDEMPOTENCY_KEY_REUSED",
     "That creation attempt cannot be reused. Start a new attempt."},
    {Code::versionConflict, "versionConflict", "VERSION_CONFLICT",
     "Workspace access changed. Refresh before trying again."},
    {Code::lastOwner, "lastOwner", "LAST_OWNER",
     "Transfer ownership before leaving \u2014 a workspace needs an owner."},
    {Code::workspaceNotActive, "workspaceNotActive", "WORKSPACE_NOT_ACTIVE", kGeneric},
    {Code::nameInvalid, "nameInvalid", "WORKSPACE_NAME_INVALID",
     "That workspace name isn't allowed. Try another."},
    {Code::rateLimited, "rateLimited", "RATE_LIMITED",
     "Too many attempts. Wait a moment and try again."},
    {Code::internalError, "internalError", "INTERNAL_ERROR", kGeneric},
    {Code::backendUnavailable, "backendUnavailable", "BACKEND_UNAVAILABLE", kGeneric},
    {Code::offline, "offline", "OFFLINE", "You're offline. Reconnect to open your workspace."},
    {Code::malformedResponse, "malformedResponse", "MALFORMED_RESPONSE",
     "The response could not be confirmed. Try again."},
    {Code::unknown, "unknown", "UNKNOWN", kGeneric},
});
static_assert(kCodes.inDeclarationOrder());

// Statuses outside these cases, 409 among them, give unknown, so map can reach versionConflict or
// lastOwner only through the envelope text.
Code codeForStatus(int status) {
    switch (status) {
        case 400:
            return Code::invalidRequest;
        case 401:
            return Code::unauthenticated;
        case 403:
            return Code::accessRevoked;
        case 404:
            return Code::workspaceUnavailable;
        case 422:
            return Code::nameInvalid;
        case 429:
            return Code::rateLimited;
        case 500:
            return Code::internalError;
        case 503:
            return Code::backendUnavailable;
        default:
            return Code::unknown;
    }
}

}  // namespace

const std::array<Code, 15> WorkspaceAccessError::allCodes = kCodes.codes();

std::string_view WorkspaceAccessError::rawValue(Code code) {
    return kCodes[code].wire;
}
std::string_view WorkspaceAccessError::caseName(Code code) {
    return kCodes[code].name;
}
std::string_view WorkspaceAccessError::neutralMessage(Code code) {
    return kCodes[code].message;
}

std::optional<Code> WorkspaceAccessError::codeFromRawValue(std::string_view raw) {
    return kCodes.fromWire(raw);
}

// The base is built before code_, so its texts come from the parameter and not from the member.
WorkspaceAccessError::WorkspaceAccessError(Code code, std::optional<int> httpStatus,
                                           std::optional<std::string> requestID)
    : Error(std::string(caseName(code)), std::string(neutralMessage(code))),
      code_(code),
      httpStatus_(httpStatus),
      requestID_(std::move(requestID)) {}

// Status and request ID go into the temporary as copies, so both survive the assignment.
void WorkspaceAccessError::setCode(Code code) {
    // The base error carries the code's name and sentence, so it is rebuilt with the code.
    *this = WorkspaceAccessError(code, httpStatus_, requestID_);
}

WorkspaceAccessError WorkspaceAccessError::map(int status,
                                               std::optional<std::string_view> envelopeCode,
                                               std::optional<std::string> requestID) {
    std::optional<Code> code;
    if (envelopeCode)
        code = codeFromRawValue(*envelopeCode);
    // With status 403, LAST_OWNER gives lastOwner, while unrecognised text or no envelope gives
    // accessRevoked. A recognised UNKNOWN also wins: with 503 it gives unknown, not
    // backendUnavailable.
    return WorkspaceAccessError(code.value_or(codeForStatus(status)), status, std::move(requestID));
}

// malformedResponse and unknown are not retryable here, though the presentation can offer a retry
// for them when the exact request is still held.
bool WorkspaceAccessError::isRetryable() const {
    switch (code_) {
        case Code::rateLimited:
        case Code::internalError:
        case Code::backendUnavailable:
        case Code::offline:
            return true;
        default:
            return false;
    }
}

}  // namespace velnor
