#pragma once

// One request to the inbound webhook as the listener frames it, and the answer it writes back.

#include <map>
#include <optional>
#include <string>

namespace velnor {

struct InboundWebhookRequest {
    std::string method;
    std::string target;  // exactly as in the request line
    std::optional<std::string> timestamp;
    std::optional<std::string> signature;
    std::string body;
};

struct InboundWebhookResponse {
    int status = 200;
    std::map<std::string, std::string> json;
    // The X-Velnor-Answer-Signature header: the app's proof that it holds the webhook secret,
    // on answers to requests whose signature is genuine.
    std::optional<std::string> answerSignature;
    bool operator==(const InboundWebhookResponse&) const = default;

    // Compact JSON.
    std::string body() const;

    static InboundWebhookResponse notFound();
    static InboundWebhookResponse unauthorized();
    static InboundWebhookResponse badRequest();
    static InboundWebhookResponse busy();
    // 503: what the request needs kept could not be written (a full disk); it may be sent again.
    static InboundWebhookResponse notSaved();
    static InboundWebhookResponse payloadTooLarge();
    static InboundWebhookResponse headerTooLarge();
    static InboundWebhookResponse headTooSlow();
    static InboundWebhookResponse bodyTooSlow();
};

}  // namespace velnor
