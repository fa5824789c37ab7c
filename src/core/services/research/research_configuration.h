#pragma once

// Which research runtime the client talks to. A production build reads it from a small resource
// and accepts it only when it names the one origin compiled into the client; every other build
// gets nothing from the resources and can only be handed an explicit non-production origin, which
// may be loopback HTTP. Whatever is wrong, the answer is the same: no configuration, no research.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/bytes.h"
#include "core/platform/storage/velnor_resource_resolver.h"
#include "core/services/auth/auth_configuration.h"

namespace velnor {

struct ResearchRuntimeConfiguration {
    static constexpr std::string_view resourceName = "VelnorResearchRuntimeConfig";
    static constexpr std::string_view resourceExtension = "plist";
    static constexpr std::int64_t supportedSchemaVersion = 1;
    static constexpr std::size_t maximumResourceBytes = 8192;

    std::int64_t schemaVersion = supportedSchemaVersion;
    std::string environment;  // "production" or "nonproduction"
    std::string origin;

    // The origin the build approves (a build setting); empty when research is off.
    static std::string_view approvedProductionOrigin();
    static std::optional<ResearchRuntimeConfiguration> nonProduction(std::string_view origin);

    bool operator==(const ResearchRuntimeConfiguration&) const = default;
};

namespace ResearchConfigurationResolver {
// Production builds only: the resource of `resources`, through `resolve`.
std::optional<ResearchRuntimeConfiguration> resolveForApplication(
    AuthBuildFlavor flavor,
    const VelnorResourceResolver& resources = VelnorResourceResolver::application());
// `approvedOrigin` defaults to the build's; tests pass their own.
std::optional<ResearchRuntimeConfiguration> resolve(
    std::optional<std::string_view> resource,
    std::string_view approvedOrigin = ResearchRuntimeConfiguration::approvedProductionOrigin());
}  // namespace ResearchConfigurationResolver

// Scheme and host only: https with a lower-case ASCII host, or, when allowed, http to
// 127.0.0.1, localhost or [::1]; no credentials, port, query, fragment or path beyond "/".
bool isCanonicalResearchOrigin(std::string_view text, bool allowingLoopbackHTTP);

}  // namespace velnor
