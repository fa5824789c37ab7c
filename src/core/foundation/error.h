#pragma once

#include <stdexcept>
#include <string>

namespace velnor {

// Base of every typed error the system throws. `code` is stable and machine-readable (an
// enumeration's case name); `userMessage` is the text a person may be shown, never raw server text.
class Error : public std::runtime_error {
public:
    Error(std::string code, std::string userMessage)
        : std::runtime_error(code + ": " + userMessage),
          code_(std::move(code)),
          userMessage_(std::move(userMessage)) {}

    const std::string& code() const noexcept { return code_; }
    const std::string& userMessage() const noexcept { return userMessage_; }

private:
    std::string code_;
    std::string userMessage_;
};

// Thrown by blocking calls whose stop token was requested.
class CancelledError : public Error {
public:
    CancelledError() : Error("cancelled", "The operation was cancelled.") {}
};

}  // namespace velnor
