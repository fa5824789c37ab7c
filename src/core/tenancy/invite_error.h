#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/error.h"

namespace velnor {

// The one error of every team-access call: listing, inviting, member changes and invitation
// hand-offs. People only ever see its neutral message; code, status and request ID are for routing
// and support.
class InviteError : public Error {
  public:
    enum class Code {
        invalidRequest,
        emailInvalid,
        unauthenticated,
        roleForbidden,
        accountMismatch,
        workspaceUnavailable,
        invitationNotPending,
        versionConflict,
        lastOwner,
        memberAlreadyActive,
        inviteUnavailable,
        roleInvalid,
        seatLimitReached,
        rateLimited,
        resendCooldown,
        emailProviderUnavailable,
        internalError,
        backendUnavailable,
        offline,
        malformedResponse,
        unknown,
    };
    static const std::array<Code, 21> allCodes;

    // The upper-snake-case wire code.
    static std::string_view rawValue(Code code);
    // Exact, case-sensitive; nothing for any other text.
    static std::optional<Code> codeFromRawValue(std::string_view raw);
    static std::string_view caseName(Code code);

    explicit InviteError(Code code, std::optional<int> httpStatus = std::nullopt,
                         std::optional<std::string> requestID = std::nullopt,
                         std::optional<std::int64_t> retryAfterSeconds = std::nullopt,
                         std::optional<std::string> maskedEmail = std::nullopt);

    // The error of a failed HTTP answer: a known envelope code (matched after upper-casing) wins,
    // else the status decides. The other arguments are carried unchanged.
    static InviteError map(int status, std::optional<std::string_view> envelopeCode,
                           std::optional<std::string> requestID,
                           std::optional<std::int64_t> retryAfterSeconds,
                           std::optional<std::string> maskedEmail);
    static Code codeForStatus(int status);

    Code code() const { return code_; }
    const std::optional<int>& httpStatus() const { return httpStatus_; }
    const std::optional<std::string>& requestID() const { return requestID_; }
    const std::optional<std::int64_t>& retryAfterSeconds() const { return retryAfterSeconds_; }
    const std::optional<std::string>& maskedEmail() const { return maskedEmail_; }

    // The sentence to show; never holds a code, status or request ID.
    std::string neutralMessage() const;
    // The shown list is stale and must be reloaded.
    bool requiresRefresh() const;
    bool isRetryable() const;
    bool isGenericallyUnavailable() const { return code_ == Code::inviteUnavailable; }

    bool operator==(const InviteError& other) const {
        return code_ == other.code_ && httpStatus_ == other.httpStatus_ &&
               requestID_ == other.requestID_ && retryAfterSeconds_ == other.retryAfterSeconds_ &&
               maskedEmail_ == other.maskedEmail_;
    }

  private:
    Code code_;
    std::optional<int> httpStatus_;
    std::optional<std::string> requestID_;
    std::optional<std::int64_t> retryAfterSeconds_;
    std::optional<std::string> maskedEmail_;
};

}  // namespace velnor
