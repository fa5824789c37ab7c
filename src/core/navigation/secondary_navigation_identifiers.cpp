/*
 * Validates raw text and numbers and turns them into typed identifiers, versions, tabs and
 * destinations, giving nullopt for input that does not fit instead of repairing it. Character
 * tests and the splitter in the unnamed namespace feed the rule functions, and each text parse
 * function runs its rule first and builds the object from a copy of the text only when the rule
 * passes. Enum lookups work in reverse, by comparing the input with the value of each listed
 * enumerator. No mutable state is shared, so calls do not depend on one another.
 */
#include "core/navigation/secondary_navigation_identifiers.h"

#include <cstdlib>
#include <vector>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

// Counts bytes, not characters: 100 characters of three UTF-8 bytes each make 300 and are refused,
// while exactly 256 bytes pass.
constexpr std::size_t kMaximumTextBytes = 256;

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiLower(char c) {
    return c >= 'a' && c <= 'z';
}

// Unicode category Z (space, line and paragraph separators), tabs to carriage return and NEL: the
// characters trimmed from both ends.
bool isWhitespaceOrNewline(char32_t c) {
    return text::category(c) == text::Category::separator || (c >= 0x09 && c <= 0x0D) || c == 0x85;
}

// Category Zs and the tab: the characters allowed nowhere in an opaque identifier.
bool isInnerWhitespace(char32_t c) {
    return c == 0x09 ||
           (text::category(c) == text::Category::separator && c != 0x2028 && c != 0x2029);
}

bool isControlOrFormat(char32_t c) {
    const auto category = text::category(c);
    return category == text::Category::control || category == text::Category::format;
}

// Empty text counts as trimmed, and testing for it first keeps front() and back() from being
// called on an empty string.
bool isTrimmed(const std::u32string& scalars) {
    return scalars.empty() ||
           (!isWhitespaceOrNewline(scalars.front()) && !isWhitespaceOrNewline(scalars.back()));
}

// Empty pieces are kept, so "1..2" yields "1", "" and "2", and empty text yields one empty piece.
// The version check relies on this to refuse stray dots. The pieces are views into the caller's
// text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool isIdentifierOfVersion(std::string_view piece) {
    if (piece.empty())
        return false;
    for (char c : piece)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '-')
            return false;
    return true;
}

// True for an empty piece as well, so callers rule out emptiness first.
bool isAllDigits(std::string_view piece) {
    for (char c : piece)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

bool hasLeadingZero(std::string_view numeric) {
    return numeric.size() > 1 && numeric[0] == '0';
}

}  // namespace

namespace secondary_identifier_rules {

// Looks only at the text before the first colon: "a+b:c" has a prefix, while ":c", "1a:c" and
// "a_b:c" do not.
bool hasSchemePrefix(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const auto scheme = text.substr(0, colon);
    if (!isAsciiLetter(scheme[0]))
        return false;
    for (char c : scheme)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

bool isValidOpaqueID(std::string_view text) {
    // Text from the wire that is not even UTF-8 names nothing.
    if (text.empty() || text.size() > kMaximumTextBytes || !text::isValidUtf8(text))
        return false;
    // Decoding comes after the length and UTF-8 checks, so it works only on short, well-formed
    // text.
    const auto scalars = text::toCodePoints(text);
    if (!isTrimmed(scalars))
        return false;
    for (char32_t c : scalars)
        if (isInnerWhitespace(c))
            return false;
    for (char32_t c : scalars)
        if (isControlOrFormat(c))
            return false;
    // Refuses "mail:box" but lets "1:box" through, since a scheme has to start with a letter.
    return !hasSchemePrefix(text);
}

// The emptiness test must precede the read of text[0]. "a1_b" passes; "1a", "_a" and "Ab" do not.
bool isValidConnectorID(std::string_view text) {
    if (text.empty() || text.size() > ConnectorID::kMaximumLength || !isAsciiLower(text[0]))
        return false;
    for (char c : text)
        if (!isAsciiLower(c) && !isAsciiDigit(c) && c != '_')
            return false;
    return true;
}

bool isValidFocusControlText(std::string_view text) {
    if (text.empty() || text.size() > kMaximumTextBytes)
        return false;
    // Colons are accepted anywhere here, so "tab:skills" is valid although the opaque identifier
    // rule would refuse it.
    for (char c : text)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '.' && c != '_' && c != '-' && c != ':')
            return false;
    return true;
}

}  // namespace secondary_identifier_rules

std::optional<PluginID> PluginID::parse(std::string_view text) {
    if (!secondary_identifier_rules::isValidOpaqueID(text))
        return std::nullopt;
    return PluginID(std::string(text));
}

std::optional<SkillID> SkillID::parse(std::string_view text) {
    if (!secondary_identifier_rules::isValidOpaqueID(text))
        return std::nullopt;
    return SkillID(std::string(text));
}

std::optional<ConnectorID> ConnectorID::parse(std::string_view text) {
    if (!secondary_identifier_rules::isValidConnectorID(text))
        return std::nullopt;
    return ConnectorID(std::string(text));
}

std::optional<SecondaryFocusControlID> SecondaryFocusControlID::parse(std::string_view text) {
    if (!secondary_identifier_rules::isValidFocusControlText(text))
        return std::nullopt;
    return SecondaryFocusControlID(std::string(text));
}

// Works on text alone and never converts the numbers, so long digit runs cannot overflow.
bool SemanticVersion::isValid(std::string_view text) {
    if (text.empty() || text.size() > kMaximumTextBytes)
        return false;
    // Every byte ASCII: then the trimming test is a test of the two ends.
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    if (isWhitespaceOrNewline(static_cast<unsigned char>(text.front())) ||
        isWhitespaceOrNewline(static_cast<unsigned char>(text.back())))
        return false;
    // The part after '+' is cut off before looking for '-', because it may contain dashes itself:
    // "1.0.0+a-b" has no pre-release part.
    const auto plus = split(text, '+');
    if (plus.size() > 2 || plus[0].empty())
        return false;
    // Leading zeros are allowed after the plus, so "1.0.0+001" is valid.
    if (plus.size() == 2)
        for (auto identifier : split(plus[1], '.'))
            if (!isIdentifierOfVersion(identifier))
                return false;
    const auto head = plus[0];
    const auto dash = head.find('-');
    // Without a dash, the npos length makes substr take the whole head.
    const auto core = head.substr(0, dash);
    const auto numbers = split(core, '.');
    if (numbers.size() != 3)
        return false;
    for (auto number : numbers)
        if (number.empty() || !isAllDigits(number) || hasLeadingZero(number))
            return false;
    if (dash != std::string_view::npos) {
        // Only the first dash separates, so "1.0.0-a-b" has the single identifier "a-b". A
        // trailing dash, as in "1.0.0-", leaves one empty identifier and is refused.
        for (auto identifier : split(head.substr(dash + 1), '.')) {
            if (!isIdentifierOfVersion(identifier))
                return false;
            // Only purely numeric identifiers are held to the zero rule: "01" fails, "0" and "01a"
            // pass.
            if (isAllDigits(identifier) && hasLeadingZero(identifier))
                return false;
        }
    }
    return true;
}

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    if (!isValid(text))
        return std::nullopt;
    return SemanticVersion(std::string(text));
}

std::string_view rawValue(AgentPassportTab tab) {
    switch (tab) {
        case AgentPassportTab::overview:
            return "overview";
        case AgentPassportTab::skills:
            return "skills";
        case AgentPassportTab::authorizations:
            return "authorizations";
        case AgentPassportTab::memory:
            return "memory";
    }
    // Reached only by a value that matches no case, such as one cast from an integer.
    return "overview";
}

// Searching through rawValue keeps both directions in step. The match is exact, so "Skills" is
// refused, and a tab absent from kAllAgentPassportTabs cannot be read back.
std::optional<AgentPassportTab> agentPassportTabFromRaw(std::string_view raw) {
    for (auto tab : kAllAgentPassportTabs)
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

// The enumerators' integer values are themselves the day counts, so a number matching none of them
// gives nullopt rather than the nearest range.
std::optional<AgentUsageRange> agentUsageRangeFromRaw(int days) {
    for (auto range : kAllAgentUsageRanges)
        if (static_cast<int>(range) == days)
            return range;
    return std::nullopt;
}

std::string_view rawValue(ExtensionsTab tab) {
    // Every value other than plugins maps to "skills", so a further tab would need its own branch
    // here to be read back correctly.
    return tab == ExtensionsTab::plugins ? "plugins" : "skills";
}

std::optional<ExtensionsTab> extensionsTabFromRaw(std::string_view raw) {
    for (auto tab : kAllExtensionsTabs)
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

std::size_t ExtensionSelection::hashValue() const {
    Hasher hasher;
    // Mixing in the variant index first keeps a plugin and a skill with the same id and version
    // from feeding identical input to the hash.
    hasher.combine(value.index());
    if (const auto* p = asPlugin())
        hasher.combine(p->id).combine(p->version);
    else if (const auto* s = asSkill())
        hasher.combine(s->id).combine(s->version);
    return hasher.value();
}

// Keeps the tab and the selection consistent: a selection belonging to another tab is refused,
// while no selection fits any tab.
std::optional<ExtensionsDestination> ExtensionsDestination::make(
    ExtensionsTab tab, std::optional<ExtensionSelection> selection) {
    if (selection && selection->tab() != tab)
        return std::nullopt;
    return ExtensionsDestination(tab, std::move(selection));
}

}  // namespace velnor
