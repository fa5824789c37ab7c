#pragma once

// The data mode of the process and the questions the rest of the system asks about it: may demo
// (fixture) content be shown, may simulated agent output be produced, may model-provider keys held
// by the client be used. Every producer of fixture content or simulated output asks here first.

#include <map>
#include <string>
#include <string_view>

namespace velnor {

enum class AuthBuildFlavor;

struct RuntimeDataMode {
    enum class Kind { production, staging, qaFixtures, localDevelopment, unitTest };
    Kind kind = Kind::production;
    std::string id;  // environment, run, developer or test identifier

    static RuntimeDataMode production(std::string environmentID) {
        return {Kind::production, std::move(environmentID)};
    }
    static RuntimeDataMode staging(std::string environmentID) {
        return {Kind::staging, std::move(environmentID)};
    }
    static RuntimeDataMode qaFixtures(std::string runID) {
        return {Kind::qaFixtures, std::move(runID)};
    }
    static RuntimeDataMode localDevelopment(std::string developerID) {
        return {Kind::localDevelopment, std::move(developerID)};
    }
    static RuntimeDataMode unitTest(std::string testID) {
        return {Kind::unitTest, std::move(testID)};
    }

    // "qa-<run>", "dev-<developer>", "test-<test>"; production and staging carry theirs unchanged.
    std::string environmentID() const;
    bool isProduction() const { return kind == Kind::production; }
    bool isReleaseEligible() const { return isProduction(); }
    bool permitsFixtures() const {
        return kind == Kind::qaFixtures || kind == Kind::localDevelopment || kind == Kind::unitTest;
    }

    bool operator==(const RuntimeDataMode&) const = default;
};

struct EnvironmentPolicy {
    RuntimeDataMode mode;
    bool isReleaseConfiguration = true;

    // QA fixture runs always; development and unit tests only outside a release configuration.
    bool allowsFixtureContent() const {
        switch (mode.kind) {
            case RuntimeDataMode::Kind::qaFixtures:
                return true;
            case RuntimeDataMode::Kind::localDevelopment:
            case RuntimeDataMode::Kind::unitTest:
                return !isReleaseConfiguration;
            case RuntimeDataMode::Kind::production:
            case RuntimeDataMode::Kind::staging:
                return false;
        }
        return false;
    }
    bool allowsSimulatedAgentOutput() const { return allowsFixtureContent(); }
    // The development, QA-fixture and unit-test modes: vendor keys held by the client, key files
    // and endpoint overrides from the environment are allowed only there.
    bool allowsClientModelProviderKeys() const { return mode.permitsFixtures(); }

    using Environment = std::map<std::string, std::string, std::less<>>;

    // resolve and current are defined beside the build flavour (services/release).
    // The policy of a build flavour: production never reads the environment; internal QA takes
    // its run from VELNOR_QA_RUN_ID, development its developer from VELNOR_DEVELOPER_ID.
    static EnvironmentPolicy resolve(AuthBuildFlavor flavor, const Environment& environment,
                                     bool isReleaseConfiguration);
    // The running process's policy, resolved once from the build flavour and the environment.
    static const EnvironmentPolicy& current();
    static EnvironmentPolicy unitTesting() { return {RuntimeDataMode::unitTest("xctest"), false}; }
    static EnvironmentPolicy productionLike() {
        return {RuntimeDataMode::production("production"), true};
    }

    bool operator==(const EnvironmentPolicy&) const = default;

  private:
    // Lower-cased; every character that is neither a letter nor a number becomes "-"; at most 48
    // characters. Used by resolve on the identifiers it reads from the environment.
    static std::string sanitizedIdentifier(std::string_view raw);
};

}  // namespace velnor
