#pragma once

// Who an outside address is: fixed links from VELNOR_INBOUND_SENDER_LINKS merged with the
// verified sender links of the link store, read afresh for every text so links made, verified
// or revoked while the app runs count from the next text on.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/services/messaging/inbound_message.h"
#include "core/services/messaging/sender_link.h"

namespace velnor {

class InboundSenderDirectory final : public InboundSenderResolving, public InboundGreetingTracking {
  public:
    static constexpr std::string_view environmentKey = "VELNOR_INBOUND_SENDER_LINKS";
    using Environment = std::map<std::string, std::string>;

    // The store (may be null) and the environment's links.
    InboundSenderDirectory(std::shared_ptr<SenderLinkStoring> linkStore,
                           const Environment& environment);
    // Fixed links, each key normalised again (a later key with the same normal form wins).
    explicit InboundSenderDirectory(const std::map<std::string, InboundSenderIdentity>& links);
    // The environment's links without a store; nothing when there are none.
    static std::optional<InboundSenderDirectory> resolve(const Environment& environment);

    // "address=Name;address=Name": entries split at ";", each at its first "=", both sides
    // trimmed; an entry missing either side is skipped. Keys are normalised addresses; the
    // identity's user id is the address as written.
    static std::map<std::string, InboundSenderIdentity> parseLinks(std::string_view value);

    // A stored link of the address decides first: verified gives its member, pending gives
    // nobody (the environment is not consulted for it). Otherwise the environment's link.
    std::optional<InboundSenderIdentity> resolve(const std::string& address) override;
    // Marks the first verified stored link of the address; environment links never ask for a
    // greeting.
    void markGreetingSent(const std::string& address) override;

    bool hasAnyLinks() const;
    // Every known sender as (normalised address, display name): environment links, replaced by
    // verified stored links of the same address.
    std::vector<std::pair<std::string, std::string>> allLinks() const;

  private:
    std::map<std::string, InboundSenderIdentity> byAddress_;
    std::shared_ptr<SenderLinkStoring> linkStore_;
};

}  // namespace velnor
