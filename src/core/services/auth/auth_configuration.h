#pragma once

// Which backend project the application signs in against, and whether that choice can be trusted.
// Everything here is value logic: defects are results, never exceptions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/platform/json/json_support.h"
#include "core/platform/storage/property_list.h"
#include "core/platform/storage/velnor_resource_resolver.h"
#include "core/services/auth/supabase_config.h"

namespace velnor {

class KeychainStoring;

enum class AuthBuildFlavor { production, internalQA, development, test };

constexpr auto enumNames(AuthBuildFlavor) {
    using F = AuthBuildFlavor;
    return std::array{std::pair{F::production, "production"},
                      std::pair{F::internalQA, "internalQA"},
                      std::pair{F::development, "development"}, std::pair{F::test, "test"}};
}

using Environment = std::map<std::string, std::string, std::less<>>;

namespace auth_build_flavor {
// The information-dictionary key that names the flavour.
inline constexpr std::string_view infoPlistKey = "VelnorBuildFlavor";

// "production", "internal-qa" or "internalQA", "development", "test"; exact spelling.
std::optional<AuthBuildFlavor> fromInfoPlistValue(std::string_view value);

// A release build never runs as development or test, whatever its information dictionary says.
AuthBuildFlavor detect(const PropertyListDict* bundleInfo, bool isDebugBuild,
                       const Environment& environment);

// The running application's flavour, from the flavour compiled into the build; computed once.
// Only a debug build (NDEBUG undefined) may be development or test.
AuthBuildFlavor current();
}  // namespace auth_build_flavor

enum class AuthConfigurationErrorCode {
    missingResource,
    malformedResource,
    unsupportedSchema,
    wrongEnvironment,
    invalidEndpoint,
    projectMismatch,
    invalidPublishableKey,
    secretKeyMaterial,
    invalidCallback,
    callbackRegistrationMismatch,
    invalidAudience,
};

// The support code of each case, in declaration order.
constexpr auto enumNames(AuthConfigurationErrorCode) {
    using C = AuthConfigurationErrorCode;
    return std::array{std::pair{C::missingResource, "AUTH-CONFIG-001"},
                      std::pair{C::malformedResource, "AUTH-CONFIG-002"},
                      std::pair{C::unsupportedSchema, "AUTH-CONFIG-003"},
                      std::pair{C::wrongEnvironment, "AUTH-CONFIG-004"},
                      std::pair{C::invalidEndpoint, "AUTH-CONFIG-005"},
                      std::pair{C::projectMismatch, "AUTH-CONFIG-006"},
                      std::pair{C::invalidPublishableKey, "AUTH-CONFIG-007"},
                      std::pair{C::secretKeyMaterial, "AUTH-CONFIG-008"},
                      std::pair{C::invalidCallback, "AUTH-CONFIG-009"},
                      std::pair{C::callbackRegistrationMismatch, "AUTH-CONFIG-010"},
                      std::pair{C::invalidAudience, "AUTH-CONFIG-011"}};
}

// A defective configuration. Carries no text: the screens show the support code.
struct AuthConfigurationError {
    AuthConfigurationErrorCode code;

    std::string supportCode() const { return std::string(enumName(code)); }
    bool operator==(const AuthConfigurationError&) const = default;
};

struct ValidatedAuthConfiguration {
    std::string environment;  // "production" or "development"
    std::string supabaseURL;
    std::string projectRef;
    std::string publishableKey;
    std::string expectedIssuer;
    std::string expectedAudience;
    std::string callbackScheme;
    std::string callbackHost;
    std::string callbackPath;

    bool operator==(const ValidatedAuthConfiguration&) const = default;

    SupabaseConfig supabaseConfig() const { return {supabaseURL, publishableKey}; }
    std::string callbackURL() const { return callbackScheme + "://" + callbackHost + callbackPath; }
    // Scopes every auth keychain item to the project, so sessions of two projects never mix.
    std::string keychainService() const { return "app.velnor.auth." + projectRef; }

    // A configuration taken from the machine: no checks beyond the machine config's own.
    static ValidatedAuthConfiguration development(const SupabaseConfig& config);
};

struct AuthConfigurationUnconfigured {
    bool operator==(const AuthConfigurationUnconfigured&) const = default;
};

// ready, blocked or unconfigured, in that order.
using AuthConfigurationResult =
    std::variant<ValidatedAuthConfiguration, AuthConfigurationError, AuthConfigurationUnconfigured>;

namespace auth_configuration_resolver {
inline constexpr std::string_view productionResourceName = "VelnorAuthConfig";
inline constexpr std::string_view productionResourceExtension = "plist";
inline constexpr std::int64_t supportedSchemaVersion = 2;
inline constexpr std::size_t maximumResourceBytes = 65536;
// Declared opt-in name for environment overrides of the auth configuration. No road reads it:
// SUPABASE_URL and SUPABASE_ANON_KEY never reach the configuration of any flavour.
inline constexpr std::string_view environmentOverrideOptIn = "VELNOR_ALLOW_AUTH_ENV_OVERRIDES";

// The hosted backend's key and host conventions.
inline constexpr std::string_view secretKeyPrefix = "sb_secret_";
inline constexpr std::string_view publishableKeyPrefix = "sb_publishable_";
inline constexpr std::string_view serviceRoleName = "service_role";
inline constexpr std::string_view pemBeginMarker = "-----BEGIN";
inline constexpr std::string_view projectDomainSuffix = ".supabase.co";

// The application's own inputs: the configuration resource found by `resources`, the
// information dictionary of the application bundle, the machine file in the application-support
// folder, the given keychain.
AuthConfigurationResult resolveForApplication(
    AuthBuildFlavor flavor, const KeychainStoring& keychain,
    const VelnorResourceResolver& resources = VelnorResourceResolver::application());

// The same decision with every input injected. The environment is accepted and never consulted:
// no flavour takes its configuration from environment variables.
AuthConfigurationResult resolve(AuthBuildFlavor flavor,
                                const std::optional<std::string>& productionResource,
                                const PropertyListDict* bundleInfo, const Environment& environment,
                                const std::optional<std::filesystem::path>& configFile,
                                const KeychainStoring& keychain);

// Never unconfigured.
AuthConfigurationResult resolveProduction(const std::optional<std::string>& resource,
                                          const PropertyListDict* bundleInfo);
// Ready or unconfigured, never blocked.
AuthConfigurationResult resolveLegacyMachine(const std::optional<std::filesystem::path>& configFile,
                                             const KeychainStoring& keychain);

bool isPlausibleProjectRef(std::string_view projectRef);
// Nothing when the key is an acceptable publishable key.
std::optional<AuthConfigurationErrorCode> classifyPublishableKey(std::string_view key);
std::set<std::string> registeredURLSchemes(const PropertyListDict* bundleInfo);
}  // namespace auth_configuration_resolver

}  // namespace velnor
