/*
 * Reads, writes, compares and judges the catalog's plugin and skill records. Each decodeJson
 * settles the tenant question first, then reads the fields one by one and builds the record only
 * at the end, so a throw leaves no half-filled record. Enumeration words are stored as they were
 * decoded, and the blockingCause methods later turn unsupported ones into a reason, where the
 * first check that hits decides. encodeJson writes the same keys that decodeJson reads, so a key
 * changed in one must change in the other. Equality and hashing share the text helpers at the top
 * and have to stay in step.
 */
#include "core/services/extensions/extension_catalog_records.h"

#include "core/models/hashing.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace extension_identity {

// The byte comparison comes first because identical texts need no normalizing. Only texts that
// differ in bytes pay for the two NFC conversions.
bool sameText(std::string_view a, std::string_view b) {
    return a == b || text::nfc(a) == text::nfc(b);
}

// Hashes the normalized text, not the raw bytes, because sameText accepts different byte sequences
// as equal. Hashing the raw value would put two equal identifiers in different buckets of an
// unordered container.
std::size_t textHash(std::string_view value) {
    return std::hash<std::string>{}(text::nfc(value));
}

bool sameSubject(const ExtensionSelection& a, const ExtensionSelection& b) {
    // A plugin and a skill never match, even with the same identifier and version text. This check
    // also makes the dereferences of b below valid: once the indexes agree, b holds the same
    // alternative as a.
    if (a.value.index() != b.value.index())
        return false;
    if (const auto* p = a.asPlugin())
        return sameText(p->id.rawValue(), b.asPlugin()->id.rawValue()) &&
               sameText(p->version.rawValue(), b.asPlugin()->version.rawValue());
    // The index is not a plugin's at this point, so both sides are read as skills.
    const auto* s = a.asSkill();
    return sameText(s->id.rawValue(), b.asSkill()->id.rawValue()) &&
           sameText(s->version.rawValue(), b.asSkill()->version.rawValue());
}

std::size_t subjectHash(const ExtensionSelection& subject) {
    Hasher hasher;
    // The index goes in first so that a plugin and a skill with the same two texts feed different
    // input to the hash, in line with sameSubject, which tells them apart.
    hasher.combine(subject.value.index());
    if (const auto* p = subject.asPlugin())
        hasher.combine(textHash(p->id.rawValue())).combine(textHash(p->version.rawValue()));
    else if (const auto* s = subject.asSkill())
        hasher.combine(textHash(s->id.rawValue())).combine(textHash(s->version.rawValue()));
    return hasher.value();
}

}  // namespace extension_identity

using extension_identity::sameText;
using extension_identity::textHash;

namespace {

using E = ExtensionCatalogDecodingError;
using W = ExtensionCatalogWire;

// The catalog decoders call this before reading any field, so a record that carries a workspace
// fails with ambiguousTenantScope even when other fields are missing or malformed too. The key's
// presence is what counts; its value is not read.
void refuseTenant(const JsonValue& v) {
    requireObject(v);
    if (v.find("workspace_id"))
        throwCatalogError(E::ambiguousTenantScope);
}

// Gives an absent workspace_id the catalog's own missingField error. Without this call the absence
// would first show up in requireTenant, through requiredValue, and be reported in that function's
// way.
void requireWorkspacePresent(const JsonValue& v) {
    requireObject(v);
    if (!v.find("workspace_id"))
        throwCatalogError(E::missingField);
}

template <typename Scope>
TenantID<Scope> requireTenant(const JsonValue& v, std::string_view key) {
    // The Scope parameter only sets the type of the returned identifier; the text is parsed
    // through that type's parse. Both errors start with the key, for example
    // "agent_installation_id: expected a string", so the reader can tell which identifier was bad.
    const auto value = requiredValue(v, key);
    if (!value.isString())
        throw DecodingError(std::string(key) + ": expected a string");
    auto parsed = TenantID<Scope>::parse(value.stringValue());
    if (!parsed)
        throw DecodingError(std::string(key) + ": " + std::string(kTenantIDDecodingMessage));
    return *parsed;
}

std::optional<ExtensionBlockingCause> definitionCause(const ExtensionDefinitionLifecycle& l) {
    // draft, revoked and unknown words block; active and deprecated go on.
    return l.blockingCause();
}

// Steps 3 to 7 of a version's rule: evidence, then effects, egress and data classes.
template <typename Detail>
std::optional<ExtensionBlockingCause> declarationsCause(const Detail& d) {
    // The evidence reports its own cause and is asked first, so that cause wins over an
    // unsupported effect, egress or data class further down.
    if (auto cause = d.evidence.blockingCause())
        return cause;
    // One unsupported effect is enough to block the whole version. An empty list passes, as does
    // an empty list of data classes below.
    for (const auto& effect : d.declaredEffects)
        if (effect.isUnsupported())
            return ExtensionBlockingCause::unsupportedValue;
    if (d.declaredEgress.isUnsupported())
        return ExtensionBlockingCause::unsupportedValue;
    for (const auto& dataClass : d.declaredDataClasses)
        if (dataClass.isUnsupported())
            return ExtensionBlockingCause::unsupportedValue;
    return std::nullopt;
}

// An empty list still writes its key, with an empty array as the value.
template <typename Known>
void writeWords(JsonWriter& w, std::string_view key,
                const std::vector<OpenWireEnumeration<Known>>& values) {
    w.key(key);
    w.beginArray();
    for (const auto& value : values)
        w.string(value.wireValue());
    w.endArray();
}

void writeString(JsonWriter& w, std::string_view key, std::string_view value) {
    w.key(key);
    w.string(value);
}

// An absent brand mark leaves the key out altogether instead of writing null, and decodeJson reads
// the key as optional to match.
void writeBrandMark(JsonWriter& w, const std::optional<std::string>& brandMark) {
    if (brandMark)
        writeString(w, "brand_mark_id", *brandMark);
}

void writeProvenance(JsonWriter& w, const ExtensionProvenance& provenance) {
    w.key("provenance");
    provenance.encodeJson(w);
}

}  // namespace

// ---- plugin package -----------------------------------------------------------------------

PluginPackageSummary PluginPackageSummary::make(PluginID pluginID, std::string displayName,
                                                std::string summary,
                                                ExtensionPackageKind packageKind,
                                                ExtensionDefinitionLifecycle lifecycle,
                                                ExtensionSourceKind source,
                                                std::optional<std::string> brandMarkID,
                                                ExtensionProvenance provenance) {
    // The checks must run before the return, which moves the strings away. In that return the
    // values follow the order of the struct's fields, and the name and summary are both strings,
    // so swapping them would still compile.
    W::requireDisplayText(displayName);
    W::requireDisplayText(summary);
    return {std::move(pluginID),    std::move(displayName), std::move(summary),
            std::move(packageKind), std::move(lifecycle),   std::move(source),
            std::move(brandMarkID), std::move(provenance)};
}

std::optional<ExtensionBlockingCause> PluginPackageSummary::blockingCause() const {
    // The package kind is judged before the lifecycle, so a revoked package of an unknown kind
    // reports unsupportedValue, not the cause its lifecycle would give.
    if (packageKind.isUnsupported())
        return ExtensionBlockingCause::unsupportedValue;
    if (auto cause = definitionCause(lifecycle))
        return cause;
    // The source comes last: an unknown source on a draft or revoked package is hidden behind the
    // lifecycle's cause.
    if (source.isUnsupported())
        return ExtensionBlockingCause::unsupportedValue;
    return std::nullopt;
}

PluginPackageSummary PluginPackageSummary::decodeJson(const JsonValue& v) {
    refuseTenant(v);
    auto id = W::requirePluginID(required<std::string>(v, "plugin_id"));
    auto name = required<std::string>(v, "display_name");
    auto summary = required<std::string>(v, "summary");
    // An unknown word in this field or the next two does not fail the row. It is kept in the
    // record and shows up when blockingCause is called.
    auto kind = decodeWireWord<ExtensionPackageKindWord>(v, "package_kind");
    auto lifecycle = decodeWireWord<ExtensionDefinitionLifecycleWord>(v, "lifecycle");
    auto source = decodeWireWord<ExtensionSourceKindWord>(v, "source");
    auto brandMark = optional<std::string>(v, "brand_mark_id");
    auto provenance = ExtensionProvenance::decodeJson(requiredValue(v, "provenance"));
    // Building through make puts decoded rows under the same display-text rule as rows made in
    // code. The texts are checked only now, so a row with a bad name and a bad provenance fails on
    // the provenance.
    return make(std::move(id), std::move(name), std::move(summary), std::move(kind),
                std::move(lifecycle), std::move(source), std::move(brandMark),
                std::move(provenance));
}

void PluginPackageSummary::encodeJson(JsonWriter& w) const {
    w.beginObject();
    writeString(w, "plugin_id", pluginID.rawValue());
    writeString(w, "display_name", displayName);
    writeString(w, "summary", summary);
    writeString(w, "package_kind", packageKind.wireValue());
    writeString(w, "lifecycle", lifecycle.wireValue());
    writeString(w, "source", source.wireValue());
    writeBrandMark(w, brandMarkID);
    writeProvenance(w, provenance);
    w.endObject();
}

// ---- plugin version -----------------------------------------------------------------------

std::optional<ExtensionBlockingCause> PluginVersionDetail::blockingCause() const {
    // The order is package kind, version lifecycle, then the declarations. An unknown kind
    // therefore hides a cause from the lifecycle or the evidence. The two runtime versions play no
    // part in the answer.
    if (packageKind.isUnsupported())
        return ExtensionBlockingCause::unsupportedValue;
    if (auto cause = lifecycle.blockingCause())
        return cause;
    return declarationsCause(*this);
}

PluginVersionDetail PluginVersionDetail::decodeJson(const JsonValue& v) {
    // A version detail is a catalog record like the summary row, so it must not name a workspace
    // either.
    refuseTenant(v);
    auto id = W::requirePluginID(required<std::string>(v, "plugin_id"));
    auto version = W::requireVersion(required<std::string>(v, "version"));
    auto lifecycle = decodeWireWord<ExtensionVersionLifecycleWord>(v, "lifecycle");
    auto kind = decodeWireWord<ExtensionPackageKindWord>(v, "package_kind");
    auto evidence = ExtensionEvidenceSummary::decodeJson(requiredValue(v, "evidence"));
    auto effects = decodeWireWords<ExtensionEffectClassWord>(v, "declared_effects");
    auto egress = decodeWireWord<ExtensionEgressClassWord>(v, "declared_egress");
    auto dataClasses = decodeWireWords<ExtensionDataClassWord>(v, "declared_data_classes");
    // Both runtime bounds are required and go through the same version rule as the plugin's own
    // version, so a bad bound fails the whole detail.
    auto minimum = W::requireVersion(required<std::string>(v, "min_runtime_version"));
    auto maximum = W::requireVersion(required<std::string>(v, "max_runtime_version"));
    auto provenance = ExtensionProvenance::decodeJson(requiredValue(v, "provenance"));
    // The values follow the field order of the struct, not the order in which they were read. The
    // minimum and maximum share one type, so exchanging them would compile and silently reverse
    // the range.
    return {std::move(id),       std::move(version), std::move(lifecycle), std::move(kind),
            std::move(evidence), std::move(effects), std::move(egress),    std::move(dataClasses),
            std::move(minimum),  std::move(maximum), std::move(provenance)};
}

void PluginVersionDetail::encodeJson(JsonWriter& w) const {
    w.beginObject();
    writeString(w, "plugin_id", pluginID.rawValue());
    writeString(w, "version", version.rawValue());
    writeString(w, "lifecycle", lifecycle.wireValue());
    writeString(w, "package_kind", packageKind.wireValue());
    w.key("evidence");
    evidence.encodeJson(w);
    // Effects and data classes are arrays of words, while the egress between them is a single
    // word; decodeJson reads them with the matching plural and singular helpers.
    writeWords(w, "declared_effects", declaredEffects);
    writeString(w, "declared_egress", declaredEgress.wireValue());
    writeWords(w, "declared_data_classes", declaredDataClasses);
    writeString(w, "min_runtime_version", minimumRuntimeVersion.rawValue());
    writeString(w, "max_runtime_version", maximumRuntimeVersion.rawValue());
    writeProvenance(w, provenance);
    w.endObject();
}

// Covers just the two texts that equality looks at. Details of the same plugin and version that
// differ in lifecycle or evidence are equal, so adding such a field here would give equal values
// different hashes.
std::size_t PluginVersionDetail::hashValue() const {
    return Hasher()
        .combine(textHash(pluginID.rawValue()))
        .combine(textHash(version.rawValue()))
        .value();
}

// ---- skill definition ---------------------------------------------------------------------

SkillDefinitionSummary SkillDefinitionSummary::make(SkillID skillID, std::string displayName,
                                                    std::string summary, std::string category,
                                                    ExtensionExecutionMode executionMode,
                                                    ExtensionDefinitionLifecycle lifecycle,
                                                    ExtensionSourceKind source,
                                                    std::optional<std::string> brandMarkID,
                                                    ExtensionProvenance provenance) {
    // All three texts are checked before any is moved. They are neighbouring strings in the
    // struct, so the order in the return must be kept with care.
    W::requireDisplayText(displayName);
    W::requireDisplayText(summary);
    W::requireDisplayText(category);
    return {std::move(skillID),  std::move(displayName),   std::move(summary),
            std::move(category), std::move(executionMode), std::move(lifecycle),
            std::move(source),   std::move(brandMarkID),   std::move(provenance)};
}

std::optional<ExtensionBlockingCause> SkillDefinitionSummary::blockingCause() const {
    // Lifecycle first here, unlike the package kind of a plugin row.
    if (auto cause = definitionCause(lifecycle))
        return cause;
    // Both words lead to the same cause, so one test is enough and their order does not matter.
    if (executionMode.isUnsupported() || source.isUnsupported())
        return ExtensionBlockingCause::unsupportedValue;
    return std::nullopt;
}

SkillDefinitionSummary SkillDefinitionSummary::decodeJson(const JsonValue& v) {
    // Refusing the workspace comes first here as well, before the skill identifier is looked at.
    refuseTenant(v);
    auto id = W::requireSkillID(required<std::string>(v, "skill_id"));
    auto name = required<std::string>(v, "display_name");
    auto summary = required<std::string>(v, "summary");
    auto category = required<std::string>(v, "category");
    auto mode = decodeWireWord<ExtensionExecutionModeWord>(v, "execution_mode");
    auto lifecycle = decodeWireWord<ExtensionDefinitionLifecycleWord>(v, "lifecycle");
    auto source = decodeWireWord<ExtensionSourceKindWord>(v, "source");
    auto brandMark = optional<std::string>(v, "brand_mark_id");
    auto provenance = ExtensionProvenance::decodeJson(requiredValue(v, "provenance"));
    // The display texts, the category included, are checked inside make, after every field has
    // been read.
    return make(std::move(id), std::move(name), std::move(summary), std::move(category),
                std::move(mode), std::move(lifecycle), std::move(source), std::move(brandMark),
                std::move(provenance));
}

void SkillDefinitionSummary::encodeJson(JsonWriter& w) const {
    w.beginObject();
    writeString(w, "skill_id", skillID.rawValue());
    writeString(w, "display_name", displayName);
    writeString(w, "summary", summary);
    writeString(w, "category", category);
    writeString(w, "execution_mode", executionMode.wireValue());
    writeString(w, "lifecycle", lifecycle.wireValue());
    writeString(w, "source", source.wireValue());
    writeBrandMark(w, brandMarkID);
    writeProvenance(w, provenance);
    w.endObject();
}

// ---- skill version ------------------------------------------------------------------------

std::optional<ExtensionBlockingCause> SkillVersionDetail::blockingCause() const {
    // The lifecycle is judged before the execution mode, the reverse of a plugin version, which
    // starts with its package kind. A version with a blocking lifecycle and an unknown mode
    // reports the lifecycle's cause.
    if (auto cause = lifecycle.blockingCause())
        return cause;
    if (executionMode.isUnsupported())
        return ExtensionBlockingCause::unsupportedValue;
    // Shared with plugin versions: the template needs only the evidence and the three declared
    // fields, which both structs name alike.
    return declarationsCause(*this);
}

SkillVersionDetail SkillVersionDetail::decodeJson(const JsonValue& v) {
    refuseTenant(v);
    auto id = W::requireSkillID(required<std::string>(v, "skill_id"));
    auto version = W::requireVersion(required<std::string>(v, "version"));
    auto lifecycle = decodeWireWord<ExtensionVersionLifecycleWord>(v, "lifecycle");
    auto mode = decodeWireWord<ExtensionExecutionModeWord>(v, "execution_mode");
    auto evidence = ExtensionEvidenceSummary::decodeJson(requiredValue(v, "evidence"));
    auto effects = decodeWireWords<ExtensionEffectClassWord>(v, "declared_effects");
    auto egress = decodeWireWord<ExtensionEgressClassWord>(v, "declared_egress");
    auto dataClasses = decodeWireWords<ExtensionDataClassWord>(v, "declared_data_classes");
    auto provenance = ExtensionProvenance::decodeJson(requiredValue(v, "provenance"));
    // Built directly and not through a make function, since a version detail has no display texts
    // to check.
    return {std::move(id),     std::move(version),     std::move(lifecycle),
            std::move(mode),   std::move(evidence),    std::move(effects),
            std::move(egress), std::move(dataClasses), std::move(provenance)};
}

void SkillVersionDetail::encodeJson(JsonWriter& w) const {
    w.beginObject();
    writeString(w, "skill_id", skillID.rawValue());
    writeString(w, "version", version.rawValue());
    writeString(w, "lifecycle", lifecycle.wireValue());
    writeString(w, "execution_mode", executionMode.wireValue());
    w.key("evidence");
    evidence.encodeJson(w);
    writeWords(w, "declared_effects", declaredEffects);
    writeString(w, "declared_egress", declaredEgress.wireValue());
    writeWords(w, "declared_data_classes", declaredDataClasses);
    writeProvenance(w, provenance);
    w.endObject();
}

// Follows equality as in the plugin version: the skill and version texts only, both normalized.
std::size_t SkillVersionDetail::hashValue() const {
    return Hasher()
        .combine(textHash(skillID.rawValue()))
        .combine(textHash(version.rawValue()))
        .value();
}

// ---- installation state -------------------------------------------------------------------

bool ExtensionInstallationState::operator==(const ExtensionInstallationState& o) const {
    // The subject is compared through sameSubject so that two Unicode spellings of one identifier
    // count as the same installation. The remaining fields use their own equality.
    return workspaceID == o.workspaceID && extension_identity::sameSubject(subject, o.subject) &&
           scope == o.scope && lifecycle == o.lifecycle && provenance == o.provenance;
}

// The subject must enter through subjectHash, the partner of the sameSubject call in equality.
// Every field that equality compares is included, so a change of lifecycle gives a different
// record and normally a different hash.
std::size_t ExtensionInstallationState::hashValue() const {
    return Hasher()
        .combine(workspaceID)
        .combine(extension_identity::subjectHash(subject))
        .combine(scope)
        .combine(lifecycle)
        .combine(provenance)
        .value();
}

std::optional<ExtensionBlockingCause> ExtensionInstallationState::blockingCause() const {
    // The scope is asked first and has a cause of its own, so an unsupported scope is reported as
    // unsupportedScope whatever the lifecycle says.
    if (!support(scope).isSupported())
        return ExtensionBlockingCause::unsupportedScope;
    return lifecycle.blockingCause();
}

ExtensionInstallationState ExtensionInstallationState::decodeJson(const JsonValue& v) {
    // The opposite of the catalog records: here the workspace must be present, and its absence is
    // reported before anything else is read.
    requireWorkspacePresent(v);
    auto workspace = requireTenant<WorkspaceScope>(v, "workspace_id");
    // The selection is read from the record itself, not from a nested value, so its keys sit
    // beside workspace_id.
    auto subject = W::decodeSelection(v);
    auto scope = decodeWireWord<ExtensionInstallationScopeWord>(v, "scope");
    auto lifecycle = decodeWireWord<ExtensionVersionLifecycleWord>(v, "lifecycle");
    auto provenance = ExtensionProvenance::decodeJson(requiredValue(v, "provenance"));
    return {workspace, std::move(subject), std::move(scope), std::move(lifecycle),
            std::move(provenance)};
}

void ExtensionInstallationState::encodeJson(JsonWriter& w) const {
    w.beginObject();
    writeString(w, "workspace_id", workspaceID.rawValue.lowercaseString());
    // No key is written before this call because the subject adds its own keys to the object that
    // is already open, mirroring decodeSelection.
    W::encode(subject, w);
    writeString(w, "scope", scope.wireValue());
    writeString(w, "lifecycle", lifecycle.wireValue());
    writeProvenance(w, provenance);
    w.endObject();
}

// ---- assignment ---------------------------------------------------------------------------

bool ExtensionAssignmentRecord::operator==(const ExtensionAssignmentRecord& o) const {
    // The skill and version are compared as normalized text, while the two tenant identifiers use
    // their own equality. The same skill assigned to two agent installations gives two different
    // records.
    return workspaceID == o.workspaceID && agentInstallationID == o.agentInstallationID &&
           sameText(skillID.rawValue(), o.skillID.rawValue()) &&
           sameText(version.rawValue(), o.version.rawValue()) && provenance == o.provenance;
}

// The two texts go through textHash to agree with sameText above; the other fields are combined as
// they are.
std::size_t ExtensionAssignmentRecord::hashValue() const {
    return Hasher()
        .combine(workspaceID)
        .combine(agentInstallationID)
        .combine(textHash(skillID.rawValue()))
        .combine(textHash(version.rawValue()))
        .combine(provenance)
        .value();
}

ExtensionAssignmentRecord ExtensionAssignmentRecord::decodeJson(const JsonValue& v) {
    // Only the workspace gets this early check. An absent agent_installation_id is reported by
    // requiredValue inside requireTenant.
    requireWorkspacePresent(v);
    auto workspace = requireTenant<WorkspaceScope>(v, "workspace_id");
    auto agent = requireTenant<AgentInstallationScope>(v, "agent_installation_id");
    auto skill = W::requireSkillID(required<std::string>(v, "skill_id"));
    auto version = W::requireVersion(required<std::string>(v, "version"));
    auto provenance = ExtensionProvenance::decodeJson(requiredValue(v, "provenance"));
    return {workspace, agent, std::move(skill), std::move(version), std::move(provenance)};
}

void ExtensionAssignmentRecord::encodeJson(JsonWriter& w) const {
    w.beginObject();
    // Both identifiers are written in lower case, whatever the letter case of the text they were
    // parsed from.
    writeString(w, "workspace_id", workspaceID.rawValue.lowercaseString());
    writeString(w, "agent_installation_id", agentInstallationID.rawValue.lowercaseString());
    writeString(w, "skill_id", skillID.rawValue());
    writeString(w, "version", version.rawValue());
    writeProvenance(w, provenance);
    w.endObject();
}

}  // namespace velnor
