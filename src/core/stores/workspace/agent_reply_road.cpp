/*
 * Supplies the road used when no model provider stands behind it: one shared, stateless object
 * whose respond() returns at once and writes nothing.
 */
#include "core/stores/workspace/agent_reply_road.h"

namespace velnor {

namespace {

class NoAgentReplyRoad final : public AgentReplyRoad {
  public:
    bool hasModelProvider() const override { return false; }
    void respond(const AgentReplyRequest&, AgentReplyWriter&, std::stop_token) override {}
};

}  // namespace

// Nothing is written before declining, so respond() can still take the turn.
bool AgentReplyRoad::respondWithSkill(const AgentReplyRequest&, AgentReplyWriter&,
                                      std::stop_token) {
    return false;
}

std::shared_ptr<AgentReplyRoad> AgentReplyRoad::none() {
    static const auto road = std::make_shared<NoAgentReplyRoad>();
    return road;
}

}  // namespace velnor
