#pragma once

#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/milestone.h"
#include "core/models/workspace_channel.h"
#include "core/models/workspace_member.h"
#include "core/models/workspace_message.h"
#include "core/models/workspace_signal.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/release/environment_policy.h"

namespace velnor {

// The fixture workspace: a small product team of agents and people, eight channels, one seeded
// conversation, three milestones and three signals. Every item is marked seeded, so it is never
// saved. Its channel identifiers are fixed: a stored record may refer to a seeded channel even
// where no demo content is shown, and never stores one as its own.
struct WorkspaceSeed {
    std::vector<WorkspaceChannel> channels;
    std::vector<WorkspaceMember> members;
    std::vector<Milestone> milestones;
    std::vector<WorkspaceSignal> signals;
    std::map<Uuid, std::vector<WorkspaceMessage>> messagesByChannel;

    static constexpr std::array<std::string_view, 8> seededChannelIDTexts{
        "8F0767BA-0588-47E8-8811-E1EC77C8DAE6",  // "New channel"
        "81E6BBAF-A9C2-4915-B387-B931B105933C",  // "Issue tracking"
        "2C22E1B7-6882-44B9-936E-538AD8F9A6B0",  // pull-request delivery
        "91A1C6AE-D244-4CEB-A43D-47662E66AF1A",  // demo project
        "60F11EAF-8342-4F28-918C-98C162C13A20",  // "Todo List Application"
        "9D0CB667-C4B8-4B2C-BCA0-38E4D178DB2C",  // "Product Delivery Pod"
        "51ED131D-57D5-4F39-996F-63D212029723",  // "Change agents avatars"
        "08E84C31-0969-4A51-BCCE-B618B122703D",  // "Teku", a direct conversation
    };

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
