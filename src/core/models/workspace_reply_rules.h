#pragma once

// The pure rules of sending a message and answering it: what a send may carry, which mentions a
// message keeps, who answers, which way the answer takes, and the simulated answer's text. No
// store, no threads, no exceptions.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/message_mention.h"
#include "core/models/workspace_attachment.h"
#include "core/models/workspace_channel.h"
#include "core/models/workspace_member.h"
#include "core/models/workspace_message.h"

namespace velnor::reply_rules {

// What the device record accepts; a send that would break one is refused where it enters.
inline constexpr std::size_t kMaxMessageCharacters = 100'000;
inline constexpr std::size_t kMaxMessageAttachments = 100;
inline constexpr std::size_t kMaxSavedMessages = 10'000;

// Why a send is refused, with the sentence the composer shows; none: the send may go. A send
// needs room among the saved messages for itself and its answer.
std::optional<std::string> refusalForSend(std::string_view trimmedText, std::size_t attachmentCount,
                                          std::size_t savedMessageCount);

// What an agent's answer says when it was longer than a message holds and keeps its first part:
// the composer's limit, in its words.
std::string answerCutAtLimitNotice();

// How far a cut backs up to end where a character ends: a little past the 30 marks in a row
// that stream-safe text allows, so the characters of real text are not cut in two.
inline constexpr std::size_t kAnswerCutLookBack = 32;

// The bytes of an agent's answer a message keeps: all of it up to `limit` code points; past
// them, the first `limit` at most, ending where a character ends when one ends that near. Code
// points bound what is kept, in bytes too, however many marks a character carries.
std::size_t keptAnswerLength(std::string_view answer, std::size_t limit = kMaxMessageCharacters);

// The mentions whose "@name" token stands in the text (case-sensitive), in their order; none when
// no mention does.
std::optional<std::vector<MessageMention>> retainedMentions(
    std::string_view trimmedText, const std::vector<MessageMention>& mentions);

// The ship-it command, and only it: "ship it" on its own, in any letter case, optionally ending in
// "!" or ".", with white space around it.
bool isShipItCommand(std::string_view text);
// The fixture demo of a formatted answer: the text mentions "markdown" or "structured".
bool asksForStructuredDemo(std::string_view text);

// Who answers a message in a channel: an agent the message mentions, else the workspace's
// coordinator (recognised by its identifier, whatever its current name), else the first agent.
// A direct conversation with an installed agent is answered only through that installation,
// which no member stands for here: nobody.
std::optional<WorkspaceMember> responder(const WorkspaceChannel* channel,
                                         const std::vector<WorkspaceMember>& members,
                                         const std::optional<std::vector<MessageMention>>& mentions,
                                         const Uuid& coordinatorID);

// The way a message is answered.
struct ReplyPlan {
    enum class Kind {
        shipIt,       // the ship-it surface opens; no reply
        ignored,      // the ship-it command where it cannot open: nothing at all
        unavailable,  // no way to answer: the runtime state says why
        skill,        // the chosen skill, then the model provider if the skill declines
        provider,     // the model provider
        simulated,    // the canned answer
    };
    Kind kind = Kind::unavailable;
    bool structured = false;  // simulated only
    bool operator==(const ReplyPlan&) const = default;
};

struct ReplyPlanInputs {
    std::string_view text;
    bool hasResponder = true;
    bool hasSkill = false;
    bool hasModelProvider = false;
    bool stubRepliesEnabled = false;
    bool allowsSimulatedOutput = false;
    bool shipItAvailable = false;
};

ReplyPlan planReply(const ReplyPlanInputs& inputs);

// The canned answer of the simulated reply (plain, or the formatted sample).
WorkspaceMessage cannedReply(const Uuid& channelID, const WorkspaceMember& author, bool structured,
                             Timestamp now);

}  // namespace velnor::reply_rules
