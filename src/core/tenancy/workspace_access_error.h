#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/error.h"

namespace velnor {

// The one error of the workspace tenancy calls (bootstrap, create, activate, leave). People only
// ever see its neutral message; the backend's code, status and request ID are for routing.
class WorkspaceAccessError : public Error {
  public:
    enum class Code {
        invalidRequest,
        unauthenticated,
        accessRevoked,
        workspaceUnavailable,
        idempotencyKeyReused,
        versionConflict,
        lastOwner,
        workspaceNotActive,
        nameInvalid,
        rateLimited,
        internalError,
        backendUnavailable,
        offline,
        malformedResponse,
        unknown,
    };
    static const std::array<Code, 15> allCodes;

    // The upper-snake-case code of the backend's error envelope.
    static std::string_view rawValue(Code code);
    // Exact, case-sensitive; nothing for any other text.
    static std::optional<Code> codeFromRawValue(std::string_view raw);
    static std::string_view caseName(Code code);
    static std::string_view neutralMessage(Code code);

    explicit WorkspaceAccessError(Code code, std::optional<int> httpStatus = std::nullopt,
                                  std::optional<std::string> requestID = std::nullopt);

    // The error of a failed HTTP answer: a recognised envelope code wins, else the status decides.
    // The request ID is carried unchanged and unvalidated.
    static WorkspaceAccessError map(int status, std::optional<std::string_view> envelopeCode,
                                    std::optional<std::string> requestID);

    Code code() const { return code_; }
    const std::optional<int>& httpStatus() const { return httpStatus_; }
    const std::optional<std::string>& requestID() const { return requestID_; }
    void setCode(Code code);
    void setHttpStatus(std::optional<int> status) { httpStatus_ = status; }
    void setRequestID(std::optional<std::string> requestID) { requestID_ = std::move(requestID); }

    std::string_view neutralMessage() const { return neutralMessage(code_); }
    bool isRetryable() const;
    bool isAccessRevoked() const { return code_ == Code::accessRevoked; }

    bool operator==(const WorkspaceAccessError& other) const {
        return code_ == other.code_ && httpStatus_ == other.httpStatus_ &&
               requestID_ == other.requestID_;
    }

  private:
    Code code_;
    std::optional<int> httpStatus_;
    std::optional<std::string> requestID_;
};

}  // namespace velnor
