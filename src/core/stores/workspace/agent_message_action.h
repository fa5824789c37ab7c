#pragma once

// The message button of an agent's profile card and passport header: whether it may be pressed,
// what it says to assistive technology, and the one attempt at a time it makes to open the
// direct conversation. The attempt's answer comes back through a weak reference, so an answer
// that arrives after the card or page is gone is dropped. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/services/release/feature_state.h"
#include "core/services/runtime/agent_conversation.h"

namespace velnor {

class WorkspaceStore;

class AgentMessageAction : public std::enable_shared_from_this<AgentMessageAction> {
  public:
    struct Dependencies {
        // The seam of the mounted workspace as it is now; none until the store attaches one.
        std::function<std::optional<AgentConversationSeam>()> seam;
        // Selects the channel; answers whether it is now the selected one.
        std::function<bool(const TenantID<ChannelScope>&)> openChannel;
        // The conversation opened and was selected: the card or page gives way to it.
        std::function<void()> onOpened;
        // The outcome changed (pending, answered, dropped).
        std::function<void()> onChange;
    };

    static std::shared_ptr<AgentMessageAction> create(Uuid agentMemberID, Dependencies deps);
    // Reads the store's seam and opens channels through the store.
    static std::shared_ptr<AgentMessageAction> overStore(std::shared_ptr<WorkspaceStore> store,
                                                         Uuid agentMemberID,
                                                         std::function<void()> onOpened,
                                                         std::function<void()> onChange);

    AgentConversationAvailability availability() const;
    // Closed while the seam cannot open this conversation, and for the rest of this card's life
    // once the server refused it or answered it unavailable.
    FeatureAvailability gate() const;
    bool isPending() const;
    bool isEnabled() const { return gate().isAvailable() && !isPending(); }
    const std::optional<AgentConversationOutcome>& outcome() const { return outcome_; }
    // The button's spoken value.
    std::string announcement() const;
    // The button's help text: `title` alone while it may be pressed, else the reason appended.
    std::string helpText(const std::string& title) const;

    // One attempt at a time; nothing while the conversation cannot be opened.
    void activate();

    const Uuid& agentMemberID() const { return agentMemberID_; }

  private:
    AgentMessageAction(Uuid agentMemberID, Dependencies deps);
    void finish(std::optional<AgentConversationOutcome> outcome);
    void changed() const;

    Uuid agentMemberID_;
    Dependencies deps_;
    std::shared_ptr<AgentConversationCommand> command_ =
        std::make_shared<AgentConversationCommand>();
    std::optional<AgentConversationOutcome> outcome_;
};

}  // namespace velnor
