/*
 * Checks research operation messages against rules that span several fields, converts them to and
 * from JSON, and maps error codes to HTTP status, retry advice and user text. Each validate throws
 * at the first broken rule and returns nothing on success. The JSON readers do not call validate,
 * so a caller that relies on the rules must run it after parsing. Status predicates such as
 * carriesOnePart decide which optional parts a response must hold, so changing one of them also
 * changes which responses are accepted.
 */
#include "core/services/research/research_operation.h"

#include <algorithm>

namespace velnor {

namespace {

using E = ResearchValidationError;
using S = ResearchOperationStatus;
using C = ResearchErrorCode;

// Serves malformed text as well as numbers: a bad operation id and a page count of -1 both end as
// outOfRange with the field's name.
void require(bool ok, const char* field) {
    if (!ok)
        throw E::outOfRange(field);
}

// Uppercase digits are refused, so one value has one spelling and texts can be compared directly.
// The length must match exactly.
bool lowerHex(std::string_view text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Keeps the three answers for a code in one row, so they change together.
struct CodeFacts {
    int httpStatus;
    bool retryable;
    std::string_view copy;
};

// The enumerator's numeric value is the row number: a code with value 9 gets the tenth row, 429
// and retryable. Rows must therefore stay in the order of the enumerators; inserting one in the
// middle shifts the answers of all codes after it.
const CodeFacts& factsOf(C code) {
    // A new code needs both a row and a higher count. With the count raised but the row forgotten,
    // the code still compiles and the last entry has status 0 and an empty text.
    static const std::array<CodeFacts, 22> kFacts{{
        {400, false, "That research request is not valid."},
        {401, false, "Research authentication is required."},
        {403, false, "Research is not available for this workspace."},
        {403, false, "This research capability has not been granted."},
        {403, false, "Review and accept the public-research disclosure first."},
        {409, false, "Confirm this bounded high-resource research request first."},
        {422, false, "I can't send private or sensitive information to public-web research."},
        {422, false, "That URL is not eligible for public-web research."},
        {422, false, "The destination was blocked by the public-network safety policy."},
        {429, true, "The research limit has been reached. Try again later."},
        {429, true, "Research is at its concurrency limit. Try again shortly."},
        {409, false, "That operation key is already bound to a different request."},
        {410, false, "That operation key has expired."},
        {503, false, "Public-web research is temporarily unavailable."},
        {502, false, "The provider may have received the request, so it was not retried."},
        {502, false, "The research provider returned an unusable response."},
        {504, false, "The bounded research deadline was reached."},
        {409, false, "Research was cancelled and its result delivery is suppressed."},
        {410, false, "The research result has expired."},
        {404, false, "That research operation was not found."},
        {503, true, "Research is temporarily unavailable."},
        {500, true, "Research could not be completed."},
    }};
    // The index is not checked, so the code must be one of the 22 that have a row; a number cast
    // from outside that range would read past the table.
    return kFacts[static_cast<std::size_t>(code)];
}

}  // namespace

int httpStatus(ResearchErrorCode code) {
    return factsOf(code).httpStatus;
}

// Cannot be worked out from the HTTP status: of the two rows with 503, one is retryable and the
// other is not.
bool isRetryableUnchanged(ResearchErrorCode code) {
    return factsOf(code).retryable;
}

// The view points at a string literal, so it stays valid for the life of the program.
std::string_view safeUserCopy(ResearchErrorCode code) {
    return factsOf(code).copy;
}

bool ResearchSafeError::isValidRequestID(std::string_view text) {
    // The prefix test comes first because substr(4) throws on a text shorter than four characters.
    // A valid id has 36 characters in all.
    return text.starts_with("req_") && lowerHex(text.substr(4), 32);
}

void ResearchSafeError::validate() const {
    require(ResearchBounds::errorMessageBound.admits(message), "message");
    // An absent value skips the range test, while a present zero is tested like any other number.
    if (retryAfterSeconds)
        require(ResearchBounds::retryAfterSecondsRange.contains(*retryAfterSeconds),
                "retryAfterSeconds");
    require(isValidRequestID(requestId), "requestId");
}

// Accepts the prefix, 16 hex digits, an underscore and 64 hex digits: 12 + 16 + 1 + 64 = 93
// characters.
bool ResearchOperationIdentifier::isValid(std::string_view text) {
    constexpr std::string_view prefix = "research_v2_";
    if (!text.starts_with(prefix))
        return false;
    const std::string_view rest = text.substr(prefix.size());
    // Splits at the first underscore after the prefix. A further one falls into the second part
    // and fails the hex test there, so exactly one separator is possible.
    const auto split = rest.find('_');
    if (split == std::string_view::npos)
        return false;
    return lowerHex(rest.substr(0, split), 16) && lowerHex(rest.substr(split + 1), 64);
}

// Judges only the form of expiresAt; whether that time has passed is not decided here.
void ResearchConfirmationRequired::validate() const {
    if (version != 1)
        throw E::constViolation("version");
    require(ResearchOperationIdentifier::isValid(operationId), "operationId");
    require(ResearchBounds::confirmationSummaryBound.admits(summary), "summary");
    require(lowerHex(confirmationDigest, 64), "confirmationDigest");
    require(ResearchTimestampFormat::isValid(expiresAt), "expiresAt");
}

// None of these is terminal or awaiting confirmation, so a response in one of them must carry no
// result, error or confirmation.
bool isInternalOnly(ResearchOperationStatus status) {
    return status == S::received || status == S::indexRegistering || status == S::quotaPreparing;
}

// cancelRequested is not in the list: the operation may still end in another way. A status added
// later counts as unfinished until it is named here, and its responses may then carry no part.
bool isTerminal(ResearchOperationStatus status) {
    switch (status) {
        case S::providerOutcomeUnknown:
        case S::succeeded:
        case S::partial:
        case S::failed:
        case S::cancelled:
        case S::expired:
            return true;
        default:
            return false;
    }
}

// awaitingConfirmation is the one unfinished status with a part, namely the confirmation the user
// has to answer.
bool carriesOnePart(ResearchOperationStatus status) {
    return status == S::awaitingConfirmation || isTerminal(status);
}

void ResearchCancelResponse::validate() const {
    if (version != 1)
        throw E::constViolation("version");
    require(ResearchOperationIdentifier::isValid(operationId), "operationId");
    require(ResearchTimestampFormat::isValid(updatedAt), "updatedAt");
    // Starts as false, so a disposition value outside the three cases is refused too.
    bool admitted = false;
    switch (disposition) {
        case Disposition::cancelRequested:
            admitted = status == S::cancelRequested;
            break;
        case Disposition::cancelled:
            admitted = status == S::cancelled;
            break;
        // Narrower than isTerminal: cancelled has its own disposition above, and expired is not
        // accepted with this one.
        case Disposition::alreadyTerminal:
            admitted = status == S::providerOutcomeUnknown || status == S::succeeded ||
                       status == S::partial || status == S::failed;
            break;
    }
    if (!admitted)
        throw E::constViolation("disposition");
}

void ResearchOperationResponse::validate() const {
    if (version != 1)
        throw E::constViolation("version");
    require(ResearchOperationIdentifier::isValid(operationId), "operationId");
    require(ResearchTimestampFormat::isValid(createdAt), "createdAt");
    require(ResearchTimestampFormat::isValid(updatedAt), "updatedAt");
    if (contentExpiresAt)
        require(ResearchTimestampFormat::isValid(*contentExpiresAt), "contentExpiresAt");
    require(resultPageCount >= 0 && resultPageCount <= ResearchBounds::maxCrawlResultPages,
            "resultPageCount");
    // Counts the parts present, from 0 to 3, so that one comparison catches both a missing part
    // and a surplus one.
    const int parts =
        int(result.has_value()) + int(error.has_value()) + int(confirmation.has_value());
    // A succeeded response with both a result and an error counts 2 against 1 and fails; a
    // cancelRequested response with an error counts 1 against 0 and fails as well.
    if (parts != (carriesOnePart(status) ? 1 : 0))
        throw E::referentialIntegrity("result");
    if (parts == 1) {
        // The right number is not enough, the part must also suit the status. succeeded and
        // partial need a result, awaitingConfirmation a confirmation, and the other terminal
        // statuses, cancelled and expired among them, an error. A partial response therefore
        // cannot explain itself with an error part.
        const bool fitting = status == S::succeeded || status == S::partial ? result.has_value()
                             : status == S::awaitingConfirmation ? confirmation.has_value()
                                                                 : error.has_value();
        if (!fitting)
            throw E::referentialIntegrity("result");
    }
    if (result) {
        result->validate();
        // This kind is exempt from the capability match below and has stricter rules instead: it
        // fits only succeeded, with no result pages, so partial is refused although it may carry
        // other results.
        if (result->kind() == ResearchResultKind::actionTruthGuard) {
            if (status != S::succeeded || resultPageCount != 0 || error || confirmation)
                throw E::referentialIntegrity("status");
        } else if (capabilityOf(result->kind()) != capability) {
            // Any other result must be of a kind that belongs to the capability named in the
            // response.
            throw E::referentialIntegrity("kind");
        }
    }
    // Failures inside a nested part name only the inner field, such as "message", without saying
    // which part held it.
    if (error)
        error->validate();
    if (confirmation)
        confirmation->validate();
}

void ResearchReadinessResponse::validate() const {
    if (service != serviceName)
        throw E::constViolation("service");
    if (version != 1)
        throw E::constViolation("version");
    // Starting at 1 lets empty and single-entry lists pass without a comparison. Wire strings "a",
    // "b" pass, while "b", "a" and "a", "a" both fail.
    for (std::size_t i = 1; i < availableDirectJwtCapabilities.size(); ++i)
        // Strictly ascending wire strings: sorted, and no capability twice.
        require(enumName(availableDirectJwtCapabilities[i - 1]) <
                    enumName(availableDirectJwtCapabilities[i]),
                "availableDirectJwtCapabilities");
    // Works in one direction only: a service that is not ok must offer nothing, but one that is ok
    // may have an empty list.
    if (!availableDirectJwtCapabilities.empty() && !ok)
        throw E::referentialIntegrity("ok");
}

// Tests ok again and searches the whole list without relying on its order, so the answer also
// holds for a response that was never validated.
bool ResearchReadinessResponse::offers(ResearchCapability capability) const {
    return ok &&
           std::find(availableDirectJwtCapabilities.begin(), availableDirectJwtCapabilities.end(),
                     capability) != availableDirectJwtCapabilities.end();
}

// ---- JSON -------------------------------------------------------------------------------------

void to_json(Json& j, const ResearchSafeError& e) {
    j = Json::object();
    j["code"] = e.code;
    j["message"] = e.message;
    putOptional(j, "retryAfterSeconds", e.retryAfterSeconds);
    j["requestId"] = e.requestId;
}

void from_json(const Json& j, ResearchSafeError& e) {
    requireObject(j, "error");
    e.code = required<ResearchErrorCode>(j, "code");
    e.message = required<std::string>(j, "message");
    e.retryAfterSeconds = optional<std::int64_t>(j, "retryAfterSeconds");
    e.requestId = required<std::string>(j, "requestId");
}

void to_json(Json& j, const ResearchConfirmationRequired& c) {
    j = Json::object();
    j["version"] = c.version;
    j["operationId"] = c.operationId;
    j["summary"] = c.summary;
    j["confirmationDigest"] = c.confirmationDigest;
    j["expiresAt"] = c.expiresAt;
}

void from_json(const Json& j, ResearchConfirmationRequired& c) {
    requireObject(j, "confirmation");
    // Another version number still parses here; validate is what refuses it, as a violated
    // constant.
    c.version = required<std::int64_t>(j, "version");
    c.operationId = required<std::string>(j, "operationId");
    c.summary = required<std::string>(j, "summary");
    c.confirmationDigest = required<std::string>(j, "confirmationDigest");
    c.expiresAt = required<std::string>(j, "expiresAt");
}

void to_json(Json& j, const ResearchConfirmRequest& c) {
    j = Json::object();
    j["version"] = c.version;
    j["decision"] = c.decision;
    j["confirmationDigest"] = c.confirmationDigest;
}

void from_json(const Json& j, ResearchConfirmRequest& c) {
    requireObject(j, "confirm request");
    c.version = required<std::int64_t>(j, "version");
    c.decision = required<ResearchConfirmRequest::Decision>(j, "decision");
    c.confirmationDigest = required<std::string>(j, "confirmationDigest");
}

// The body holds nothing but the version, so the operation to cancel has to be named outside it.
void to_json(Json& j, const ResearchCancelRequest& c) {
    j = Json::object();
    j["version"] = c.version;
}

void from_json(const Json& j, ResearchCancelRequest& c) {
    requireObject(j, "cancel request");
    c.version = required<std::int64_t>(j, "version");
}

void to_json(Json& j, const ResearchCancelResponse& c) {
    j = Json::object();
    j["version"] = c.version;
    j["operationId"] = c.operationId;
    j["disposition"] = c.disposition;
    j["status"] = c.status;
    j["updatedAt"] = c.updatedAt;
}

void from_json(const Json& j, ResearchCancelResponse& c) {
    requireObject(j, "cancel response");
    c.version = required<std::int64_t>(j, "version");
    c.operationId = required<std::string>(j, "operationId");
    // Disposition and status are read independently of each other; only validate checks that the
    // pair makes sense, for example that cancelled goes with cancelled.
    c.disposition = required<ResearchCancelResponse::Disposition>(j, "disposition");
    c.status = required<ResearchOperationStatus>(j, "status");
    c.updatedAt = required<std::string>(j, "updatedAt");
}

void to_json(Json& j, const ResearchOperationResponse& r) {
    j = Json::object();
    j["version"] = r.version;
    j["operationId"] = r.operationId;
    j["capability"] = r.capability;
    j["surface"] = r.surface;
    j["status"] = r.status;
    j["createdAt"] = r.createdAt;
    j["updatedAt"] = r.updatedAt;
    putOptional(j, "contentExpiresAt", r.contentExpiresAt);
    putOptional(j, "result", r.result);
    putOptional(j, "error", r.error);
    putOptional(j, "confirmation", r.confirmation);
    j["resultPageCount"] = r.resultPageCount;
}

void from_json(const Json& j, ResearchOperationResponse& r) {
    requireObject(j, "operation response");
    r.version = required<std::int64_t>(j, "version");
    r.operationId = required<std::string>(j, "operationId");
    r.capability = required<ResearchCapability>(j, "capability");
    r.surface = required<ResearchSurface>(j, "surface");
    r.status = required<ResearchOperationStatus>(j, "status");
    r.createdAt = required<std::string>(j, "createdAt");
    r.updatedAt = required<std::string>(j, "updatedAt");
    r.contentExpiresAt = optional<std::string>(j, "contentExpiresAt");
    // Each of the three parts is read on its own, so a response with two of them parses and is
    // caught only by the count in validate.
    r.result = optional<ResearchResult>(j, "result");
    r.error = optional<ResearchSafeError>(j, "error");
    r.confirmation = optional<ResearchConfirmationRequired>(j, "confirmation");
    // Read as a signed number, so a negative count arrives unchanged and meets the lower bound in
    // validate.
    r.resultPageCount = required<std::int64_t>(j, "resultPageCount");
}

void to_json(Json& j, const ResearchReadinessComponent& c) {
    j = Json::object();
    j["name"] = c.name;
    j["status"] = c.status;
}

void from_json(const Json& j, ResearchReadinessComponent& c) {
    requireObject(j, "component");
    c.name = required<std::string>(j, "name");
    c.status = required<ResearchReadinessComponent::Status>(j, "status");
}

void to_json(Json& j, const ResearchReadinessResponse& r) {
    j = Json::object();
    j["ok"] = r.ok;
    j["service"] = r.service;
    j["version"] = r.version;
    j["components"] = r.components;
    j["availableDirectJwtCapabilities"] = r.availableDirectJwtCapabilities;
}

void from_json(const Json& j, ResearchReadinessResponse& r) {
    requireObject(j, "readiness");
    r.ok = required<bool>(j, "ok");
    r.service = required<std::string>(j, "service");
    r.version = required<std::int64_t>(j, "version");
    // Carried along for the reader: neither validate nor offers looks at the components, so their
    // status does not affect which capabilities are offered.
    r.components = required<std::vector<ResearchReadinessComponent>>(j, "components");
    // The order of the JSON array is kept and not sorted here, because validate judges that very
    // order.
    r.availableDirectJwtCapabilities =
        required<std::vector<ResearchCapability>>(j, "availableDirectJwtCapabilities");
}

}  // namespace velnor
