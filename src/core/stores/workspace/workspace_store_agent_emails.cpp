// E-mail identities of the workspace's agents, shown by the agent directory. They live in memory
// only; nothing here sends mail.

#include <algorithm>

#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

// The lower-cased name cut at every character that is no letter or digit, pieces joined by "-";
// empty when the name holds no letter or digit.
std::string localPart(std::string_view name) {
    std::u32string part;
    bool pendingHyphen = false;
    for (const char32_t c : text::toCodePoints(text::lowercased(name))) {
        if (!text::isAlphanumeric(c)) {
            pendingHyphen = !part.empty();
            continue;
        }
        if (pendingHyphen)
            part.push_back(U'-');
        pendingHyphen = false;
        part.push_back(c);
    }
    return text::fromCodePoints(part);
}

}  // namespace

const std::map<Uuid, std::string>& WorkspaceStore::agentEmails() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentEmails_;
}

std::string WorkspaceStore::createAgentEmail(const WorkspaceMember& member) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (const auto found = agentEmails_.find(member.id); found != agentEmails_.end())
        return found->second;

    // A name without a letter or digit still gets an address: one derived from the member's ID,
    // which never changes.
    auto base = localPart(member.name);
    if (base.empty())
        base = "agent-" + member.id.compactHex(false).substr(0, 8);
    // Addresses are compared as written (they are lower-case already); two members whose names
    // differ only in case or punctuation get distinct addresses.
    const auto taken = [&](const std::string& address) {
        return std::ranges::any_of(agentEmails_,
                                   [&](const auto& entry) { return entry.second == address; });
    };
    auto address = base + "@" + kAgentMailDomain;
    for (int n = 2; taken(address); ++n)
        address = base + "-" + std::to_string(n) + "@" + kAgentMailDomain;

    agentEmails_.emplace(member.id, address);
    observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentEmails));
    showToast("Email ID created: " + address);
    return address;
}

void WorkspaceStore::seedAgentEmailIfNeeded() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!agentEmails_.empty())
        return;
    // The coordinator by its identity: its name is the user's to change.
    const auto coordinator = std::ranges::find_if(state_.members, [&](const WorkspaceMember& m) {
        return m.isAgent && m.id == coordinatorID_;
    });
    if (coordinator == state_.members.end())
        return;
    agentEmails_.emplace(coordinator->id, kCoordinatorEmail);
    observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentEmails));
}

}  // namespace velnor
