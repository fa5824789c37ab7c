// How the process finds its data mode: from the build flavour and its environment.

#include "core/models/environment_policy.h"

#include <cstdlib>

#include "core/services/auth/auth_configuration.h"

namespace velnor {

namespace {

EnvironmentPolicy::Environment processEnvironment() {
    EnvironmentPolicy::Environment environment;
    for (const char* key : {"VELNOR_QA_RUN_ID", "VELNOR_DEVELOPER_ID"}) {
        if (const char* value = std::getenv(key))
            environment.emplace(key, value);
    }
    return environment;
}

}  // namespace

EnvironmentPolicy EnvironmentPolicy::resolve(AuthBuildFlavor flavor, const Environment& environment,
                                             bool isReleaseConfiguration) {
    // The variable's sanitised value, or the fallback when it is absent or sanitises to nothing.
    const auto fromEnvironment = [&environment](std::string_view key, std::string_view fallback) {
        if (auto it = environment.find(key); it != environment.end()) {
            auto sanitized = sanitizedIdentifier(it->second);
            if (!sanitized.empty())
                return sanitized;
        }
        return std::string(fallback);
    };
    switch (flavor) {
        case AuthBuildFlavor::production:
            return {RuntimeDataMode::production("production"), isReleaseConfiguration};
        case AuthBuildFlavor::internalQA:
            return {RuntimeDataMode::qaFixtures(
                        fromEnvironment("VELNOR_QA_RUN_ID", "internal-qa")),
                    isReleaseConfiguration};
        case AuthBuildFlavor::development:
            return {RuntimeDataMode::localDevelopment(
                        fromEnvironment("VELNOR_DEVELOPER_ID", "local")),
                    isReleaseConfiguration};
        case AuthBuildFlavor::test:
            return {RuntimeDataMode::unitTest("xctest"), isReleaseConfiguration};
    }
    return productionLike();
}

const EnvironmentPolicy& EnvironmentPolicy::current() {
    static const EnvironmentPolicy policy =
        resolve(auth_build_flavor::current(), processEnvironment(), true);
    return policy;
}

}  // namespace velnor
