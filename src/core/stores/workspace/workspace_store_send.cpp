// Sending a message: the checks where input enters, the append, the save, and the delivery of the
// message to the server with its retries.

#include <algorithm>
#include <utility>

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/models/workspace_reply_rules.h"
#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

std::size_t savedMessageCount(const WorkspaceStoreState& state) {
    std::size_t count = 0;
    for (const auto& [channelID, messages] : state.messagesByChannel)
        count += static_cast<std::size_t>(
            std::ranges::count(messages, false, &WorkspaceMessage::isSeeded));
    return count;
}

}  // namespace

std::optional<WorkspaceMessage> WorkspaceStore::sendMessage(
    std::string text, const std::vector<MessageMention>& mentions,
    std::optional<std::string> skillID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using K = WorkspaceStoreAspect::Kind;
    if (!isTenantWorkActive_)
        return std::nullopt;
    setPendingSkillID(std::move(skillID));
    if (state_.activeSurface == WorkspaceSurface::newMessage) {
        showToast(kChooseChannelToast);
        return std::nullopt;
    }
    const auto* channel = selectedChannel();
    if (!channel) {
        showToast(kSelectChannelToast);
        return std::nullopt;
    }
    const auto channelID = channel->id;
    auto trimmed = text::trimmed(text);
    if (trimmed.empty() && state_.attachments.empty())
        return std::nullopt;
    // The record refuses what it cannot keep; refusing here keeps one message from breaking
    // every later save. The composer keeps the text.
    if (auto refusal = reply_rules::refusalForSend(trimmed, state_.attachments.size(),
                                                   savedMessageCount(state_))) {
        showFailureToast(std::move(*refusal));
        return std::nullopt;
    }

    WorkspaceMessage message;
    message.id = Uuid::random();
    message.channelID = channelID;
    message.author = effectiveIdentity();
    message.mentions = reply_rules::retainedMentions(trimmed, mentions);
    message.text = std::move(trimmed);
    message.timestamp = clock_.now();
    message.kind = WorkspaceMessage::Kind::message;
    // The composer's attachments move into the message before either change is told: an
    // observer that saves on hearing of the message (a settings change queues its save at once)
    // would otherwise write each attachment twice, waiting and sent, a record the writer refuses.
    message.attachments = std::exchange(state_.attachments, {});
    const bool tookAttachments = !message.attachments.empty();

    auto& list = state_.messagesByChannel[channelID];
    list.push_back(message);
    deliveries_[message.id] = MessageDelivery{channelID, MessageDeliveryState::pending, 0, {}};
    observable_.notify(WorkspaceStoreAspect::messages(channelID));
    recordHeldMessageProjection(channelID);

    if (tookAttachments)
        observable_.notify(WorkspaceStoreAspect::of(K::attachments));
    // Activity first, then read: two changes of the list, each told only when it changed. The
    // channel is looked up again for the second, since an observer of the first may have changed
    // the list.
    if (auto* active = findChannel(channelID);
        active && active->lastActivityAt != message.timestamp) {
        active->lastActivityAt = message.timestamp;
        observable_.notify(WorkspaceStoreAspect::of(K::channels));
    }
    if (auto* read = findChannel(channelID); read && read->unreadCount != 0) {
        read->unreadCount = 0;
        observable_.notify(WorkspaceStoreAspect::of(K::channels));
    }

    const auto saved = persist();
    pushChannelToSync(channelID);
    if (!messagePublisher_->isRemote())
        awaitSave(message.id, channelID, saved);
    else
        startDelivery(message);
    scheduleReply(message, channelID);
    return message;
}

std::optional<MessageDelivery> WorkspaceStore::delivery(const Uuid& messageID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto it = deliveries_.find(messageID);
    if (it == deliveries_.end())
        return std::nullopt;
    return it->second;
}

const std::optional<std::string>& WorkspaceStore::pendingSkillID() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return pendingSkillID_;
}

void WorkspaceStore::retryMessageDelivery(const Uuid& messageID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto it = deliveries_.find(messageID);
    if (!isTenantWorkActive_ || it == deliveries_.end() ||
        it->second.state != MessageDeliveryState::failed)
        return;
    const auto& list = messages(it->second.channelID);
    const auto message = std::ranges::find(list, messageID, &WorkspaceMessage::id);
    if (message == list.end())
        return;
    if (!messagePublisher_->isRemote()) {
        awaitSave(messageID, it->second.channelID, persist());
        return;
    }
    startDelivery(*message);
}

void WorkspaceStore::publishMessageToServer(const WorkspaceMessage& message,
                                            const Uuid& channelID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !messagePublisher_->isRemote() ||
        !ChannelMessagePublishing::belongsOnServer(message))
        return;
    const auto key = Uuid::random();
    publications_[key] =
        StoreTask::start([publisher = messagePublisher_, hop = hop_.get(), weak = weak_from_this(),
                          message, channelID, key](std::stop_token stop) {
            try {
                publisher->publish(message, channelID, stop);
            } catch (...) {
                // Kept on this device only; nobody is told.
            }
            hop->post([weak, key] {
                if (auto self = weak.lock())
                    self->publications_.erase(key);
            });
        });
}

void WorkspaceStore::awaitSave(const Uuid& messageID, const Uuid& channelID,
                               const WorkspacePersistResult& saved) {
    // Nothing to publish: the message is delivered once the device holds it, which only the
    // writer can tell. Each record is the whole state, so the first one written from here on
    // holds it; a save refused at once (a blocked store, a record beyond the limits) leaves it
    // to a later one.
    awaitingSave_[messageID] = saved.succeeded() ? saved.generation : persistGeneration_ + 1;
    setDelivery(messageID,
                {channelID,
                 saved.succeeded() ? MessageDeliveryState::pending : MessageDeliveryState::failed,
                 0,
                 {}});
}

void WorkspaceStore::settleSavedDeliveries(std::uint64_t generation, bool written) {
    bool delivered = false;
    for (auto it = awaitingSave_.begin(); it != awaitingSave_.end();) {
        const auto delivery = deliveries_.find(it->first);
        if (it->second > generation || delivery == deliveries_.end()) {
            it = delivery == deliveries_.end() ? awaitingSave_.erase(it) : std::next(it);
            continue;
        }
        auto next = delivery->second;
        // Not saved: marked so until a later record (the store's own retry) lands.
        next.state = written ? MessageDeliveryState::sent : MessageDeliveryState::failed;
        setDelivery(it->first, next);
        if (!written) {
            ++it;
            continue;
        }
        delivered = true;
        it = awaitingSave_.erase(it);
    }
    if (delivered)
        showToast(kMessageSentToast);
}

void WorkspaceStore::setDelivery(const Uuid& messageID, MessageDelivery delivery) {
    auto& held = deliveries_[messageID];
    if (held == delivery)
        return;
    held = delivery;
    observable_.notify(WorkspaceStoreAspect::messages(delivery.channelID));
}

void WorkspaceStore::startDelivery(const WorkspaceMessage& message) {
    setDelivery(message.id, {message.channelID, MessageDeliveryState::pending, 0, {}});
    const auto ticket = ++workTicket_;
    deliveryTickets_[message.id] = ticket;
    attemptDelivery(message.id, ticket);
}

void WorkspaceStore::attemptDelivery(const Uuid& messageID, std::uint64_t ticket) {
    const auto delivery = deliveries_.find(messageID);
    if (delivery == deliveries_.end())
        return;
    const auto& list = messages(delivery->second.channelID);
    const auto found = std::ranges::find(list, messageID, &WorkspaceMessage::id);
    if (found == list.end())
        return;
    auto next = delivery->second;
    ++next.attempts;
    next.nextAttemptAt.reset();
    setDelivery(messageID, next);

    const auto gate = captureAgentExecutionValidityGate();
    if (!gate)
        return;
    deliveryTasks_[messageID] = StoreTask::start([publisher = messagePublisher_, hop = hop_.get(),
                                                  weak = weak_from_this(), message = *found,
                                                  gate = *gate, ticket](std::stop_token stop) {
        bool delivered = false;
        try {
            gate.check(stop);
            publisher->publish(message, message.channelID, stop);
            delivered = true;
        } catch (const CancelledError&) {
            return;
        } catch (...) {
            // Every other failure is retried; the reason is not the user's to read.
            log::warning("workspace", "message delivery failed: {}", describeCurrentException());
        }
        if (stop.stop_requested() || !gate.isValid())
            return;
        hop->post([weak, id = message.id, ticket, delivered] {
            if (auto self = weak.lock())
                self->handleDeliveryOutcome(id, ticket, delivered);
        });
    });
}

void WorkspaceStore::handleDeliveryOutcome(const Uuid& messageID, std::uint64_t ticket,
                                           bool delivered) {
    const auto current = deliveryTickets_.find(messageID);
    const auto delivery = deliveries_.find(messageID);
    if (!isTenantWorkActive_ || current == deliveryTickets_.end() || current->second != ticket ||
        delivery == deliveries_.end())
        return;
    deliveryTasks_.erase(messageID);
    auto next = delivery->second;
    if (delivered) {
        deliveryTickets_.erase(current);
        next.state = MessageDeliveryState::sent;
        setDelivery(messageID, next);
        showToast(kMessageSentToast);
        return;
    }
    const auto retry = static_cast<std::size_t>(next.attempts - 1);
    if (retry >= deliveryRetryDelays_.size()) {
        deliveryTickets_.erase(current);
        next.state = MessageDeliveryState::failed;
        setDelivery(messageID, next);
        showFailureToast(kMessageNotSentToast);
        return;
    }
    const auto pause = deliveryRetryDelays_[retry];
    next.nextAttemptAt = clock_.now() + pause;
    setDelivery(messageID, next);
    executor_.postAfter(pause, [weak = weak_from_this(), messageID, ticket] {
        auto self = weak.lock();
        if (!self || !self->isTenantWorkActive_)
            return;
        const auto held = self->deliveryTickets_.find(messageID);
        if (held != self->deliveryTickets_.end() && held->second == ticket)
            self->attemptDelivery(messageID, ticket);
    });
}

}  // namespace velnor
