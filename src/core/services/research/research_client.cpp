/*
 * Talks to the research service over HTTP: it builds bounded requests, sends them through a shared
 * transport and reads the JSON answers strictly. An operation call first gets an access token,
 * then builds its request, runs it through one capped exchange, and sorts the answer by status
 * before parsing the body. Request builders throw on bad arguments, while the operation calls
 * return their failures as values. The readiness check needs no token and gives either an answer
 * or nothing. The client's own members are set at construction and only read afterwards.
 */
#include "core/services/research/research_client.h"

#include <array>
#include <mutex>

#include "core/platform/http/curl_http_transport.h"
#include "core/platform/json/json_document.h"
#include "core/platform/text/text.h"
#include "core/services/research/research_bounds.h"
#include "core/services/research/research_canonical_json.h"

namespace velnor {

namespace {

using Kind = ResearchClientError::Kind;
using Status = ResearchOperationStatus;

// transportFailure leaves the switch by break, so the last return serves it and also gives a value
// outside the enum a code.
std::string_view kindCode(Kind kind) {
    switch (kind) {
        case Kind::invalidRequest:
            return "invalidRequest";
        case Kind::refused:
            return "refused";
        case Kind::notConfigured:
            return "notConfigured";
        case Kind::notSignedIn:
            return "notSignedIn";
        case Kind::malformedResponse:
            return "malformedResponse";
        case Kind::redirected:
            return "redirected";
        case Kind::transportFailure:
            break;
    }
    return "transportFailure";
}

// These texts become the message of an invalidRequest error, and operator== compares that message,
// so rewording one changes which errors are equal.
constexpr std::string_view kCreateTooLarge = "create body exceeds 32 KiB";
constexpr std::string_view kBadKey = "idempotency key is not rsh2_<10-digit>_<64hex>";
constexpr std::string_view kBadOperationID = "operation id fails the contract regex";
constexpr std::string_view kBadPage = "result page is outside 0...9";
constexpr std::string_view kCancelTooLarge = "cancel body exceeds 256 bytes";
constexpr std::string_view kCancelBody = R"({"version":1})";

// Gives a document only when the root is an object; an array or a bare value counts as unreadable,
// just like broken JSON. Only DecodingError is turned into nullopt, anything else passes on to the
// caller.
std::optional<JsonDocument> parseObject(std::string_view body) {
    try {
        JsonDocument document = JsonDocument::parse(body);
        if (!document.root().isObject())
            return std::nullopt;
        return document;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// The result is a view, not a copy, so the readers keep the document alive while they use it and
// copy what they return into std::string.
std::optional<std::string_view> stringMember(const JsonValue& object, std::string_view key) {
    const auto value = object.find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->stringValue();
}

// A number sent as a string, such as "1", is refused rather than converted.
std::optional<std::int64_t> integerMember(const JsonValue& object, std::string_view key) {
    const auto value = object.find(key);
    if (!value || value->type() != JsonValue::Type::integer)
        return std::nullopt;
    return value->integerValue();
}

// A member that is null or not an object reads the same as an absent one, so parseOperation
// accepts an explicit null for a part that does not apply.
std::optional<JsonValue> objectMember(const JsonValue& object, std::string_view key) {
    auto value = object.find(key);
    if (!value || !value->isObject())
        return std::nullopt;
    return value;
}

}  // namespace

// ---- errors -------------------------------------------------------------------------------------

ResearchClientError::ResearchClientError(Kind kind, std::string message, int status,
                                         std::optional<std::string> code)
    : Error(std::string(kindCode(kind)), std::move(message)),
      kind_(kind),
      status_(status),
      code_(std::move(code)) {}

// For failures that never carry details: the message is the fixed one, the status is 0 and there
// is no code.
ResearchClientError::ResearchClientError(Kind kind)
    : ResearchClientError(kind, "Research could not be completed.", 0, std::nullopt) {}

ResearchClientError ResearchClientError::invalidRequest(std::string message) {
    return {Kind::invalidRequest, std::move(message), 0, std::nullopt};
}

// The service's code travels beside the message and is not put into it, so the text for the user
// stays the same for each refusal.
ResearchClientError ResearchClientError::refused(int status, std::optional<std::string> code) {
    return {Kind::refused, "Research could not be completed.", status, std::move(code)};
}

// What counts depends on the kind. Two invalidRequest errors must have the same message, two
// refused ones the same status and code (429 and 503 differ), and for the other kinds the kind
// alone decides.
bool ResearchClientError::operator==(const ResearchClientError& other) const {
    if (kind_ != other.kind_)
        return false;
    if (kind_ == Kind::invalidRequest)
        return userMessage() == other.userMessage();
    return kind_ != Kind::refused || (status_ == other.status_ && code_ == other.code_);
}

// ---- construction -------------------------------------------------------------------------------

bool ResearchClient::Readiness::offersDeepResearch() const {
    // Both conditions count: a service that is not ok offers nothing, whatever its list holds.
    return ok &&
           std::find(availableDirectJwtCapabilities.begin(), availableDirectJwtCapabilities.end(),
                     Capability::research) != availableDirectJwtCapabilities.end();
}

// Stores its arguments unchecked; the conditions for having a client at all are tested in
// resolveForApplication.
ResearchClient::ResearchClient(RuntimeConfiguration runtime, TenantID<WorkspaceScope> workspaceID,
                               AccessTokenProvider accessTokenProvider,
                               std::shared_ptr<HttpTransport> transport)
    : runtime_(std::move(runtime)),
      workspaceID_(workspaceID),
      accessTokenProvider_(std::move(accessTokenProvider)),
      transport_(std::move(transport)) {}

std::optional<ResearchClient> ResearchClient::resolveForApplication(
    AuthBuildFlavor flavor, std::optional<TenantID<WorkspaceScope>> workspaceID,
    AccessTokenProvider accessTokenProvider, const VelnorResourceResolver& resources,
    std::shared_ptr<HttpTransport> transport) {
    // Tested before the configuration is resolved, so another flavor never reaches the resolver.
    if (flavor != AuthBuildFlavor::production)
        return std::nullopt;
    auto runtime = ResearchConfigurationResolver::resolveForApplication(flavor, resources);
    // An empty token provider is refused here, since each operation call begins by invoking it.
    if (!runtime || !workspaceID || !accessTokenProvider)
        return std::nullopt;
    return ResearchClient(std::move(*runtime), *workspaceID, std::move(accessTokenProvider),
                          std::move(transport));
}

// The local static is built on first use, and the language makes that happen once even when
// several threads arrive together. Callers share ownership of the same object.
std::shared_ptr<HttpTransport> ResearchClient::defaultTransport() {
    // No cookies, no cache and no redirects are the transport's own rules; one for the process.
    static const std::shared_ptr<HttpTransport> transport = std::make_shared<CurlHttpTransport>();
    return transport;
}

// ---- requests -----------------------------------------------------------------------------------

std::string ResearchClient::url(std::string_view path) const {
    // Drops one trailing slash from the origin, so that joining a path which starts with a slash
    // does not produce two in a row.
    std::string base = runtime_.origin;
    if (base.ends_with('/'))
        base.pop_back();
    return base + std::string(path);
}

// Carries neither the bearer token nor the workspace header, so readiness can be asked before
// anyone has signed in.
HttpRequest ResearchClient::makeReadinessRequest() const {
    HttpRequest request;
    request.method = "GET";
    request.url = url(readinessPath);
    request.timeout = requestTimeout;
    request.followRedirects = false;
    return request;
}

// The common part of the requests that act for a user. Redirects stay off so that a 3xx comes back
// as a status for the caller to report, and the bearer token is not carried on to another
// location.
HttpRequest ResearchClient::authorized(std::string method, std::string_view path,
                                       std::string_view token) const {
    HttpRequest request;
    request.method = std::move(method);
    request.url = url(path);
    request.timeout = requestTimeout;
    request.followRedirects = false;
    request.headers.set("Authorization", "Bearer " + std::string(token));
    request.headers.set(workspaceHeaderField, workspaceID_.description());
    return request;
}

// The limit is in bytes of the finished body. Both checks throw before a request exists, and
// prepared() turns the throw into a returned error. The body is taken as it is, without being
// parsed.
HttpRequest ResearchClient::makeCreateRequest(std::string body, std::string_view idempotencyKey,
                                              std::string_view token) const {
    if (body.size() > createRequestBytes)
        throw ClientError::invalidRequest(std::string(kCreateTooLarge));
    if (!ResearchIdempotencyKey::isValid(idempotencyKey))
        throw ClientError::invalidRequest(std::string(kBadKey));
    HttpRequest request = authorized("POST", operationsPath, token);
    request.headers.set("Content-Type", "application/json");
    request.headers.set(idempotencyHeaderField, std::string(idempotencyKey));
    request.body = std::move(body);
    return request;
}

// Key and body both come from the same DeepResearchRequest, so sending that object again repeats
// the same key with the same bytes.
HttpRequest ResearchClient::makeDeepResearchCreateRequest(const DeepResearchRequest& request,
                                                          std::string_view token) const {
    return makeCreateRequest(deepResearchCreateBody(request), request.idempotencyKey, token);
}

HttpRequest ResearchClient::makeStatusRequest(std::string_view operationID,
                                              std::string_view token) const {
    // The id goes into the path without any escaping, so it has to pass the format check first.
    // The result page and cancel builders follow the same rule.
    if (!isValidOperationID(operationID))
        throw ClientError::invalidRequest(std::string(kBadOperationID));
    return authorized("GET", std::string(operationsPath) + "/" + std::string(operationID), token);
}

HttpRequest ResearchClient::makeResultPageRequest(std::string_view operationID, int page,
                                                  std::string_view token) const {
    if (!isValidOperationID(operationID))
        throw ClientError::invalidRequest(std::string(kBadOperationID));
    // Pages count from zero. Only the fixed range is checked here, not the resultPageCount that
    // the operation itself reported.
    if (page < 0 || page > maximumResultPage)
        throw ClientError::invalidRequest(std::string(kBadPage));
    return authorized("GET",
                      std::string(operationsPath) + "/" + std::string(operationID) + "/result/" +
                          std::to_string(page),
                      token);
}

HttpRequest ResearchClient::makeCancelRequest(std::string_view operationID,
                                              std::string_view idempotencyKey,
                                              std::string_view token) const {
    if (!isValidOperationID(operationID))
        throw ClientError::invalidRequest(std::string(kBadOperationID));
    if (!ResearchIdempotencyKey::isValid(idempotencyKey))
        throw ClientError::invalidRequest(std::string(kBadKey));
    // kCancelBody is 13 bytes long and fixed, so the outcome rests on the two constants alone and
    // never on the caller's arguments.
    if (kCancelBody.size() > cancelRequestBytes)
        throw ClientError::invalidRequest(std::string(kCancelTooLarge));
    HttpRequest request = authorized(
        "POST", std::string(operationsPath) + "/" + std::string(operationID) + "/cancel", token);
    request.headers.set("Content-Type", "application/json");
    request.headers.set(idempotencyHeaderField, std::string(idempotencyKey));
    request.body = std::string(kCancelBody);
    return request;
}

// ---- deep-research request
// -----------------------------------------------------------------------

std::optional<std::string> ResearchClient::normalizedQuestion(std::string_view text) {
    // Ill-formed UTF-8 (a surrogate among it) is refused, not repaired.
    if (!text::isValidUtf8(text))
        return std::nullopt;
    // Composing comes before any counting, so the limits below and the digest see one form of the
    // text, however its accents were typed.
    const std::string composed = text::nfc(text);
    std::string joined;
    joined.reserve(composed.size());
    std::size_t start = 0;
    // Splits at the four ASCII separators and joins the words with single spaces. A letter a, a
    // space, a line break, a space and a letter b gives "a b": the empty pieces between separators
    // have end equal to start and are skipped. Without a further separator, end is the size and
    // start becomes size + 1, which ends the loop. Empty text passes through once and adds
    // nothing.
    while (start <= composed.size()) {
        const std::size_t end = std::min(composed.find_first_of(" \t\n\r", start), composed.size());
        if (end > start) {
            if (!joined.empty())
                joined.push_back(' ');
            joined.append(composed, start, end - start);
        }
        start = end + 1;
    }
    // The four separators are already gone from both ends, so this can only matter for other
    // characters that trimmed() takes off.
    std::string question = text::trimmed(joined);
    // Characters are graphemes here, so a letter with several combining marks counts once but
    // takes many bytes; that is why the byte limit is tested as well. The forbidden scalars are
    // looked for only now because tabs and line breaks are among them: in the raw text they would
    // refuse a question that the joining has since made acceptable.
    const std::size_t characters = text::graphemeCount(question);
    if (characters < questionMinimumCharacters || characters > questionMaximumCharacters ||
        question.size() > questionMaximumBytes || ResearchScalarPolicy::containsForbidden(question))
        return std::nullopt;
    return question;
}

// Keys are written by hand in ascending order and without spaces. The digest is taken over exactly
// these bytes, so moving a key or adding a space changes it. The question is the only part that
// varies, and it goes through the shared escaping.
std::string ResearchClient::canonicalResearchInputJSON(std::string_view question) {
    return R"({"allowCrawl":false,"allowMap":false,"maxCrawlPages":0,"maxDurationSeconds":)" +
           std::to_string(deepResearchMaxDurationSeconds) +
           ",\"maxFetches\":" + std::to_string(deepResearchMaxFetches) +
           ",\"maxSources\":" + std::to_string(deepResearchMaxSources) +
           ",\"question\":" + ResearchCanonicalJSON::quoted(question) + "}";
}

std::optional<ResearchClient::DeepResearchRequest> ResearchClient::makeDeepResearchRequest(
    std::string_view question, const TenantID<WorkspaceScope>& workspaceID, const Uuid& threadID,
    const Uuid& messageID, std::int64_t createdAt) {
    auto normalized = normalizedQuestion(question);
    if (!normalized)
        return std::nullopt;
    // The question takes no part in the key; only the ids and the creation time are handed over.
    auto key =
        ResearchIdempotencyKey::deepResearch(workspaceID.rawValue, threadID, messageID, createdAt);
    if (!key)
        return std::nullopt;
    DeepResearchRequest request;
    // The order matters: the input is built from the normalized question before that string is
    // moved away below, and the digest is taken from the finished input.
    request.canonicalInput = canonicalResearchInputJSON(*normalized);
    request.canonicalInputSHA256 = ResearchDigest::sha256Hex(request.canonicalInput);
    request.question = std::move(*normalized);
    request.idempotencyKey = std::move(*key);
    return request;
}

// The canonical input is pasted in as raw JSON, not quoted or written anew, so the bytes sent are
// the bytes that were hashed. It must therefore already be a complete JSON object.
std::string ResearchClient::deepResearchCreateBody(const DeepResearchRequest& request) {
    return R"({"version":1,"capability":"search.research","input":)" + request.canonicalInput +
           R"(,"intent":{"class":"explicit_public_query","disclosureVersion":")" +
           std::string(disclosureVersion) + R"(","canonicalInputSha256":")" +
           request.canonicalInputSHA256 + "\"}}";
}

// ---- exchanges ----------------------------------------------------------------------------------

namespace {

// The token, asked once, then the request built from it. What either throws is returned: a
// builder's own refusal as it is, anything else (a stop request included) as a transport failure.
template <typename Build>
std::variant<HttpRequest, ResearchClientError> prepared(
    const ResearchClient::AccessTokenProvider& provider, const std::stop_token& stop,
    Build&& build) {
    // The token comes first, so a missing sign-in is reported before a bad argument: a malformed
    // operation id without a token gives notSignedIn, not invalidRequest.
    std::optional<std::string> token;
    try {
        token = provider(stop);
    } catch (...) {
        return ResearchClientError(Kind::transportFailure);
    }
    if (!token)
        return ResearchClientError(Kind::notSignedIn);
    try {
        return build(*token);
    } catch (const ResearchClientError& e) {
        return e;
    } catch (...) {
        return ResearchClientError(Kind::transportFailure);
    }
}

}  // namespace

// One answer as read from the transport. When overLimit is set the body is incomplete and must not
// be parsed; for a redirect the body is left empty.
struct ResearchClient::Exchange {
    int status = 0;
    std::string body;
    bool overLimit = false;
};

// Failures other than an oversized answer are thrown from here, and each caller turns them into
// its own kind of result.
ResearchClient::Exchange ResearchClient::exchange(const HttpRequest& request, std::size_t limit,
                                                  std::stop_token stop) const {
    HttpRequest capped = request;
    // The transport is allowed one byte more than the limit, so a body that is too long shows up
    // in the loop below instead of looking like one that just fits.
    capped.maxResponseBytes = limit + 1;
    Exchange result;
    std::unique_ptr<HttpStream> stream;
    try {
        stream = transport_->open(capped, stop);
    } catch (const HttpError& e) {
        // A declared length past the cap can be refused before the head is handed over; the
        // status still came with it, so a redirect is told apart from an oversized answer.
        if (e.kind() != HttpErrorKind::tooLarge)
            throw;
        result.status = e.status();
        result.overLimit = true;
        return result;
    }
    result.status = stream->status();
    if (result.status >= 300 && result.status <= 399)
        return result;
    // Never more than one byte past the cap is held: that byte is enough to refuse the body.
    std::array<char, 16384> buffer{};
    try {
        // With a limit of 20000, a first read of 16384 bytes is kept whole and a second full one
        // only up to 3617 bytes, giving 20001 and ending the loop as over the limit. A body of
        // exactly 20000 bytes goes round once more, reads 0 and is accepted.
        while (result.body.size() <= limit) {
            const std::size_t n = stream->readSome(buffer);
            if (n == 0)
                break;
            result.body.append(buffer.data(), std::min(n, limit + 1 - result.body.size()));
        }
    } catch (const HttpError& e) {
        // The transport can also hit the cap in the middle of the body. The status is already
        // stored, so the answer is still returned and not lost as a transport failure.
        if (e.kind() != HttpErrorKind::tooLarge)
            throw;
        result.overLimit = true;
    }
    result.overLimit = result.overLimit || result.body.size() > limit;
    return result;
}

std::optional<ResearchClient::Readiness> ResearchClient::fetchReadiness(
    std::stop_token stop) const {
    Exchange answer;
    try {
        answer = exchange(makeReadinessRequest(), readinessResponseBytes, stop);
    } catch (...) {
        // A stop request included: readiness is only ever an answer or none.
        return std::nullopt;
    }
    // Only 200 counts, not the whole 2xx range that the operation calls accept.
    if (answer.status != 200 || answer.overLimit)
        return std::nullopt;
    return parseReadiness(answer.body);
}

// Shared by create and status, whose answers have the same form. A returned snapshot means the
// exchange worked, not that the research did: a failed operation also arrives as a snapshot, with
// its errorCode set.
ResearchClient::Result<ResearchClient::OperationSnapshot> ResearchClient::sendForOperation(
    const HttpRequest& request, std::stop_token stop) const {
    Exchange answer;
    try {
        answer = exchange(request, operationResponseBytes, stop);
    } catch (...) {
        // A stop request included: the operations return their failures, never throw them.
        return ClientError(Kind::transportFailure);
    }
    // Tested before overLimit because a redirect can carry both marks, and it should be reported
    // as redirected.
    if (answer.status >= 300 && answer.status <= 399)
        return ClientError(Kind::redirected);
    // This comes before the status test, so an oversized error answer, say a 500, is reported as
    // malformedResponse and not as refused.
    if (answer.overLimit)
        return ClientError(Kind::malformedResponse);
    // An error body that cannot be read only loses the code; the refusal keeps its status.
    if (answer.status < 200 || answer.status > 299)
        return ClientError::refused(answer.status, errorCode(answer.body));
    auto snapshot = parseOperation(answer.body);
    if (!snapshot)
        return ClientError(Kind::malformedResponse);
    return std::move(*snapshot);
}

ResearchClient::Result<ResearchClient::OperationSnapshot> ResearchClient::createDeepResearch(
    const DeepResearchRequest& request, std::stop_token stop) const {
    // The lambda captures by reference, which holds because prepared() runs it before returning.
    auto http = prepared(accessTokenProvider_, stop, [&](const std::string& token) {
        return makeDeepResearchCreateRequest(request, token);
    });
    if (auto* failure = std::get_if<ClientError>(&http))
        return std::move(*failure);
    return sendForOperation(std::get<HttpRequest>(http), stop);
}

ResearchClient::Result<ResearchClient::OperationSnapshot> ResearchClient::fetchOperation(
    std::string_view operationID, std::stop_token stop) const {
    auto http = prepared(accessTokenProvider_, stop, [&](const std::string& token) {
        return makeStatusRequest(operationID, token);
    });
    if (auto* failure = std::get_if<ClientError>(&http))
        return std::move(*failure);
    return sendForOperation(std::get<HttpRequest>(http), stop);
}

ResearchClient::Result<ResearchCancelResponse> ResearchClient::cancelOperation(
    std::string_view operationID, std::string_view idempotencyKey, std::stop_token stop) const {
    auto http = prepared(accessTokenProvider_, stop, [&](const std::string& token) {
        return makeCancelRequest(operationID, idempotencyKey, token);
    });
    if (auto* failure = std::get_if<ClientError>(&http))
        return std::move(*failure);
    // Runs its own exchange instead of sendForOperation because the size limit and the expected
    // body differ. The order of the tests is the same: redirect, size, status, body.
    Exchange answer;
    try {
        answer = exchange(std::get<HttpRequest>(http), cancelResponseBytes, stop);
    } catch (const ClientError& e) {
        return e;
    } catch (...) {
        return ClientError(Kind::transportFailure);
    }
    if (answer.status >= 300 && answer.status <= 399)
        return ClientError(Kind::redirected);
    if (answer.overLimit)
        return ClientError(Kind::malformedResponse);
    if (answer.status < 200 || answer.status > 299)
        return ClientError::refused(answer.status, errorCode(answer.body));
    // A 2xx answer is only a cancellation when it is one, for this operation.
    auto response = parseCancel(answer.body, operationID);
    if (!response)
        return ClientError(Kind::malformedResponse);
    return std::move(*response);
}

// ---- readers ------------------------------------------------------------------------------------

std::optional<ResearchClient::Readiness> ResearchClient::parseReadiness(std::string_view body) {
    // Repeats the limit of the exchange, so the reader keeps to it when it is given a body
    // directly.
    if (body.size() > readinessResponseBytes)
        return std::nullopt;
    const auto document = parseObject(body);
    if (!document)
        return std::nullopt;
    const JsonValue root = document->root();
    const auto ok = root.find("ok");
    // Only the type is required: an ok of false is a valid answer and differs from having none.
    if (!ok || ok->type() != JsonValue::Type::boolean)
        return std::nullopt;
    const auto service = stringMember(root, "service");
    if (!service || *service != serviceName)
        return std::nullopt;
    // A missing or non-integer version is an empty optional, which is unequal to 1 and so refused
    // by the same test.
    if (integerMember(root, "version") != 1)
        return std::nullopt;
    const auto components = root.find("components");
    if (!components || !components->isArray())
        return std::nullopt;
    // Components are checked but not kept: one with a missing name or an unknown status makes the
    // whole answer invalid.
    for (const JsonValue component : *components) {
        if (!component.isObject() || !stringMember(component, "name"))
            return std::nullopt;
        const auto status = stringMember(component, "status");
        if (!status || (*status != "ok" && *status != "unready"))
            return std::nullopt;
    }
    const auto capabilities = root.find("availableDirectJwtCapabilities");
    if (!capabilities || !capabilities->isArray())
        return std::nullopt;
    Readiness readiness;
    readiness.ok = ok->boolValue();
    readiness.service = std::string(*service);
    std::string_view previous;
    for (const JsonValue entry : *capabilities) {
        if (!entry.isString())
            return std::nullopt;
        const std::string_view wire = entry.stringValue();
        // A name that is not in the enum refuses the whole answer; it is not skipped.
        const auto capability = enumFromName<Capability>(wire);
        // Strictly ascending: sorted, and none twice.
        if (!capability || (!readiness.availableDirectJwtCapabilities.empty() && wire <= previous))
            return std::nullopt;
        readiness.availableDirectJwtCapabilities.push_back(*capability);
        previous = wire;
    }
    // A service that is not ok yet lists capabilities contradicts itself. The reverse, ok with an
    // empty list, is accepted.
    if (!readiness.ok && !readiness.availableDirectJwtCapabilities.empty())
        return std::nullopt;
    return readiness;
}

std::optional<ResearchClient::OperationSnapshot> ResearchClient::parseOperation(
    std::string_view body) {
    if (body.size() > operationResponseBytes)
        return std::nullopt;
    const auto document = parseObject(body);
    if (!document)
        return std::nullopt;
    const JsonValue root = document->root();
    if (integerMember(root, "version") != 1)
        return std::nullopt;
    OperationSnapshot snapshot;
    const auto operationID = stringMember(root, "operationId");
    if (!operationID || !isValidOperationID(*operationID))
        return std::nullopt;
    snapshot.operationID = std::string(*operationID);
    const auto capabilityText = stringMember(root, "capability");
    const auto statusText = stringMember(root, "status");
    // Unknown names of a capability or status leave these empty and refuse the snapshot, so
    // callers never see a state they cannot handle.
    const auto capability =
        capabilityText ? enumFromName<Capability>(*capabilityText) : std::nullopt;
    const auto status = statusText ? enumFromName<OperationStatus>(*statusText) : std::nullopt;
    if (!capability || !status)
        return std::nullopt;
    snapshot.capability = *capability;
    snapshot.status = *status;
    const auto pages = integerMember(root, "resultPageCount");
    // The count is required even when no result exists yet, and its upper end of 10 fits the page
    // numbers 0 to 9.
    if (!pages || *pages < 0 || *pages > 10)
        return std::nullopt;
    snapshot.resultPageCount = *pages;
    const auto result = objectMember(root, "result");
    if (result) {
        const auto kind = stringMember(*result, "kind");
        const auto deliveryText = stringMember(*result, "deliveryText");
        // A result without its delivery text is no result: both members must be strings, or the
        // whole snapshot is refused.
        if (!kind || !deliveryText)
            return std::nullopt;
        snapshot.resultKind = std::string(*kind);
        snapshot.deliveryText = std::string(*deliveryText);
    }
    const auto error = objectMember(root, "error");
    if (error) {
        const auto code = stringMember(*error, "code");
        if (!code)
            return std::nullopt;
        snapshot.errorCode = std::string(*code);
    }
    // The one attached part must be the one the status means, as the full record requires.
    const bool confirmation = objectMember(root, "confirmation").has_value();
    // Only the presence of a confirmation is read, not its content. Counting the parts catches
    // mixtures: succeeded with both a result and an error gives 2 and is refused.
    const int parts = int(result.has_value()) + int(error.has_value()) + int(confirmation);
    // A status that carries no part must come with none, so a stray result or error refuses the
    // snapshot.
    if (!carriesOnePart(*status))
        return parts == 0 ? std::optional(std::move(snapshot)) : std::nullopt;
    // succeeded and partial need a result, awaitingConfirmation needs a confirmation, and the
    // remaining statuses that carry a part need an error.
    const bool fitting = *status == Status::succeeded || *status == Status::partial
                             ? result.has_value()
                         : *status == Status::awaitingConfirmation ? confirmation
                                                                   : error.has_value();
    if (parts != 1 || !fitting)
        return std::nullopt;
    return snapshot;
}

// Reads nothing but error.code, without asking for a version or an operation id, since it serves
// answers that were refused. An empty result means that no code could be read.
std::optional<std::string> ResearchClient::errorCode(std::string_view body) {
    if (body.size() > operationResponseBytes)
        return std::nullopt;
    const auto document = parseObject(body);
    if (!document)
        return std::nullopt;
    const auto error = objectMember(document->root(), "error");
    if (!error)
        return std::nullopt;
    const auto code = stringMember(*error, "code");
    return code ? std::optional<std::string>(*code) : std::nullopt;
}

std::optional<ResearchCancelResponse> ResearchClient::parseCancel(std::string_view body,
                                                                  std::string_view operationID) {
    if (body.size() > cancelResponseBytes)
        return std::nullopt;
    // Parsing, conversion and validate() all report problems by throwing, and any std::exception
    // among them ends as nullopt, which the caller reports as malformedResponse.
    try {
        const Json json = Json::parse(body);
        auto response = json.get<ResearchCancelResponse>();
        response.validate();
        // A well-formed answer that names another operation is refused, so it cannot pass for the
        // cancellation that was asked for.
        if (response.operationId != operationID)
            return std::nullopt;
        return response;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace velnor
