#include "core/stores/workspace/channel_message_publishing.h"

namespace velnor {

namespace {

class LocalOnlyChannelMessagePublisher final : public ChannelMessagePublishing {
  public:
    bool isRemote() const override { return false; }
    void publish(const WorkspaceMessage&, const Uuid&, std::stop_token) override {}
};

}  // namespace

std::shared_ptr<ChannelMessagePublishing> ChannelMessagePublishing::localOnly() {
    static const auto publisher = std::make_shared<LocalOnlyChannelMessagePublisher>();
    return publisher;
}

}  // namespace velnor
