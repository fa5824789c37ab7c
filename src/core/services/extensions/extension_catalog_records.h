#pragma once

// The six records the extension catalog sends about plugins and skills. Strict on the wire:
// identifiers, versions and display texts are checked while decoding and a bad one fails the
// whole record; a tenant identifier is refused in catalog records and required in tenant-bound
// ones. Unknown enumeration words never fail; they surface as the record's blocking cause.
// Decoders throw (ExtensionCatalogDecodingFailure or the JSON reader's DecodingError); callers
// read them through ExtensionCatalogWire::decode, which returns a result.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/agents/agent_installation.h"
#include "core/models/tenant_id.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/services/extensions/extension_readiness.h"
#include "core/services/extensions/extension_wire_vocabulary.h"

namespace velnor {

// Identifiers and versions compare as text by canonical equivalence: a precomposed "é" and "e"
// followed by a combining acute are the same identifier. Hashes go through the NFC form.
namespace extension_identity {
bool sameText(std::string_view a, std::string_view b);
std::size_t textHash(std::string_view text);
bool sameSubject(const ExtensionSelection& a, const ExtensionSelection& b);
std::size_t subjectHash(const ExtensionSelection& subject);
}  // namespace extension_identity

// A catalog row of a plugin package. Identity is the plugin alone.
struct PluginPackageSummary {
    PluginID pluginID;
    std::string displayName;
    std::string summary;
    ExtensionPackageKind packageKind;
    ExtensionDefinitionLifecycle lifecycle;
    ExtensionSourceKind source;
    std::optional<std::string> brandMarkID;
    ExtensionProvenance provenance;

    // Applies the display-text rule to the name, then the summary.
    static PluginPackageSummary make(PluginID pluginID, std::string displayName,
                                     std::string summary, ExtensionPackageKind packageKind,
                                     ExtensionDefinitionLifecycle lifecycle,
                                     ExtensionSourceKind source,
                                     std::optional<std::string> brandMarkID,
                                     ExtensionProvenance provenance);
    std::optional<ExtensionBlockingCause> blockingCause() const;
    static PluginPackageSummary decodeJson(const JsonValue& v);
    void encodeJson(JsonWriter& w) const;
    std::size_t hashValue() const { return extension_identity::textHash(pluginID.rawValue()); }
    bool operator==(const PluginPackageSummary& o) const {
        return extension_identity::sameText(pluginID.rawValue(), o.pluginID.rawValue());
    }
};

// One exact plugin version. Identity is the plugin and the version text.
struct PluginVersionDetail {
    PluginID pluginID;
    SemanticVersion version;
    ExtensionVersionLifecycle lifecycle;
    ExtensionPackageKind packageKind;
    ExtensionEvidenceSummary evidence;
    std::vector<ExtensionEffectClass> declaredEffects;
    ExtensionEgressClass declaredEgress;
    std::vector<ExtensionDataClass> declaredDataClasses;
    SemanticVersion minimumRuntimeVersion;
    SemanticVersion maximumRuntimeVersion;
    ExtensionProvenance provenance;

    std::optional<ExtensionBlockingCause> blockingCause() const;
    static PluginVersionDetail decodeJson(const JsonValue& v);
    void encodeJson(JsonWriter& w) const;
    std::size_t hashValue() const;
    bool operator==(const PluginVersionDetail& o) const {
        return extension_identity::sameText(pluginID.rawValue(), o.pluginID.rawValue()) &&
               extension_identity::sameText(version.rawValue(), o.version.rawValue());
    }
};

// A catalog row of a skill definition. Identity is the skill alone.
struct SkillDefinitionSummary {
    SkillID skillID;
    std::string displayName;
    std::string summary;
    std::string category;
    ExtensionExecutionMode executionMode;
    ExtensionDefinitionLifecycle lifecycle;
    ExtensionSourceKind source;
    std::optional<std::string> brandMarkID;
    ExtensionProvenance provenance;

    // Applies the display-text rule to the name, the summary, then the category.
    static SkillDefinitionSummary make(SkillID skillID, std::string displayName,
                                       std::string summary, std::string category,
                                       ExtensionExecutionMode executionMode,
                                       ExtensionDefinitionLifecycle lifecycle,
                                       ExtensionSourceKind source,
                                       std::optional<std::string> brandMarkID,
                                       ExtensionProvenance provenance);
    std::optional<ExtensionBlockingCause> blockingCause() const;
    static SkillDefinitionSummary decodeJson(const JsonValue& v);
    void encodeJson(JsonWriter& w) const;
    std::size_t hashValue() const { return extension_identity::textHash(skillID.rawValue()); }
    bool operator==(const SkillDefinitionSummary& o) const {
        return extension_identity::sameText(skillID.rawValue(), o.skillID.rawValue());
    }
};

// One exact skill version. Identity is the skill and the version text.
struct SkillVersionDetail {
    SkillID skillID;
    SemanticVersion version;
    ExtensionVersionLifecycle lifecycle;
    ExtensionExecutionMode executionMode;
    ExtensionEvidenceSummary evidence;
    std::vector<ExtensionEffectClass> declaredEffects;
    ExtensionEgressClass declaredEgress;
    std::vector<ExtensionDataClass> declaredDataClasses;
    ExtensionProvenance provenance;

    std::optional<ExtensionBlockingCause> blockingCause() const;
    static SkillVersionDetail decodeJson(const JsonValue& v);
    void encodeJson(JsonWriter& w) const;
    std::size_t hashValue() const;
    bool operator==(const SkillVersionDetail& o) const {
        return extension_identity::sameText(skillID.rawValue(), o.skillID.rawValue()) &&
               extension_identity::sameText(version.rawValue(), o.version.rawValue());
    }
};

// One exact plugin or skill version installed in a workspace. Equal when every field is.
struct ExtensionInstallationState {
    TenantID<WorkspaceScope> workspaceID;
    ExtensionSelection subject;
    ExtensionInstallationScope scope;
    ExtensionVersionLifecycle lifecycle;
    ExtensionProvenance provenance;

    std::optional<ExtensionBlockingCause> blockingCause() const;
    static ExtensionInstallationState decodeJson(const JsonValue& v);
    void encodeJson(JsonWriter& w) const;
    std::size_t hashValue() const;
    bool operator==(const ExtensionInstallationState& o) const;
};

// One skill version assigned to one agent installation. Equal when every field is.
struct ExtensionAssignmentRecord {
    TenantID<WorkspaceScope> workspaceID;
    AgentInstallationID agentInstallationID;
    SkillID skillID;
    SemanticVersion version;
    ExtensionProvenance provenance;

    static ExtensionAssignmentRecord decodeJson(const JsonValue& v);
    void encodeJson(JsonWriter& w) const;
    std::size_t hashValue() const;
    bool operator==(const ExtensionAssignmentRecord& o) const;
};

}  // namespace velnor
