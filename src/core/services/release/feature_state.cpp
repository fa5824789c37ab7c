#include "core/services/release/feature_state.h"

#include "core/platform/crypto/uuid.h"

namespace velnor {

std::string_view headline(AvailabilityReason reason) {
    switch (reason) {
        case AvailabilityReason::notInPlan:
            return "Not included in this plan";
        case AvailabilityReason::disabledByOperator:
            return "Turned off for this workspace";
        case AvailabilityReason::providerNotConfigured:
            return "Not connected";
        case AvailabilityReason::workspacePolicy:
            return "Blocked by workspace policy";
        case AvailabilityReason::clientUpgradeRequired:
            return "Update Velnor to continue";
        case AvailabilityReason::notLaunched:
            return "Not available yet";
    }
    return {};
}

std::string_view nextStep(AvailabilityReason reason) {
    switch (reason) {
        case AvailabilityReason::notInPlan:
            return "Ask a workspace owner about upgrading.";
        case AvailabilityReason::disabledByOperator:
            return "A workspace owner can turn this back on.";
        case AvailabilityReason::providerNotConfigured:
            return "Connect the provider before using this.";
        case AvailabilityReason::workspacePolicy:
            return "A workspace owner controls this setting.";
        case AvailabilityReason::clientUpgradeRequired:
            return "Install the latest version, then try again.";
        case AvailabilityReason::notLaunched:
            return "This part of Velnor isn't finished. Nothing is stored yet.";
    }
    return {};
}

std::string_view DenialReason::headline() const {
    switch (code) {
        case Code::notAMember:
            return "You're not a member of this workspace";
        case Code::insufficientRole:
        case Code::missingCapability:
            return "You don't have permission for this";
        case Code::membershipRevoked:
            return "Your access was removed";
        case Code::requiresReauthentication:
            return "Sign in again to continue";
    }
    return {};
}

std::string_view DenialReason::detail() const {
    switch (code) {
        case Code::notAMember:
            return "Ask an owner to invite you.";
        case Code::insufficientRole:
        case Code::missingCapability:
            return "Ask a workspace owner or admin.";
        case Code::membershipRevoked:
            return "Ask a workspace owner to restore your access.";
        case Code::requiresReauthentication:
            return "Your session needs to be re-verified.";
    }
    return {};
}

void to_json(Json& j, const DenialReason& reason) {
    j = Json::object();
    j["code"] = std::string(enumName(reason.code));
    if (reason.requiredCapability)
        j["requiredCapability"] = *reason.requiredCapability;
}

void from_json(const Json& j, DenialReason& reason) {
    requireObject(j, "denial reason");
    const auto code = required<std::string>(j, "code");
    const auto parsed = enumFromName<DenialReason::Code>(code);
    if (!parsed)
        throw DecodingError("code: unknown value");
    reason.code = *parsed;
    reason.requiredCapability = optional<std::string>(j, "requiredCapability");
}

std::optional<AvailabilityReason> FeatureAvailability::reasonWhenClosed() const {
    switch (kind) {
        case Kind::unavailable:
            return reason;
        case Kind::denied:
            return AvailabilityReason::workspacePolicy;
        case Kind::available:
            return std::nullopt;
    }
    return std::nullopt;
}

std::string UserFacingError::makeCorrelationID() {
    return Uuid::random().compactHex(true).substr(0, 16);
}

namespace feature_state {

std::string unavailableSummary(AvailabilityReason reason) {
    return "Unavailable. " + std::string(headline(reason)) + ". " + std::string(nextStep(reason));
}

std::string emptySummary(const EmptyState& state) {
    return "Empty. " + state.title + ". " + state.message;
}

std::string readySummary(DataOrigin origin) {
    return origin == DataOrigin::verifiedCache ? "Showing saved data that may be out of date."
                                               : "Up to date.";
}

std::string deniedSummary(const DenialReason& reason) {
    return "Not permitted. " + std::string(reason.headline()) + ". " + std::string(reason.detail());
}

std::string offlineSummary(std::int64_t pendingChanges) {
    if (pendingChanges <= 0)
        return "Offline.";
    return "Offline. " + std::to_string(pendingChanges) + " changes waiting to send.";
}

std::string failedSummary(const UserFacingError& error) {
    return "Failed. " + error.message + " Reference " + error.correlationID + ".";
}

}  // namespace feature_state

}  // namespace velnor
