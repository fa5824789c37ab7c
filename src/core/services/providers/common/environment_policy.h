#pragma once

// The least of the process's data policy that the model providers need: which data mode the
// process runs in. The release-policy subsystem owns the full policy and supplies this record.

#include <string>

namespace velnor {

struct RuntimeDataMode {
    enum class Kind { production, staging, qaFixtures, localDevelopment, unitTest };
    Kind kind = Kind::production;
    std::string id;  // environment, run, developer or test identifier

    bool operator==(const RuntimeDataMode&) const = default;
};

struct EnvironmentPolicy {
    RuntimeDataMode mode;
    bool isReleaseConfiguration = true;

    // The development, QA-fixture and unit-test modes: vendor keys held by the client, key files
    // and endpoint overrides from the environment are allowed only there.
    bool allowsClientModelProviderKeys() const {
        return mode.kind == RuntimeDataMode::Kind::qaFixtures ||
               mode.kind == RuntimeDataMode::Kind::localDevelopment ||
               mode.kind == RuntimeDataMode::Kind::unitTest;
    }
    bool allowsDevelopmentOverrides() const { return allowsClientModelProviderKeys(); }

    bool operator==(const EnvironmentPolicy&) const = default;
};

}  // namespace velnor
