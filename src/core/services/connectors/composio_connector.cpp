/*
 * Turns one tool call into proxy requests. execute maps the tool name to a capability, stops an
 * unconfirmed action, fetches a token, obtains consent through requestConsent unless the
 * capability only reads, and then sends what makeRequest built. The connect_google tool skips the
 * mapping and goes to connectGoogle, which looks for a live connection before asking for a link.
 * The consent request and the action share actionBody, so both name the same tool and arguments,
 * and each request starts from baseRequest. Nothing is kept between calls, so every action asks
 * for its own consent.
 */
#include "core/services/connectors/composio_connector.h"

#include <exception>

#include "core/foundation/error.h"
#include "core/models/composio_tool_map.h"
#include "core/platform/http/url.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

// Counted in graphemes, not bytes, so a cut never splits an accented letter or an emoji.
constexpr std::size_t kBodyExcerptCharacters = 200;
constexpr std::string_view kGoogleToolkit = "googlecalendar";

// Errors derived from Error give their user message; others, such as those of the JSON library,
// fall back to what().
std::string describe(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const Error*>(&error))
        return ours->userMessage();
    return error.what();
}

// The first characters of a body as the person would count them; empty when it is not UTF-8.
std::string excerpt(const std::string& body) {
    // With an undecodable body the message simply ends after the colon, as in "failed (HTTP 502):
    // ".
    if (!text::isValidUtf8(body))
        return {};
    return text::prefixGraphemes(body, kBodyExcerptCharacters);
}

// The false argument makes the parser return a discarded value instead of throwing. Bad JSON, an
// empty body and non-objects such as [] all become a null value, which stringMember answers with a
// null pointer.
nlohmann::json parseObject(const std::string& body) {
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return nlohmann::json();
    return parsed;
}

// The pointer refers into the object, so it is valid only while that object lives unchanged;
// callers copy or compare it at once. A missing key and a value of another type look the same.
const std::string* stringMember(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return nullptr;
    return it->get_ptr<const std::string*>();
}

// A failed request or an unreadable list counts as not connected, so connectGoogle goes on to ask
// for a link instead of reporting an error.
bool hasActiveGoogleCalendar(const HttpResponse& response) {
    if (!response.isSuccess())
        return false;
    const auto answer = parseObject(response.body);
    if (!answer.is_object())
        return false;
    const auto items = answer.find("items");
    if (items == answer.end() || !items->is_array())
        return false;
    // Both members must match within one item, and case counts: "googlecalendar" with "ACTIVE" is
    // a hit, "googlecalendar" with "active" is not. Items that are not objects are passed over.
    for (const auto& item : *items) {
        const auto* toolkit = stringMember(item, "toolkit");
        const auto* status = stringMember(item, "status");
        if (toolkit && status && *toolkit == kGoogleToolkit && *status == "ACTIVE")
            return true;
    }
    return false;
}

std::optional<std::string> redirectURL(const HttpResponse& response) {
    if (!response.isSuccess())
        return std::nullopt;
    const auto answer = parseObject(response.body);
    if (!answer.is_object())
        return std::nullopt;
    // The link is accepted in two places, the nested one first:
    // {"result":{"redirectUrl":"A"},"redirectUrl":"B"} gives A. A result without a string link
    // falls through to the top level.
    if (const auto result = answer.find("result"); result != answer.end())
        if (const auto* url = stringMember(*result, "redirectUrl"))
            return *url;
    if (const auto* url = stringMember(answer, "redirectUrl"))
        return *url;
    return std::nullopt;
}

nlohmann::json actionBody(std::string_view capabilityID, const nlohmann::json& arguments,
                          const std::optional<std::string>& actionID) {
    // Braced pairs that each start with a string become a JSON object. Arguments that are null, a
    // list or a scalar are sent as {}, so the proxy gets an object in every case.
    nlohmann::json body = {
        {"tool", std::string(capabilityID)},
        {"arguments", arguments.is_object() ? arguments : nlohmann::json::object()}};
    if (actionID)
        body["actionId"] = *actionID;
    return body;
}

}  // namespace

const std::set<std::string, std::less<>>& ComposioConnector::readOnlyCapabilities() {
    static const std::set<std::string, std::less<>> capabilities{
        "search.web", "search.fetch_url", "drive.read", "calendar.list_events",
        "calendar.free_slots"};
    return capabilities;
}

// The match is exact, so a reading capability left out of the set is treated as an action and
// needs both confirmation and consent.
bool ComposioConnector::isReadOnly(std::string_view capabilityID) {
    return readOnlyCapabilities().count(capabilityID) > 0;
}

ComposioConnector::ComposioConnector(ComposioConfig config,
                                     std::shared_ptr<HttpTransport> transport,
                                     CapabilityOverrides capabilityOverrides)
    : config_(std::move(config)),
      transport_(std::move(transport)),
      capabilityOverrides_(std::move(capabilityOverrides)) {}

HttpRequest ComposioConnector::baseRequest(std::string_view method, std::string_view path,
                                           std::string_view token) const {
    HttpRequest request;
    request.method = std::string(method);
    request.url = config_.baseURL;
    std::size_t start = 0;
    // Appends the path one segment at a time. For "tools/execute" the slash at 5 yields "tools",
    // then the search from 6 finds none and yields "execute" up to 13; start becomes 14, past the
    // size, and the loop ends.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        request.url = appendingPathComponent(request.url, path.substr(start, end - start));
        start = end + 1;
    }
    request.timeout = HttpRequest::kDefaultTimeout;
    request.headers.set("Authorization", "Bearer " + std::string(token));
    request.headers.set(ComposioConfig::workspaceHeaderField, config_.workspaceID.description());
    return request;
}

HttpRequest ComposioConnector::makeRequest(std::string_view capabilityID,
                                           const nlohmann::json& arguments,
                                           const std::optional<std::string>& actionID,
                                           const ConnectorConsent& consent,
                                           std::string_view token) const {
    // The consent must fit in both directions: a token on a read is as much an error as an action
    // without one. execute picks the matching kind itself, so these throws concern direct callers.
    const auto* consentToken = std::get_if<ConnectorConsent::Token>(&consent.value);
    if (isReadOnly(capabilityID) && consentToken)
        throw ConnectorConsentError(ConnectorConsentError::Kind::consentNotApplicable,
                                    std::string(capabilityID));
    if (!isReadOnly(capabilityID) && !consentToken)
        throw ConnectorConsentError(ConnectorConsentError::Kind::consentRequired,
                                    std::string(capabilityID));
    auto body = actionBody(capabilityID, arguments, actionID);
    // The two members travel together; a read carries neither.
    if (consentToken) {
        body["confirm"] = true;
        body["consentToken"] = consentToken->value;
    }
    auto request = baseRequest("POST", "tools/execute", token);
    request.body = body.dump();
    request.headers.set("Content-Type", "application/json");
    return request;
}

HttpRequest ComposioConnector::makeConsentRequest(std::string_view capabilityID,
                                                  const nlohmann::json& arguments,
                                                  const std::optional<std::string>& actionID,
                                                  std::string_view token) const {
    auto request = baseRequest("POST", "consent/request", token);
    request.body = actionBody(capabilityID, arguments, actionID).dump();
    request.headers.set("Content-Type", "application/json");
    return request;
}

HttpRequest ComposioConnector::makeInitiateRequest(std::string_view toolkit,
                                                   std::string_view token) const {
    auto request = baseRequest("POST", "connections/initiate", token);
    request.body = nlohmann::json{{"toolkit", std::string(toolkit)}}.dump();
    request.headers.set("Content-Type", "application/json");
    return request;
}

ConnectorConsentOutcome ComposioConnector::requestConsent(
    std::string_view capabilityID, const nlohmann::json& arguments,
    const std::optional<std::string>& actionID, std::string_view token,
    std::stop_token stop) const {
    const std::string capability(capabilityID);
    const auto refused = [](std::string text) {
        return ConnectorConsentOutcome{ConnectorConsentOutcome::Refused{std::move(text)}};
    };
    HttpResponse response;
    // The request is built inside the try as well, because dump throws on strings that are not
    // valid UTF-8. That too ends as a refusal, and the action is not sent.
    try {
        response =
            transport_->send(makeConsentRequest(capabilityID, arguments, actionID, token), stop);
    } catch (const std::exception& error) {
        return refused("Not executed: could not obtain approval for '" + capability +
                       "': " + describe(error));
    }
    if (!response.isSuccess())
        return refused("Not executed: '" + capability +
                       "' was not approved by the connector service (HTTP " +
                       std::to_string(response.status) + "): " + excerpt(response.body));
    const auto answer = parseObject(response.body);
    // An empty token counts as none; otherwise the action would go out with a consent that holds
    // nothing.
    if (const auto* consentToken = stringMember(answer, "consentToken");
        consentToken && !consentToken->empty())
        return {ConnectorConsentOutcome::Granted{
            ConnectorConsent{ConnectorConsent::Token{*consentToken}}}};
    return refused("Not executed: the connector service returned no consent token for '" +
                   capability + "'.");
}

ConnectorOutcome ComposioConnector::connectGoogle(std::string_view token,
                                                  std::stop_token stop) const {
    try {
        const auto connections = transport_->send(baseRequest("GET", "connections", token), stop);
        if (hasActiveGoogleCalendar(connections))
            return {
                "Google Calendar is already connected for this person \xE2\x80\x94 no link "
                "needed. Use calendar_check / calendar_free_slots / create_schedule directly.",
                true};
        // Reached whenever no active calendar connection was found, including when the list could
        // not be read.
        const auto started = transport_->send(makeInitiateRequest(kGoogleToolkit, token), stop);
        if (const auto url = redirectURL(started))
            return {
                "Google connect link for this person (text it to them; they tap it and "
                "approve on Google's own page \xE2\x80\x94 takes ~20 seconds): " +
                    *url,
                true};
        // A successful answer without a link also ends here, so the status shown may be 200.
        return {"Could not create a Google connect link (HTTP " + std::to_string(started.status) +
                    "): " + excerpt(started.body),
                false};
    } catch (const std::exception& error) {
        return {"Could not reach the connector service: " + describe(error), false};
    }
}

ConnectorOutcome ComposioConnector::execute(const std::string& toolName,
                                            const nlohmann::json& arguments,
                                            ConnectorApproval approval, std::stop_token stop) {
    // An absent provider, one that throws and one without a token all come out as "not signed in",
    // which keeps exceptions of the provider out of execute.
    const auto currentToken = [&]() -> std::optional<std::string> {
        try {
            return config_.accessTokenProvider ? config_.accessTokenProvider(stop) : std::nullopt;
        } catch (...) {
            return std::nullopt;
        }
    };
    // Handled before the mapping, so it needs no capability, confirmation or consent token.
    if (toolName == "connect_google") {
        const auto token = currentToken();
        if (!token)
            return {"Connector error: not signed in.", false};
        return connectGoogle(*token, stop);
    }
    const auto capability = ComposioToolMap::capabilityID(toolName, capabilityOverrides_);
    if (!capability)
        return {"Tool '" + toolName + "' has no connector mapping configured.", false};
    const bool readOnly = isReadOnly(*capability);
    // The connector service is never asked to approve an action that the person has not
    // confirmed: consent stands for the person's word, not for the agent's.
    if (!readOnly && approval != ConnectorApproval::confirmedByUser)
        return {"Not executed: '" + *capability +
                    "' acts on the user's behalf and was not confirmed by the user.",
                false};
    // Fetched after the confirmation check, so an unconfirmed action never reaches the provider.
    // The same token then serves both the consent request and the action.
    const auto token = currentToken();
    if (!token)
        return {"Connector '" + *capability + "' error: not signed in.", false};

    // Starts as the consent of a read; an action must replace it below, or makeRequest throws.
    ConnectorConsent consent{ConnectorConsent::NotRequired{}};
    if (!readOnly) {
        auto outcome = requestConsent(*capability, arguments, std::nullopt, *token, stop);
        // A refusal ends the call here, before any action request is built.
        if (auto* refused = std::get_if<ConnectorConsentOutcome::Refused>(&outcome.value))
            return {std::move(refused->text), false};
        consent = std::get<ConnectorConsentOutcome::Granted>(outcome.value).consent;
    }
    HttpResponse response;
    try {
        response = transport_->send(
            makeRequest(*capability, arguments, std::nullopt, consent, *token), stop);
    } catch (const std::exception& error) {
        return {"Connector '" + *capability + "' error: " + describe(error), false};
    }
    if (!response.isSuccess())
        return {"Connector '" + *capability + "' failed (HTTP " + std::to_string(response.status) +
                    "): " + excerpt(response.body),
                false};
    // The service reported success, so the call still counts as done; only the undecodable text is
    // replaced by an empty object.
    if (!text::isValidUtf8(response.body))
        return {"{}", true};
    return {std::move(response.body), true};
}

}  // namespace velnor
