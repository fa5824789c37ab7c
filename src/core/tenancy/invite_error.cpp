/*
 * Turns a team-access failure into an error that carries a code, a sentence for people and the
 * details that came with the answer. One compile-time table ties each code to its case name, wire
 * text and default sentence, and the lookups in both directions read from it. A failed HTTP answer
 * enters through map, which takes the code from the envelope or else from the status and hands it
 * to the constructor. From then on the code decides the sentence, whether the list must be
 * reloaded and whether a retry makes sense.
 */
#include "core/tenancy/invite_error.h"

#include <utility>

#include "core/foundation/error_code_table.h"
#include "core/platform/text/text.h"

namespace velnor {
namespace {

using Code = InviteError::Code;

constexpr std::string_view kDefaultMessage = "Something went wrong. Try again.";

// Each row holds the code, its case name, its wire text and its default sentence. A new code needs
// a row at the same place as in the enum, and a larger count in both the declaration and the
// definition of allCodes.
constexpr auto kCodes = errorCodeTable<Code>({
    {Code::invalidRequest, "invalidRequest", "INVALID_REQUEST", kDefaultMessage},
    {Code::emailInvalid, "emailInvalid", "EMAIL_INVALID", "Check the email address and try again."},
    {Code::unauthenticated, "unauthenticated", "UNAUTHENTICATED",
     "Your session expired. Sign in again."},
    {Code::roleForbidden, "roleForbidden", "ROLE_FORBIDDEN",
     "You don't have permission to do that."},
    {Code::accountMismatch, "accountMismatch", "INVITE_ACCOUNT_MISMATCH",
     "This invitation was sent to a different email address. Switch Google accounts to "
     "continue."},
    {Code::workspaceUnavailable, "workspaceUnavailable", "WORKSPACE_UNAVAILABLE",
     "This workspace isn't available for your account."},
    {Code::invitationNotPending, "invitationNotPending", "INVITATION_NOT_PENDING",
     "That invitation is no longer pending. Refreshing the list."},
    {Code::versionConflict, "versionConflict", "VERSION_CONFLICT",
     "Someone else just changed this. Refreshing the list."},
    {Code::lastOwner, "lastOwner", "LAST_OWNER",
     "A workspace needs at least one owner. Transfer ownership first."},
    {Code::memberAlreadyActive, "memberAlreadyActive", "MEMBER_ALREADY_ACTIVE",
     "They're already an active member of this workspace."},
    {Code::inviteUnavailable, "inviteUnavailable", "INVITE_UNAVAILABLE",
     "This invitation is no longer available. Ask for a new one."},
    {Code::roleInvalid, "roleInvalid", "ROLE_INVALID", "That role isn't available here."},
    {Code::seatLimitReached, "seatLimitReached", "SEAT_LIMIT_REACHED",
     "This workspace has no seats available."},
    {Code::rateLimited, "rateLimited", "RATE_LIMITED",
     "Too many attempts. Wait a moment and try again."},
    {Code::resendCooldown, "resendCooldown", "RESEND_COOLDOWN",
     "Recently sent. You can resend shortly."},
    {Code::emailProviderUnavailable, "emailProviderUnavailable", "EMAIL_PROVIDER_UNAVAILABLE",
     "Email delivery is unavailable right now. Nothing was sent — try again shortly."},
    {Code::internalError, "internalError", "INTERNAL_ERROR", kDefaultMessage},
    {Code::backendUnavailable, "backendUnavailable", "BACKEND_UNAVAILABLE", kDefaultMessage},
    {Code::offline, "offline", "OFFLINE", "You're offline. Reconnect and try again."},
    {Code::malformedResponse, "malformedResponse", "MALFORMED_RESPONSE", kDefaultMessage},
    {Code::unknown, "unknown", "UNKNOWN", kDefaultMessage},
});
static_assert(kCodes.inDeclarationOrder());

// The masked address and the wait, when the answer carried them, make three sentences precise.
std::string messageFor(Code code, const std::optional<std::int64_t>& retryAfter,
                       const std::optional<std::string>& maskedEmail) {
    // A detail counts only with the code it belongs to. A rateLimited error with a wait of 30 ends
    // in "Try again in 30s."; without a wait it falls through to its table sentence, and a masked
    // address changes nothing unless the code is accountMismatch.
    if (code == Code::accountMismatch && maskedEmail)
        return "This invitation was sent to " + *maskedEmail +
               ". Switch Google accounts to continue.";
    if (code == Code::rateLimited && retryAfter)
        return "Too many attempts. Try again in " + std::to_string(*retryAfter) + "s.";
    if (code == Code::resendCooldown && retryAfter)
        return "Recently sent. You can resend in " + std::to_string(*retryAfter) + "s.";
    return std::string(kCodes[code].message);
}

}  // namespace

const std::array<Code, 21> InviteError::allCodes = kCodes.codes();

std::string_view InviteError::rawValue(Code code) {
    return kCodes[code].wire;
}

std::string_view InviteError::caseName(Code code) {
    return kCodes[code].name;
}

std::optional<Code> InviteError::codeFromRawValue(std::string_view raw) {
    return kCodes.fromWire(raw);
}

// The base class is initialized before the members, so messageFor still sees the full masked
// address; only afterwards is it moved into maskedEmail_.
InviteError::InviteError(Code code, std::optional<int> httpStatus,
                         std::optional<std::string> requestID,
                         std::optional<std::int64_t> retryAfterSeconds,
                         std::optional<std::string> maskedEmail)
    : Error(std::string(caseName(code)), messageFor(code, retryAfterSeconds, maskedEmail)),
      code_(code), httpStatus_(httpStatus), requestID_(std::move(requestID)),
      retryAfterSeconds_(retryAfterSeconds), maskedEmail_(std::move(maskedEmail)) {}

// A status is coarser than an envelope code: 409 can only give versionConflict here, never
// lastOwner. A status without a case, such as 502, becomes unknown, for which isRetryable answers
// false.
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
        // Upper-cased in full Unicode: a long s "ſ" is an S, "ß" is "SS".
        code = codeFromRawValue(text::uppercased(*envelopeCode));
    // With status 409, the envelope code "last_owner" gives lastOwner, while an unrecognized text
    // leaves the code empty and gives versionConflict. "UNKNOWN" is itself a row of the table, so
    // it too wins over the status.
    return InviteError(code.value_or(codeForStatus(status)), status, std::move(requestID),
                       retryAfterSeconds, std::move(maskedEmail));
}

// Rebuilt from the stored details, so it equals the message the constructor gave to the base
// class.
std::string InviteError::neutralMessage() const {
    return messageFor(code_, retryAfterSeconds_, maskedEmail_);
}

// The sentences of invitationNotPending and versionConflict announce "Refreshing the list.", so
// both codes must stay here as long as that wording does.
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
    // resendCooldown ends up here even when it carries a wait, and so does a newly added code
    // until it is listed above.
    default:
        return false;
    }
}

}  // namespace velnor
