#include "core/services/providers/common/secret_redaction.h"

namespace velnor {

SecretRedactor::SecretRedactor(const std::vector<Pattern>& patterns) {
    regexes_.reserve(patterns.size());
    for (const auto& p : patterns)
        regexes_.push_back(text::Regex::compileOrDie(p.pattern, p.flags));
}

std::string SecretRedactor::redact(std::string_view input) const {
    std::string out(input);
    try {
        for (const auto& regex : regexes_)
            out = regex.replaceAll(out, kRedacted);
    } catch (const text::RegexLimitError&) {
        // A text that could not be searched is not shown at all.
        return std::string(kRedacted);
    }
    return out;
}

const std::vector<SecretRedactor::Pattern>& SecretRedactor::defaultPatterns() {
    // Order matters: the vendor-specific key forms run before the general secret-key form so a
    // whole key is replaced, never just its tail; a bearer header runs first so its JWT goes with
    // the word.
    static const std::vector<Pattern> patterns{
        {R"(bearer\s+[A-Za-z0-9._\-]+)", text::Regex::caseInsensitive},
        {R"(sk-proj-[A-Za-z0-9._\-]+)"},
        {R"(sk-ant-[A-Za-z0-9._\-]+)"},
        {R"(sk-[A-Za-z0-9._\-]{16,})"},
        {R"(whsec_[A-Za-z0-9._\-]+)"},
        // A JWT (an access token) wherever it appears: base64url header "{"..., payload, signature.
        {R"(eyJ[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+)"},
    };
    return patterns;
}

const SecretRedactor& SecretRedactor::shared() {
    static const SecretRedactor redactor(defaultPatterns());
    return redactor;
}

std::string redactingSecrets(std::string_view text) {
    return SecretRedactor::shared().redact(text);
}

std::string redactedDescription(const std::exception& error) {
    return redactingSecrets(error.what());
}

std::string redactedDescription(const std::exception_ptr& error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return redactedDescription(e);
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace velnor
