#pragma once

// Turns a template into the records of a new space: one channel per node of its tree, an
// identity record for each, and one message per scripted row, stamped at its scripted time in a
// fixed time zone. Reads only its arguments and the roster and cast tables; nothing is installed.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/workspace_channel.h"
#include "core/models/workspace_message.h"
#include "core/models/workspace_space.h"
#include "core/services/templates/onboarding_template.h"

namespace velnor {

struct MaterializedTemplateWorkspace {
    WorkspaceSpace space;
    std::vector<WorkspaceChannel> channels;  // flattened order
    std::map<Uuid, std::vector<WorkspaceMessage>>
        messagesByChannel;  // every channel, rows in order
    std::unordered_map<std::string, Uuid> channelIDsByTemplateID;
};

class TemplateWorkspaceCloner {
  public:
    TemplateWorkspaceCloner() = delete;

    // Scripted times are read on this zone's wall clock, wherever the device is.
    static constexpr std::string_view scriptZoneID = "America/Los_Angeles";

    static MaterializedTemplateWorkspace materialize(const OnboardingTemplate& templ,
                                                     std::string spaceName,
                                                     Timestamp referenceDate);
    // The row's day and clock time as an instant; nothing without a day offset or when the day
    // cannot be formed.
    static std::optional<Timestamp> scriptedTimestamp(const OnboardingChatRow& row,
                                                      Timestamp referenceDate);
    static WorkspaceChannel::IdentityRecord identityRecord(const OnboardingChannel& channel,
                                                           Timestamp verifiedAt);

    // "H:MM" read leniently: hour 9 and minute 0 unless there are exactly two non-empty pieces
    // around ":" that are whole numbers in range.
    struct ClockComponents {
        int hour = 9;
        int minute = 0;
        bool operator==(const ClockComponents&) const = default;
    };
    static ClockComponents clockComponents(const std::optional<std::string>& text);

    // The Markdown the conversation shows for structured rows.
    static std::string markdown(const OnboardingStructuredBody& body);
    static std::string markdown(const OnboardingTableBlock& table);
    static std::string markdown(const OnboardingSourceCard& card);
};

}  // namespace velnor
