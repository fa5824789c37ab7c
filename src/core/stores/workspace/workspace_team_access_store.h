#pragma once

// What the people page and the invite window read of the workspace store: the roster store of
// the mounted tenant (none when the workspace is not connected), whether each surface is
// presented, a fresh invite composer for every opening, and where the receipts of a batch go.

#include <memory>
#include <vector>

#include "core/stores/workspace/workspace_store_reading.h"
#include "core/tenancy/team_access_records.h"

namespace velnor {

class InviteComposerStore;
class PeopleAccessStore;
class WorkspaceStore;

class WorkspaceTeamAccessStore : public virtual WorkspaceStoreReading {
  public:
    // Announced under the store's `people` aspect whenever it is replaced.
    virtual std::shared_ptr<PeopleAccessStore> peopleAccess() const = 0;
    // Both announced under `presentation`.
    virtual bool isPeoplePresented() const = 0;
    virtual bool isInvitePresented() const = 0;
    virtual void setInvitePresented(bool presented) = 0;
    virtual std::shared_ptr<InviteComposerStore> makeInviteComposer(
        const TeamAccessCapabilities& capabilities) = 0;
    virtual void recordInvitationReceipts(const std::vector<InvitationReceipt>& receipts) = 0;

    // The concern over a workspace store, which it keeps alive.
    static std::shared_ptr<WorkspaceTeamAccessStore> over(std::shared_ptr<WorkspaceStore> store);
};

}  // namespace velnor
