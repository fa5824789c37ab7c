/*
 * Decides whether a message may be sent, which of its mentions stay, which agent answers and by
 * which route, and builds the simulated answer. Nothing is kept between calls: results follow from
 * the arguments alone, save for the random identifier of a canned reply. `planReply` runs the two
 * text tests itself and takes the presence of a responder as a plain flag, so `responder` has to
 * be asked before it. The `structured` flag of a simulated plan has the same meaning as the one
 * `cannedReply` takes.
 */
#include "core/models/workspace_reply_rules.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/platform/text/text.h"

namespace velnor::reply_rules {

namespace {

std::string grouped(std::size_t n) {
    auto digits = std::to_string(n);
    // Works from the right, so an inserted comma never shifts a position still to be visited:
    // "100000" has six digits, `i` starts at 3 and gives "100,000", then reaches 0 and stops. The
    // index is signed because one or two digits start it below zero, where nothing is inserted.
    for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

constexpr std::string_view kStructuredSample =
    "# Structured Markdown Message\n"
    "## Summary\n"
    "Here's a clean, structured markdown example you can reuse in this channel.\n"
    "## Key Points\n"
    "- **Context:** Channel note or update\n"
    "- **Owner:** Velnor\n"
    "- **Status:** Ready\n"
    "- **Next step:** Share, edit, or turn into a task if needed\n"
    "## Action Items\n"
    "1. Confirm the content is correct\n"
    "2. Add any missing links or assets\n"
    "3. Assign an owner if this needs execution";

constexpr std::string_view kPlainReply =
    "On it. I'll pull the latest context from this channel, draft a first pass, and report back "
    "here with the result and anything that needs your call.";

}  // namespace

// The checks run in the order text, attachments, saved messages, and the first limit broken
// supplies the sentence.
std::optional<std::string> refusalForSend(std::string_view trimmedText, std::size_t attachmentCount,
                                          std::size_t savedMessageCount) {
    // Characters are counted as code points, as an answer's cut counts them: a letter with
    // marks counts each mark, so no one character of millions of marks passes. Bytes bound
    // code points from above: only long texts are counted.
    if (trimmedText.size() > kMaxMessageCharacters) {
        // A text can be over the limit in bytes and still pass: 60,000 letters of two bytes each
        // are 120,000 bytes but 60,000 code points.
        const auto characters = text::codePointCount(trimmedText);
        if (characters > kMaxMessageCharacters)
            return fmt::format("Messages can be at most {} characters; this one has {}.",
                               grouped(kMaxMessageCharacters), grouped(characters));
    }
    // The limit itself is allowed: 100 attachments pass, 101 are refused.
    if (attachmentCount > kMaxMessageAttachments)
        return fmt::format("A message can carry at most {} attachments.", kMaxMessageAttachments);
    // Room for the message and the one answer it may get, so an answer never breaks the save.
    if (savedMessageCount + 2 > kMaxSavedMessages)
        return fmt::format(
            "This workspace holds the {} messages it can keep on this device; no more can be sent "
            "here.",
            grouped(kMaxSavedMessages));
    // Reached with at most 9,998 saved messages, as 9,998 + 2 just meets the limit of 10,000;
    // 9,999 is refused.
    return std::nullopt;
}

std::string answerCutAtLimitNotice() {
    return fmt::format(
        "Messages can be at most {} characters; this answer was longer, and the rest of it was "
        "left out.",
        grouped(kMaxMessageCharacters));
}

std::size_t keptAnswerLength(std::string_view answer, std::size_t limit) {
    return text::boundedPrefixLength(answer, limit, kAnswerCutLookBack);
}

std::optional<std::vector<MessageMention>> retainedMentions(
    std::string_view trimmedText, const std::vector<MessageMention>& mentions) {
    std::vector<MessageMention> kept;
    for (const auto& mention : mentions)
        if (trimmedText.find(mention.token()) != std::string_view::npos)
            kept.push_back(mention);
    // A returned list therefore holds at least one mention.
    if (kept.empty())
        return std::nullopt;
    return kept;
}

bool isShipItCommand(std::string_view value) {
    // Only the command itself: "we should not ship it yet" is a message to answer, not a command.
    auto command = text::lowercased(text::trimmed(value));
    // One closing mark at most is dropped: "Ship it!" becomes "ship it", while "ship it!!" keeps a
    // mark and does not match. The empty test comes first because `back()` needs a character.
    if (!command.empty() && (command.back() == '!' || command.back() == '.'))
        command.pop_back();
    return command == "ship it";
}

bool asksForStructuredDemo(std::string_view value) {
    const auto lower = text::lowercased(value);
    return lower.find("markdown") != std::string::npos ||
           lower.find("structured") != std::string::npos;
}

std::optional<WorkspaceMember> responder(const WorkspaceChannel* channel,
                                         const std::vector<WorkspaceMember>& members,
                                         const std::optional<std::vector<MessageMention>>& mentions,
                                         const Uuid& coordinatorID) {
    // A null channel skips this rule and goes on to the mentions.
    if (channel && channel->kind == WorkspaceChannel::Kind::directMessage && channel->identity &&
        channel->identity->agentInstallationID)
        return std::nullopt;
    // The order of the mentions decides, not that of the members: with two agents mentioned, the
    // earlier mention wins. Mentions of people, or of identifiers not among the members, are
    // passed over.
    if (mentions)
        for (const auto& mention : *mentions)
            for (const auto& member : members)
                if (member.isAgent && member.id == mention.memberID)
                    return member;
    const auto isAgent = [](const WorkspaceMember& m) { return m.isAgent; };
    // The agent test is repeated here, so a person who carries the coordinator's identifier is not
    // chosen.
    const auto coordinator = std::ranges::find_if(
        members, [&](const WorkspaceMember& m) { return m.isAgent && m.id == coordinatorID; });
    if (coordinator != members.end())
        return *coordinator;
    const auto first = std::ranges::find_if(members, isAgent);
    if (first != members.end())
        return *first;
    return std::nullopt;
}

ReplyPlan planReply(const ReplyPlanInputs& in) {
    using K = ReplyPlan::Kind;
    // Tested before the responder, so the command works in a channel where no agent can answer.
    if (isShipItCommand(in.text))
        return {in.shipItAvailable || in.allowsSimulatedOutput ? K::shipIt : K::ignored, false};
    if (!in.hasResponder)
        return {K::unavailable, false};
    // A configured provider settles the matter here; the two simulation flags are not looked at.
    if (in.hasModelProvider)
        return {in.hasSkill ? K::skill : K::provider, false};
    // Without a model provider a chosen skill cannot run: the message is answered as any other.
    // The formatted demo is a canned answer, so it never stands in for a configured provider.
    if (in.stubRepliesEnabled && in.allowsSimulatedOutput)
        return {K::simulated, asksForStructuredDemo(in.text)};
    return {K::unavailable, false};
}

WorkspaceMessage cannedReply(const Uuid& channelID, const WorkspaceMember& author, bool structured,
                             Timestamp now) {
    // Fields not set below keep the defaults of `WorkspaceMessage`; the plain answer leaves
    // `isStructured` and `reactions` that way.
    WorkspaceMessage m;
    m.id = Uuid::random();
    m.channelID = channelID;
    m.author = author;
    m.timestamp = now;
    m.kind = WorkspaceMessage::Kind::message;
    if (structured) {
        m.text = std::string(kStructuredSample);
        m.workedDuration = "Worked for 51 seconds";
        m.isStructured = true;
        m.reactions = std::vector<MessageReaction>{{"\xF0\x9F\x98\x80", "Teku, You"}};
    } else {
        m.text = std::string(kPlainReply);
        m.workedDuration = "Worked for 1 min";
    }
    return m;
}

}  // namespace velnor::reply_rules
