#include "core/tenancy/invite_error.h"

#include <utility>

namespace velnor {
namespace {

using Code = InviteError::Code;

struct CodeRow {
    Code code;
    std::string_view raw;
    std::string_view name;
};

constexpr std::array<CodeRow, 21> kRows{{
    {Code::invalidRequest, "INVALID_REQUEST", "invalidRequest"},
    {Code::emailInvalid, "EMAIL_INVALID", "emailInvalid"},
    {Code::unauthenticated, "UNAUTHENTICATED", "unauthenticated"},
    {Code::roleForbidden, "ROLE_FORBIDDEN", "roleForbidden"},
    {Code::accountMismatch, "INVITE_ACCOUNT_MISMATCH", "accountMismatch"},
    {Code::workspaceUnavailable, "WORKSPACE_UNAVAILABLE", "workspaceUnavailable"},
    {Code::invitationNotPending, "INVITATION_NOT_PENDING", "invitationNotPending"},
    {Code::versionConflict, "VERSION_CONFLICT", "versionConflict"},
    {Code::lastOwner, "LAST_OWNER", "lastOwner"},
    {Code::memberAlreadyActive, "MEMBER_ALREADY_ACTIVE", "memberAlreadyActive"},
    {Code::inviteUnavailable, "INVITE_UNAVAILABLE", "inviteUnavailable"},
    {Code::roleInvalid, "ROLE_INVALID", "roleInvalid"},
    {Code::seatLimitReached, "SEAT_LIMIT_REACHED", "seatLimitReached"},
    {Code::rateLimited, "RATE_LIMITED", "rateLimited"},
    {Code::resendCooldown, "RESEND_COOLDOWN", "resendCooldown"},
    {Code::emailProviderUnavailable, "EMAIL_PROVIDER_UNAVAILABLE", "emailProviderUnavailable"},
    {Code::internalError, "INTERNAL_ERROR", "internalError"},
    {Code::backendUnavailable, "BACKEND_UNAVAILABLE", "backendUnavailable"},
    {Code::offline, "OFFLINE", "offline"},
    {Code::malformedResponse, "MALFORMED_RESPONSE", "malformedResponse"},
    {Code::unknown, "UNKNOWN", "unknown"},
}};

constexpr std::string_view kDefaultMessage = "Something went wrong. Try again.";

std::string messageFor(Code code, const std::optional<std::int64_t>& retryAfter,
                       const std::optional<std::string>& maskedEmail) {
    switch (code) {
    case Code::emailInvalid:
        return "Check the email address and try again.";
    case Code::unauthenticated:
        return "Your session expired. Sign in again.";
    case Code::roleForbidden:
        return "You don't have permission to do that.";
    case Code::accountMismatch:
        if (maskedEmail)
            return "This invitation was sent to " + *maskedEmail +
                   ". Switch Google accounts to continue.";
        return "This invitation was sent to a different email address. Switch Google accounts to "
               "continue.";
    case Code::workspaceUnavailable:
        return "This workspace isn't available for your account.";
    case Code::invitationNotPending:
        return "That invitation is no longer pending. Refreshing the list.";
    case Code::versionConflict:
        return "Someone else just changed this. Refreshing the list.";
    case Code::lastOwner:
        return "A workspace needs at least one owner. Transfer ownership first.";
    case Code::memberAlreadyActive:
        return "They're already an active member of this workspace.";
    case Code::inviteUnavailable:
        return "This invitation is no longer available. Ask for a new one.";
    case Code::roleInvalid:
        return "That role isn't available here.";
    case Code::seatLimitReached:
        return "This workspace has no seats available.";
    case Code::rateLimited:
        if (retryAfter)
            return "Too many attempts. Try again in " + std::to_string(*retryAfter) + "s.";
        return "Too many attempts. Wait a moment and try again.";
    case Code::resendCooldown:
        if (retryAfter)
            return "Recently sent. You can resend in " + std::to_string(*retryAfter) + "s.";
        return "Recently sent. You can resend shortly.";
    case Code::emailProviderUnavailable:
        return "Email delivery is unavailable right now. Nothing was sent — try again shortly.";
    case Code::offline:
        return "You're offline. Reconnect and try again.";
    case Code::invalidRequest:
    case Code::internalError:
    case Code::backendUnavailable:
    case Code::malformedResponse:
    case Code::unknown:
        break;
    }
    return std::string(kDefaultMessage);
}

std::string asciiUppercased(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

const std::array<Code, 21> InviteError::allCodes = [] {
    std::array<Code, 21> codes{};
    for (std::size_t i = 0; i < kRows.size(); ++i)
        codes[i] = kRows[i].code;
    return codes;
}();

std::string_view InviteError::rawValue(Code code) {
    return kRows[static_cast<std::size_t>(code)].raw;
}

std::string_view InviteError::caseName(Code code) {
    return kRows[static_cast<std::size_t>(code)].name;
}

std::optional<Code> InviteError::codeFromRawValue(std::string_view raw) {
    for (const auto& row : kRows)
        if (row.raw == raw)
            return row.code;
    return std::nullopt;
}

InviteError::InviteError(Code code, std::optional<int> httpStatus,
                         std::optional<std::string> requestID,
                         std::optional<std::int64_t> retryAfterSeconds,
                         std::optional<std::string> maskedEmail)
    : Error(std::string(caseName(code)), messageFor(code, retryAfterSeconds, maskedEmail)),
      code_(code), httpStatus_(httpStatus), requestID_(std::move(requestID)),
      retryAfterSeconds_(retryAfterSeconds), maskedEmail_(std::move(maskedEmail)) {}

Code InviteError::codeForStatus(int status) {
    switch (status) {
    case 400: return Code::invalidRequest;
    case 401: return Code::unauthenticated;
    case 403: return Code::roleForbidden;
    case 404: return Code::workspaceUnavailable;
    case 409: return Code::versionConflict;
    case 410: return Code::inviteUnavailable;
    case 422: return Code::roleInvalid;
    case 429: return Code::rateLimited;
    case 500: return Code::internalError;
    case 503: return Code::backendUnavailable;
    default: return Code::unknown;
    }
}

InviteError InviteError::map(int status, std::optional<std::string_view> envelopeCode,
                             std::optional<std::string> requestID,
                             std::optional<std::int64_t> retryAfterSeconds,
                             std::optional<std::string> maskedEmail) {
    std::optional<Code> code;
    if (envelopeCode)
        code = codeFromRawValue(asciiUppercased(*envelopeCode));
    return InviteError(code.value_or(codeForStatus(status)), status, std::move(requestID),
                       retryAfterSeconds, std::move(maskedEmail));
}

std::string InviteError::neutralMessage() const {
    return messageFor(code_, retryAfterSeconds_, maskedEmail_);
}

bool InviteError::requiresRefresh() const {
    return code_ == Code::invitationNotPending || code_ == Code::versionConflict ||
           code_ == Code::memberAlreadyActive;
}

bool InviteError::isRetryable() const {
    switch (code_) {
    case Code::rateLimited:
    case Code::emailProviderUnavailable:
    case Code::internalError:
    case Code::backendUnavailable:
    case Code::offline:
        return true;
    default:
        return false;
    }
}

}  // namespace velnor
