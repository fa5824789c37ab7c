#include "core/models/channel_membership_event.h"

#include <algorithm>

#include "core/models/model_json.h"
#include "core/platform/text/ascii.h"
#include "core/platform/text/text.h"

namespace velnor {
namespace {

// The markers, phrases and separators the parser looks for are ASCII, and no other character
// folds onto their letters, so folding ASCII letters finds them exactly as a full Unicode
// case-insensitive search would, while keeping byte positions in the original text.
using text::asciiLowercased;

// Names compare and search ignoring letter case only: each code point folds on its own (no
// expansion such as "ß" to "ss"), without locale.
std::string nameFolded(std::string_view text) {
    return text::simpleCaseFolded(text);
}

// Byte length of the white space or line break that starts (or, with `atEnd`, ends) `text`; 0
// when there is none. Covers Unicode White_Space.
std::size_t whitespaceLength(std::string_view text, bool atEnd) {
    if (text.empty())
        return 0;
    const auto at = [&](std::size_t n) -> std::string_view {
        if (text.size() < n)
            return {};
        return atEnd ? text.substr(text.size() - n) : text.substr(0, n);
    };
    const char c = atEnd ? text.back() : text.front();
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return 1;
    static constexpr std::string_view kTwoByte[] = {"\xC2\x85", "\xC2\xA0"};
    for (auto s : kTwoByte)
        if (at(2) == s)
            return 2;
    static constexpr std::string_view kThreeByte[] = {
        "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
        "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
        "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (auto s : kThreeByte)
        if (at(3) == s)
            return 3;
    return 0;
}

std::string_view trimmed(std::string_view text) {
    while (auto n = whitespaceLength(text, false))
        text.remove_prefix(n);
    while (auto n = whitespaceLength(text, true))
        text.remove_suffix(n);
    return text;
}

// Every ", and " and then every " and " (any letter case) becomes ",".
std::string joinSeparatorsToCommas(std::string_view text) {
    std::string out(text);
    for (std::string_view separator : {std::string_view(", and "), std::string_view(" and ")}) {
        std::string next;
        const std::string haystack = asciiLowercased(out);
        std::size_t from = 0;
        for (auto at = haystack.find(separator); at != std::string::npos;
             at = haystack.find(separator, from)) {
            next.append(out, from, at - from);
            next += ',';
            from = at + separator.size();
        }
        next.append(out, from);
        out = std::move(next);
    }
    return out;
}

WorkspaceMember newMember(std::string name, bool isAgent) {
    return WorkspaceMember{Uuid::random(),
                           std::move(name),
                           isAgent ? "Agent" : "",
                           WorkspaceMember::AvatarStyle::neutral,
                           WorkspaceMember::Presence::online,
                           isAgent,
                           std::nullopt};
}

std::string nameList(const std::vector<WorkspaceMember>& members) {
    std::string out;
    const std::size_t count = members.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (count == 2)
                out += " and ";
            else if (i == count - 1)
                out += ", and ";
            else
                out += ", ";
        }
        out += members[i].name;
    }
    return out;
}

}  // namespace

std::string_view ChannelMembershipEvent::channelPhrase(Action action) {
    return action == Action::added ? "to the channel" : "from the channel";
}

std::string ChannelMembershipEvent::text() const {
    std::string out = actor.name;
    out += ' ';
    out += enumName(action);
    out += ' ';
    out += nameList(agents);
    out += ' ';
    out += channelPhrase(action);
    return out;
}

std::optional<ChannelMembershipEvent> ChannelMembershipEvent::inferred(
    std::string_view text, const std::vector<WorkspaceMember>& knownMembers) {
    const std::string foldedText = asciiLowercased(text);

    // 1. The marker: " added " anywhere wins over " removed ".
    Action action = Action::added;
    std::size_t markerAt = foldedText.find(" added ");
    std::size_t markerLength = 7;
    if (markerAt == std::string::npos) {
        action = Action::removed;
        markerAt = foldedText.find(" removed ");
        markerLength = 9;
        if (markerAt == std::string::npos)
            return std::nullopt;
    }

    // 2-3. Actor before the marker, the rest after it.
    const std::string_view actorName = trimmed(text.substr(0, markerAt));
    const std::string_view rest = trimmed(text.substr(markerAt + markerLength));

    // 4. The last " <channel phrase>" in the rest ends the agents text.
    std::string phrase(1, ' ');
    phrase += channelPhrase(action);
    const auto phraseAt = asciiLowercased(rest).rfind(phrase);
    if (phraseAt == std::string::npos)
        return std::nullopt;
    const std::string_view agentsText = trimmed(rest.substr(0, phraseAt));

    // 5.
    if (actorName.empty() || agentsText.empty())
        return std::nullopt;

    // 6. The actor: the first known member of that name, else a new person.
    const std::string foldedActor = nameFolded(actorName);
    WorkspaceMember actor;
    const auto known =
        std::find_if(knownMembers.begin(), knownMembers.end(),
                     [&](const WorkspaceMember& m) { return nameFolded(m.name) == foldedActor; });
    actor = known != knownMembers.end() ? *known : newMember(std::string(actorName), false);

    // 7. Known agents, each by the first occurrence of its name anywhere in the agents text (a
    // plain substring search), ordered by where they start; equal starts keep the known order and
    // the first occurrence of an identity wins.
    const std::string foldedAgents = nameFolded(agentsText);
    std::vector<std::pair<std::size_t, const WorkspaceMember*>> found;
    for (const auto& member : knownMembers) {
        if (!member.isAgent || member.name.empty())
            continue;
        const auto at = foldedAgents.find(nameFolded(member.name));
        if (at != std::string::npos)
            found.emplace_back(at, &member);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<WorkspaceMember> agents;
    for (const auto& entry : found) {
        const WorkspaceMember& member = *entry.second;
        const bool seen = std::any_of(agents.begin(), agents.end(),
                                      [&](const WorkspaceMember& m) { return m.id == member.id; });
        if (!seen)
            agents.push_back(member);
    }
    if (!agents.empty())
        return ChannelMembershipEvent{action, std::move(actor), std::move(agents)};

    // 8. No known agent: every listed name becomes a new agent.
    const std::string commaSeparated = joinSeparatorsToCommas(agentsText);
    std::string_view remaining = commaSeparated;
    while (true) {
        const auto comma = remaining.find(',');
        const std::string_view piece = trimmed(remaining.substr(0, comma));
        if (!piece.empty())
            agents.push_back(newMember(std::string(piece), true));
        if (comma == std::string_view::npos)
            break;
        remaining.remove_prefix(comma + 1);
    }
    if (agents.empty())
        return std::nullopt;
    return ChannelMembershipEvent{action, std::move(actor), std::move(agents)};
}

std::size_t ChannelMembershipEvent::hashValue() const {
    Hasher h;
    h.combine(action).combine(actor).combine(agents);
    return h.value();
}

namespace {

template <typename Sink>
void encodeFields(Sink& s, const ChannelMembershipEvent& m) {
    s.field("action", m.action);
    s.field("actor", m.actor);
    s.field("agents", m.agents);
}

template <typename Fields>
void decodeFields(Fields& f, ChannelMembershipEvent& m) {
    f.required("action", m.action);
    f.required("actor", m.actor);
    f.required("agents", m.agents);
}

constexpr auto kDecode = [](auto& fields, auto& record) { decodeFields(fields, record); };

}  // namespace

void to_json(Json& j, const ChannelMembershipEvent& value) {
    model_json::DomSink sink(j);
    encodeFields(sink, value);
}

void from_json(const Json& j, ChannelMembershipEvent& value) {
    model_json::readObject(j, "membership event", value, kDecode);
}

void writeJson(JsonWriter& w, const ChannelMembershipEvent& value) {
    model_json::writeObject(w, value, [](auto& sink, const auto& v) { encodeFields(sink, v); });
}

void decodeJsonValue(const JsonValue& j, ChannelMembershipEvent& value) {
    model_json::readObject(j, "membership event", value, kDecode);
}

void readJson(JsonStreamValue& j, ChannelMembershipEvent& value) {
    model_json::readObject(j, "membership event", value, kDecode);
}

}  // namespace velnor
