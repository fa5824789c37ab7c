#pragma once

// The whole presentation state of the secondary pane for one mounted workspace: the route, the
// keyboard focus and the two stable list selections, under one tenant fence. Parts are committed
// together or not at all (`adopt`), asynchronous results are fenced by a request generation, and
// the tenant's invalidation commits every part or none.

#include <cstdint>
#include <optional>

#include "core/navigation/secondary_focus_reducer.h"
#include "core/navigation/stable_selection.h"

namespace velnor {

enum class TenantPresentationScope { connectors, extensions };

using ConnectorSelectionState = StableSelectionState<TenantPresentationScope, ConnectorID>;
using ExtensionSelectionState = StableSelectionState<TenantPresentationScope, ExtensionSelection>;
using ConnectorSelectionReducer = StableSelectionReducer<TenantPresentationScope, ConnectorID>;
using ExtensionSelectionReducer =
    StableSelectionReducer<TenantPresentationScope, ExtensionSelection>;
using ConnectorSelectionReduction = StableSelectionReduction<TenantPresentationScope, ConnectorID>;
using ExtensionSelectionReduction =
    StableSelectionReduction<TenantPresentationScope, ExtensionSelection>;

struct TenantPresentationRequestGeneration {
    std::uint64_t rawValue = 0;
    static constexpr TenantPresentationRequestGeneration initial() { return {0}; }
    std::size_t hashValue() const { return std::hash<std::uint64_t>{}(rawValue); }
    bool operator==(const TenantPresentationRequestGeneration&) const = default;
};

struct TenantPresentationRequestFence {
    SecondaryNavigationTenant tenant;
    TenantPresentationRequestGeneration generation;

    std::size_t hashValue() const {
        return Hasher().combine(tenant).combine(generation.rawValue).value();
    }
    bool operator==(const TenantPresentationRequestFence&) const = default;
};

enum class TenantPresentationRejection {
    unmountedTenant,
    wrongTenant,
    staleMountGeneration,
    staleRequestGeneration,
    inconsistentComposition
};

// Answer of `adopt` and of `accept`: accepted, or the rejection.
struct TenantPresentationAdmission {
    std::optional<TenantPresentationRejection> rejection;

    static TenantPresentationAdmission accepted() { return {}; }
    static TenantPresentationAdmission rejected(TenantPresentationRejection r) { return {r}; }
    bool isAccepted() const { return !rejection.has_value(); }
    // The case (accepted, rejected), then a rejection's reason.
    std::size_t hashValue() const { return Hasher().combine(rejection).value(); }
    bool operator==(const TenantPresentationAdmission&) const = default;
};

// Answer of the tenant's invalidation: applied, or the rejection.
struct TenantPresentationInvalidationOutcome {
    std::optional<TenantPresentationRejection> rejection;

    static TenantPresentationInvalidationOutcome applied() { return {}; }
    static TenantPresentationInvalidationOutcome rejected(TenantPresentationRejection r) {
        return {r};
    }
    bool isApplied() const { return !rejection.has_value(); }
    // The case (applied, rejected), then a rejection's reason.
    std::size_t hashValue() const { return Hasher().combine(rejection).value(); }
    bool operator==(const TenantPresentationInvalidationOutcome&) const = default;
};

class TenantPresentationState {
  public:
    explicit TenantPresentationState(SecondaryNavigationTenant tenant);

    const SecondaryNavigationTenant& tenant() const { return tenant_; }
    const SecondaryNavigationState& navigation() const { return navigation_; }
    const SecondaryNavigationFocusState& focus() const { return focus_; }
    const ConnectorSelectionState& connectorSelection() const { return connectorSelection_; }
    const ExtensionSelectionState& extensionSelection() const { return extensionSelection_; }
    TenantPresentationRequestGeneration requestGeneration() const { return requestGeneration_; }
    bool isMounted() const { return isMounted_; }
    TenantPresentationRequestFence currentRequestFence() const {
        return {tenant_, requestGeneration_};
    }

    // Puts the given parts in, all of them or none: each must belong to this tenant, and each
    // selection to its own list. Never moves the request generation or the mounted flag.
    TenantPresentationAdmission adopt(
        const std::optional<SecondaryNavigationState>& navigation = std::nullopt,
        const std::optional<SecondaryNavigationFocusState>& focus = std::nullopt,
        const std::optional<ConnectorSelectionState>& connectorSelection = std::nullopt,
        const std::optional<ExtensionSelectionState>& extensionSelection = std::nullopt);

    std::size_t hashValue() const {
        return Hasher()
            .combine(tenant_)
            .combine(navigation_)
            .combine(focus_)
            .combine(connectorSelection_)
            .combine(extensionSelection_)
            .combine(requestGeneration_)
            .combine(isMounted_)
            .value();
    }
    bool operator==(const TenantPresentationState&) const = default;

  private:
    friend struct TenantPresentationReducer;
    // Tests and fuzzing reach states no operation can build yet (a request generation near
    // its largest value); only they define this.
    friend struct TenantPresentationStateProbe;

    SecondaryNavigationTenant tenant_;
    SecondaryNavigationState navigation_;
    SecondaryNavigationFocusState focus_;
    ConnectorSelectionState connectorSelection_;
    ExtensionSelectionState extensionSelection_;
    TenantPresentationRequestGeneration requestGeneration_;
    bool isMounted_ = true;
};

struct TenantPresentationInvalidationReduction {
    TenantPresentationState state;
    std::optional<SecondaryNavigationReduction> navigation;
    std::optional<SecondaryCommandReduction> focus;
    std::optional<ConnectorSelectionReduction> connectorSelection;
    std::optional<ExtensionSelectionReduction> extensionSelection;
    std::optional<TenantPresentationRejection> rejection;  // absent: applied

    bool isApplied() const { return !rejection.has_value(); }
    TenantPresentationInvalidationOutcome outcome() const { return {rejection}; }
    std::size_t hashValue() const {
        return Hasher()
            .combine(state)
            .combine(navigation)
            .combine(focus)
            .combine(connectorSelection)
            .combine(extensionSelection)
            .combine(outcome())
            .value();
    }
    bool operator==(const TenantPresentationInvalidationReduction&) const = default;
};

struct TenantPresentationReducer {
    // All four parts invalidated and committed together, or the input back unchanged.
    static TenantPresentationInvalidationReduction invalidateTenant(
        const TenantPresentationState& state);
    // Whether a result carrying `fence` may still be applied to `state`. Changes nothing.
    static TenantPresentationAdmission accept(const TenantPresentationRequestFence& fence,
                                              const TenantPresentationState& state);
};

}  // namespace velnor
