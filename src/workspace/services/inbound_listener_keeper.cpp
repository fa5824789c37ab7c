/*
 * Turns the receiver's one-shot start() into a retry loop made of delayed posts on the executor. A
 * failed attempt posts the next one and a successful attempt ends the chain, while listen() and
 * stop() raise a generation number that cuts off older chains. The wanted and taken flags together
 * decide whether there is a notice to show.
 */
#include "workspace/services/inbound_listener_keeper.h"

#include "core/foundation/log.h"
#include "workspace/services/inbound_webhook_receiver.h"

namespace velnor {

InboundListenerKeeper::InboundListenerKeeper(InboundWebhookReceiver& receiver,
                                             MainExecutor& executor, std::function<void()> changed,
                                             std::chrono::milliseconds retryDelay)
    : receiver_(receiver),
      executor_(executor),
      changed_(std::move(changed)),
      retryDelay_(retryDelay),
      self_(std::make_shared<InboundListenerKeeper*>(this)) {}

InboundListenerKeeper::~InboundListenerKeeper() {
    // Retries already posted find nobody.
    *self_ = nullptr;
}

TruthStateNotice InboundListenerKeeper::portTakenNotice(std::uint16_t port,
                                                        std::chrono::milliseconds retry) {
    // Whole seconds, rounded down: 10000 ms reads as 10, 1500 ms as 1.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(retry).count();
    TruthStateNotice notice;
    notice.kind = TruthStateKind::failed;
    notice.title = "Texts from the iMessage bridge are not received";
    notice.message = "Another program is using 127.0.0.1:" + std::to_string(port) +
                     ", where the bridge posts inbound texts, so Velnor cannot listen there. That "
                     "program may be reading the texts the bridge sends: stop the bridge until "
                     "this clears, or find what holds the port. Velnor tries again every " +
                     std::to_string(seconds) + " seconds.";
    return notice;
}

std::optional<TruthStateNotice> InboundListenerKeeper::notice() const {
    if (!wanted_ || !taken_)
        return std::nullopt;
    // The configured port, because the receiver's port() is 0 while nothing is bound.
    return portTakenNotice(receiver_.configuredPort(), retryDelay_);
}

void InboundListenerKeeper::listen() {
    wanted_ = true;
    ++generation_;
    attempt();
}

void InboundListenerKeeper::stop() {
    wanted_ = false;
    ++generation_;
    receiver_.stop();
    setTaken(false);
}

// Only a receiver error leads to a retry; any other exception passes to the caller with nothing
// posted.
void InboundListenerKeeper::attempt() {
    try {
        receiver_.start();
        if (taken_)
            log::info("messaging", "the inbound webhook listens on 127.0.0.1:{} again",
                      receiver_.port());
        setTaken(false);
        return;
    } catch (const InboundWebhookReceiverError& e) {
        // Read before setTaken(true), so a run of failures is logged once, at its first.
        if (!taken_)
            log::error("messaging", "{} Trying again every {} s.", e.userMessage(),
                       std::chrono::duration_cast<std::chrono::seconds>(retryDelay_).count());
        setTaken(true);
    }
    // The weak pointer lets a retry outlive the keeper without touching it.
    executor_.postAfter(retryDelay_, [self = std::weak_ptr(self_), generation = generation_] {
        const auto keeper = self.lock();
        if (!keeper || !*keeper)
            return;
        InboundListenerKeeper& k = **keeper;
        // For example, stop() then listen() within one delay raises the generation by two, so the
        // old retry does nothing and one chain remains.
        if (k.wanted_ && k.generation_ == generation)
            k.attempt();
    });
}

void InboundListenerKeeper::setTaken(bool taken) {
    // Repeated failures end here, so the callback runs only when the state flips.
    if (taken_ == taken)
        return;
    taken_ = taken;
    if (changed_)
        changed_();
}

}  // namespace velnor
