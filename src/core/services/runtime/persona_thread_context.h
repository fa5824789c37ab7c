#pragma once

// Conversation contexts of the coordinator's texting persona: the persona's overlay in front of a
// thread's history, and a texting thread read from the inbound thread store.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/services/providers/common/agent_messaging.h"
#include "core/services/runtime/agent_run_services.h"

namespace velnor {

// The store of texting threads kept by the outside messaging channels.
class InboundThreadStoring {
  public:
    virtual ~InboundThreadStoring() = default;
    // The chat's most recent messages, at most `limit`, oldest first.
    virtual std::vector<AgentMessage> history(const std::string& chatId, int limit) const = 0;
    virtual void append(const std::string& chatId, const AgentMessage& message) = 0;
    // Several turns of one chat, in order, as one change: a store that writes a file writes
    // them together instead of once each. False when a store that writes a file could not.
    virtual bool appendTurns(const std::string& chatId, const std::vector<AgentMessage>& messages) {
        return appendTurnsDeferred(chatId, messages)();
    }
    // The same, returning the wait until they are stored instead of waiting: a caller can store
    // something else meanwhile. The wait answers whether they were stored (in memory they always
    // are; a file store's write may fail, and then they stay in memory for its next write). By
    // default they are stored before this returns.
    virtual std::function<bool()> appendTurnsDeferred(const std::string& chatId,
                                                      const std::vector<AgentMessage>& messages) {
        for (const auto& message : messages)
            append(chatId, message);
        return [] { return true; };
    }
};

// One texting thread as an agent's conversation context.
class InboundThreadContext final : public AgentChannelContext {
  public:
    InboundThreadContext(std::shared_ptr<InboundThreadStoring> store, std::string chatId)
        : store_(std::move(store)), chatId_(std::move(chatId)) {}

    std::vector<AgentMessage> recentHistory(int limit) const override;
    // One line per message: the role's name, ": " and the content (empty when absent).
    std::string readChannelText(int limit) const override;

    const std::string& chatId() const { return chatId_; }

  private:
    std::shared_ptr<InboundThreadStoring> store_;
    std::string chatId_;
};

// Puts the persona's overlay in front of a thread's history, always first; the channel text is
// the base's unchanged, since the overlay is not part of the conversation.
class PersonaThreadContext final : public AgentChannelContext {
  public:
    PersonaThreadContext(std::shared_ptr<const AgentChannelContext> base, std::string overlayText)
        : base_(std::move(base)), overlayText_(std::move(overlayText)) {}

    std::vector<AgentMessage> recentHistory(int limit) const override;
    std::vector<AgentMessage> recentHistoryFor(int limit, std::string_view reader) const override;
    std::string readChannelText(int limit) const override { return base_->readChannelText(limit); }

    const std::string& overlayText() const { return overlayText_; }

  private:
    std::shared_ptr<const AgentChannelContext> base_;
    std::string overlayText_;
};

}  // namespace velnor
