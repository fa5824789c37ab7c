/*
 * Turns the backend's version record into a validated policy and decides from it whether the
 * installed client may run. Wire bytes enter through decodeStrict, which checks the JSON shape and
 * field types and then hands the values to make, where the policy is built.
 * InstalledClientVersion::make does the same for the local version, and admission compares the
 * two. One dotted-number parser and one comparison serve both sides, so they follow the same
 * rules. The parsers report failure as an empty optional, and the factories turn that into a
 * ClientVersionPolicyError with the code that fits.
 */
#include "core/services/release/client_version_policy.h"

#include <algorithm>
#include <array>

#include "core/foundation/error_code_table.h"
#include "core/platform/http/url.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/json/json_document.h"

namespace velnor {
namespace {

using Code = ClientVersionPolicyErrorCode;

constexpr auto kCodes = errorCodeTable<Code>({
    {Code::unavailable, "unavailable", "CLIENT-POLICY-001", ""},
    {Code::invalidResponse, "invalidResponse", "CLIENT-POLICY-002", ""},
    {Code::invalidLocalVersion, "invalidLocalVersion", "CLIENT-POLICY-003", ""},
    {Code::staleResponse, "staleResponse", "CLIENT-POLICY-004", ""},
});
// The rows must follow the order of the enumerators, so a new error code needs its row at the
// matching position or the build stops here.
static_assert(kCodes.inDeclarationOrder());

constexpr std::size_t kMaximumDottedBytes = 128;
constexpr std::size_t kMaximumTimestampBytes = 64;

// decodeStrict relies on this list twice: its length is the required member count, and its names
// are the only ones accepted. It must hold no name twice.
constexpr std::array<std::string_view, 8> kWireKeys = {
    "schema_version",        "revision",      "platform",   "mode",
    "minimum_short_version", "minimum_build", "update_url", "updated_at"};

// Being noreturn is what lets callers dereference an optional right after the check that calls
// this.
[[noreturn]] void invalid() {
    throw ClientVersionPolicyError(Code::invalidResponse);
}

// A plain https URL: scheme exactly "https", a host, no user or password.
bool isValidHTTPSURL(const std::optional<std::string>& text) {
    // An absent URL is valid; a policy need not offer one.
    if (!text)
        return true;
    if (!text->starts_with("https:"))
        return false;
    const auto url = Url::parse(*text);
    return url && url->scheme == "https" && url->host && !url->host->empty() && !url->user &&
           !url->password;
}

std::optional<Timestamp> parseTimestamp(std::string_view text) {
    if (text.size() > kMaximumTimestampBytes)
        return std::nullopt;
    // RFC 3339's internet date-time, whose numeric offsets always carry their colon.
    return iso8601::parseInternetDateTime(text);
}

// An unsigned integer member written as an integer (no fraction, no exponent, not a Boolean).
std::uint64_t unsignedMember(const JsonValue& object, std::string_view key) {
    const auto value = object.find(key);
    // The sign is tested before the cast below, which would turn -1 into 18446744073709551615.
    if (!value || value->type() != JsonValue::Type::integer || value->integerValue() < 0)
        invalid();
    return static_cast<std::uint64_t>(value->integerValue());
}

// The returned view owns no text, so decodeStrict keeps its document alive until make has copied
// the string.
std::string_view stringMember(const JsonValue& object, std::string_view key) {
    const auto value = object.find(key);
    if (!value || !value->isString())
        invalid();
    return value->stringValue();
}

}  // namespace

ClientVersionPolicyError::ClientVersionPolicyError(Code code)
    : Error(std::string(kCodes[code].name), std::string(kCodes[code].wire)), kind_(code) {}

std::string_view ClientVersionPolicyError::supportCode(Code code) noexcept {
    return kCodes[code].wire;
}

namespace client_version {

std::optional<std::vector<std::uint64_t>> parseUnsignedDotted(std::string_view text,
                                                              std::size_t minimumComponents,
                                                              std::size_t maximumComponents) {
    if (text.empty() || text.size() > kMaximumDottedBytes)
        return std::nullopt;
    std::vector<std::uint64_t> components;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        const auto piece =
            text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        // Catches a leading dot, "1..2" and a trailing dot: after "1." the start equals the text's
        // length and substr yields an empty piece.
        if (piece.empty())
            return std::nullopt;
        std::uint64_t value = 0;
        for (const char c : piece) {
            if (c < '0' || c > '9')
                return std::nullopt;
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, so the value can neither wrap nor pass the maximum. With
            // 922337203685477580 read so far, a 7 is accepted and gives exactly
            // 9223372036854775807, while an 8 lowers the bound to 922337203685477579 and is
            // refused.
            if (value > (ClientVersionPolicy::maximumRevision - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
        }
        components.push_back(value);
        if (components.size() > maximumComponents)
            return std::nullopt;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (components.size() < minimumComponents)
        return std::nullopt;
    return components;
}

int compareDotted(const std::vector<std::uint64_t>& left, const std::vector<std::uint64_t>& right) {
    const std::size_t count = std::max(left.size(), right.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t l = i < left.size() ? left[i] : 0;
        const std::uint64_t r = i < right.size() ? right[i] : 0;
        // The first differing position decides, by number and not by text: [1, 10, 0] against [1,
        // 9, 7] gives 1.
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool requiresCheck(AuthBuildFlavor flavor, bool isPersistedLaunch,
                   const AuthConfigurationResult& configuration) {
    if (!isPersistedLaunch)
        return false;
    switch (flavor) {
        case AuthBuildFlavor::production:
            return true;
        case AuthBuildFlavor::development:
            return !std::holds_alternative<AuthConfigurationUnconfigured>(configuration);
        case AuthBuildFlavor::internalQA:
        case AuthBuildFlavor::test:
            return false;
    }
    // Reached only by a value outside the enumerators, which is then checked like production. With
    // no default label, compilers can warn when a new flavor is not handled.
    return true;
}

}  // namespace client_version

InstalledClientVersion InstalledClientVersion::make(std::string_view shortVersion,
                                                    std::string_view build) {
    auto parsedShort = client_version::parseUnsignedDotted(shortVersion, 3, 3);
    auto parsedBuild = client_version::parseUnsignedDotted(build, 1, 3);
    if (!parsedShort || !parsedBuild)
        throw ClientVersionPolicyError(Code::invalidLocalVersion);
    return {std::string(shortVersion), std::string(build), std::move(*parsedShort),
            std::move(*parsedBuild)};
}

ClientVersionPolicy ClientVersionPolicy::make(
    std::uint64_t revision, ClientVersionPlatform platform, ClientVersionPolicyMode mode,
    std::string_view minimumShortVersion, std::uint64_t minimumBuild,
    std::optional<std::string> updateURL, Timestamp updatedAt) {
    // decodeStrict tests these ranges too, but make is public and must hold them for direct
    // callers.
    if (revision == 0 || revision > maximumRevision || minimumBuild > maximumRevision)
        invalid();
    auto parsed = client_version::parseUnsignedDotted(minimumShortVersion, 3, 3);
    if (!parsed || !isValidHTTPSURL(updateURL))
        invalid();
    // Positional initialisation: the values must stay in the order the fields are declared.
    return {revision,     platform,
            mode,         std::string(minimumShortVersion),
            minimumBuild, std::move(updateURL),
            updatedAt,    std::move(*parsed)};
}

ClientVersionPolicy ClientVersionPolicy::decodeStrict(std::string_view body,
                                                      ClientVersionPlatform expectedPlatform) {
    if (body.empty() || body.size() > maximumWireBytes)
        invalid();
    // Lives outside the try block because root and the views read from it are used until the end
    // of the function.
    std::optional<JsonDocument> document;
    try {
        document.emplace(JsonDocument::parse(body));
    } catch (const std::exception&) {
        invalid();
    }
    const JsonValue root = document->root();
    if (!root.isObject())
        invalid();
    // Exactly the eight keys, each once.
    if (root.size() != kWireKeys.size())
        invalid();
    for (const JsonValue member : root) {
        if (std::find(kWireKeys.begin(), kWireKeys.end(), member.memberKey()) == kWireKeys.end())
            invalid();
    }
    // Together with the count and the name test this rules out duplicates: "mode" given twice
    // among eight members leaves another key missing.
    for (const auto key : kWireKeys) {
        if (!root.find(key))
            invalid();
    }

    const std::uint64_t schema = unsignedMember(root, "schema_version");
    const std::uint64_t revision = unsignedMember(root, "revision");
    const std::uint64_t minimumBuild = unsignedMember(root, "minimum_build");
    const std::string_view platformText = stringMember(root, "platform");
    const std::string_view modeText = stringMember(root, "mode");
    const std::string_view minimumShortVersion = stringMember(root, "minimum_short_version");
    const std::string_view updatedAtText = stringMember(root, "updated_at");
    // The key must be present, but its value may be null, which leaves the policy without a URL.
    const JsonValue urlValue = *root.find("update_url");
    if (!urlValue.isNull() && !urlValue.isString())
        invalid();

    if (schema != static_cast<std::uint64_t>(schemaVersion) || revision == 0 ||
        revision > maximumRevision || minimumBuild > maximumRevision)
        invalid();
    const auto platform = enumFromName<ClientVersionPlatform>(platformText);
    if (!platform || *platform != expectedPlatform)
        invalid();
    const auto mode = enumFromName<ClientVersionPolicyMode>(modeText);
    if (!mode)
        invalid();
    const auto updatedAt = parseTimestamp(updatedAtText);
    if (!updatedAt)
        invalid();
    std::optional<std::string> updateURL;
    if (urlValue.isString()) {
        // Read back unchanged: a URL the reader would rewrite is not the URL the backend meant.
        const std::string text(urlValue.stringValue());
        const auto url = Url::parse(text);
        if (!url || url->string() != text || !isValidHTTPSURL(text))
            invalid();
        updateURL = text;
    }
    // The minimum version has not been parsed yet; make does it, so "1.2" fails here with the same
    // error.
    return make(revision, *platform, *mode, minimumShortVersion, minimumBuild, std::move(updateURL),
                *updatedAt);
}

ClientVersionPolicyDecision ClientVersionPolicy::admission(
    const InstalledClientVersion& installed) const {
    if (mode == ClientVersionPolicyMode::observe)
        return ClientVersionPolicyDecision::allowed;
    const int versionOrder =
        client_version::compareDotted(installed.parsedShortVersion, parsedMinimumShortVersion);
    // The build matters only when the versions tie: 2.1.0 build 5 passes a minimum of 2.0.9 build
    // 900.
    if (versionOrder != 0)
        return versionOrder < 0 ? ClientVersionPolicyDecision::updateRequired
                                : ClientVersionPolicyDecision::allowed;
    // The minimum build is compared as a single component, so against 42 an installed "42.0.1" is
    // allowed and "41.9" must update.
    return client_version::compareDotted(installed.parsedBuild, {minimumBuild}) < 0
               ? ClientVersionPolicyDecision::updateRequired
               : ClientVersionPolicyDecision::allowed;
}

bool ClientVersionPolicy::isStale(const ClientVersionPolicy& accepted) const {
    if (revision < accepted.revision)
        return true;
    // An equal time stamp is accepted with a higher revision; only an earlier one is stale.
    if (revision > accepted.revision)
        return updatedAt < accepted.updatedAt;
    // Fetching the identical policy again is not stale. The comparison covers the version text as
    // well, so "1.2.0" and "1.02.0" under one revision conflict although they parse alike.
    return *this != accepted;
}

}  // namespace velnor
