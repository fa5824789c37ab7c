#include "core/services/release/environment_policy.h"

#include <cstdlib>

#include "core/platform/text/text.h"
#include "core/services/auth/auth_configuration.h"

namespace velnor {

namespace {

constexpr std::size_t kMaxIdentifierCharacters = 48;

std::string fromEnvironment(const EnvironmentPolicy::Environment& environment, std::string_view key,
                            std::string_view fallback) {
    if (auto it = environment.find(key); it != environment.end()) {
        auto sanitized = EnvironmentPolicy::sanitizedIdentifier(it->second);
        if (!sanitized.empty())
            return sanitized;
    }
    return std::string(fallback);
}

EnvironmentPolicy::Environment processEnvironment() {
    EnvironmentPolicy::Environment environment;
    for (const char* key : {"VELNOR_QA_RUN_ID", "VELNOR_DEVELOPER_ID"}) {
        if (const char* value = std::getenv(key))
            environment.emplace(key, value);
    }
    return environment;
}

}  // namespace

std::string RuntimeDataMode::environmentID() const {
    switch (kind) {
        case Kind::production:
        case Kind::staging:
            return id;
        case Kind::qaFixtures:
            return "qa-" + id;
        case Kind::localDevelopment:
            return "dev-" + id;
        case Kind::unitTest:
            return "test-" + id;
    }
    return id;
}

EnvironmentPolicy EnvironmentPolicy::resolve(AuthBuildFlavor flavor, const Environment& environment,
                                             bool isReleaseConfiguration) {
    switch (flavor) {
        case AuthBuildFlavor::production:
            return {RuntimeDataMode::production("production"), isReleaseConfiguration};
        case AuthBuildFlavor::internalQA:
            return {RuntimeDataMode::qaFixtures(
                        fromEnvironment(environment, "VELNOR_QA_RUN_ID", "internal-qa")),
                    isReleaseConfiguration};
        case AuthBuildFlavor::development:
            return {RuntimeDataMode::localDevelopment(
                        fromEnvironment(environment, "VELNOR_DEVELOPER_ID", "local")),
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

std::string EnvironmentPolicy::sanitizedIdentifier(std::string_view raw) {
    std::string result;
    std::size_t count = 0;
    for (const auto& character : text::graphemes(text::lowercased(raw))) {
        if (count == kMaxIdentifierCharacters)
            break;
        const auto codePoints = text::toCodePoints(character);
        const bool keep =
            !codePoints.empty() && (text::isLetter(codePoints.front()) ||
                                    text::category(codePoints.front()) == text::Category::number ||
                                    text::isDigit(codePoints.front()));
        result += keep ? character : std::string("-");
        ++count;
    }
    return result;
}

}  // namespace velnor
