#pragma once

// The agent members of one mounted workspace mapped to the installation a direct conversation
// opens, or to why none can be opened. Built once; later changes show in a newly built one.

#include <map>
#include <vector>

#include "core/services/agents/agent_installation_resolution.h"
#include "core/services/runtime/agent_conversation.h"

namespace velnor {

class MountedAgentInstallationDirectory final : public AgentInstallationDirectory {
  public:
    MountedAgentInstallationDirectory(const std::vector<WorkspaceMember>& members,
                                      const SecondaryNavigationTenant& tenant,
                                      const AgentInstallationSnapshot& snapshot);

    // Unknown members answer providerNotConfigured.
    AgentConversationSubject subject(const Uuid& agentMemberID) const override;
    std::size_t size() const { return subjects_.size(); }

    static AgentConversationSubject subject(const AgentInstallationResolution& resolution);

  private:
    std::map<Uuid, AgentConversationSubject> subjects_;
};

}  // namespace velnor
