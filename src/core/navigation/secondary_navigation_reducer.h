/*
 * Supplies the value types that one step of the route passes around, and declares the reducer that
 * combines them. A caller builds an action with one of the static factories and hands it to reduce
 * together with a state and a fence. It gets back a reduction pairing a state with an outcome,
 * which is an applied effect, a reason why nothing changed, or a rejection. An asynchronous
 * opening takes two actions, BeginRequest with the request and later ResolveRequest with its id.
 * The types own their data and compare by value, so states, actions and results can be stored,
 * hashed and compared freely.
 */
#pragma once

// The route of the secondary pane of one mounted workspace: which destination it shows, whether a
// nested level is open, where leaving a root returns to, which asynchronous opening is in flight,
// and when the route ends because its mount ended. One pure function of (state, action, fence).

#include <optional>
#include <variant>

#include "core/navigation/reduction_outcome.h"
#include "core/navigation/secondary_navigation_identifiers.h"

namespace velnor {

// A new state is mounted, at the initial generation, with no destination, return token or pending
// request. It has no setters; a transition is a new state value that the caller puts in place of
// the old one.
struct SecondaryNavigationState {
    SecondaryNavigationTenant tenant;  // never changed after creation
    SecondaryRouteGeneration routeGeneration = SecondaryRouteGeneration::initial();
    std::optional<SecondaryDestination> activeDestination;
    std::optional<SecondaryReturnToken> returnToken;
    std::optional<SecondaryPendingNavigationRequest> pendingRequest;
    bool isMounted = true;

    explicit SecondaryNavigationState(SecondaryNavigationTenant tenant) : tenant(tenant) {}
    // Built from the present fields on each call, so a fence that a caller keeps stops matching as
    // soon as routeGeneration differs from the one it was taken at.
    SecondaryNavigationFence currentFence() const { return {tenant, routeGeneration}; }
    // Combines the same fields that the defaulted equality compares, so equal states hash alike. A
    // new field joins the equality by itself but must be added to this chain by hand; if it is
    // left out, states that differ only there collide.
    std::size_t hashValue() const {
        return Hasher()
            .combine(tenant)
            .combine(routeGeneration)
            .combine(activeDestination)
            .combine(returnToken)
            .combine(pendingRequest)
            .combine(isMounted)
            .value();
    }
    bool operator==(const SecondaryNavigationState&) const = default;
};

// The way the user asked to leave travels inside the Unwind action, so the reducer can tell the
// cases apart. The router sends back, escape and closeRoot through it.
enum class SecondaryUnwindAction { back, escape, closeRoot, closeDetail };

enum class SecondaryNavigationRequestResolution { succeeded, failed, cancelled };

// Holds one intent at a time in value. Two actions are equal only when they hold the same
// alternative with equal payloads, so two unwinds with back match while back and escape do not.
struct SecondaryNavigationAction {
    // Besides the destination it carries where the pane was opened from and which control opened
    // it. The router fills these from its from and opener arguments.
    struct OpenRoot {
        SecondaryDestination destination;
        SecondaryPrimaryDestination primaryOrigin;
        SecondaryFocusControlID focusControlID;
        std::size_t hashValue() const { return Hasher().combine(destination).combine(primaryOrigin).combine(focusControlID).value(); }
        bool operator==(const OpenRoot&) const = default;
    };
    struct BeginRequest {
        SecondaryNavigationRequest request;
        std::size_t hashValue() const { return Hasher().combine(request).value(); }
        bool operator==(const BeginRequest&) const = default;
    };
    // Names the request by id alone, so the caller need not keep the whole request to finish it,
    // and a late answer for a replaced request can be told apart by its id.
    struct ResolveRequest {
        SecondaryNavigationRequestID id;
        SecondaryNavigationRequestResolution resolution;
        std::size_t hashValue() const { return Hasher().combine(id).combine(resolution).value(); }
        bool operator==(const ResolveRequest&) const = default;
    };
    struct ShowPassportOverview {
        AgentPassportTab tab;
        std::size_t hashValue() const { return Hasher().combine(tab).value(); }
        bool operator==(const ShowPassportOverview&) const = default;
    };
    struct ShowUsage {
        AgentUsageRange range;
        std::size_t hashValue() const { return Hasher().combine(range).value(); }
        bool operator==(const ShowUsage&) const = default;
    };
    struct SelectConnector {
        ConnectorID id;
        std::size_t hashValue() const { return Hasher().combine(id).value(); }
        bool operator==(const SelectConnector&) const = default;
    };
    struct SwitchExtensionsTab {
        ExtensionsTab tab;
        std::size_t hashValue() const { return Hasher().combine(tab).value(); }
        bool operator==(const SwitchExtensionsTab&) const = default;
    };
    struct SelectExtension {
        ExtensionSelection selection;
        std::size_t hashValue() const { return Hasher().combine(selection).value(); }
        bool operator==(const SelectExtension&) const = default;
    };
    struct Unwind {
        SecondaryUnwindAction action;
        std::size_t hashValue() const { return Hasher().combine(action).value(); }
        bool operator==(const Unwind&) const = default;
    };
    struct InvalidateTenant {
        // There are no fields, so any two values are equal and a constant hash is consistent with
        // that.
        std::size_t hashValue() const { return 0; }
        bool operator==(const InvalidateTenant&) const = default;
    };
    std::variant<OpenRoot, BeginRequest, ResolveRequest, ShowPassportOverview, ShowUsage,
                 SelectConnector, SwitchExtensionsTab, SelectExtension, Unwind, InvalidateTenant>
        value;

    // Takes its arguments by value and moves them into the alternative, so a caller that passes
    // temporaries pays for no extra copy.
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
    std::size_t hashValue() const { return variantHash(value); }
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
    // Returns a pointer into this object, or null when the fallback is held. Test it before use
    // and do not keep it longer than the resolution itself.
    const SecondaryReturnToken* asToken() const {
        return std::get_if<SecondaryReturnToken>(&value);
    }
    const SecondaryPrimaryDestination* asFallback() const {
        return std::get_if<SecondaryPrimaryDestination>(&value);
    }
    std::size_t hashValue() const { return variantHash(value); }
    bool operator==(const SecondaryNavigationReturnResolution&) const = default;
};

// Make a return with returned(), which fills resolution. The of() factory leaves resolution empty,
// so passing it Kind::returned would give an effect that does not say where to go.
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
    std::size_t hashValue() const { return Hasher().combine(kind).combine(resolution).value(); }
    bool operator==(const SecondaryNavigationEffect&) const = default;
};

// Reasons for an accepted action that had nothing to do, kept apart from the rejections below so a
// caller can ignore a repeated click yet still notice a refused action.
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

// The state and the outcome belong together: adopt the state before acting on the effect, or the
// effect would describe a route that is not yet in place.
struct SecondaryNavigationReduction {
    SecondaryNavigationState state;
    SecondaryNavigationOutcome outcome;
    std::size_t hashValue() const { return Hasher().combine(state).combine(outcome).value(); }
    bool operator==(const SecondaryNavigationReduction&) const = default;
};

// Holds no data of its own and takes its inputs by const reference. The transition exists only in
// the returned value, so dropping the reduction drops the step.
struct SecondaryNavigationReducer {
    // Never fails: every refusal is an outcome with the input state returned untouched.
    static SecondaryNavigationReduction reduce(const SecondaryNavigationState& state,
                                               const SecondaryNavigationAction& action,
                                               const SecondaryNavigationFence& fence);
};

}  // namespace velnor
