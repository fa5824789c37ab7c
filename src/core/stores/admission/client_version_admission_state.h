#pragma once

// Whether this build may run, as the root view gates on it: admitted (`allowed`, `bypassed`), or
// held on the minimum-version screen (`checking`, `updateRequired`, `failed` with its support
// code).

#include <optional>
#include <string>
#include <utility>

#include "core/services/release/client_version_policy.h"

namespace velnor {

struct ClientVersionAdmissionState {
    enum class Kind { allowed, updateRequired, failed, bypassed, checking };

    Kind kind = Kind::checking;
    std::optional<ClientVersionPolicy> policy;  // allowed and updateRequired
    std::string supportCode;                    // failed

    static ClientVersionAdmissionState allowed(ClientVersionPolicy policy) {
        return {Kind::allowed, std::move(policy), {}};
    }
    static ClientVersionAdmissionState updateRequired(ClientVersionPolicy policy) {
        return {Kind::updateRequired, std::move(policy), {}};
    }
    static ClientVersionAdmissionState failed(std::string supportCode) {
        return {Kind::failed, std::nullopt, std::move(supportCode)};
    }
    static ClientVersionAdmissionState bypassed() { return {Kind::bypassed, std::nullopt, {}}; }
    static ClientVersionAdmissionState checking() { return {Kind::checking, std::nullopt, {}}; }

    bool admitsClient() const { return kind == Kind::allowed || kind == Kind::bypassed; }

    bool operator==(const ClientVersionAdmissionState&) const = default;
};

}  // namespace velnor
