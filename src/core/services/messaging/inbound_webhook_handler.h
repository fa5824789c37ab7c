#pragma once

// The meaning of a request to the inbound webhook: one route, a signed JSON body decoded into an
// inbound text, the router's outcome as a small JSON answer. The listener only frames bytes.

#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/platform/concurrency/clock.h"
#include "core/services/messaging/inbound_message_router.h"
#include "core/services/messaging/inbound_webhook_wire.h"
#include "core/services/messaging/webhook_signature.h"

namespace velnor {

class InboundWebhookHandler {
  public:
    static constexpr std::string_view routePath = "/inbound/imessage";

    InboundWebhookHandler(InboundMessageRouter router,
                          std::shared_ptr<WebhookSignatureVerifier> verifier,
                          const Clock& clock = SystemClock::shared());

    // 404 for another route or method; 401 unless the signature is valid, fresh and new (the
    // router never sees such a request); 400 for a body that does not decode; 503 when the
    // replay memory is full, or when the signature or what the text leaves (its turns, its
    // send-log entry) could not be written; otherwise 200 with the router's outcome, once all of
    // that is on disk.
    InboundWebhookResponse handle(const InboundWebhookRequest& request,
                                  std::stop_token stop = {}) const;

    // A JSON object with non-empty strings "from", "text" and "chatId", the two addresses free of
    // control characters; its "timestamp" when it is an RFC 3339 string, else `now`. Members are
    // taken exactly as sent.
    static std::optional<InboundTextMessage> decode(std::string_view body, Timestamp now);

    const InboundMessageRouter& router() const { return router_; }

  private:
    InboundMessageRouter router_;
    std::shared_ptr<WebhookSignatureVerifier> verifier_;
    const Clock& clock_;
};

}  // namespace velnor
