#pragma once

// The route of the secondary pane of one mounted workspace: which destination it shows, whether a
// nested level is open, where leaving a root returns to, which asynchronous opening is in flight,
// and when the route ends because its mount ended. One pure function of (state, action, fence).

#include <optional>
#include <variant>

#include "core/navigation/reduction_outcome.h"
#include "core/navigation/secondary_navigation_identifiers.h"

namespace velnor {

struct SecondaryNavigationState {
    SecondaryNavigationTenant tenant;  // never changed after creation
    SecondaryRouteGeneration routeGeneration = SecondaryRouteGeneration::initial();
    std::optional<SecondaryDestination> activeDestination;
    std::optional<SecondaryReturnToken> returnToken;
    std::optional<SecondaryPendingNavigationRequest> pendingRequest;
    bool isMounted = true;

    explicit SecondaryNavigationState(SecondaryNavigationTenant tenant) : tenant(tenant) {}
    SecondaryNavigationFence currentFence() const { return {tenant, routeGeneration}; }
    bool operator==(const SecondaryNavigationState&) const = default;
};

enum class SecondaryUnwindAction { back, escape, closeRoot, closeDetail };

enum class SecondaryNavigationRequestResolution { succeeded, failed, cancelled };

struct SecondaryNavigationAction {
    struct OpenRoot {
        SecondaryDestination destination;
        SecondaryPrimaryDestination primaryOrigin;
        SecondaryFocusControlID focusControlID;
        bool operator==(const OpenRoot&) const = default;
    };
    struct BeginRequest {
        SecondaryNavigationRequest request;
        bool operator==(const BeginRequest&) const = default;
    };
    struct ResolveRequest {
        SecondaryNavigationRequestID id;
        SecondaryNavigationRequestResolution resolution;
        bool operator==(const ResolveRequest&) const = default;
    };
    struct ShowPassportOverview {
        AgentPassportTab tab;
        bool operator==(const ShowPassportOverview&) const = default;
    };
    struct ShowUsage {
        AgentUsageRange range;
        bool operator==(const ShowUsage&) const = default;
    };
    struct SelectConnector {
        ConnectorID id;
        bool operator==(const SelectConnector&) const = default;
    };
    struct SwitchExtensionsTab {
        ExtensionsTab tab;
        bool operator==(const SwitchExtensionsTab&) const = default;
    };
    struct SelectExtension {
        ExtensionSelection selection;
        bool operator==(const SelectExtension&) const = default;
    };
    struct Unwind {
        SecondaryUnwindAction action;
        bool operator==(const Unwind&) const = default;
    };
    struct InvalidateTenant {
        bool operator==(const InvalidateTenant&) const = default;
    };
    std::variant<OpenRoot, BeginRequest, ResolveRequest, ShowPassportOverview, ShowUsage,
                 SelectConnector, SwitchExtensionsTab, SelectExtension, Unwind, InvalidateTenant>
        value;

    static SecondaryNavigationAction openRoot(SecondaryDestination destination,
                                              SecondaryPrimaryDestination primaryOrigin,
                                              SecondaryFocusControlID focusControlID) {
        return {
            OpenRoot{std::move(destination), std::move(primaryOrigin), std::move(focusControlID)}};
    }
    static SecondaryNavigationAction beginRequest(SecondaryNavigationRequest request) {
        return {BeginRequest{std::move(request)}};
    }
    static SecondaryNavigationAction resolveRequest(SecondaryNavigationRequestID id,
                                                    SecondaryNavigationRequestResolution r) {
        return {ResolveRequest{id, r}};
    }
    static SecondaryNavigationAction showPassportOverview(AgentPassportTab tab) {
        return {ShowPassportOverview{tab}};
    }
    static SecondaryNavigationAction showUsage(AgentUsageRange range) { return {ShowUsage{range}}; }
    static SecondaryNavigationAction selectConnector(ConnectorID id) {
        return {SelectConnector{std::move(id)}};
    }
    static SecondaryNavigationAction switchExtensionsTab(ExtensionsTab tab) {
        return {SwitchExtensionsTab{tab}};
    }
    static SecondaryNavigationAction selectExtension(ExtensionSelection selection) {
        return {SelectExtension{std::move(selection)}};
    }
    static SecondaryNavigationAction unwind(SecondaryUnwindAction action) {
        return {Unwind{action}};
    }
    static SecondaryNavigationAction invalidateTenant() { return {InvalidateTenant{}}; }
    bool operator==(const SecondaryNavigationAction&) const = default;
};

// How a return was resolved: the state's return token, or a primary surface to fall back to.
struct SecondaryNavigationReturnResolution {
    std::variant<SecondaryReturnToken, SecondaryPrimaryDestination> value;

    static SecondaryNavigationReturnResolution token(SecondaryReturnToken t) {
        return {std::move(t)};
    }
    static SecondaryNavigationReturnResolution fallback(SecondaryPrimaryDestination p) {
        return {std::move(p)};
    }
    const SecondaryReturnToken* asToken() const {
        return std::get_if<SecondaryReturnToken>(&value);
    }
    const SecondaryPrimaryDestination* asFallback() const {
        return std::get_if<SecondaryPrimaryDestination>(&value);
    }
    bool operator==(const SecondaryNavigationReturnResolution&) const = default;
};

struct SecondaryNavigationEffect {
    enum class Kind {
        openedRoot,
        replacedRoot,
        changedPassportPage,
        changedDetail,
        switchedExtensionsTab,
        unwoundNested,
        beganRequest,
        replacedRequest,
        completedRequest,
        failedRequest,
        cancelledRequest,
        returned,
        invalidatedTenant
    };
    Kind kind = Kind::openedRoot;
    std::optional<SecondaryNavigationReturnResolution> resolution;  // returned only

    static SecondaryNavigationEffect of(Kind kind) { return {kind, std::nullopt}; }
    static SecondaryNavigationEffect returned(SecondaryNavigationReturnResolution r) {
        return {Kind::returned, std::move(r)};
    }
    bool operator==(const SecondaryNavigationEffect&) const = default;
};

enum class SecondaryNavigationNoChange {
    duplicateDestination,
    duplicateState,
    duplicateRequest,
    nothingToUnwind,
    noDetail
};

enum class SecondaryNavigationRejection {
    unmountedTenant,
    wrongTenant,
    staleMountGeneration,
    staleRouteGeneration,
    generationExhausted,
    invalidHierarchy,
    noPendingRequest,
    requestMismatch
};

using SecondaryNavigationOutcome =
    ReductionOutcome<SecondaryNavigationEffect, SecondaryNavigationNoChange,
                     SecondaryNavigationRejection>;

struct SecondaryNavigationReduction {
    SecondaryNavigationState state;
    SecondaryNavigationOutcome outcome;
    bool operator==(const SecondaryNavigationReduction&) const = default;
};

struct SecondaryNavigationReducer {
    // Never fails: every refusal is an outcome with the input state returned untouched.
    static SecondaryNavigationReduction reduce(const SecondaryNavigationState& state,
                                               const SecondaryNavigationAction& action,
                                               const SecondaryNavigationFence& fence);
    // Two destinations of the same root: one passport installation, connectors, extensions.
    static bool isSameLogicalRoot(const SecondaryDestination& a, const SecondaryDestination& b);
};

}  // namespace velnor
