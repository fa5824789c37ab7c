#pragma once

// Credential redaction of error texts before they are logged, recorded as an escalation reason or
// handed back to a model.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/text/text.h"

namespace velnor {

class SecretRedactor {
  public:
    struct Pattern {
        std::string_view pattern;
        unsigned flags = text::Regex::none;
    };

    // Compiles every pattern; a pattern that fails to compile ends the process (a programming
    // error, never skipped silently, since a skipped pattern would let a secret through).
    explicit SecretRedactor(const std::vector<Pattern>& patterns);

    std::string redact(std::string_view text) const;

    // The built-in patterns: bearer tokens, OpenAI project keys, Anthropic keys, other secret
    // keys, webhook signing secrets and JWT-shaped access tokens.
    static const std::vector<Pattern>& defaultPatterns();
    static const SecretRedactor& shared();

  private:
    std::vector<text::Regex> regexes_;
};

inline constexpr std::string_view kRedacted =
    "\xC2\xAB"
    "redacted"
    "\xC2\xBB";  // «redacted»

std::string redactingSecrets(std::string_view text);
// The error's description (`what()`) with secrets redacted.
std::string redactedDescription(const std::exception& error);
std::string redactedDescription(const std::exception_ptr& error);

}  // namespace velnor
