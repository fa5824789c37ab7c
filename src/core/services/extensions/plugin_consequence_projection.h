#pragma once

// What a plugin version says it will touch: requested data, effects, egress and the connectors it
// needs, each connector with its live state in this workspace. Every declared value is presented
// as a declaration, never as a permission, and a word the client does not know reads "undeclared".

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/services/extensions/extension_catalog_records.h"
#include "core/services/release/feature_state.h"

namespace velnor {

class CapabilityConsequenceValue {
  public:
    struct Undeclared {
        bool operator==(const Undeclared&) const = default;
    };
    static CapabilityConsequenceValue vocabulary(std::string word) {
        return CapabilityConsequenceValue(std::move(word));
    }
    static CapabilityConsequenceValue undeclared() { return CapabilityConsequenceValue(); }

    bool isUndeclared() const { return !word_.has_value(); }
    std::string displayValue() const { return word_.value_or("undeclared"); }
    std::size_t hashValue() const;
    bool operator==(const CapabilityConsequenceValue&) const = default;

  private:
    CapabilityConsequenceValue() = default;
    explicit CapabilityConsequenceValue(std::string word) : word_(std::move(word)) {}
    std::optional<std::string> word_;
};

struct CapabilityConsequencePresentation {
    static constexpr std::string_view dataHeading =
        "Requested data \u2014 declared by this package";
    static constexpr std::string_view effectHeading = "Effects \u2014 declared by this package";
    static constexpr std::string_view egressHeading = "Egress \u2014 declared by this package";
    static constexpr std::string_view connectorHeading = "Required connectors";
    static constexpr std::string_view declarationQualifier =
        "Declared by this package. It is not a permission; declaring is not authorizing.";

    static CapabilityConsequenceValue value(const ExtensionEffectClass& effect);
    static CapabilityConsequenceValue value(const ExtensionEgressClass& egress);
    static CapabilityConsequenceValue value(const ExtensionDataClass& data);
    static std::string accessibleDescription(std::string_view heading,
                                             const CapabilityConsequenceValue& value);
};

// `declared` with its values (possibly none), or `undeclared` as a whole.
class PluginDeclarationGroup {
  public:
    static PluginDeclarationGroup declared(std::vector<CapabilityConsequenceValue> values) {
        return PluginDeclarationGroup(std::move(values));
    }
    static PluginDeclarationGroup undeclared() { return PluginDeclarationGroup(); }

    bool isUndeclared() const { return !declared_.has_value(); }
    std::vector<CapabilityConsequenceValue> values() const;
    std::vector<std::string> displayValues() const;
    std::size_t hashValue() const;
    bool operator==(const PluginDeclarationGroup&) const = default;

  private:
    PluginDeclarationGroup() = default;
    explicit PluginDeclarationGroup(std::vector<CapabilityConsequenceValue> values)
        : declared_(std::move(values)) {}
    std::optional<std::vector<CapabilityConsequenceValue>> declared_;
};

// The live state of one connector in this workspace. Only an answer of the connector authority
// (connected, notConnected) is authoritative.
struct PluginConnectorLiveState {
    struct Connected {
        Timestamp verifiedAt;
        bool operator==(const Connected&) const = default;
    };
    struct NotConnected {
        Timestamp verifiedAt;
        bool operator==(const NotConnected&) const = default;
    };
    struct StateUnavailable {
        AvailabilityReason reason;
        bool operator==(const StateUnavailable&) const = default;
    };
    struct Forbidden {
        DenialReason reason;  // kept for equality, never shown
        bool operator==(const Forbidden&) const = default;
    };
    struct NotYetAnswered {
        bool operator==(const NotYetAnswered&) const = default;
    };
    std::variant<Connected, NotConnected, StateUnavailable, Forbidden, NotYetAnswered> value;

    std::string_view word() const;
    std::string sentence() const;
    bool isAuthoritative() const;
    bool operator==(const PluginConnectorLiveState&) const = default;
};

struct PluginConnectorRequirement {
    ConnectorID connectorID;
    std::string displayName;
    PluginConnectorLiveState liveState;

    const ConnectorID& id() const { return connectorID; }
    std::string requirementStatement() const;
    std::string liveStateStatement() const;
    static constexpr std::string_view navigationLabel = "Open in Connectors";
    SecondaryDestination navigationDestination() const;
    std::string accessibleDescription() const;
    bool operator==(const PluginConnectorRequirement&) const = default;
};

struct PluginConsequenceProjection {
    PluginDeclarationGroup requestedData;
    PluginDeclarationGroup declaredEffects;
    PluginDeclarationGroup declaredEgress;
    std::vector<PluginConnectorRequirement> requiredConnectors;
    ExtensionProvenance provenance;

    // The requirements come from the caller, unchanged and in their order.
    static PluginConsequenceProjection resolve(
        const PluginVersionDetail& detail,
        std::vector<PluginConnectorRequirement> requiredConnectors);
    // True at the first requirement whose state did not come from the connector authority.
    bool connectorListIsIncomplete() const;
    bool operator==(const PluginConsequenceProjection&) const = default;
};

}  // namespace velnor
