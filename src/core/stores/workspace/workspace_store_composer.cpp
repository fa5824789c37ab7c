/*
 * Changes what the composer holds: two presentation values and the attachments waiting in the
 * state, each written through a setter that names the aspect changed.
 */
#include <algorithm>

#include "core/models/workspace_reply_rules.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {
using K = WorkspaceStoreAspect::Kind;
}

void WorkspaceStore::presentShipIt() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    observable_.set(isShipItPresented_, true, WorkspaceStoreAspect::of(K::shipIt));
}

void WorkspaceStore::setPendingSkillID(std::optional<std::string> skillID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    observable_.set(pendingSkillID_, std::move(skillID), WorkspaceStoreAspect::of(K::presentation));
}

bool WorkspaceStore::addAttachments(std::vector<WorkspaceAttachment> attachments) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (attachments.empty())
        return true;
    // A batch is taken whole or not at all; reaching the limit exactly is allowed.
    if (state_.attachments.size() + attachments.size() > reply_rules::kMaxMessageAttachments)
        return false;
    // Must come before the loop, which moves the attachments out.
    rememberLocalAttachments(attachments);
    auto next = state_.attachments;
    for (auto& attachment : attachments)
        next.push_back(std::move(attachment));
    set(&WorkspaceStoreState::attachments, std::move(next), K::attachments);
    return true;
}

}  // namespace velnor
