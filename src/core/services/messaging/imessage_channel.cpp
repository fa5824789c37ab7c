#include "core/services/messaging/imessage_channel.h"

#include <algorithm>
#include <stdexcept>

#include "core/platform/http/url.h"
#include "core/platform/json/json_document.h"
#include "core/platform/text/ascii.h"
#include "core/platform/text/text.h"
#include "core/services/messaging/messaging_http.h"

namespace velnor {

std::optional<std::string> IMessageChannel::Config::validatedBridgeURL(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    const auto url = Url::parse(text);
    if (!url || !url->host || url->host->empty())
        return std::nullopt;
    if (url->user || url->password || url->queryItems || url->fragment)
        return std::nullopt;
    auto encoded = url->string();
    if (!encoded)
        return std::nullopt;
    // The scheme as written: the comparison is exact.
    if (text.starts_with("https:"))
        return encoded;
    // The parser keeps an IPv6 literal in its brackets.
    if (text.starts_with("http:") &&
        (*url->host == "localhost" || *url->host == "127.0.0.1" || *url->host == "[::1]"))
        return encoded;
    return std::nullopt;
}

std::optional<IMessageChannel::Config> IMessageChannel::Config::resolve(
    const Environment& environment) {
    const auto url = environment.find("VELNOR_IMESSAGE_BRIDGE_URL");
    if (url == environment.end())
        return std::nullopt;
    auto validated = validatedBridgeURL(url->second);
    if (!validated)
        return std::nullopt;
    Config config{std::move(*validated), std::nullopt};
    const auto secret = environment.find("VELNOR_IMESSAGE_BRIDGE_SECRET");
    if (secret != environment.end() && !secret->second.empty())
        config.sharedSecret = SecretString(secret->second);
    return config;
}

IMessageChannel::IMessageChannel(std::optional<Config> config, IMessageSendRails rails,
                                 std::shared_ptr<HttpTransport> transport)
    : config_(std::move(config)), rails_(std::move(rails)), transport_(std::move(transport)) {
    if (!transport_)
        throw std::invalid_argument("IMessageChannel needs a transport");
}

std::optional<AvailabilityReason> IMessageChannel::unavailableReason() const {
    if (!config_)
        return AvailabilityReason::providerNotConfigured;
    return std::nullopt;
}

namespace {

void authorize(HttpRequest& request, const IMessageChannel::Config& config) {
    if (config.sharedSecret)
        request.headers.set("Authorization", "Bearer " + config.sharedSecret->reveal());
}

}  // namespace

HttpRequest IMessageChannel::makeInboundRequest(const Config& config, std::string_view to) {
    HttpRequest request;
    request.method = "GET";
    request.url =
        appendingPathComponent(config.bridgeURL, "inbound") + "?to=" + percentEncodeUnreserved(to);
    authorize(request, config);
    return request;
}

HttpRequest IMessageChannel::makeSendRequest(const Config& config, std::string_view to,
                                             std::string_view body) {
    HttpRequest request;
    request.method = "POST";
    request.url = appendingPathComponent(config.bridgeURL, "send");
    request.headers.set("Content-Type", "application/json");
    authorize(request, config);
    OrderedJson payload;
    payload["to"] = std::string(to);
    payload["text"] = std::string(body);
    request.body = payload.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    return request;
}

std::optional<bool> IMessageChannel::decodeInboundAnswer(std::string_view body) {
    try {
        const JsonDocument document = JsonDocument::parse(body);
        const JsonValue root = document.root();
        if (!root.isObject())
            return std::nullopt;
        const auto inbound = root.find("inbound");
        if (!inbound || inbound->type() != JsonValue::Type::boolean)
            return std::nullopt;
        return inbound->boolValue();
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

bool IMessageChannel::namesMessagesNotRunning(std::string_view body) {
    // Case-insensitive as Unicode folds case: "ß" is "ss" and a long s "ſ" is an s.
    static const std::string marker = text::caseFolded(messagesNotRunningMarker);
    return text::caseFolded(body).find(marker) != std::string::npos;
}

void IMessageChannel::requireInboundHistory(const std::string& to, std::stop_token stop) {
    HttpResponse response;
    try {
        response = transport_->send(makeInboundRequest(*config_, to), stop);
    } catch (const std::exception&) {
        // Whatever ended the transfer, a cancellation included, the bridge was not reached.
        throw MessagingSendError::channelUnavailable(AvailabilityReason::providerNotConfigured);
    }
    if (!response.isSuccess())
        throw MessagingSendError::httpStatus(response.status);
    const auto inbound = decodeInboundAnswer(response.body);
    if (!inbound)
        throw MessagingSendError::invalidResponse();
    if (!*inbound)
        throw MessagingSendError::recipientNeverInbound();
}

MessagingReceipt IMessageChannel::send(const std::string& to, const std::string& body,
                                       std::stop_token stop) {
    if (!config_)
        throw MessagingSendError::channelUnavailable(AvailabilityReason::providerNotConfigured);

    // Check, wait, send and record one at a time per log, so sends started together never both
    // pass the cap or the spacing.
    const auto turn = rails_.acquireTurn(stop);
    rails_.checkSendCapAndWaitForSpacing(stop);
    requireInboundHistory(to, stop);

    HttpResponse response;
    try {
        response = transport_->send(makeSendRequest(*config_, to, body), stop);
    } catch (const std::exception&) {
        rails_.record(to, "unreachable");
        throw MessagingSendError::channelUnavailable(AvailabilityReason::providerNotConfigured);
    }
    if (response.isSuccess()) {
        rails_.record(to, std::string(IMessageSendRails::sentOutcome));
        return MessagingReceipt{std::nullopt, std::string(channelID), rails_.now()};
    }
    if (namesMessagesNotRunning(response.body)) {
        rails_.record(to, "messages-app-not-running");
        throw MessagingSendError::messagesAppNotRunning();
    }
    rails_.record(to, "http-" + std::to_string(response.status));
    throw MessagingSendError::httpStatus(response.status);
}

}  // namespace velnor
