/*
 * Asks the connector service which connectors the workspace has granted the user and maps each
 * outcome to a feature state. A call to grants() checks the configuration, obtains a token, reads
 * a bounded response, picks a reference id, judges the status and only then parses the list.
 * Exceptions from the token provider or the transport become states too. A list is accepted whole
 * or not at all: one bad row makes the answer malformed. Calls keep no results between them.
 */
#include "core/services/connectors/connector_grant_service.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "core/foundation/later_timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/http/url.h"

namespace velnor {

namespace {

using State = FeatureState<WorkspaceConnectorGrants>;

// Returns a view into the argument, so the original text must outlive it. For " 120\t" the first
// kept index is 1 and the last is 3, giving the three characters "120". Text made only of blanks
// gives an empty view.
std::string_view trimSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The length is tested first, which keeps the indexing in range. Together with the hyphen
// positions it admits only the 36-character form, whatever other spellings the parser might take.
bool isUuidString(std::string_view text) {
    return text.size() == 36 && text[8] == '-' && text[13] == '-' && text[18] == '-' &&
           text[23] == '-' && Uuid::parse(text).has_value();
}

State failed(std::string code, std::string message, std::string correlationID, bool retryable,
             std::optional<RetryDescriptor> retry) {
    return State::failed(
        UserFacingError{std::move(code), std::move(message), std::move(correlationID), retryable},
        std::move(retry));
}

// No complete response exists here to supply a reference, so a new one is made.
State unreachable() {
    return failed("connector_grants_unreachable",
                  "Velnor could not reach the connector service to check your authorizations.",
                  UserFacingError::makeCorrelationID(), true, RetryDescriptor{1, std::nullopt});
}

}  // namespace

bool WorkspaceConnectorGrants::includesConnector(std::string_view id) const {
    return std::find(connectorIDs.begin(), connectorIDs.end(), id) != connectorIDs.end();
}

// Accepts 1 to 64 characters, starting with a lowercase letter. "a_1" passes, while "1a", "A1" and
// "a-b" do not. The empty test must come before id[0] is read.
bool ConnectorGrantWire::isCanonicalConnectorID(std::string_view id) {
    if (id.empty() || id.size() > 64 || id[0] < 'a' || id[0] > 'z')
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

ConnectorGrantService::ConnectorGrantService(std::optional<ComposioConfig> config,
                                             std::shared_ptr<HttpTransport> transport)
    : config_(std::move(config)), transport_(std::move(transport)) {}

HttpRequest ConnectorGrantService::makeRequest(std::string_view token,
                                               const ComposioConfig& config) {
    HttpRequest request;
    request.method = "GET";
    request.url = appendingPathComponent(config.baseURL, endpointPath);
    request.headers.set("Authorization", "Bearer " + std::string(token));
    request.headers.set(ComposioConfig::workspaceHeaderField, config.workspaceID.description());
    request.headers.set("Accept", "application/json");
    request.timeout = requestTimeout;
    return request;
}

// Reads only the whole-seconds form of the header; a date, or anything else that is not a number,
// gives nothing.
std::optional<Timestamp> ConnectorGrantService::earliestRetry(const HttpHeaders& headers,
                                                              Timestamp now) {
    const auto header = headers.value("Retry-After");
    if (!header)
        return std::nullopt;
    auto text = trimSpacesAndTabs(*header);
    if (text.empty())
        return std::nullopt;
    // from_chars does not accept a leading plus, so it is removed by hand. A second sign is then
    // refused, since "+-5" would otherwise be read as -5.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '+' || text.front() == '-')
            return std::nullopt;
    }
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Parsing stops at the first non-digit without an error, so "12abc" is caught by comparing the
    // end pointer. A number too large for 64 bits is caught by the error code.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return secondsLaterHeld(now, seconds);
}

// Tries the response header, then the body, then makes a new id, so the result is never missing.
// Only UUID-shaped text is taken from the service, because this value is shown and announced to
// the user. Parsing is told not to throw, so a body that is not JSON, or was cut short, simply
// falls through.
std::string ConnectorGrantService::correlationID(std::string_view body,
                                                 const HttpHeaders& headers) {
    if (const auto header = headers.value("x-request-id")) {
        const auto trimmed = trimSpacesAndTabs(*header);
        if (isUuidString(trimmed))
            return std::string(trimmed);
    }
    const auto document = nlohmann::json::parse(body, nullptr, false);
    if (!document.is_discarded() && document.is_object()) {
        const nlohmann::json* candidate = nullptr;
        // A string at the top level wins over the one inside "error", even if it then fails the
        // UUID test; the nested one is not tried in that case.
        if (const auto it = document.find("requestId"); it != document.end() && it->is_string())
            candidate = &*it;
        else if (const auto error = document.find("error");
                 error != document.end() && error->is_object())
            if (const auto inner = error->find("requestId");
                inner != error->end() && inner->is_string())
                candidate = &*inner;
        if (candidate && isUuidString(candidate->get_ref<const std::string&>()))
            return candidate->get<std::string>();
    }
    return UserFacingError::makeCorrelationID();
}

// No value means the body is unusable, while an empty vector means a valid answer with no grants;
// grants() reports the two differently. The set both detects duplicates and sorts: ["b","a"] gives
// a, b, while ["a","a"] is rejected.
std::optional<std::vector<std::string>> ConnectorGrantService::parse(std::string_view body) {
    const auto document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    const auto connectors = document.find("connectors");
    if (connectors == document.end() || !connectors->is_array() ||
        connectors->size() > ConnectorGrantWire::maximumRows)
        return std::nullopt;
    std::set<std::string> seen;
    for (const auto& element : *connectors) {
        if (!element.is_string())
            return std::nullopt;
        const auto& id = element.get_ref<const std::string&>();
        if (!ConnectorGrantWire::isCanonicalConnectorID(id) || !seen.insert(id).second)
            return std::nullopt;
    }
    return std::vector<std::string>(seen.begin(), seen.end());
}

// Expects a status outside 200 to 299. The denied and unavailable states take no reference id, so
// it is dropped for 401, 403 and 404. Only 429 consults the retry header. Statuses with no case of
// their own, such as 302 or 400, end as a refusal that is not retryable.
State ConnectorGrantService::failureState(int status, const HttpHeaders& headers,
                                          std::string correlationID, Timestamp now) {
    if (status == 401)
        return State::denied({DenialReason::Code::requiresReauthentication, std::nullopt});
    if (status == 403)
        return State::denied({DenialReason::Code::missingCapability, "connectors.read"});
    if (status == 404)
        return State::unavailable(AvailabilityReason::notLaunched);
    if (status == 429)
        return failed("connector_grants_rate_limited",
                      "Velnor checked your authorizations too often. Try again shortly.",
                      std::move(correlationID), true,
                      RetryDescriptor{1, earliestRetry(headers, now)});
    if (status >= 500 && status <= 599)
        return failed("connector_grants_unavailable",
                      "The connector service could not confirm your authorizations right now.",
                      std::move(correlationID), true, RetryDescriptor{1, std::nullopt});
    return failed("connector_grants_refused", "Velnor could not confirm your authorizations.",
                  std::move(correlationID), false, std::nullopt);
}

State ConnectorGrantService::grants(Timestamp now, std::stop_token stop) const {
    if (!config_)
        return State::unavailable(AvailabilityReason::providerNotConfigured);
    std::optional<std::string> token;
    // A missing provider, one that throws and one that returns nothing all end the same way: a
    // request to sign in again, with nothing sent to the service.
    try {
        token = config_->accessTokenProvider ? config_->accessTokenProvider(stop) : std::nullopt;
    } catch (...) {
        token = std::nullopt;
    }
    if (!token)
        return State::denied({DenialReason::Code::requiresReauthentication, std::nullopt});

    int status = 0;
    HttpHeaders headers;
    std::string body;
    bool tooLong = false;
    try {
        // Read head first and at most one byte past the cap, so an oversized answer is told
        // apart from an unreachable service and nothing larger is held.
        const auto stream = transport_->open(makeRequest(*token, *config_), stop);
        status = stream->status();
        headers = stream->headers();
        char buffer[4096];
        // The loop goes on at exactly the cap because a body of that length is allowed and only
        // further data proves it too long. The last read can overshoot by up to one buffer, hence
        // the resize below.
        while (body.size() <= ConnectorGrantWire::maximumResponseBytes) {
            const auto count = stream->readSome(buffer);
            if (count == 0)
                break;
            body.append(buffer, count);
        }
        tooLong = body.size() > ConnectorGrantWire::maximumResponseBytes;
        if (tooLong)
            body.resize(ConnectorGrantWire::maximumResponseBytes);
    } catch (...) {
        // Also covers a failure partway through the body: the status and bytes already received
        // are discarded.
        return unreachable();
    }
    auto reference = correlationID(body, headers);
    // The status is judged before the length, so an oversized 500 answer is reported as a service
    // failure and not as malformed.
    if (status < 200 || status > 299)
        return failureState(status, headers, std::move(reference), now);
    // A cut body is never parsed, so it is reported as malformed.
    const auto parsed = tooLong ? std::nullopt : parse(body);
    if (!parsed)
        return failed("connector_grants_malformed",
                      "Velnor could not read the authorization list it was given.",
                      std::move(reference), false, std::nullopt);
    if (parsed->empty())
        return State::empty({"No connectors granted",
                             "This workspace has not granted you access to any connector.", now});
    // The grants and their freshness share the time the caller passed in, so the two dates cannot
    // disagree.
    return State::ready(WorkspaceConnectorGrants{config_->workspaceID, *parsed, now},
                        Freshness::live(now, std::nullopt));
}

}  // namespace velnor
