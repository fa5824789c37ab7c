#include "core/agents/chief_of_staff_identity.h"

#include <algorithm>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

bool hasDisallowedCharacter(std::string_view s) {
    for (char32_t c : text::toCodePoints(s)) {
        const auto category = text::category(c);
        if (category == text::Category::control || category == text::Category::format ||
            category == text::Category::surrogate || category == text::Category::privateUse)
            return true;
    }
    return false;
}

std::vector<ChiefOfStaffIdentity::Alias> firstThree(
    std::vector<ChiefOfStaffIdentity::Alias> aliases) {
    if (aliases.size() > ChiefOfStaffIdentity::maximumAliases)
        aliases.erase(aliases.begin() + ChiefOfStaffIdentity::maximumAliases, aliases.end());
    return aliases;
}

}  // namespace

std::string ChiefOfStaffIdentity::collapsingWhitespace(std::string_view s) {
    std::string out;
    for (const auto& piece : text::splitOnWhitespace(s)) {
        if (!out.empty())
            out += ' ';
        out += piece;
    }
    return out;
}

std::string ChiefOfStaffIdentity::normalized(std::string_view s) {
    return text::lowercased(text::nfc(collapsingWhitespace(s)));
}

std::optional<std::string> ChiefOfStaffIdentity::sanitizedDisplayName(std::string_view s) {
    auto collapsed = collapsingWhitespace(s);
    if (collapsed.empty() || text::graphemeCount(collapsed) > maximumDisplayNameLength ||
        hasDisallowedCharacter(collapsed))
        return std::nullopt;
    return collapsed;
}

std::optional<std::string> ChiefOfStaffIdentity::reservedAgentName(std::string_view name) {
    for (auto kind : {AgentKind::research, AgentKind::delivery, AgentKind::qa, AgentKind::risk}) {
        const auto display = normalized(velnor::displayName(kind));
        const auto firstWord = display.substr(0, display.find(' '));
        if (name == display || name == normalized(rawValue(kind)) || name == firstWord)
            return std::string(velnor::displayName(kind));
    }
    return std::nullopt;
}

ChiefOfStaffIdentity::Alias ChiefOfStaffIdentity::Alias::retiring(
    std::string_view name, Timestamp at, std::optional<std::chrono::seconds> graceWindow) {
    std::optional<Timestamp> expires;
    if (graceWindow)
        expires = at + std::chrono::duration_cast<std::chrono::milliseconds>(*graceWindow);
    return Alias(normalized(name), std::string(name), expires);
}

ChiefOfStaffIdentity::ChiefOfStaffIdentity(Uuid id, std::string_view displayName,
                                           std::vector<Alias> aliases)
    : id_(id),
      displayName_(sanitizedDisplayName(displayName).value_or(std::string(defaultDisplayName))),
      aliases_(firstThree(std::move(aliases))) {}

ChiefOfStaffIdentity ChiefOfStaffIdentity::resolve(
    const std::optional<ChiefOfStaffIdentity>& stored,
    const std::map<std::string, std::string>& environment) {
    if (stored)
        return ChiefOfStaffIdentity(stored->id_, stored->displayName_, stored->aliases_);
    if (auto it = environment.find(std::string(environmentKey)); it != environment.end())
        if (auto name = sanitizedDisplayName(it->second))
            return ChiefOfStaffIdentity(stableID(), *name);
    return ChiefOfStaffIdentity();
}

bool ChiefOfStaffIdentity::isConfigured() const {
    return !aliases_.empty() || normalized(displayName_) != normalized(defaultDisplayName);
}

std::variant<ChiefOfStaffIdentity, ChiefOfStaffIdentity::RenameRefusal>
ChiefOfStaffIdentity::renaming(std::string_view newName, Timestamp now,
                               std::optional<std::chrono::seconds> graceWindow) const {
    const auto collapsed = collapsingWhitespace(newName);
    if (collapsed.empty())
        return RenameRefusal{RenameRefusalKind::blankName, {}};
    if (text::graphemeCount(collapsed) > maximumDisplayNameLength)
        return RenameRefusal{RenameRefusalKind::tooLong, {}};
    if (hasDisallowedCharacter(collapsed))
        return RenameRefusal{RenameRefusalKind::invalidCharacters, {}};
    if (collapsed == displayName_)
        return RenameRefusal{RenameRefusalKind::unchanged, {}};
    const auto normalizedNew = normalized(collapsed);
    if (auto agent = reservedAgentName(normalizedNew))
        return RenameRefusal{RenameRefusalKind::collidesWithAgent, *agent};
    const auto normalizedCurrent = normalized(displayName_);
    if (normalizedNew == normalizedCurrent)
        return ChiefOfStaffIdentity(id_, collapsed, aliases_);

    std::vector<Alias> next{Alias::retiring(displayName_, now, graceWindow)};
    for (const auto& alias : aliases_)
        if (alias.normalizedName != normalizedCurrent && alias.normalizedName != normalizedNew)
            next.push_back(alias);
    return ChiefOfStaffIdentity(id_, collapsed, std::move(next));
}

std::vector<ChiefOfStaffIdentity::Alias> ChiefOfStaffIdentity::activeAliases(Timestamp at) const {
    std::vector<Alias> out;
    for (const auto& alias : aliases_)
        if (alias.isActive(at))
            out.push_back(alias);
    return out;
}

std::optional<ChiefOfStaffIdentity::MentionMatch> ChiefOfStaffIdentity::mentionMatchForTypedName(
    std::string_view typed, Timestamp at) const {
    auto trimmedText = text::trimmed(typed);
    if (!trimmedText.empty() && trimmedText.front() == '@')
        trimmedText.erase(0, 1);
    const auto query = normalized(trimmedText);
    if (query.empty())
        return std::nullopt;
    if (query == normalized(displayName_))
        return MentionMatch{MentionMatchKind::currentName, {}};
    for (const auto& alias : activeAliases(at))
        if (alias.normalizedName == query)
            return MentionMatch{MentionMatchKind::alias, alias.displaySnapshot};
    return std::nullopt;
}

std::optional<ChiefOfStaffIdentity::MentionMatch> ChiefOfStaffIdentity::mentionMatchInMessageText(
    std::string_view messageText, Timestamp at) const {
    const auto haystack = normalized(messageText);
    if (haystack.empty())
        return std::nullopt;
    if (containsMentionToken(normalized(displayName_), haystack))
        return MentionMatch{MentionMatchKind::currentName, {}};
    for (const auto& alias : activeAliases(at))
        if (containsMentionToken(alias.normalizedName, haystack))
            return MentionMatch{MentionMatchKind::alias, alias.displaySnapshot};
    return std::nullopt;
}

bool ChiefOfStaffIdentity::containsMentionToken(std::string_view token, std::string_view haystack) {
    if (token.empty())
        return false;
    const auto needle = U"@" + text::toCodePoints(token);
    const auto chars = text::toCodePoints(haystack);
    for (std::size_t pos = chars.find(needle); pos != std::u32string::npos;
         pos = chars.find(needle, pos + 1)) {
        const bool startOK = pos == 0 || !text::isAlphanumeric(chars[pos - 1]);
        const auto after = pos + needle.size();
        const bool endOK = after == chars.size() || !text::isAlphanumeric(chars[after]);
        if (startOK && endOK)
            return true;
    }
    return false;
}

ChiefOfStaffPersona ChiefOfStaffIdentity::persona(
    const std::optional<std::string>& fallback) const {
    if (aliases_.empty() && normalized(displayName_) == normalized(defaultDisplayName) && fallback)
        if (auto name = sanitizedDisplayName(*fallback))
            return {*name};
    return {displayName_};
}

// ---- JSON ---------------------------------------------------------------------------------

void to_json(Json& j, const ChiefOfStaffIdentity& v) {
    Json aliases = Json::array();
    for (const auto& alias : v.aliases()) {
        Json a{{"normalizedName", alias.normalizedName},
               {"displaySnapshot", alias.displaySnapshot}};
        if (alias.expiresAt)
            a["expiresAt"] = millisJson(*alias.expiresAt);
        aliases.push_back(std::move(a));
    }
    j = Json{{"id", v.id()}, {"displayName", v.displayName()}, {"aliases", std::move(aliases)}};
}

ChiefOfStaffIdentity chiefOfStaffIdentityFromJson(const Json& j) {
    requireObject(j, "chief of staff identity");
    Uuid id = ChiefOfStaffIdentity::stableID();
    if (auto it = j.find("id"); it != j.end())
        id = it->get<Uuid>();
    const auto displayName = optional<std::string>(j, "displayName");
    std::vector<ChiefOfStaffIdentity::Alias> aliases;
    if (auto it = j.find("aliases"); it != j.end()) {
        if (!it->is_array())
            throw DecodingError("aliases: expected an array");
        for (const auto& a : *it) {
            requireObject(a, "alias");
            const auto snapshot = optional<std::string>(a, "displaySnapshot").value_or("");
            const auto normalizedName = optional<std::string>(a, "normalizedName");
            aliases.emplace_back(
                normalizedName ? *normalizedName : ChiefOfStaffIdentity::normalized(snapshot),
                snapshot, optionalMillisDate(a, "expiresAt"));
        }
    }
    return ChiefOfStaffIdentity(
        id, displayName.value_or(std::string(ChiefOfStaffIdentity::defaultDisplayName)),
        std::move(aliases));
}

}  // namespace velnor
