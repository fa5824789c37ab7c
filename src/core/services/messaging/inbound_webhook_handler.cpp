#include "core/services/messaging/inbound_webhook_handler.h"

#include <nlohmann/json.hpp>

#include "core/foundation/enum_names.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/json/json_document.h"

namespace velnor {

InboundWebhookHandler::InboundWebhookHandler(InboundMessageRouter router,
                                             std::shared_ptr<WebhookSignatureVerifier> verifier,
                                             const Clock& clock)
    : router_(std::move(router)), verifier_(std::move(verifier)), clock_(clock) {}

std::optional<InboundTextMessage> InboundWebhookHandler::decode(std::string_view body,
                                                                Timestamp now) {
    try {
        const JsonDocument document = JsonDocument::parse(body);
        const JsonValue root = document.root();
        if (!root.isObject())
            return std::nullopt;
        InboundTextMessage message;
        for (auto [key, out] : {std::pair{"from", &message.from}, std::pair{"text", &message.text},
                                std::pair{"chatId", &message.chatId}}) {
            const auto member = root.find(key);
            if (!member || !member->isString() || member->stringValue().empty())
                return std::nullopt;
            *out = std::string(member->stringValue());
        }
        message.timestamp = now;
        if (const auto stamp = root.find("timestamp"); stamp && stamp->isString())
            if (const auto parsed = iso8601::parse(stamp->stringValue()))
                message.timestamp = *parsed;
        return message;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

InboundWebhookResponse InboundWebhookHandler::handle(const InboundWebhookRequest& request,
                                                     std::stop_token stop) const {
    if (request.target != routePath || request.method != "POST")
        return InboundWebhookResponse::notFound();
    const auto view = [](const std::optional<std::string>& value) {
        return value ? std::optional<std::string_view>(*value) : std::nullopt;
    };
    using Verdict = WebhookSignatureVerifier::Verdict;
    const Verdict verdict =
        verifier_->verify(view(request.timestamp), view(request.signature), request.body);
    // Proven only when the signature is genuine: over a value of the caller's choosing the
    // proof would sign what the caller chose.
    const auto proven = [&](InboundWebhookResponse response) {
        response.answerSignature =
            verifier_->signAnswer(*request.signature, response.status, response.body());
        return response;
    };
    switch (verdict) {
        case Verdict::accepted:
            break;
        case Verdict::overloaded:
            return proven(InboundWebhookResponse::busy());
        case Verdict::unrecorded:
            return proven(InboundWebhookResponse::notSaved());
        case Verdict::replayed:
            return proven(InboundWebhookResponse::unauthorized());
        case Verdict::missing:
        case Verdict::stale:
        case Verdict::badSignature:
            return InboundWebhookResponse::unauthorized();
    }
    const auto message = decode(request.body, clock_.now());
    if (!message)
        return proven(InboundWebhookResponse::badRequest());
    try {
        const auto outcome = router_.handle(*message, stop);
        return proven({200, {{"outcome", std::string(enumName(outcome))}}});
    } catch (const InboundNotStoredError&) {
        // Acknowledged, the text would be lost at the next start: the bridge sends it again.
        return proven(InboundWebhookResponse::notSaved());
    }
}

}  // namespace velnor
