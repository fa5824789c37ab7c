#include "core/services/messaging/inbound_webhook_handler.h"

#include <nlohmann/json.hpp>

#include "core/foundation/enum_names.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/json/json_document.h"

namespace velnor {

namespace {

// C0 controls (NUL, line breaks, escape, ...), DEL, and the C1 controls U+0080 to U+009F, which
// UTF-8 writes as C2 80 to C2 9F. Such an address could split or disguise what is logged, shown or
// handed to the bridge.
bool holdsControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f)
            return true;
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9f)
            return true;
    }
    return false;
}

}  // namespace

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
        // The text may hold line breaks; the two addresses may not.
        if (holdsControlCharacter(message.from) || holdsControlCharacter(message.chatId))
            return std::nullopt;
        message.timestamp = now;
        if (const auto stamp = root.find("timestamp"); stamp && stamp->isString())
            if (const auto parsed = iso8601::parseInternetDateTime(stamp->stringValue()))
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
