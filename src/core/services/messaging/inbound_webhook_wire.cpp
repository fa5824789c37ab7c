/*
 * Builds the webhook's fixed error answers and serialises an answer to JSON. Each factory fills
 * only the status and one "error" entry, leaving answerSignature unset; body() later turns the map
 * into text.
 */
#include "core/services/messaging/inbound_webhook_wire.h"

#include <nlohmann/json.hpp>

namespace velnor {

std::string InboundWebhookResponse::body() const {
    // Starting from an explicit object makes an empty map come out as {} rather than null.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : json)
        object[key] = value;
    // With the replace handler, invalid UTF-8 becomes U+FFFD; the default handler would throw
    // here.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

InboundWebhookResponse InboundWebhookResponse::notFound() {
    return {404, {{"error", "not found"}}};
}
InboundWebhookResponse InboundWebhookResponse::unauthorized() {
    return {401, {{"error", "unauthorized"}}};
}
InboundWebhookResponse InboundWebhookResponse::badRequest() {
    return {400, {{"error", "body must be JSON with non-empty from, text, chatId"}}};
}
InboundWebhookResponse InboundWebhookResponse::busy() {
    return {503, {{"error", "busy"}}};
}
// Shares its status with busy(), so only the error text tells the two apart.
InboundWebhookResponse InboundWebhookResponse::notSaved() {
    return {503, {{"error", "not saved"}}};
}
InboundWebhookResponse InboundWebhookResponse::payloadTooLarge() {
    return {413, {{"error", "payload too large"}}};
}
InboundWebhookResponse InboundWebhookResponse::headerTooLarge() {
    return {431, {{"error", "request head too large"}}};
}
InboundWebhookResponse InboundWebhookResponse::headTooSlow() {
    return {408, {{"error", "request head too slow"}}};
}
InboundWebhookResponse InboundWebhookResponse::bodyTooSlow() {
    return {408, {{"error", "request body too slow"}}};
}

}  // namespace velnor
