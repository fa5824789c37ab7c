/*
 * Clones a template into fresh records by flattening its channel tree to two levels and walking
 * that list once. For each node materialize() makes a random channel id, looks up the parent's id,
 * turns the rows into messages and then adds the channel with its last activity. Parents must come
 * before their children in the list, because the id map is filled during the same walk. One member
 * cache is shared by all channels, so an author resolved in one is reused in the next.
 */
#include "core/services/templates/template_workspace_cloner.h"

#include <algorithm>
#include <charconv>

#include "core/agents/agent_org_catalog.h"
#include "core/models/stable_identifiers.h"
#include "core/platform/text/zoned_wall_time.h"
#include "core/services/templates/human_cast_catalog.h"
#include "core/services/templates/script_rows.h"

namespace velnor {

namespace {

// Borrows the channel from the template, which must outlive the list; the parent id is empty for a
// top-level channel.
struct FlattenedChannel {
    const OnboardingChannel* channel;
    std::optional<std::string> topLevelParentTemplateID;
};

// Everything below a top-level channel gets that channel as its parent, so a grandchild becomes a
// direct child. The top channel is pushed first, because at() in materialize() throws for a parent
// not yet in the map.
std::vector<FlattenedChannel> flatten(const std::vector<OnboardingChannel>& channels) {
    std::vector<FlattenedChannel> out;
    for (const auto& top : channels) {
        out.push_back({&top, std::nullopt});
        for (const auto& child : top.children)
            for (const auto* node : child.flattened())
                out.push_back({node, top.id});
    }
    return out;
}

// Built on first use and kept for the life of the program, so the zone is set up once rather than
// for each row.
const ZonedWallTime& scriptClock() {
    static const ZonedWallTime clock(TemplateWorkspaceCloner::scriptZoneID);
    return clock;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

std::string metaLine(const OnboardingSourceCardMeta& meta) {
    return "- **" + meta.label + ":** " + meta.value;
}

using MemberCache = std::unordered_map<std::string, WorkspaceMember>;

// Looks the name up in the cache before the roster or cast. The key is the name alone, so the
// first resolved row for a name decides the role and avatar that later rows show. Gives nothing
// for a row without an author or an agent the roster does not know.
std::optional<WorkspaceMember> resolveAuthor(const OnboardingChatRow& row, MemberCache& cache) {
    if (!row.author)
        return std::nullopt;
    const std::string& name = std::visit(
        [](const auto& author) -> const std::string& { return author.name; }, *row.author);
    if (const auto it = cache.find(name); it != cache.end())
        return it->second;
    WorkspaceMember member;
    if (const auto* agent = std::get_if<OnboardingChatRow::AgentAuthor>(&*row.author)) {
        const auto* rosterAgent = AgentOrgCatalog::resolveAgent(agent->name);
        if (!rosterAgent)
            return std::nullopt;  // not cached: a later row asks the roster again
        member = AgentOrgCatalog::workspaceMember(*rosterAgent);
    } else {
        const auto& human = std::get<OnboardingChatRow::HumanAuthor>(*row.author);
        if (const auto* cast = HumanCastCatalog::member(human.name)) {
            member = HumanCastCatalog::workspaceMember(*cast);
        } else {
            // A human outside the cast is built from the row itself; the id comes from the name
            // only, so a different role or avatar does not change it.
            member = WorkspaceMember{stableMemberID("template-human-" + human.name),
                                     human.name,
                                     human.role.value_or(std::string(Script::fallbackRole)),
                                     human.avatar,
                                     WorkspaceMember::Presence::online,
                                     false,
                                     std::nullopt};
        }
    }
    cache.emplace(name, member);
    return member;
}

// Makes one message from one row, with the variant held in row.content deciding kind and text.
// Author, worked-for label and reactions are filled in only for text, structured bodies and
// tables; the other kinds leave them unset.
WorkspaceMessage message(const OnboardingChatRow& row, const Uuid& channelID, Timestamp timestamp,
                         MemberCache& cache) {
    WorkspaceMessage m;
    m.id = Uuid::random();
    m.channelID = channelID;
    m.timestamp = timestamp;
    m.isSeeded = false;
    const auto withAuthorAndReactions = [&] {
        m.author = resolveAuthor(row, cache);
        m.workedDuration = row.workedFor;
        if (!row.reactions.empty()) {
            std::vector<MessageReaction> reactions;
            for (const auto& r : row.reactions)
                reactions.push_back({r.emoji, r.names});
            m.reactions = std::move(reactions);
        }
    };
    std::visit(
        [&](const auto& content) {
            using C = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<C, OnboardingChatRow::Text>) {
                withAuthorAndReactions();
                m.text = content.text;
                m.kind = WorkspaceMessage::Kind::message;
            } else if constexpr (std::is_same_v<C, OnboardingStructuredBody> ||
                                 std::is_same_v<C, OnboardingTableBlock>) {
                withAuthorAndReactions();
                m.text = TemplateWorkspaceCloner::markdown(content);
                m.kind = WorkspaceMessage::Kind::message;
                m.isStructured = true;
            } else if constexpr (std::is_same_v<C, OnboardingChatRow::Event>) {
                m.text = content.text;
                m.kind = WorkspaceMessage::Kind::system;
            } else if constexpr (std::is_same_v<C, OnboardingChatRow::TaskChip>) {
                // State "done" and title "Draft brief" give "Task · done: Draft brief"; without a
                // state it is "Task: Draft brief".
                m.text = "Task";
                if (content.state)
                    m.text += " · " + *content.state;
                m.text += ": " + content.title;
                m.kind = WorkspaceMessage::Kind::system;
            } else if constexpr (std::is_same_v<C, OnboardingSourceCard>) {
                m.text = TemplateWorkspaceCloner::markdown(content);
                m.kind = WorkspaceMessage::Kind::message;
                m.isStructured = true;
            } else {
                m.text = content.explanation;
                m.kind = WorkspaceMessage::Kind::authorization;
                m.authorization = content;
            }
        },
        row.content);
    return m;
}

std::string displayName(const OnboardingChannel& channel) {
    std::string name = channel.chatTitle.value_or(channel.name);
    // Drops one trailing "...", so "Launch plan..." becomes "Launch plan"; the single ellipsis
    // character is left alone.
    if (name.ends_with("..."))
        name.resize(name.size() - 3);
    return name;
}

}  // namespace

MaterializedTemplateWorkspace TemplateWorkspaceCloner::materialize(const OnboardingTemplate& templ,
                                                                   std::string spaceName,
                                                                   Timestamp referenceDate) {
    MaterializedTemplateWorkspace out;
    out.space = WorkspaceSpace{Uuid::random(), std::move(spaceName), templ.id, referenceDate};
    MemberCache cache;
    // At least one human is counted: 0 humans and 3 agents give 4. The outer maximum keeps the
    // result at 1 or more if the agent count is negative.
    const std::int64_t memberCount =
        std::max<std::int64_t>(1, std::max<std::int64_t>(templ.humanCount, 1) + templ.agentCount);
    const auto flat = flatten(templ.channels);
    out.channels.reserve(flat.size());
    for (std::size_t i = 0; i < flat.size(); ++i) {
        const auto& node = *flat[i].channel;
        const Uuid channelID = Uuid::random();
        out.channelIDsByTemplateID[node.id] = channelID;
        std::optional<Uuid> parentID;
        if (flat[i].topLevelParentTemplateID)
            parentID = out.channelIDsByTemplateID.at(*flat[i].topLevelParentTemplateID);
        // Channels step back 7 minutes each from one hour before the reference: i = 2 gives 3600 +
        // 840 = 4440 seconds earlier.
        const Timestamp base =
            referenceDate + std::chrono::seconds(-3600 - 420 * static_cast<std::int64_t>(i));
        std::vector<WorkspaceMessage> messages;
        messages.reserve(node.rows.size());
        for (std::size_t k = 0; k < node.rows.size(); ++k) {
            const auto& row = node.rows[k];
            // A row without a usable scripted time is placed by its position, 3 minutes per row,
            // so k = 2 lands 360 seconds after base.
            const Timestamp time = scriptedTimestamp(row, referenceDate)
                                       .value_or(base + std::chrono::seconds(180 * k));
            messages.push_back(message(row, channelID, time, cache));
        }
        // Taken from the last row by position, and read here because the messages are moved away
        // below.
        const Timestamp lastActivity = messages.empty() ? base : messages.back().timestamp;
        out.channels.emplace_back(channelID, displayName(node), WorkspaceChannel::Kind::channel,
                                  base - std::chrono::seconds(86400), lastActivity, 0, memberCount,
                                  false, std::nullopt, std::nullopt, parentID, out.space.id,
                                  identityRecord(node, referenceDate));
        out.messagesByChannel[channelID] = std::move(messages);
    }
    return out;
}

// The offset counts days back, so 2 means two days before the reference day in the script zone. A
// missing or unreadable clock time becomes 9:00 through clockComponents().
std::optional<Timestamp> TemplateWorkspaceCloner::scriptedTimestamp(const OnboardingChatRow& row,
                                                                    Timestamp referenceDate) {
    if (!row.dayOffset)
        return std::nullopt;
    // Adding the negated offset: an offset of the most negative value has no negation.
    if (*row.dayOffset == std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    const auto& clock = scriptClock();
    const auto day = clock.startOfDay(referenceDate, -*row.dayOffset);
    if (!day)
        return std::nullopt;
    const auto [hour, minute] = clockComponents(row.clockTime);
    return clock.at(*day, hour, minute);
}

WorkspaceChannel::IdentityRecord TemplateWorkspaceCloner::identityRecord(
    const OnboardingChannel& channel, Timestamp verifiedAt) {
    WorkspaceChannel::IdentityRecord record;
    if (channel.kind != OnboardingChannel::Kind::group)
        record.systemKindRawValue = "channel";
    record.sourceRawValue = "templateClone";
    record.verifiedAt = verifiedAt;
    return record;
}

// Splits on ":" and wants two whole numbers, so "14:05" gives 14 and 5, while "9" and "25:00" give
// the default 9:00.
TemplateWorkspaceCloner::ClockComponents TemplateWorkspaceCloner::clockComponents(
    const std::optional<std::string>& text) {
    if (!text)
        return {};
    std::vector<std::string_view> pieces;
    std::string_view rest = *text;
    while (true) {
        const auto colon = rest.find(':');
        const auto piece = rest.substr(0, colon);
        // Empty pieces are dropped before counting, so ":9:30" still reads as 9:30. It also means
        // that reading *begin below always finds a character.
        if (!piece.empty())
            pieces.push_back(piece);
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    if (pieces.size() != 2)
        return {};
    int parsed[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const auto piece = pieces[static_cast<std::size_t>(i)];
        const char* begin = piece.data();
        const char* end = begin + piece.size();
        if (*begin == '+')  // a sign is not part of a whole decimal number here
            return {};
        const auto [ptr, ec] = std::from_chars(begin, end, parsed[i]);
        if (ec != std::errc() || ptr != end)
            return {};
    }
    if (parsed[0] < 0 || parsed[0] > 23 || parsed[1] < 0 || parsed[1] > 59)
        return {};
    return {parsed[0], parsed[1]};
}

// Lead, bullets, links and footnote become blocks parted by a blank line; a missing part adds no
// block, so it leaves no gap behind.
std::string TemplateWorkspaceCloner::markdown(const OnboardingStructuredBody& body) {
    std::vector<std::string> blocks;
    if (body.lead)
        blocks.push_back(*body.lead);
    if (!body.lines.empty()) {
        std::vector<std::string> lines;
        for (const auto& line : body.lines)
            lines.push_back("- " + line);
        blocks.push_back(joined(lines, "\n"));
    }
    if (!body.links.empty()) {
        std::vector<std::string> links;
        for (const auto& link : body.links)
            links.push_back("- " + link.label + " · **" + link.value + "**");
        blocks.push_back(joined(links, "\n"));
    }
    if (body.footnote)
        blocks.push_back(*body.footnote);
    return joined(blocks, "\n\n");
}

// Row 0 is left out, and a row needs a label and at least one value. Cells "Ada", "Lead" and
// "Paris" give a bullet with "Ada:" in bold followed by "Lead · Paris".
std::string TemplateWorkspaceCloner::markdown(const OnboardingTableBlock& table) {
    std::vector<std::string> lines{"## " + table.heading};
    for (std::size_t r = 1; r < table.rows.size(); ++r) {
        const auto& cells = table.rows[r];
        if (cells.size() < 2)
            continue;
        std::vector<std::string> rest(cells.begin() + 1, cells.end());
        lines.push_back("- **" + cells[0] + ":** " + joined(rest, " · "));
    }
    return joined(lines, "\n");
}

// Kicker, title and body are always written, even when empty; provenance, header lines, meta lines
// and tag appear only when present. Provenance and header lines stand above the body, meta lines
// and tag below it.
std::string TemplateWorkspaceCloner::markdown(const OnboardingSourceCard& card) {
    std::vector<std::string> blocks;
    blocks.push_back("**" + card.kicker + (card.timestamp ? " · " + *card.timestamp : "") + "**");
    blocks.push_back("## " + card.title);
    if (card.provenance)
        blocks.push_back("_" + *card.provenance + "_");
    for (const auto& line : card.headerLines)
        blocks.push_back(metaLine(line));
    blocks.push_back(card.body);
    for (const auto& line : card.meta)
        blocks.push_back(metaLine(line));
    if (card.tag)
        blocks.push_back("`" + *card.tag + "`");
    return joined(blocks, "\n\n");
}

}  // namespace velnor
