#pragma once

// Who is signed in and who is in the workspace, as the account row, the account menu and the
// agent profile card read them: the signed-in member and e-mail, the members, the credits, and
// the overlays they open. The workspace store implements it.

#include <optional>
#include <string>
#include <vector>

#include "core/models/credit_account.h"
#include "core/models/environment_policy.h"
#include "core/services/usage/agent_usage_sync.h"
#include "core/stores/workspace/workspace_secondary_pane.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspacePeopleStore : public virtual WorkspaceStoreReading {
  public:
    virtual const std::vector<WorkspaceMember>& members() const = 0;
    virtual const std::optional<WorkspaceMember>& signedInMember() const = 0;
    // The e-mail given with the signed-in member, as given.
    virtual const std::optional<std::string>& signedInEmail() const = 0;
    virtual const EnvironmentPolicy& environmentPolicy() const = 0;
    virtual bool allowsFixtureContent() const = 0;

    virtual const AgentUsageLedger& agentUsageLedger() const = 0;
    virtual const std::optional<RemoteCreditBalance>& remoteCreditBalance() const = 0;
    virtual CreditAccount creditAccount() const = 0;

    virtual void setOverlayPresented(WorkspaceOverlay overlay, bool presented) = 0;
    virtual void setSettingsRequestedSection(std::optional<std::string> section) = 0;
    // The agent profile card, and the passport it opens.
    virtual const std::optional<WorkspaceMember>& presentedAgentProfile() const = 0;
    virtual void setPresentedAgentProfile(std::optional<WorkspaceMember> member) = 0;
    virtual void setPresentedPassportAgent(std::optional<WorkspaceMember> member) = 0;
};

}  // namespace velnor
