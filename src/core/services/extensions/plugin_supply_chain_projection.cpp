/*
 * Turns the supply-chain facts held about a plugin into display text, review rows and hash values.
 * The summary types wrap a variant, and their methods branch on the case it holds: a known case is
 * worded from its payload, an unknown reason goes through unavailable().
 * PluginSupplyChainProjection::rows() gathers these texts into three rows and appends the two that
 * PluginRuntimeCompatibility::rows() builds. No state is cached, so the const methods can be
 * called in any order. Input is checked in decode() and checkedDeclared(), which throw rather than
 * return a bad value.
 */
#include "core/services/extensions/plugin_supply_chain_projection.h"

#include <algorithm>

namespace velnor {

namespace {

using E = ExtensionCatalogDecodingError;

std::string unavailable(PluginEvidenceUnknownReason reason) {
    // The escapes are the UTF-8 bytes of an em dash. The space after them also ends the last
    // escape, which would otherwise absorb a following hex digit.
    return "Unavailable \xE2\x80\x94 " + std::string(sentence(reason));
}

}  // namespace

PluginDependencyPin PluginDependencyPin::decode(Kind kind, std::string dependencyID,
                                                std::string_view rawVersion,
                                                PluginEvidenceSource resolutionSource) {
    // size() counts bytes, not characters: 256 passes and 257 throws. This test comes before the
    // version is parsed, so input with both faults reports the ID.
    if (dependencyID.empty() || dependencyID.size() > 256)
        throwCatalogError(E::invalidID);
    return {kind, std::move(dependencyID), ExtensionCatalogWire::requireVersion(rawVersion),
            resolutionSource};
}

std::string PluginDependencyPin::id() const {
    return std::string(enumName(kind)) + ":" + dependencyID + "@" + version.rawValue();
}

std::string PluginDependencyPin::displayValue() const {
    return dependencyID + " " + version.rawValue() + " (" + std::string(enumName(kind)) + ")";
}

std::string PluginDependencyPin::accessibleDescription() const {
    return displayValue() + ". Resolved by " + std::string(label(resolutionSource)) + ".";
}

// Returns a copy. An unavailable lock gives an empty list, and so does a lock without pins;
// isComplete() tells the two apart.
std::vector<PluginDependencyPin> PluginDependencyLock::members() const {
    if (const auto* l = std::get_if<Locked>(&value))
        return l->members;
    if (const auto* p = std::get_if<Partial>(&value))
        return p->members;
    return {};
}

std::string PluginDependencyLock::summarySentence() const {
    if (const auto* l = std::get_if<Locked>(&value))
        return std::to_string(l->members.size()) + " exact pins, lock digest " +
               l->lockDigest.prefix + ".";
    if (const auto* p = std::get_if<Partial>(&value)) {
        std::vector<std::string> words;
        for (const auto dimension : p->missing)
            words.emplace_back(enumName(dimension));
        // Sorting the names makes the sentence independent of the order in which the missing
        // dimensions were recorded. Repeated entries stay repeated.
        std::sort(words.begin(), words.end());
        std::string list;
        // The separator goes before every word but the first, so two names read "a, b" and an
        // empty list adds nothing.
        for (std::size_t i = 0; i < words.size(); ++i)
            list += (i ? ", " : "") + words[i];
        return "Incomplete. " + std::to_string(p->members.size()) + " pins read; missing: " + list +
               ".";
    }
    // The two other cases have returned by now, so this get cannot throw. A fourth alternative in
    // the variant would need its own branch above.
    return unavailable(std::get<PluginEvidenceUnknownReason>(value));
}

std::string PluginFileSummary::displayValue() const {
    if (const auto* c = std::get_if<Counted>(&value))
        return std::to_string(c->fileCount) + " files, " + std::to_string(c->totalBytes) + " bytes";
    return unavailable(std::get<PluginEvidenceUnknownReason>(value));
}

PluginSBOMSummary PluginSBOMSummary::checkedDeclared(std::int64_t componentCount) {
    // With the minimum at 1, a count of 0 or below throws. A plugin without a component list is
    // described by Absent, not by a zero count.
    if (componentCount < minimumComponents)
        throwCatalogError(E::invalidEvidence);
    return {Declared{componentCount}};
}

// Empty both for an unknown count and for an absent list; displayValue() keeps those two apart.
std::optional<std::int64_t> PluginSBOMSummary::componentCount() const {
    if (const auto* d = std::get_if<Declared>(&value))
        return d->componentCount;
    return std::nullopt;
}

std::string PluginSBOMSummary::displayValue() const {
    if (const auto* d = std::get_if<Declared>(&value))
        return std::to_string(d->componentCount) + " declared components";
    if (const auto* r = std::get_if<PluginEvidenceUnknownReason>(&value))
        return unavailable(*r);
    // Only Absent is left here. It is a known answer, so it is worded without the "Unavailable"
    // prefix.
    return "No component list was provided with this version";
}

// Words a verdict that was reached elsewhere: no version is compared here, and the range itself is
// not at hand.
std::string PluginRuntimeEvaluation::displayValue() const {
    if (const auto* c = std::get_if<Compatible>(&value))
        return "This client runs " + c->clientVersion.rawValue() +
               ", which is inside the reviewed range.";
    if (const auto* i = std::get_if<Incompatible>(&value))
        return "This client runs " + i->clientVersion.rawValue() + ". " +
               std::string(sentence(i->reason));
    return unavailable(std::get<PluginEvidenceUnknownReason>(value));
}

// The call to label() is qualified because the member of the same name hides the free function
// inside this struct. A file row reads "Files: 3 files, 2048 bytes. Counted. Source: ...".
std::string PluginSupplyChainRow::accessibleDescription() const {
    return label + ": " + value + ". " + stateWord +
           ". Source: " + std::string(velnor::label(source)) + ".";
}

std::string PluginRuntimeCompatibility::declaredRequirementValue() const {
    return "Requires runtime " + declaredMinimum.rawValue() + " to " + declaredMaximum.rawValue() +
           ", inclusive";
}

std::vector<PluginSupplyChainRow> PluginRuntimeCompatibility::rows() const {
    // Starting from "Unknown" covers the remaining case, an evaluation that holds an unknown
    // reason.
    std::string state = "Unknown";
    if (std::holds_alternative<PluginRuntimeEvaluation::Compatible>(evaluation.value))
        state = "Compatible";
    else if (std::holds_alternative<PluginRuntimeEvaluation::Incompatible>(evaluation.value))
        state = "Incompatible";
    // The declared range comes from the catalog record and the verdict from the evaluator, so the
    // two rows name different sources.
    return {
        {"Declared runtime range", declaredRequirementValue(), "Declared",
         PluginEvidenceSource::catalogRecord},
        {"This client", evaluation.displayValue(), state, PluginEvidenceSource::runtimeEvaluator}};
}

std::vector<PluginSupplyChainRow> PluginSupplyChainProjection::rows() const {
    const bool counted = std::holds_alternative<PluginFileSummary::Counted>(files.value);
    // The starting value stands for Absent; the branches below replace it for the other two cases.
    std::string sbomState = "Not provided";
    if (std::holds_alternative<PluginSBOMSummary::Declared>(sbom.value))
        sbomState = "Declared";
    else if (std::holds_alternative<PluginEvidenceUnknownReason>(sbom.value))
        sbomState = "Unknown";
    // The lock's state word has two values: a partial and an unavailable lock both read
    // "Incomplete", and the summary sentence carries the difference.
    std::vector<PluginSupplyChainRow> out = {
        {"Files", files.displayValue(), counted ? "Counted" : "Unknown",
         PluginEvidenceSource::catalogRecord},
        {"Component list (SBOM)", sbom.displayValue(), sbomState,
         PluginEvidenceSource::catalogRecord},
        {"Dependency lock", dependencyLock.summarySentence(),
         dependencyLock.isComplete() ? "Complete" : "Incomplete",
         PluginEvidenceSource::dependencySolver}};
    // The vector returned by rows() lives until the loop ends and belongs to nobody else, so its
    // rows can be moved out. They follow the three above, which gives five in all.
    for (auto& row : runtime.rows())
        out.push_back(std::move(row));
    return out;
}

// An absent component list does not count, since that answer is known. An unknown runtime
// evaluation does not count either.
bool PluginSupplyChainProjection::isPartial() const {
    return std::holds_alternative<PluginDependencyLock::Partial>(dependencyLock.value) ||
           std::holds_alternative<PluginEvidenceUnknownReason>(files.value) ||
           std::holds_alternative<PluginEvidenceUnknownReason>(sbom.value);
}

// ---- hashing: the case, then its payload --------------------------------------------------

std::size_t PluginDependencyLock::hashValue() const {
    Hasher hasher;
    // Mixing in the case first separates a complete lock from a partial one with the same pins and
    // digest.
    hasher.combine(value.index());
    // The fields hashed in each branch are those the defaulted equality compares, so equal locks
    // get equal hashes. A field added to a case belongs here too.
    if (const auto* l = std::get_if<Locked>(&value))
        hasher.combine(l->members).combine(l->lockDigest);
    else if (const auto* p = std::get_if<Partial>(&value))
        hasher.combine(p->members).combine(p->missing).combine(p->lockDigest);
    else
        hasher.combine(std::get<PluginEvidenceUnknownReason>(value));
    return hasher.value();
}

std::size_t PluginFileSummary::hashValue() const {
    Hasher hasher;
    hasher.combine(value.index());
    if (const auto* c = std::get_if<Counted>(&value))
        hasher.combine(c->fileCount).combine(c->totalBytes);
    else
        hasher.combine(std::get<PluginEvidenceUnknownReason>(value));
    return hasher.value();
}

std::size_t PluginSBOMSummary::hashValue() const {
    Hasher hasher;
    hasher.combine(value.index());
    // Absent has no payload, so its hash comes from the variant index alone.
    if (const auto* d = std::get_if<Declared>(&value))
        hasher.combine(d->componentCount);
    else if (const auto* u = std::get_if<PluginEvidenceUnknownReason>(&value))
        hasher.combine(*u);
    return hasher.value();
}

std::size_t PluginRuntimeEvaluation::hashValue() const {
    Hasher hasher;
    hasher.combine(value.index());
    // Both verdicts carry a client version; the index above keeps them apart when that version is
    // the same.
    if (const auto* c = std::get_if<Compatible>(&value))
        hasher.combine(c->clientVersion);
    else if (const auto* i = std::get_if<Incompatible>(&value))
        hasher.combine(i->clientVersion).combine(i->reason);
    else
        hasher.combine(std::get<PluginEvidenceUnknownReason>(value));
    return hasher.value();
}

}  // namespace velnor
