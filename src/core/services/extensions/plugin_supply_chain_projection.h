/*
 * Holds the facts for a plugin's install review as plain value types, each able to turn itself
 * into text, a hash and an equality result. PluginSupplyChainProjection is the root: it owns a
 * file summary, a component summary, a dependency lock and a runtime compatibility, and flattens
 * them into PluginSupplyChainRow values. Where an answer may be missing, a variant holds either
 * the fact or the reason it is unknown, so readers must test the case before using a payload. The
 * parts are filled in from outside and do not recompute one another.
 */
#pragma once

// What a plugin package consists of and pulls in, for its install review: files and bytes, the
// component list, the exact pins of its dependency lock and whether its runtime range admits this
// client. Each answer is a counted fact or "unavailable" with its reason, never an error.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/services/extensions/plugin_evidence_projection.h"
#include "core/services/extensions/plugin_lifecycle_state.h"

namespace velnor {

// One dependency fixed to an exact version. It is an aggregate, so the checks on ID and version
// run when it is made through decode().
struct PluginDependencyPin {
    enum class Kind { skill, plugin, tool, adapter };

    Kind kind;
    std::string dependencyID;  // kept exactly as received
    SemanticVersion version;
    // Takes part in equality and the hash and is spoken in accessibleDescription(), but is absent
    // from id() and displayValue().
    PluginEvidenceSource resolutionSource;

    // From wire text: throws invalidID (empty or over 256 bytes), then floatingVersion or
    // invalidVersion.
    static PluginDependencyPin decode(Kind kind, std::string dependencyID,
                                      std::string_view rawVersion,
                                      PluginEvidenceSource resolutionSource);
    std::string id() const;
    std::string displayValue() const;
    std::string accessibleDescription() const;
    std::size_t hashValue() const {
        return Hasher()
            .combine(kind)
            .combine(dependencyID)
            .combine(version)
            .combine(resolutionSource)
            .value();
    }
    bool operator==(const PluginDependencyPin&) const = default;
};
// The unnamed argument serves to pick the overload by its type. A new kind needs a pair here as
// well.
constexpr auto enumNames(PluginDependencyPin::Kind) {
    using K = PluginDependencyPin::Kind;
    // Each pair is deduced with a const char* second member, so names of different lengths still
    // give one element type for the array.
    return std::array{std::pair{K::skill, "skill"}, std::pair{K::plugin, "plugin"},
                      std::pair{K::tool, "tool"}, std::pair{K::adapter, "adapter"}};
}

// Holds one of three answers: a complete lock, a partly read one, or the reason there is none.
struct PluginDependencyLock {
    struct Locked {
        std::vector<PluginDependencyPin> members;
        PluginDigestDisplay lockDigest;
        bool operator==(const Locked&) const = default;
    };
    struct Partial {
        std::vector<PluginDependencyPin> members;
        // summarySentence() sorts the names of these for display, but equality compares them in
        // stored order.
        std::vector<ExtensionMissingDimension> missing;
        // Optional because a partial lock may lack its digest. The summary sentence does not show
        // it, though equality and the hash include it.
        std::optional<PluginDigestDisplay> lockDigest;
        bool operator==(const Partial&) const = default;
    };
    // hashValue() mixes in the index of the case, so reordering the alternatives changes the
    // hashes.
    std::variant<Locked, Partial, PluginEvidenceUnknownReason> value;

    std::vector<PluginDependencyPin> members() const;
    // False for a partial lock and for an unavailable one.
    bool isComplete() const { return std::holds_alternative<Locked>(value); }
    std::string summarySentence() const;
    std::size_t hashValue() const;
    bool operator==(const PluginDependencyLock&) const = default;
};

struct PluginFileSummary {
    struct Counted {
        std::int64_t fileCount;
        std::int64_t totalBytes;
        bool operator==(const Counted&) const = default;
    };
    std::variant<Counted, PluginEvidenceUnknownReason> value;
    std::string displayValue() const;
    std::size_t hashValue() const;
    bool operator==(const PluginFileSummary&) const = default;
};

struct PluginSBOMSummary {
    // Lower bound enforced by checkedDeclared(): 1 is accepted, 0 is not.
    static constexpr std::int64_t minimumComponents = 1;
    struct Declared {
        std::int64_t componentCount;
        bool operator==(const Declared&) const = default;
    };
    // States that the version came without a component list, as opposed to an unknown reason,
    // which says that the answer could not be had. The equality operator is needed for the
    // variant's own comparison, and two of these are equal.
    struct Absent {
        bool operator==(const Absent&) const = default;
    };
    std::variant<Declared, PluginEvidenceUnknownReason, Absent> value;

    // Throws invalidEvidence for a count below one.
    static PluginSBOMSummary checkedDeclared(std::int64_t componentCount);
    std::optional<std::int64_t> componentCount() const;
    std::string displayValue() const;
    std::size_t hashValue() const;
    bool operator==(const PluginSBOMSummary&) const = default;
};

// The verdict on whether this client fits the plugin's runtime range. The two decided cases keep
// the client version so that displayValue() can name it.
struct PluginRuntimeEvaluation {
    struct Compatible {
        SemanticVersion clientVersion;
        bool operator==(const Compatible&) const = default;
    };
    struct Incompatible {
        SemanticVersion clientVersion;
        PluginIncompatibilityReason reason;
        bool operator==(const Incompatible&) const = default;
    };
    std::variant<Compatible, Incompatible, PluginEvidenceUnknownReason> value;
    std::string displayValue() const;
    std::size_t hashValue() const;
    bool operator==(const PluginRuntimeEvaluation&) const = default;
};

struct PluginSupplyChainRow {
    std::string label;
    std::string value;
    std::string stateWord;
    PluginEvidenceSource source;
    // The label doubles as identity, so labels must differ within one list. The five that
    // PluginSupplyChainProjection::rows() produces do.
    const std::string& id() const { return label; }
    std::string accessibleDescription() const;
    std::size_t hashValue() const {
        return Hasher().combine(label).combine(value).combine(stateWord).combine(source).value();
    }
    bool operator==(const PluginSupplyChainRow&) const = default;
};

struct PluginRuntimeCompatibility {
    SemanticVersion declaredMinimum;
    SemanticVersion declaredMaximum;
    // Stored beside the bounds, not derived from them. Whoever changes a bound must supply a
    // matching evaluation.
    PluginRuntimeEvaluation evaluation;
    std::string declaredRequirementValue() const;
    std::vector<PluginSupplyChainRow> rows() const;
    std::size_t hashValue() const {
        return Hasher()
            .combine(declaredMinimum)
            .combine(declaredMaximum)
            .combine(evaluation)
            .value();
    }
    bool operator==(const PluginRuntimeCompatibility&) const = default;
};

struct PluginSupplyChainProjection {
    PluginFileSummary files;
    PluginSBOMSummary sbom;
    PluginDependencyLock dependencyLock;
    PluginRuntimeCompatibility runtime;
    // Part of equality and the hash, but rows() makes no row for it.
    ExtensionProvenance provenance;

    std::vector<PluginSupplyChainRow> rows() const;
    // A partial lock or an unavailable file or component count; not an unavailable lock.
    bool isPartial() const;
    // Covers the same five members as the defaulted equality, so equal projections hash alike.
    std::size_t hashValue() const {
        return Hasher()
            .combine(files)
            .combine(sbom)
            .combine(dependencyLock)
            .combine(runtime)
            .combine(provenance)
            .value();
    }
    bool operator==(const PluginSupplyChainProjection&) const = default;
};

}  // namespace velnor
