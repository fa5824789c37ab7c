#pragma once

// The coordinator's display name as the workspace's chief of staff: a stable id, a renamable
// name, and up to three earlier names kept as expiring aliases so old mentions still reach it.
// Members, mentions and messages are read through their `id`/`name`/`isAgent`, `memberID`/`name`
// and `author` fields, so the record works with the workspace's own records.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/agents/agent_kind.h"
#include "core/agents/chief_of_staff_persona.h"
#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

class ChiefOfStaffIdentity {
  public:
    static constexpr std::chrono::seconds defaultAliasGraceWindow{7'776'000};  // 90 days
    static constexpr std::size_t maximumAliases = 3;
    static constexpr std::size_t maximumDisplayNameLength = 64;  // user-perceived characters
    static constexpr std::string_view defaultDisplayName = ChiefOfStaffPersona::defaultName;
    static constexpr std::string_view environmentKey = ChiefOfStaffPersona::environmentKey;
    static Uuid stableID() { return seedID(AgentKind::velnor); }

    struct Alias {
        std::string normalizedName;
        std::string displaySnapshot;
        std::optional<Timestamp> expiresAt;  // none: never expires

        Alias(std::string normalized, std::string snapshot, std::optional<Timestamp> expires)
            : normalizedName(std::move(normalized)),
              displaySnapshot(std::move(snapshot)),
              expiresAt(expires) {}
        // An alias for a retired name, active for the grace window from `at`.
        static Alias retiring(std::string_view name, Timestamp at,
                              std::optional<std::chrono::seconds> graceWindow);
        bool isActive(Timestamp at) const { return !expiresAt || *expiresAt > at; }
        bool operator==(const Alias&) const = default;
    };

    enum class RenameRefusalKind {
        collidesWithAgent,
        blankName,
        tooLong,
        invalidCharacters,
        unchanged
    };
    struct RenameRefusal {
        RenameRefusalKind kind;
        std::string collidingAgent;  // display name of the role agent, for collidesWithAgent
        bool operator==(const RenameRefusal&) const = default;
    };

    enum class MentionMatchKind { alias, stableID, currentName };
    struct MentionMatch {
        MentionMatchKind kind;
        std::string aliasSnapshot;  // for alias
        bool operator==(const MentionMatch&) const = default;
    };

    // An invalid display name becomes "Soline"; aliases are cut to the first three.
    ChiefOfStaffIdentity(Uuid id, std::string_view displayName, std::vector<Alias> aliases = {});
    ChiefOfStaffIdentity() : ChiefOfStaffIdentity(stableID(), defaultDisplayName) {}

    const Uuid& id() const { return id_; }
    const std::string& displayName() const { return displayName_; }
    const std::vector<Alias>& aliases() const { return aliases_; }
    bool operator==(const ChiefOfStaffIdentity&) const = default;

    // A stored identity wins; else a valid VELNOR_COS_NAME; else the default.
    static ChiefOfStaffIdentity resolve(const std::optional<ChiefOfStaffIdentity>& stored,
                                        const std::map<std::string, std::string>& environment);
    bool isConfigured() const;
    std::variant<ChiefOfStaffIdentity, RenameRefusal> renaming(
        std::string_view newName, Timestamp now,
        std::optional<std::chrono::seconds> graceWindow = defaultAliasGraceWindow) const;
    std::vector<Alias> activeAliases(Timestamp at) const;
    bool matches(const Uuid& memberID) const { return memberID == id_; }

    std::optional<MentionMatch> mentionMatchForTypedName(std::string_view typed,
                                                         Timestamp at) const;
    std::optional<MentionMatch> mentionMatchInMessageText(std::string_view text,
                                                          Timestamp at) const;
    template <typename Mention>
    std::optional<MentionMatch> mentionMatch(const Mention& mention, Timestamp at) const {
        if (mention.memberID == id_)
            return MentionMatch{MentionMatchKind::stableID, {}};
        return mentionMatchForTypedName(mention.name, at);
    }
    template <typename Mention>
    std::optional<MentionMatch> mentionMatch(const std::optional<std::vector<Mention>>& mentions,
                                             Timestamp at) const {
        if (!mentions)
            return std::nullopt;
        for (const auto& m : *mentions)
            if (auto match = mentionMatch(m, at))
                return match;
        return std::nullopt;
    }

    // The first agent member named by a mention; mentions of people are passed over.
    template <typename Mention, typename Member>
    static std::optional<Member> mentionedAgent(const std::optional<std::vector<Mention>>& mentions,
                                                const std::vector<Member>& members) {
        if (!mentions)
            return std::nullopt;
        for (const auto& mention : *mentions)
            for (const auto& member : members)
                if (member.id == mention.memberID && member.isAgent)
                    return member;
        return std::nullopt;
    }

    // The built-in kind a member stands for, decided by its id alone: a renamed coordinator is
    // still the coordinator, and a member that merely carries the coordinator's name is not.
    template <typename Member>
    std::optional<AgentKind> builtInKind(const Member& member) const {
        if (!member.isAgent)
            return std::nullopt;
        if (member.id == id_)
            return AgentKind::velnor;
        for (auto kind : allAgentKinds)
            if (kind != AgentKind::velnor && seedID(kind) == member.id)
                return kind;
        return std::nullopt;
    }

    // "@token" bounded by the text's ends or by characters that are neither letters nor digits.
    static bool containsMentionToken(std::string_view token, std::string_view text);

    template <typename Member>
    Member member(Member m) const {
        if (m.id == id_ && m.name != displayName_)
            m.name = displayName_;
        return m;
    }
    template <typename Member>
    std::optional<Member> resolvedAuthor(const std::optional<Member>& m) const {
        if (!m)
            return m;
        return member(*m);
    }
    template <typename Message>
    Message resolved(Message message) const {
        message.author = resolvedAuthor(message.author);
        return message;
    }
    template <typename Message>
    std::vector<Message> resolved(std::vector<Message> messages) const {
        for (auto& m : messages)
            m = resolved(std::move(m));
        return messages;
    }

    // A chosen name always wins; an identity still on the default takes a valid fallback.
    ChiefOfStaffPersona persona(const std::optional<std::string>& unconfiguredFallback) const;

    static std::string collapsingWhitespace(std::string_view text);
    static std::string normalized(std::string_view text);
    static std::optional<std::string> sanitizedDisplayName(std::string_view text);
    // The role agent whose name an already normalised name takes, if any.
    static std::optional<std::string> reservedAgentName(std::string_view normalizedName);

  private:
    Uuid id_;
    std::string displayName_;
    std::vector<Alias> aliases_;
};

void to_json(Json& j, const ChiefOfStaffIdentity& v);
// Lenient: missing or invalid values take their defaults; a mistyped value throws DecodingError.
ChiefOfStaffIdentity chiefOfStaffIdentityFromJson(const Json& j);

}  // namespace velnor
