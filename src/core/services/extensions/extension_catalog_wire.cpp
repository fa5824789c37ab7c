/*
 * Holds the gate that catalog JSON passes before a record decoder sees it, together with the field
 * checks those decoders share. parseGuarded sets the order: byte limit, then parse, then a
 * recursive walk that refuses an object key found in either of two static key tables.
 * rejectForbiddenAuthorityKeys takes the same path and keeps just the error. Failures leave
 * through throwCatalogError, apart from the JSON reader's own errors inside decodeSelection. The
 * tables are the one piece of shared state, built on first use and constant after that.
 */
#include "core/services/extensions/extension_catalog_wire.h"

#include <cctype>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

// The two string tables below have their sizes written by hand but are filled over this array's
// size, so a new key needs every one of those sizes raised together, in the header as well.
constexpr std::array<std::string_view, 16> kWireKeys = {
    "grants",       "granted",       "granted_capabilities",
    "capabilities", "borrow_grants", "union_grants",
    "rank",         "role",          "user_id",
    "actor_id",     "principal",     "membership",
    "installed",    "assigned",      "enabled",
    "authorized"};

bool isForbidden(std::string_view key) {
    for (const auto& k : ExtensionCatalogWire::forbiddenAuthorityKeysWireForm())
        if (k == key)
            return true;
    // Keys with an underscore have a second spelling in this table: user_id is refused as userId
    // too.
    for (const auto& k : ExtensionCatalogWire::forbiddenAuthorityKeys())
        if (k == key)
            return true;
    return false;
}

// Recursion is bounded by the depth limit, so the stack is too, whatever the input.
void scan(const JsonValue& value, int depth) {
    // The root is depth 0, so a value 32 levels down still passes and one at 33 is refused,
    // scalars included.
    if (depth > ExtensionCatalogWire::scanDepthLimit)
        throwCatalogError(ExtensionCatalogDecodingError::invalidLength);
    if (value.isObject()) {
        for (const JsonValue member : value) {
            // The key is judged before its value is entered, so a forbidden key is reported even
            // when what lies beneath it would exceed the depth limit.
            if (isForbidden(member.memberKey()))
                throwCatalogError(ExtensionCatalogDecodingError::forbiddenAuthorityKey);
            scan(member, depth + 1);
        }
    } else if (value.isArray()) {
        for (const JsonValue element : value)
            scan(element, depth + 1);
    }
}

// Blank by Unicode white space and newlines, so U+00A0 or U+3000 alone is no visible name.
bool isTrimmedBlank(std::string_view text) {
    return text::trimmed(text).empty();
}

}  // namespace

const std::array<std::string, 16>& ExtensionCatalogWire::forbiddenAuthorityKeysWireForm() {
    static const std::array<std::string, 16> keys = [] {
        std::array<std::string, 16> out;
        for (std::size_t i = 0; i < kWireKeys.size(); ++i)
            out[i] = std::string(kWireKeys[i]);
        return out;
    }();
    return keys;
}

const std::array<std::string, 16>& ExtensionCatalogWire::forbiddenAuthorityKeys() {
    static const std::array<std::string, 16> keys = [] {
        std::array<std::string, 16> out;
        for (std::size_t i = 0; i < kWireKeys.size(); ++i)
            out[i] = camelCased(kWireKeys[i]);
        return out;
    }();
    return keys;
}

// Keeps the first non-empty piece as written, then capitalises each later piece and lowers its
// remaining letters: granted_capabilities gives grantedCapabilities. Empty pieces vanish, so a__b
// gives aB, and a text without a non-empty piece comes back unchanged.
std::string ExtensionCatalogWire::camelCased(std::string_view text) {
    std::string out;
    bool first = true;
    std::size_t start = 0;
    // After the final piece, end equals text.size() and start moves one past it, which is what
    // ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('_', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            if (first) {
                out += piece;
                first = false;
            } else {
                out += static_cast<char>(std::toupper(static_cast<unsigned char>(piece[0])));
                for (std::size_t i = 1; i < piece.size(); ++i)
                    out += static_cast<char>(std::tolower(static_cast<unsigned char>(piece[i])));
            }
        }
        start = end + 1;
    }
    return first ? std::string(text) : out;
}

JsonDocument ExtensionCatalogWire::parseGuarded(std::string_view bytes) {
    // Checked before parsing so that an oversized body costs no parse: 262144 bytes pass, 262145
    // do not.
    if (bytes.size() > maximumResponseBytes)
        throwCatalogError(ExtensionCatalogDecodingError::invalidLength);
    std::optional<JsonDocument> document;
    // Only the parse sits in this try. The scan's failures derive from DecodingError as well, and
    // inside it they would all turn into invalidType.
    try {
        document.emplace(JsonDocument::parse(bytes));
    } catch (const DecodingError&) {
        throwCatalogError(ExtensionCatalogDecodingError::invalidType);
    }
    scan(document->root(), 0);
    return std::move(*document);
}

std::optional<ExtensionCatalogDecodingError> ExtensionCatalogWire::rejectForbiddenAuthorityKeys(
    std::string_view bytes) {
    try {
        parseGuarded(bytes);
    } catch (const ExtensionCatalogDecodingFailure& e) {
        // Carries whatever the gate refused, so invalidLength and invalidType come back here too,
        // not just a forbidden key.
        return e.error();
    }
    return std::nullopt;
}

bool ExtensionCatalogWire::isFloatingVersionAlias(std::string_view text) {
    // An empty text therefore ends up as invalidVersion in requireVersion, not as floatingVersion.
    if (text.empty())
        return false;
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static constexpr std::array<std::string_view, 14> kAliases = {
        "latest", "stable", "newest", "current", "next", "*",    "any",
        "head",   "main",   "master", "release", "lts",  "edge", "beta"};
    for (const auto alias : kAliases)
        if (lower == alias)
            return true;
    // Range forms follow the named aliases: a leading operator as in ^1.2 or >=2, a trailing .x in
    // either case as in 1.X, and an asterisk at any position as in 1.*.
    const char first = text.front();
    if (first == '^' || first == '~' || first == '>' || first == '<' || first == '=')
        return true;
    if (lower.size() >= 2 && lower.ends_with(".x"))
        return true;
    return text.find('*') != std::string_view::npos;
}

void ExtensionCatalogWire::requireDisplayText(std::string_view text) {
    // Blankness is judged first, so 600 spaces give missingField and not invalidLength.
    if (isTrimmedBlank(text))
        throwCatalogError(ExtensionCatalogDecodingError::missingField);
    if (text.size() > maximumDisplayTextBytes)
        throwCatalogError(ExtensionCatalogDecodingError::invalidLength);
}

PluginID ExtensionCatalogWire::requirePluginID(std::string_view text) {
    auto id = PluginID::parse(text);
    if (!id)
        throwCatalogError(ExtensionCatalogDecodingError::invalidID);
    return *id;
}

SkillID ExtensionCatalogWire::requireSkillID(std::string_view text) {
    auto id = SkillID::parse(text);
    if (!id)
        throwCatalogError(ExtensionCatalogDecodingError::invalidID);
    return *id;
}

SemanticVersion ExtensionCatalogWire::requireVersion(std::string_view text) {
    auto version = SemanticVersion::parse(text);
    // The text is refused either way; the alias test merely picks the error, floatingVersion for
    // latest and invalidVersion for abc.
    if (!version)
        throwCatalogError(isFloatingVersionAlias(text)
                              ? ExtensionCatalogDecodingError::floatingVersion
                              : ExtensionCatalogDecodingError::invalidVersion);
    return *version;
}

ExtensionSelection ExtensionCatalogWire::decodeSelection(const JsonValue& record) {
    // All three fields are read before one is judged, so a missing version is reported ahead of an
    // unknown kind.
    const auto kind = required<std::string>(record, "kind");
    const auto id = required<std::string>(record, "id");
    const auto versionText = required<std::string>(record, "version");
    SemanticVersion version = requireVersion(versionText);
    if (kind == "plugin")
        return ExtensionSelection::plugin(requirePluginID(id), std::move(version));
    if (kind == "skill")
        return ExtensionSelection::skill(requireSkillID(id), std::move(version));
    throwCatalogError(ExtensionCatalogDecodingError::invalidType);
}

// Writes the three pairs without opening or closing an object, so the caller must have one open
// and can add its own keys beside them. The keys match those decodeSelection reads.
void ExtensionCatalogWire::encode(const ExtensionSelection& selection, JsonWriter& writer) {
    if (const auto* p = selection.asPlugin()) {
        writer.key("kind");
        writer.string("plugin");
        writer.key("id");
        writer.string(p->id.rawValue());
        writer.key("version");
        writer.string(p->version.rawValue());
    } else if (const auto* s = selection.asSkill()) {
        writer.key("kind");
        writer.string("skill");
        writer.key("id");
        writer.string(s->id.rawValue());
        writer.key("version");
        writer.string(s->version.rawValue());
    }
}

}  // namespace velnor
