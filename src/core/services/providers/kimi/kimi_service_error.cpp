#include "core/services/providers/kimi/kimi_service_error.h"

#include "core/services/providers/common/provider_text.h"

namespace velnor {
namespace {

const char* codeOf(KimiServiceError::Kind kind) {
    switch (kind) {
        case KimiServiceError::Kind::http:
            return "http";
        case KimiServiceError::Kind::rateLimited:
            return "rateLimited";
        case KimiServiceError::Kind::decode:
            return "decode";
        case KimiServiceError::Kind::transport:
            return "transport";
        case KimiServiceError::Kind::timeout:
            return "timeout";
        case KimiServiceError::Kind::cancelled:
            return "cancelled";
        case KimiServiceError::Kind::noResponse:
            return "noResponse";
    }
    return "unknown";
}

// What a person may be shown: never the server's text.
const char* userMessageOf(KimiServiceError::Kind kind) {
    switch (kind) {
        case KimiServiceError::Kind::rateLimited:
            return "The model service is busy. Try again shortly.";
        case KimiServiceError::Kind::timeout:
            return "The model service did not answer in time.";
        case KimiServiceError::Kind::cancelled:
            return "The request was cancelled.";
        default:
            return "The model service could not answer.";
    }
}

std::string describe(KimiServiceError::Kind kind, int status, const std::string& text,
                     std::optional<double> retryAfter) {
    switch (kind) {
        case KimiServiceError::Kind::http:
            return "Kimi API error " + std::to_string(status) + ": " + text;
        case KimiServiceError::Kind::rateLimited:
            return retryAfter ? "Kimi rate limited (retry after " +
                                    providers::formatSeconds(*retryAfter) + "s)"
                              : "Kimi rate limited";
        case KimiServiceError::Kind::decode:
            return "Kimi decode error: " + text;
        case KimiServiceError::Kind::transport:
            return "Kimi transport error: " + text;
        case KimiServiceError::Kind::timeout:
            return "Kimi request timed out";
        case KimiServiceError::Kind::cancelled:
            return "Kimi request cancelled";
        case KimiServiceError::Kind::noResponse:
            return "Kimi: no HTTP response";
    }
    return {};
}

}  // namespace

KimiServiceError::KimiServiceError(Kind kind, int status, std::string text,
                                   std::optional<double> retryAfter)
    : Error(codeOf(kind), userMessageOf(kind)),
      kind_(kind),
      status_(status),
      text_(std::move(text)),
      retryAfter_(retryAfter),
      description_(describe(kind_, status_, text_, retryAfter_)) {}

KimiServiceError KimiServiceError::http(int status, std::string body) {
    return KimiServiceError(Kind::http, status, std::move(body), std::nullopt);
}
KimiServiceError KimiServiceError::rateLimited(std::optional<double> retryAfter) {
    return KimiServiceError(Kind::rateLimited, 429, {}, retryAfter);
}
KimiServiceError KimiServiceError::decode(std::string message) {
    return KimiServiceError(Kind::decode, 0, std::move(message), std::nullopt);
}
KimiServiceError KimiServiceError::transport(std::string message) {
    return KimiServiceError(Kind::transport, 0, std::move(message), std::nullopt);
}
KimiServiceError KimiServiceError::timeout() {
    return KimiServiceError(Kind::timeout, 0, {}, std::nullopt);
}
KimiServiceError KimiServiceError::cancelled() {
    return KimiServiceError(Kind::cancelled, 0, {}, std::nullopt);
}
KimiServiceError KimiServiceError::noResponse() {
    return KimiServiceError(Kind::noResponse, 0, {}, std::nullopt);
}

}  // namespace velnor
