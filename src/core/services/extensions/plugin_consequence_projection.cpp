/*
 * Turns the data classes, effects and egress a plugin version declares, and the connectors its
 * caller says it needs, into values and sentences for display. resolve sends each declared value
 * through consequenceOf, which yields its word or "undeclared", and collects the results in
 * groups. Connector statements are put together from the live state variant, and
 * connectorListIsIncomplete tells whether any of those states lacks an authoritative answer.
 */
#include "core/services/extensions/plugin_consequence_projection.h"

#include <functional>

namespace velnor {

namespace {
template <typename Known>
CapabilityConsequenceValue consequenceOf(const OpenWireEnumeration<Known>& declared) {
    // Has to come before wireValue, which would return the kept token: an unsupported "beta" must
    // read "undeclared", not "beta".
    if (declared.isUnsupported())
        return CapabilityConsequenceValue::undeclared();
    return CapabilityConsequenceValue::vocabulary(std::string(declared.wireValue()));
}

// Order, count and duplicates are kept, so two unknown words give two undeclared entries. An empty
// list gives a declared group without values, which is not the same as an undeclared group.
template <typename Known>
PluginDeclarationGroup groupOf(const std::vector<OpenWireEnumeration<Known>>& declared) {
    std::vector<CapabilityConsequenceValue> values;
    values.reserve(declared.size());
    for (const auto& each : declared)
        values.push_back(consequenceOf(each));
    return PluginDeclarationGroup::declared(std::move(values));
}
}  // namespace

std::size_t CapabilityConsequenceValue::hashValue() const {
    // Undeclared values are all equal, so they need one fixed hash; the number has no further role
    // here.
    return word_ ? std::hash<std::string>{}(*word_) : 0x5bd1e995U;
}

CapabilityConsequenceValue CapabilityConsequencePresentation::value(
    const ExtensionEffectClass& effect) {
    return consequenceOf(effect);
}
CapabilityConsequenceValue CapabilityConsequencePresentation::value(
    const ExtensionEgressClass& egress) {
    return consequenceOf(egress);
}
CapabilityConsequenceValue CapabilityConsequencePresentation::value(
    const ExtensionDataClass& data) {
    return consequenceOf(data);
}

// With heading "Effects" and the value write, the text starts "Effects: write. " and ends with the
// qualifier, so a listener also hears that a declaration grants nothing.
std::string CapabilityConsequencePresentation::accessibleDescription(
    std::string_view heading, const CapabilityConsequenceValue& value) {
    std::string text(heading);
    text += ": ";
    text += value.displayValue();
    text += ". ";
    text += declarationQualifier;
    return text;
}

// An undeclared group yields one undeclared entry, so a list still has something to show; a
// declared empty group yields an empty list.
std::vector<CapabilityConsequenceValue> PluginDeclarationGroup::values() const {
    if (!declared_)
        return {CapabilityConsequenceValue::undeclared()};
    return *declared_;
}

std::vector<std::string> PluginDeclarationGroup::displayValues() const {
    std::vector<std::string> texts;
    for (const auto& value : values())
        texts.push_back(value.displayValue());
    return texts;
}

// Depends on order: two values with hashes a and b give (2 * 31 + a) * 31 + b, with unsigned
// wraparound. A declared empty group gives 0, apart from the undeclared constant.
std::size_t PluginDeclarationGroup::hashValue() const {
    if (!declared_)
        return 0x27d4eb2dU;
    std::size_t seed = declared_->size();
    for (const auto& value : *declared_)
        seed = seed * 31 + value.hashValue();
    return seed;
}

// There is no catch-all overload, so a state added to the variant fails to compile until it gets a
// word here and a sentence below.
std::string_view PluginConnectorLiveState::word() const {
    struct Words {
        std::string_view operator()(const Connected&) const { return "Connected"; }
        std::string_view operator()(const NotConnected&) const { return "Not connected"; }
        std::string_view operator()(const StateUnavailable&) const {
            return "Connection state unavailable";
        }
        std::string_view operator()(const Forbidden&) const {
            return "Not available in this workspace";
        }
        std::string_view operator()(const NotYetAnswered&) const { return "Not checked"; }
    };
    return std::visit(Words{}, value);
}

std::string PluginConnectorLiveState::sentence() const {
    struct Sentences {
        std::string operator()(const Connected&) const {
            return "A live connection exists for this workspace.";
        }
        std::string operator()(const NotConnected&) const {
            return "The connector authority answered, and no connection exists.";
        }
        std::string operator()(const StateUnavailable& s) const {
            return std::string(headline(s.reason)) + ". " + std::string(nextStep(s.reason));
        }
        // The denial reason is left unread, so the text does not reveal why access was refused.
        std::string operator()(const Forbidden&) const {
            return "Velnor can't show this connector here.";
        }
        std::string operator()(const NotYetAnswered&) const {
            return "Velnor hasn't read the connector state yet.";
        }
    };
    return std::visit(Sentences{}, value);
}

// A negative answer counts too: NotConnected means the authority was asked and replied.
bool PluginConnectorLiveState::isAuthoritative() const {
    return std::holds_alternative<Connected>(value) || std::holds_alternative<NotConnected>(value);
}

std::string PluginConnectorRequirement::requirementStatement() const {
    return displayName + ": required by this package.";
}

std::string PluginConnectorRequirement::liveStateStatement() const {
    return displayName + ": " + std::string(liveState.word()) + ". " + liveState.sentence();
}

SecondaryDestination PluginConnectorRequirement::navigationDestination() const {
    return SecondaryDestination::connectors(connectorID);
}

std::string PluginConnectorRequirement::accessibleDescription() const {
    return requirementStatement() + " " + liveStateStatement() + " " +
           std::string(navigationLabel) + ".";
}

PluginConsequenceProjection PluginConsequenceProjection::resolve(
    const PluginVersionDetail& detail, std::vector<PluginConnectorRequirement> requiredConnectors) {
    // Initialized by position. The first three members share one type, so swapping two of them
    // would compile and show data under the wrong heading. Egress is a single value and becomes a
    // group of one.
    return PluginConsequenceProjection{
        groupOf(detail.declaredDataClasses),
        groupOf(detail.declaredEffects),
        PluginDeclarationGroup::declared(
            {CapabilityConsequencePresentation::value(detail.declaredEgress)}),
        std::move(requiredConnectors),
        detail.provenance,
    };
}

// An empty list is complete, since no requirement is left without an answer.
bool PluginConsequenceProjection::connectorListIsIncomplete() const {
    for (const auto& requirement : requiredConnectors)
        if (!requirement.liveState.isAuthoritative())
            return true;
    return false;
}

}  // namespace velnor
