#pragma once

// What the agent directory and the avatar gallery read of the workspace store and ask of it: the
// members, whether their installations resolve and whether a read of them runs, which full page
// is presented, and the passport, profile and page commands.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/environment_policy.h"
#include "core/models/workspace_member.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/platform/storage/property_list.h"
#include "core/services/agents/agent_installation_resolution.h"
#include "core/stores/workspace/workspace_store_reading.h"

namespace velnor {

class AccessTokenProviding;
class HttpTransport;
class WorkspaceStore;
struct WorkspaceAgentBulkInstallOutcome;

class WorkspaceAgentPagesStore : public virtual WorkspaceStoreReading {
  public:
    enum class InstallationRead { idle, reading, failed };

    virtual const std::vector<WorkspaceMember>& members() const = 0;
    virtual const EnvironmentPolicy& environmentPolicy() const = 0;
    // A workspace is mounted for tenant work: installations can be read and installed.
    virtual bool hasTenant() const = 0;
    virtual bool hasInstallationSnapshot() const = 0;
    virtual InstallationRead installationRead() const = 0;
    virtual AgentInstallationResolution resolveAgentPassportSubject(
        const WorkspaceMember& member) const = 0;

    virtual bool isAgentDirectoryPresented() const = 0;
    virtual bool isAvatarGalleryPresented() const = 0;
    virtual void showAgentDirectory() = 0;
    virtual void showAvatarGallery() = 0;

    virtual std::optional<std::string> directoryPassportAgentName() const = 0;
    virtual void setDirectoryPassportAgentName(std::optional<std::string> name) = 0;
    virtual void setPresentedAgentProfile(std::optional<WorkspaceMember> member) = 0;
    virtual AgentInstallationResolution openAgentPassport(
        const WorkspaceMember& member, const SecondaryPrimaryDestination& from,
        const SecondaryFocusControlID& opener) = 0;
    virtual void closeAgentPassport() = 0;

    // Reads the installations again after a failed read.
    virtual void retryInstallationRead() = 0;

    // Installs every published agent; `done` runs on the main thread with the outcome.
    virtual void installAllPublishedAgents(
        std::function<void(WorkspaceAgentBulkInstallOutcome)> done) = 0;

    // How the store's bulk installation is started: the session's relay and transport (the
    // tokens are the store's own).
    // Without one every install answers "not configured".
    using Installer =
        std::function<void(WorkspaceStore&, std::function<void(WorkspaceAgentBulkInstallOutcome)>)>;
    // The concern over a workspace store, which it keeps alive.
    static std::shared_ptr<WorkspaceAgentPagesStore> over(std::shared_ptr<WorkspaceStore> store,
                                                          Installer installer = {});
    // The signed-in session's installer: the inference relay the information dictionary names
    // (or the environment, where the data mode allows overrides) for the store's workspace and
    // its token provider, and the request over `http`. No relay, no tokens: "not configured".
    static Installer relayInstaller(std::shared_ptr<HttpTransport> http,
                                    std::map<std::string, std::string> environment,
                                    std::optional<PropertyListDict> infoDictionary,
                                    EnvironmentPolicy policy);
};

}  // namespace velnor
