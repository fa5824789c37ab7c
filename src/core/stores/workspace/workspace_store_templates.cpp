// Templates: adopting an onboarding template as a new space of the workspace, and its cast.

#include <unordered_set>

#include "core/services/templates/onboarding_template.h"
#include "core/services/templates/template_workspace_cloner.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {
using K = WorkspaceStoreAspect::Kind;
}  // namespace

// Installs the space first, then moves the selection to the template's default channel, since
// installSpace ends by selecting the home channel.
WorkspaceSpace WorkspaceStore::adoptTemplate(const OnboardingTemplate& templ) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Resolved before the space is installed, or the name would collide with itself.
    const auto name = uniqueSpaceName(templ.displayTitle);
    const auto referenceDate = dateProvider_.now();
    auto materialized = TemplateWorkspaceCloner::materialize(templ, name, referenceDate);
    // The scripted conversation is a preview: the new channels start empty, and the messages
    // only name the cast.
    installSpace(materialized.space, materialized.channels, {});
    // installSpace was given copies, so the channels and messages read here are still whole.
    adoptCast(materialized);
    // A default channel id without a counterpart leaves the home channel selected.
    if (const auto it = materialized.channelIDsByTemplateID.find(templ.defaultChannelID);
        it != materialized.channelIDsByTemplateID.end()) {
        set(&WorkspaceStoreState::selectedChannelID, std::optional<Uuid>(it->second), K::selection);
        markSelectedChannelRead();
        touchSyncKey("selectedChannelID");
    }
    completeOnboarding();
    set(&WorkspaceStoreState::isOnboardingPresented, false, K::presentation);
    showToast(materialized.space.name + " space is ready");
    // Needed even after completeOnboarding, which returns without pushing when onboarding was
    // already completed.
    pushUserStateToSync();
    return materialized.space;
}

// Collects message authors in channel order and adds those whose name and id are both new. Names
// must match exactly, case included. If Ben is already a member and the messages come from Ana,
// Ben and Ana, only Ana is added, once.
void WorkspaceStore::adoptCast(const MaterializedTemplateWorkspace& workspace) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    std::unordered_set<Uuid> ids;
    std::unordered_set<std::string> names;
    for (const auto& member : state_.members) {
        ids.insert(member.id);
        names.insert(member.name);
    }
    std::vector<WorkspaceMember> added;
    for (const auto& channel : workspace.channels) {
        const auto it = workspace.messagesByChannel.find(channel.id);
        if (it == workspace.messagesByChannel.end())
            continue;
        for (const auto& message : it->second) {
            if (!message.author || names.contains(message.author->name))
                continue;
            // The insert both tests and reserves the id, so a later message by the same author is
            // skipped too.
            if (!ids.insert(message.author->id).second)
                continue;
            names.insert(message.author->name);
            added.push_back(*message.author);
        }
    }
    if (added.empty())
        return;
    addMembers(added);
}

}  // namespace velnor
