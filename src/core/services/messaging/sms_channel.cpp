#include "core/services/messaging/sms_channel.h"

#include <stdexcept>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/http/url.h"
#include "core/platform/json/json_document.h"
#include "core/services/messaging/messaging_http.h"

namespace velnor {

std::optional<SMSChannel::Config> SMSChannel::Config::resolve(const Environment& environment) {
    const auto value = [&](const char* name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        if (found == environment.end() || found->second.empty())
            return std::nullopt;
        return found->second;
    };
    auto sid = value("TWILIO_ACCOUNT_SID");
    auto token = value("TWILIO_AUTH_TOKEN");
    auto from = value("TWILIO_FROM_NUMBER");
    if (!sid || !token || !from)
        return std::nullopt;
    return Config{std::move(*sid), SecretString(std::move(*token)), std::move(*from)};
}

SMSChannel::SMSChannel(std::optional<Config> config, std::shared_ptr<HttpTransport> transport,
                       const Clock& clock, std::string apiBase)
    : config_(std::move(config)),
      transport_(std::move(transport)),
      clock_(clock),
      apiBase_(std::move(apiBase)) {
    if (!transport_)
        throw std::invalid_argument("SMSChannel needs a transport");
}

std::optional<AvailabilityReason> SMSChannel::unavailableReason() const {
    if (!config_)
        return AvailabilityReason::providerNotConfigured;
    return std::nullopt;
}

HttpRequest SMSChannel::makeRequest(const Config& config, std::string_view to,
                                    std::string_view body, std::string_view apiBase) {
    const std::string url =
        std::string(apiBase) + "/2010-04-01/Accounts/" + config.accountSID + "/Messages.json";
    // An account id that cannot stand in a URL (a space, a "/") fails the send, not the process,
    // and never reaches another path of the provider.
    const auto parsed = Url::parse(url);
    if (!parsed || config.accountSID.empty() ||
        config.accountSID.find_first_of("/?#") != std::string::npos)
        throw HttpError(HttpErrorKind::invalidUrl, "the account id cannot form a URL");
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    const std::string credential = config.accountSID + ":" + config.authToken.reveal();
    request.headers.set("Authorization", "Basic " + base64Encode(asBytes(credential)));
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    request.body = "From=" + percentEncodeUnreserved(config.fromNumber) +
                   "&To=" + percentEncodeUnreserved(to) + "&Body=" + percentEncodeUnreserved(body);
    return request;
}

std::optional<std::string> SMSChannel::decodeMessageSID(std::string_view body) {
    try {
        const JsonDocument document = JsonDocument::parse(body);
        const JsonValue root = document.root();
        if (!root.isObject())
            return std::nullopt;
        const auto sid = root.find("sid");
        if (!sid || !sid->isString())
            return std::nullopt;
        return std::string(sid->stringValue());
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

MessagingReceipt SMSChannel::send(const std::string& to, const std::string& body,
                                  std::stop_token stop) {
    if (!config_)
        throw MessagingSendError::channelUnavailable(AvailabilityReason::providerNotConfigured);
    const HttpResponse response = transport_->send(makeRequest(*config_, to, body, apiBase_), stop);
    if (!response.isSuccess())
        throw MessagingSendError::httpStatus(response.status);
    return MessagingReceipt{decodeMessageSID(response.body), std::string(channelID), clock_.now()};
}

}  // namespace velnor
