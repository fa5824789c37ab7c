// What the conversation pane, its header and the share action read from the current selection.

#include <algorithm>
#include <set>

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

bool WorkspaceStore::isNewMessageActive() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return state_.activeSurface == WorkspaceSurface::newMessage;
}

std::string WorkspaceStore::headerTitle() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isNewMessageActive())
        return "new-message";
    // The new-message surface is tested first, so its title wins even while a channel is still
    // selected underneath.
    const auto* channel = selectedChannel();
    return channel ? channel->name : "Workspace";
}

std::vector<WorkspaceMember> WorkspaceStore::activeHeaderMembers() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // While a new message is being composed, no channel decides the members, so the first two
    // non-agent members in stored order stand in. Otherwise this is the selected channel's list.
    if (!isNewMessageActive())
        return selectedChannelMembers();
    std::vector<WorkspaceMember> people;
    for (const auto& member : state_.members) {
        if (!member.isAgent && people.size() < 2)
            people.push_back(member);
    }
    return people;
}

std::optional<std::int64_t> WorkspaceStore::newMessageParticipantCount() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // The count follows activeHeaderMembers, so off the new-message surface it describes the
    // selected channel. Zero is never returned: an empty list becomes 2 in the fixture workspace
    // and no value elsewhere.
    const auto people = static_cast<std::int64_t>(activeHeaderMembers().size());
    if (people > 0)
        return people;
    if (allowsFixtureContent())
        return 2;
    return std::nullopt;
}

std::vector<WorkspaceMember> WorkspaceStore::selectedChannelMembers() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto* channel = selectedChannel();
    if (!channel)
        return {};
    // A negative count is raised to 0 before the cast; cast directly it would become a huge
    // unsigned limit and cut nothing.
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(channel->memberCount, 0));
    std::vector<WorkspaceMember> out;
    // Puts one person at the front and then the rest in stored order, skipping the same ID so
    // nobody is listed twice. Without a first person the stored list is taken as it is.
    const auto everyoneAfter = [&](const std::optional<WorkspaceMember>& first) {
        if (first)
            out.push_back(*first);
        for (const auto& member : state_.members) {
            if (!first || member.id != first->id)
                out.push_back(member);
        }
    };
    if (!allowsFixtureContent()) {
        everyoneAfter(signedInMember_);
    } else if (channel->kind == WorkspaceChannel::Kind::channel) {
        everyoneAfter(WorkspaceSeed::currentUser());
    } else {
        const auto& me = WorkspaceSeed::currentUser();
        out.push_back(me);
        const auto subject = directMessageSubject(*channel);
        // The other person is found by ID when the conversation has a subject, and by the
        // channel's name only when it has none. The user is passed over first, so a conversation
        // bearing the user's own name cannot list them twice.
        const auto other = std::ranges::find_if(state_.members, [&](const WorkspaceMember& m) {
            if (m.id == me.id)
                return false;
            return subject ? m.id == *subject : m.name == channel->name;
        });
        if (other != state_.members.end())
            out.push_back(*other);
    }
    // Cutting comes last, so the person at the front uses one of the places: a memberCount of 3
    // with five others stored leaves the user and two of them, and 0 leaves nobody.
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

std::vector<WorkspaceMessage> WorkspaceStore::selectedMessages() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto* channel = selectedChannel();
    if (!channel || !canView(*channel))
        return {};
    return messages(channel->id);
}

std::string WorkspaceStore::selectedChannelShareSummary() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto* channel = selectedChannel();
    if (!channel)
        return "Velnor workspace summary";
    const bool direct = channel->kind == WorkspaceChannel::Kind::directMessage;
    const std::string kind = direct ? "Conversation" : "Channel";
    const std::string lowerKind = direct ? "conversation" : "channel";
    const std::string title = direct ? channel->name : "#" + channel->name;
    const std::string countLabel = direct ? "Participants" : "Members";
    // The number is the length of the list built above, not memberCount: a channel that claims 10
    // members while 4 can be listed says 4.
    return "Velnor " + lowerKind + " invite summary\n" + kind + ": " + title + "\n" + countLabel +
           ": " + std::to_string(selectedChannelMembers().size()) +
           "\nOpen Velnor and select \u201c" + channel->name + "\u201d from the sidebar.";
}

std::vector<WorkspaceAttachment> WorkspaceStore::workspaceAttachments() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Starts from a copy, so sorting and erasing leave the composer's own list alone. Its
    // attachments go in first and therefore win a tie on date.
    std::vector<WorkspaceAttachment> all = state_.attachments;
    for (const auto& [id, list] : state_.messagesByChannel) {
        for (const auto& message : list)
            all.insert(all.end(), message.attachments.begin(), message.attachments.end());
    }
    // Newest first, equal dates in the order gathered; of two copies of one ID the first in
    // that order, so the newest, is the one kept.
    std::ranges::stable_sort(all, std::greater<>{}, &WorkspaceAttachment::addedAt);
    std::set<Uuid> seen;
    // Relies on the sort before it: insert fails for an ID already met, which drops the later and
    // so older copy.
    std::erase_if(all, [&](const WorkspaceAttachment& a) { return !seen.insert(a.id).second; });
    return all;
}

}  // namespace velnor
