#pragma once

// The composer's text logic behind mention and slash suggestions: the trigger the caret stands
// in, rewriting the text around a chosen suggestion, scoring what was typed against a candidate,
// the coordinator offered first under the product's name, and the members offered for a
// mention. Pure functions over plain values; positions count user-perceived characters.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/message_mention.h"
#include "core/models/workspace_member.h"

namespace velnor::composer_triggers {

struct Trigger {
    enum class Kind { mention, slash };
    Kind kind = Kind::mention;
    std::string query;  // between the symbol and the caret; no whitespace, at most 39 characters
    std::size_t symbolOffset = 0;

    bool operator==(const Trigger&) const = default;
};

// The "@" or "/" trigger the caret stands in: the nearest symbol among the 40 characters before
// the caret with no whitespace between it and the caret, at the start of the text or right after
// whitespace.
std::optional<Trigger> activeTrigger(std::string_view text, long caretOffset);

// The text with the symbol and the query (from `symbolOffset` up to `caretOffset`) replaced;
// unchanged when the offsets do not describe a range of the text.
std::string replacingTrigger(std::string_view text, long symbolOffset, long caretOffset,
                             std::string_view replacement);

// 0 for an empty query; 100 when the candidate begins with it, 80 when one of its words does, 40
// when its characters occur in order; none otherwise. Case-insensitive.
std::optional<int> score(std::string_view candidate, std::string_view query);
std::optional<int> best(const std::vector<std::string>& candidates, std::string_view query);

inline constexpr std::string_view kCoordinatorMentionName = "Velnor";
inline constexpr std::string_view kCoordinatorMentionRole = "Main workspace agent";
// The coordinator's member identifier, the chief of staff's stable one.
inline constexpr std::string_view kCoordinatorMemberID = "5D986E19-748B-46FC-A1CE-0C98BEF68AC9";

// The coordinator agent (by identity) first, named for the product; the members unchanged when
// the roster has none.
std::vector<WorkspaceMember> projectedRoster(const std::vector<WorkspaceMember>& members);
std::vector<WorkspaceMember> projectedRoster(const std::vector<WorkspaceMember>& members,
                                             const Uuid& coordinatorID);

// At most `limit` members for a mention query: in roster order for an empty query, else by
// score over name and role, highest first, equal scores in roster order.
std::vector<WorkspaceMember> mentionCandidates(const std::vector<WorkspaceMember>& members,
                                               std::string_view query, std::size_t limit);

// Where the mention chips stand in the draft, as [start, end) in UTF-16 units (the positions of
// the composer's editor): each token of `mentions` that stands as a whole word, the longer first.
struct ChipRange {
    int start = 0;
    int end = 0;
    bool operator==(const ChipRange&) const = default;
};
std::vector<ChipRange> mentionChipRanges(std::string_view text,
                                         const std::vector<MessageMention>& mentions);

}  // namespace velnor::composer_triggers
