/*
 * Keeps the agent-pages state in plain public fields: the query overrides read them straight back,
 * and the commands mostly just count or store their arguments. Writing a field tells no observer,
 * so a test that changes one under a live page calls announce with the matching kind afterwards.
 * Setting the directory's passport name is the one command that announces by itself. The fields
 * are independent, so a test sets each one its case relies on.
 */
#pragma once

// A stand-in for the workspace store's agent-pages concern: members, resolutions, tenant and read
// state set by the test, commands recorded, the install answered when the test says so.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/concurrency/observable.h"
#include "core/stores/workspace/workspace_agent_bulk_install.h"
#include "core/stores/workspace/workspace_agent_pages_store.h"

namespace velnor::testing_directory {

class FakeAgentPagesStore final : public WorkspaceAgentPagesStore {
  public:
    using K = WorkspaceStoreAspect::Kind;

    std::vector<WorkspaceMember> memberList;
    EnvironmentPolicy policy = EnvironmentPolicy::productionLike();
    // Matched by member name, not id: two agents sharing a name both resolve, each to its own id.
    std::set<std::string> resolvedNames;  // agents whose installation resolves
    bool tenant = true;
    bool snapshot = true;
    InstallationRead read = InstallationRead::idle;
    bool directoryPresented = true;
    bool galleryPresented = false;
    std::optional<std::string> passportName;
    std::optional<WorkspaceMember> profile;
    std::vector<std::pair<std::string, std::string>> openedPassports;  // name, opener
    int closedPassports = 0;
    int galleryShown = 0;
    int directoryShown = 0;
    int retries = 0;
    // One entry for each install request, in call order, none run here; the test calls an entry
    // with the outcome it wants.
    std::vector<std::function<void(WorkspaceAgentBulkInstallOutcome)>> installs;

    void announce(K kind) { observable_.notify(WorkspaceStoreAspect::of(kind)); }

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return observable_.observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return state_; }
    const std::vector<WorkspaceMember>& members() const override { return memberList; }
    const EnvironmentPolicy& environmentPolicy() const override { return policy; }
    bool hasTenant() const override { return tenant; }
    bool hasInstallationSnapshot() const override { return snapshot; }
    InstallationRead installationRead() const override { return read; }
    // Built from snapshot, the member and resolvedNames; read and tenant play no part.
    AgentInstallationResolution resolveAgentPassportSubject(
        const WorkspaceMember& member) const override {
        using R = AgentInstallationResolution;
        // Comes first, so without a snapshot even a person or an unlisted agent is loading, not
        // notInstalled.
        if (!snapshot)
            return R::of(R::Kind::loading);
        if (!member.isAgent || !resolvedNames.contains(member.name))
            return R::of(R::Kind::notInstalled);
        // The installation takes the member's own id, so a test can predict it.
        return R::resolved({AgentInstallationID(member.id), {}, {}});
    }
    bool isAgentDirectoryPresented() const override { return directoryPresented; }
    bool isAvatarGalleryPresented() const override { return galleryPresented; }
    void showAgentDirectory() override { ++directoryShown; }
    void showAvatarGallery() override { ++galleryShown; }
    std::optional<std::string> directoryPassportAgentName() const override { return passportName; }
    // Stores before announcing, so an observer that reads the name back gets the new one; setting
    // the same name again announces too.
    void setDirectoryPassportAgentName(std::optional<std::string> name) override {
        passportName = std::move(name);
        announce(K::presentation);
    }
    void setPresentedAgentProfile(std::optional<WorkspaceMember> member) override {
        profile = std::move(member);
    }
    // Records the opening even when the member doesn't resolve, and leaves passportName as it was.
    AgentInstallationResolution openAgentPassport(const WorkspaceMember& member,
                                                  const SecondaryPrimaryDestination&,
                                                  const SecondaryFocusControlID& opener) override {
        openedPassports.emplace_back(member.name, opener.rawValue());
        return resolveAgentPassportSubject(member);
    }
    void closeAgentPassport() override { ++closedPassports; }
    void retryInstallationRead() override { ++retries; }
    void installAllPublishedAgents(
        std::function<void(WorkspaceAgentBulkInstallOutcome)> done) override {
        installs.push_back(std::move(done));
    }

  private:
    WorkspaceStoreState state_;
    Observable<WorkspaceStoreAspect> observable_;
};

// Each call draws a fresh id, so two agents of one name stay distinct. The result resolves as
// notInstalled until its name is in resolvedNames.
inline WorkspaceMember agentNamed(std::string name, std::string role = {}) {
    WorkspaceMember m;
    m.id = Uuid::random();
    m.name = std::move(name);
    m.role = std::move(role);
    m.isAgent = true;
    return m;
}

}  // namespace velnor::testing_directory
