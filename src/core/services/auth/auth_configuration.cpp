/*
 * Chooses the backend the application signs in against and turns that choice into a ready
 * configuration, an error code or an unconfigured result. The build flavour comes first;
 * resolveForApplication then gathers the inputs that flavour needs and passes them to resolve,
 * which picks the route. Production runs a chain of checks in resolveProduction where the first
 * failure fixes the reported code, so the order of the checks is part of the behaviour. The
 * internalQA and development flavours take the machine's own SupabaseConfig, and test resolves to
 * nothing. The only state kept between calls is the flavour cached by current().
 */
#include "core/services/auth/auth_configuration.h"

#include "core/foundation/log.h"
#include "core/platform/http/url.h"
#include "core/platform/storage/keychain_storing.h"
#include "core/platform/storage/regular_file.h"
#include "core/platform/storage/resource_bundle.h"
#include "core/platform/text/text.h"
#include "core/services/auth/jwt_segments.h"

namespace velnor {

namespace auth_build_flavor {

std::optional<AuthBuildFlavor> fromInfoPlistValue(std::string_view value) {
    if (value == "production")
        return AuthBuildFlavor::production;
    if (value == "internal-qa" || value == "internalQA")
        return AuthBuildFlavor::internalQA;
    if (value == "development")
        return AuthBuildFlavor::development;
    if (value == "test")
        return AuthBuildFlavor::test;
    return std::nullopt;
}

AuthBuildFlavor detect(const PropertyListDict* bundleInfo, bool isDebugBuild,
                       const Environment& environment) {
    if (bundleInfo && !bundleInfo->empty()) {
        // Without a string under this key, the decision falls through to the build type and the
        // environment below.
        if (const std::string* value = bundleInfo->string(infoPlistKey)) {
            const auto flavor = fromInfoPlistValue(*value);
            // An unknown spelling is settled here by the build type alone: "Production" gives
            // development in a debug build and production in a release build, and the XCTest
            // variables are not looked at.
            if (!flavor)
                return isDebugBuild ? AuthBuildFlavor::development : AuthBuildFlavor::production;
            // Only development and test are raised to production in a release build. internalQA
            // passes through, so a release build can still run on the machine configuration.
            if (!isDebugBuild &&
                (*flavor == AuthBuildFlavor::development || *flavor == AuthBuildFlavor::test))
                return AuthBuildFlavor::production;
            return *flavor;
        }
    }
    if (!isDebugBuild)
        return AuthBuildFlavor::production;
    // Reached only in a debug build that names no flavour. current() passes an empty Environment,
    // so this test answers only for callers that supply one.
    if (environment.contains("XCTestConfigurationFilePath") ||
        environment.contains("XCTestBundlePath"))
        return AuthBuildFlavor::test;
    return AuthBuildFlavor::development;
}

AuthBuildFlavor current() {
#ifdef NDEBUG
    constexpr bool isDebugBuild = false;
#else
    constexpr bool isDebugBuild = true;
#endif
    // A function-local static is initialised once, even when several threads arrive together, so
    // the flavour stays the same for the life of the process.
    static const AuthBuildFlavor flavor =
        detect(&ResourceBundle::application().infoDictionary(), isDebugBuild, Environment{});
    return flavor;
}

}  // namespace auth_build_flavor

ValidatedAuthConfiguration ValidatedAuthConfiguration::development(const SupabaseConfig& config) {
    // Stays empty when the URL does not parse or has no host. The value ends up in
    // keychainService(), so changing how it is derived moves where sessions are looked up.
    std::string projectRef;
    if (const auto url = Url::parse(config.url); url && url->host) {
        const std::string& host = *url->host;
        // Fallback for a host without a non-empty label, such as "..". Otherwise the loop replaces
        // it with the first such label: "abcd1234.supabase.co" gives "abcd1234".
        projectRef = host;
        std::size_t start = 0;
        while (start <= host.size()) {
            // find returns npos when no dot is left; clamping to the host's size makes "localhost"
            // one whole label. A leading dot gives dot == start, so ".abc.co" skips to start 1 and
            // yields "abc".
            const std::size_t dot = std::min(host.find('.', start), host.size());
            if (dot > start) {
                projectRef = host.substr(start, dot - start);
                break;
            }
            start = dot + 1;
        }
    }
    return ValidatedAuthConfiguration{
        .environment = "development",
        .supabaseURL = config.url,
        .projectRef = projectRef,
        .publishableKey = config.anonKey,
        .expectedIssuer = config.url + "/auth/v1",
        .expectedAudience = "authenticated",
        .callbackScheme = "velnor",
        .callbackHost = "auth",
        .callbackPath = "/callback",
    };
}

namespace auth_configuration_resolver {
namespace {

using Code = AuthConfigurationErrorCode;

AuthConfigurationResult blocked(Code code) {
    return AuthConfigurationError{code};
}

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr shortens the count to what is there, so a text shorter than the prefix compares
    // unequal instead of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

// Base64url of one token segment, leniently padded, read as UTF-8 text.
std::optional<std::string> decodeSegment(std::string_view segment) {
    const auto bytes = jwt_segments::decode(segment);
    if (!bytes)
        return std::nullopt;
    std::string decoded = toString(*bytes);
    if (!text::isValidUtf8(decoded))
        return std::nullopt;
    return decoded;
}

}  // namespace

bool isPlausibleProjectRef(std::string_view projectRef) {
    // Both bounds are inclusive. As dots are refused below, a reference that passes can add only a
    // single label in front of the project domain.
    if (projectRef.size() < 8 || projectRef.size() > 64)
        return false;
    for (const char c : projectRef)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

std::optional<Code> classifyPublishableKey(std::string_view key) {
    // Secret material is looked for before the shape of the key. A key starting with the secret
    // prefix would also fail the publishable prefix test, but with the less telling
    // invalidPublishableKey.
    if (startsWith(key, secretKeyPrefix) || key.find(serviceRoleName) != std::string_view::npos ||
        key.find(pemBeginMarker) != std::string_view::npos)
        return Code::secretKeyMaterial;
    // Every encoded token header begins with the encoding of `{"`.
    if (startsWith(key, "eyJ")) {
        // The role name inside a token is hidden by base64url, so the search above cannot see it
        // and the middle segment has to be decoded. A three-part token is refused either way; the
        // payload only decides which code is reported.
        const auto pieces = jwt_segments::split(key);
        if (pieces.size() == 3) {
            const auto payload = decodeSegment(pieces[1]);
            if (payload && payload->find(serviceRoleName) != std::string::npos)
                return Code::secretKeyMaterial;
            return Code::invalidPublishableKey;
        }
    }
    // A key that begins with "eyJ" but does not split into three pieces also arrives here and
    // fails on the prefix.
    if (!startsWith(key, publishableKeyPrefix))
        return Code::invalidPublishableKey;
    const std::string_view remainder = key.substr(publishableKeyPrefix.size());
    // Eight characters is the least accepted after the prefix: "sb_publishable_abc1234" has seven
    // and is refused.
    if (remainder.size() < 8)
        return Code::invalidPublishableKey;
    for (const char c : remainder) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return Code::invalidPublishableKey;
    }
    return std::nullopt;
}

// Merges the schemes of all URL type entries into one set, which drops duplicates. Entries without
// a scheme list and schemes that are not strings are skipped, so one odd entry does not hide the
// others.
std::set<std::string> registeredURLSchemes(const PropertyListDict* bundleInfo) {
    std::set<std::string> schemes;
    if (!bundleInfo)
        return schemes;
    const PropertyListArray* types = bundleInfo->array("CFBundleURLTypes");
    if (!types)
        return schemes;
    for (const auto& entry : *types) {
        const PropertyListDict* dict = entry.asDict();
        const PropertyListArray* list = dict ? dict->array("CFBundleURLSchemes") : nullptr;
        if (!list)
            continue;
        for (const auto& scheme : *list)
            if (const std::string* s = scheme.asString())
                schemes.insert(*s);
    }
    return schemes;
}

AuthConfigurationResult resolveProduction(const std::optional<std::string>& resource,
                                          const PropertyListDict* bundleInfo) {
    if (!resource)
        return blocked(Code::missingResource);
    // Tested before parsing, so an oversized text never reaches the parser. Exactly
    // maximumResourceBytes is still accepted.
    if (resource->size() > maximumResourceBytes)
        return blocked(Code::malformedResource);
    PropertyListValue root;
    try {
        root = parsePropertyList(*resource, maximumResourceBytes);
    } catch (const PropertyListError&) {
        return blocked(Code::malformedResource);
    }
    const PropertyListDict* dict = root.asDict();
    if (!dict)
        return blocked(Code::malformedResource);

    // The version is judged before the fields, so a resource with another schema reports
    // unsupportedSchema even if its fields differ. No integer version at all counts as malformed.
    const auto schemaVersion = dict->integer("schemaVersion");
    if (!schemaVersion)
        return blocked(Code::malformedResource);
    if (*schemaVersion != supportedSchemaVersion)
        return blocked(Code::unsupportedSchema);

    // The order must match the structured binding below, which names the values by position.
    // Swapping two entries in only one of the lists still compiles but mixes up the fields.
    constexpr std::array<std::string_view, 9> keys = {
        "environment",      "supabaseURL",    "projectRef",   "publishableKey", "expectedIssuer",
        "expectedAudience", "callbackScheme", "callbackHost", "callbackPath"};
    std::array<std::string, 9> values;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string* value = dict->string(keys[i]);
        if (!value || value->empty())
            return blocked(Code::malformedResource);
        values[i] = *value;
    }
    const auto& [environment, supabaseURL, projectRef, publishableKey, expectedIssuer,
                 expectedAudience, callbackScheme, callbackHost, callbackPath] = values;

    if (environment != "production")
        return blocked(Code::wrongEnvironment);

    // The scheme is compared as written: the URL parser folds its case.
    const auto endpoint = Url::parse(supabaseURL);
    if (!endpoint || !startsWith(supabaseURL, "https:") || endpoint->scheme != "https" ||
        !endpoint->host || endpoint->host->empty() || endpoint->user || endpoint->password ||
        endpoint->port || endpoint->queryItems || endpoint->fragment ||
        !(endpoint->path.empty() || endpoint->path == "/"))
        return blocked(Code::invalidEndpoint);
    const std::string& host = *endpoint->host;
    // Rebuilt from the host alone, so the form with a trailing slash and the one without give the
    // same stored URL, and paths can be appended directly.
    const std::string canonicalURL = "https://" + host;
    if (!Url::parse(canonicalURL))
        return blocked(Code::invalidEndpoint);

    if (!isPlausibleProjectRef(projectRef))
        return blocked(Code::projectMismatch);
    // Ties the endpoint to the reference: "abcd1234" accepts only the host "abcd1234.supabase.co",
    // so a custom domain is refused. The issuer below is tied to the same host and may not end in
    // a slash.
    if (host != projectRef + std::string(projectDomainSuffix))
        return blocked(Code::projectMismatch);
    if (expectedIssuer != "https://" + host + "/auth/v1")
        return blocked(Code::projectMismatch);
    if (expectedAudience != "authenticated")
        return blocked(Code::invalidAudience);
    if (const auto code = classifyPublishableKey(publishableKey))
        return blocked(*code);
    if (callbackScheme != "velnor" || callbackHost != "auth" || callbackPath != "/callback")
        return blocked(Code::invalidCallback);
    // The system can only hand the callback URL to the application if its scheme is registered. A
    // null bundleInfo gives an empty set and therefore ends here.
    if (!registeredURLSchemes(bundleInfo).contains(callbackScheme))
        return blocked(Code::callbackRegistrationMismatch);

    return ValidatedAuthConfiguration{
        .environment = environment,
        .supabaseURL = canonicalURL,
        .projectRef = projectRef,
        .publishableKey = publishableKey,
        .expectedIssuer = expectedIssuer,
        .expectedAudience = expectedAudience,
        .callbackScheme = callbackScheme,
        .callbackHost = callbackHost,
        .callbackPath = callbackPath,
    };
}

AuthConfigurationResult resolveLegacyMachine(const std::optional<std::filesystem::path>& configFile,
                                             const KeychainStoring& keychain) {
    // The machine's endpoint never comes from the process environment.
    if (auto config = SupabaseConfig::resolve({}, configFile, keychain))
        return ValidatedAuthConfiguration::development(*config);
    return AuthConfigurationUnconfigured{};
}

// Each route ignores the inputs of the other: production never looks at configFile or the
// keychain, and the machine route never looks at the resource or bundleInfo.
AuthConfigurationResult resolve(AuthBuildFlavor flavor,
                                const std::optional<std::string>& productionResource,
                                const PropertyListDict* bundleInfo, const Environment&,
                                const std::optional<std::filesystem::path>& configFile,
                                const KeychainStoring& keychain) {
    switch (flavor) {
        case AuthBuildFlavor::production:
            return resolveProduction(productionResource, bundleInfo);
        case AuthBuildFlavor::internalQA:
        case AuthBuildFlavor::development:
            return resolveLegacyMachine(configFile, keychain);
        case AuthBuildFlavor::test:
            break;
    }
    return AuthConfigurationUnconfigured{};
}

AuthConfigurationResult resolveForApplication(AuthBuildFlavor flavor,
                                              const KeychainStoring& keychain,
                                              const VelnorResourceResolver& resources) {
    const ResourceBundle& bundle = ResourceBundle::application();
    std::optional<std::string> resource;
    std::optional<std::filesystem::path> configFile;
    // Only the inputs of the chosen flavour are gathered. If the resource is not found, `resource`
    // stays empty and resolveProduction reports missingResource; for test both inputs stay empty.
    if (flavor == AuthBuildFlavor::production) {
        if (const auto path = resources.url(productionResourceName, productionResourceExtension)) {
            try {
                resource = readRegularFile(*path, maximumResourceBytes);
            } catch (const RegularFileError& e) {
                // Unreadable counts as missing; too large is not a resource of ours.
                if (e.kind() == RegularFileErrorKind::tooLarge)
                    return AuthConfigurationError{Code::malformedResource};
            }
        }
    } else if (flavor != AuthBuildFlavor::test) {
        configFile = SupabaseConfig::configFileURL();
    }
    return resolve(flavor, resource, &bundle.infoDictionary(), Environment{}, configFile, keychain);
}

}  // namespace auth_configuration_resolver
}  // namespace velnor
