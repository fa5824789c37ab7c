#pragma once

#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/environment_policy.h"
#include "core/models/milestone.h"
#include "core/models/seeded_channel_ids.h"
#include "core/models/workspace_channel.h"
#include "core/models/workspace_member.h"
#include "core/models/workspace_message.h"
#include "core/models/workspace_signal.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

// The fixture workspace: a small product team of agents and people, eight channels, one seeded
// conversation, three milestones and three signals. Every item is marked seeded, so it is never
// saved. Its channel identifiers are fixed (SeededChannelIDs).
struct WorkspaceSeed {
    std::vector<WorkspaceChannel> channels;
    std::vector<WorkspaceMember> members;
    std::vector<Milestone> milestones;
    std::vector<WorkspaceSignal> signals;
    std::map<Uuid, std::vector<WorkspaceMessage>> messagesByChannel;

    static constexpr const auto& seededChannelIDTexts = SeededChannelIDs::texts;

    static bool isSeededChannelID(const Uuid& id);

    // The demo workspace, every date an offset from `referenceDate` (the milestones' due dates are
    // fixed). The same date gives equal seeds.
    static WorkspaceSeed make(Timestamp referenceDate, const EnvironmentPolicy& policy);
    // No channels, members, milestones, signals or messages.
    static const WorkspaceSeed& empty();
    // The local user of the fixture workspace.
    static const WorkspaceMember& currentUser();

    bool operator==(const WorkspaceSeed&) const = default;
};

}  // namespace velnor
