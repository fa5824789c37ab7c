/*
 * Defines the errors of the model clients, each carrying two texts. The user-facing message comes
 * from a fixed table indexed by kind, while the description behind what() is composed from the
 * status, text and retry delay and may contain server output. The constructor is private, so
 * errors are made through the factory functions, which fill in only the fields their kind uses.
 */
#include "core/services/providers/kimi/kimi_service_error.h"

#include "core/foundation/error_code_table.h"
#include "core/services/providers/common/provider_text.h"

namespace velnor {
namespace {

using Kind = KimiServiceError::Kind;

constexpr std::string_view kCouldNotAnswer = "The model service could not answer.";

// What a person may be shown: never the server's text.
constexpr auto kCodes = errorCodeTable<Kind>({
    {Kind::http, "http", {}, kCouldNotAnswer},
    {Kind::rateLimited, "rateLimited", {}, "The model service is busy. Try again shortly."},
    {Kind::decode, "decode", {}, kCouldNotAnswer},
    {Kind::transport, "transport", {}, kCouldNotAnswer},
    {Kind::timeout, "timeout", {}, "The model service did not answer in time."},
    {Kind::cancelled, "cancelled", {}, "The request was cancelled."},
    {Kind::noResponse, "noResponse", {}, kCouldNotAnswer},
    {Kind::tokenWithheld, "tokenWithheld", {}, "The model server's token was not sent."},
});
// The table is indexed by kind, so a new enumerator needs its row at the same position; a row out
// of order stops the build.
static_assert(kCodes.inDeclarationOrder());

// Composes the text for what(): status 503 with body "busy" gives "Kimi API error 503: busy".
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
        case KimiServiceError::Kind::tokenWithheld:
            // Passed on without a prefix, since this reason is already worded for the user.
            return text;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new kind is not handled.
    return {};
}

}  // namespace

// Members are initialised in the order the class declares them. `description_` must stay the last
// one, as it reads the other four, and it uses `text_` because `text` has been moved from by then.
KimiServiceError::KimiServiceError(Kind kind, int status, std::string text,
                                   std::optional<double> retryAfter)
    : Error(std::string(kCodes[kind].name), std::string(kCodes[kind].message)),
      kind_(kind),
      status_(status),
      text_(std::move(text)),
      retryAfter_(retryAfter),
      description_(describe(kind_, status_, text_, retryAfter_)) {}

KimiServiceError KimiServiceError::http(int status, std::string body) {
    return KimiServiceError(Kind::http, status, std::move(body), std::nullopt);
}
// The status is 429 even when the limit was reported inside a stream that had opened with a 2xx
// status.
KimiServiceError KimiServiceError::rateLimited(std::optional<double> retryAfter) {
    return KimiServiceError(Kind::rateLimited, 429, {}, retryAfter);
}
// Status 0 here and in the factories below means that the error carries no HTTP status.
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
KimiServiceError KimiServiceError::tokenWithheld(std::string reason) {
    return KimiServiceError(Kind::tokenWithheld, 0, std::move(reason), std::nullopt);
}

}  // namespace velnor
