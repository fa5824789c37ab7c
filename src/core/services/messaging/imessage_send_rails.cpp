#include "core/services/messaging/imessage_send_rails.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/foundation/bytes.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/text/text.h"
#include "core/services/messaging/messaging_channel.h"

namespace velnor {

IMessageSendRails::IMessageSendRails(int maxSendsPer24Hours,
                                     std::chrono::milliseconds minimumSpacing,
                                     std::shared_ptr<IMessageSendLogStoring> store,
                                     const Clock& clock, Sleeper& sleeper)
    : maxSendsPer24Hours_(maxSendsPer24Hours),
      minimumSpacing_(minimumSpacing),
      store_(std::move(store)),
      clock_(clock),
      sleeper_(sleeper) {
    if (!store_)
        throw std::invalid_argument("IMessageSendRails needs a send log");
}

std::string IMessageSendRails::recipientHash(std::string_view recipient) {
    const std::string trimmed = text::trimmed(recipient);
    const auto digest = sha256(asBytes(trimmed));
    return hexEncode(ByteView(digest.data(), digest.size()));
}

IMessageSendRails::Turn::Turn(IMessageSendLogStoring& store, std::stop_token stop)
    : turn_(store.sendTurn()) {
    turn_.lock(std::move(stop));
}

IMessageSendRails::Turn::~Turn() {
    turn_.unlock();
}

void IMessageSendRails::checkSendCap() const {
    const Timestamp now = clock_.now();
    checkSendCap(store_->summarize(now - rollingWindow));
}

void IMessageSendRails::waitForSpacing(std::stop_token stop) const {
    const Timestamp now = clock_.now();
    waitForSpacing(store_->summarize(now - rollingWindow), now, std::move(stop));
}

void IMessageSendRails::checkSendCapAndWaitForSpacing(std::stop_token stop) const {
    const Timestamp now = clock_.now();
    const auto summary = store_->summarize(now - rollingWindow);
    checkSendCap(summary);
    waitForSpacing(summary, now, std::move(stop));
}

void IMessageSendRails::checkSendCap(const IMessageSendLogSummary& summary) const {
    if (summary.sentSince >= maxSendsPer24Hours_)
        throw MessagingSendError::sendCapExceeded();
}

void IMessageSendRails::waitForSpacing(const IMessageSendLogSummary& summary, Timestamp now,
                                       std::stop_token stop) const {
    const auto& latest = summary.latestSent;
    if (latest) {
        const auto elapsed = now - *latest;
        // Only whole seconds of the setting count: 2.9 seconds behaves as 2.
        const auto spacing = std::chrono::duration_cast<std::chrono::seconds>(minimumSpacing_);
        if (elapsed < spacing) {
            // A cancelled pause only ends early: what the cancellation means for the send is the
            // send's own business.
            try {
                sleeper_.sleep(
                    std::chrono::duration_cast<std::chrono::milliseconds>(spacing - elapsed), stop);
            } catch (const CancelledError&) {
            }
        }
    }
}

void IMessageSendRails::record(std::string_view recipient, std::string outcome) const {
    store_->record({recipientHash(recipient), clock_.now(), std::move(outcome)});
}

}  // namespace velnor
