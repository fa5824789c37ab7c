#pragma once

// What the files tab reads of the workspace store and asks of it: every attachment the workspace
// refers to (newest first, each ID once), the build's data policy (whether the demo rows show), the present
// instant for relative dates, adding the files the user picked, which files were attached from
// this device, and telling the user when the picker cannot be opened.

#include <memory>
#include <string>
#include <vector>

#include "core/models/environment_policy.h"
#include "core/models/workspace_attachment.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class WorkspaceStore;

class WorkspaceFilesStore : public virtual WorkspaceStoreReading {
  public:
    virtual std::vector<WorkspaceAttachment> workspaceAttachments() const = 0;
    virtual const EnvironmentPolicy& environmentPolicy() const = 0;
    virtual Timestamp currentDate() const = 0;
    // Records the file URLs not attached yet; returns what was added.
    virtual std::vector<WorkspaceAttachment> addAttachments(
        const std::vector<std::string>& urls) = 0;
    // Whether the attachment's file was attached from this device, now or in an earlier launch.
    virtual bool isLocalAttachment(const WorkspaceAttachment& attachment) const = 0;
    virtual void showToast(std::string message) = 0;

    // The concern over a workspace store, which it keeps alive.
    static std::shared_ptr<WorkspaceFilesStore> over(std::shared_ptr<WorkspaceStore> store);
};

}  // namespace velnor
