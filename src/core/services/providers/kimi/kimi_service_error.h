#pragma once

#include <optional>
#include <string>

#include "core/foundation/error.h"

namespace velnor {

// The error of every HTTP model client and of the inference relay, whatever the vendor. `what()`
// is the fixed description (which may carry a server body; pass it through redaction before it is
// logged or shown).
class KimiServiceError : public Error {
  public:
    // tokenWithheld: the request was never sent, because its credential could have reached
    // someone else; the text says why, in words for the user.
    enum class Kind {
        http,
        rateLimited,
        decode,
        transport,
        timeout,
        cancelled,
        noResponse,
        tokenWithheld,
    };

    static KimiServiceError http(int status, std::string body);
    static KimiServiceError rateLimited(std::optional<double> retryAfter);
    static KimiServiceError decode(std::string message);
    static KimiServiceError transport(std::string message);
    static KimiServiceError timeout();
    static KimiServiceError cancelled();
    static KimiServiceError noResponse();
    static KimiServiceError tokenWithheld(std::string reason);

    Kind kind() const noexcept { return kind_; }
    int status() const noexcept { return status_; }
    // The body of `http`, the message of `decode` and `transport`, the reason of `tokenWithheld`.
    const std::string& text() const noexcept { return text_; }
    std::optional<double> retryAfter() const noexcept { return retryAfter_; }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const KimiServiceError& other) const {
        return kind_ == other.kind_ && status_ == other.status_ && text_ == other.text_ &&
               retryAfter_ == other.retryAfter_;
    }

  private:
    KimiServiceError(Kind kind, int status, std::string text, std::optional<double> retryAfter);

    Kind kind_;
    int status_ = 0;
    std::string text_;
    std::optional<double> retryAfter_;
    std::string description_;
};

}  // namespace velnor
