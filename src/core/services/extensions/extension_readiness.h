#pragma once

// Where a catalog answer came from and how complete it is, the short supply-chain evidence of a
// plugin or skill version, and readiness: whether a plugin or skill can be used right now, with
// the reasons that hold it back. Plain values; the decoders refuse a malformed answer whole.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_writer.h"
#include "core/services/extensions/extension_catalog_wire.h"
#include "core/services/extensions/extension_wire_vocabulary.h"
#include "core/services/release/feature_state.h"

namespace velnor {

enum class ExtensionMissingDimension {
    installations,
    assignments,
    evidence,
    versions,
    readiness,
    counts
};
constexpr auto enumNames(ExtensionMissingDimension) {
    using D = ExtensionMissingDimension;
    return std::array{
        std::pair{D::installations, "installations"}, std::pair{D::assignments, "assignments"},
        std::pair{D::evidence, "evidence"},           std::pair{D::versions, "versions"},
        std::pair{D::readiness, "readiness"},         std::pair{D::counts, "counts"}};
}

// Complete, or partial with the dimensions the answer left out, in the order received.
class ExtensionCompleteness {
  public:
    static ExtensionCompleteness complete() { return ExtensionCompleteness({}); }
    // Partial when the list is not empty; no sorting, repeats kept.
    explicit ExtensionCompleteness(std::vector<ExtensionMissingDimension> missing)
        : missing_(std::move(missing)) {}
    bool isComplete() const { return missing_.empty(); }
    const std::vector<ExtensionMissingDimension>& missingDimensions() const { return missing_; }
    bool operator==(const ExtensionCompleteness&) const = default;

  private:
    std::vector<ExtensionMissingDimension> missing_;
};

struct ExtensionProvenance {
    DataOrigin origin = DataOrigin::server;
    Timestamp verifiedAt{};
    std::int64_t revision = 0;
    ExtensionCompleteness completeness = ExtensionCompleteness::complete();

    Freshness freshness() const { return Freshness{origin, verifiedAt, revision}; }
    std::size_t hashValue() const;
    bool operator==(const ExtensionProvenance&) const = default;

    // "origin" absent or null reads as server; "verified_at" ISO 8601 with or without fractional
    // seconds; "missing" absent, null or empty reads as complete.
    static ExtensionProvenance decodeJson(const JsonValue& v);
    // Seconds precision, "missing" always written.
    void encodeJson(JsonWriter& w) const;
};

// The short supply-chain evidence of one version. Built only through `make` or the decoder.
class ExtensionEvidenceSummary {
  public:
    static constexpr std::size_t digestPrefixLength = 12;
    static constexpr std::size_t maximumPublisherLabelBytes = 128;

    // Throws ExtensionCatalogDecodingFailure: invalidDigest, then invalidEvidence.
    static ExtensionEvidenceSummary make(std::string digestPrefix, ExtensionEvidenceState state,
                                         ExtensionTrustRootKind trustRoot,
                                         std::string trustRootFreshness, std::string publisherLabel,
                                         std::int64_t fileCount, std::int64_t totalBytes);

    const std::string& digestPrefix() const { return digestPrefix_; }
    const ExtensionEvidenceState& state() const { return state_; }
    const ExtensionTrustRootKind& trustRoot() const { return trustRoot_; }
    const std::string& trustRootFreshness() const { return trustRootFreshness_; }
    const std::string& publisherLabel() const { return publisherLabel_; }
    std::int64_t fileCount() const { return fileCount_; }
    std::int64_t totalBytes() const { return totalBytes_; }
    std::optional<ExtensionBlockingCause> blockingCause() const { return state_.blockingCause(); }

    static ExtensionEvidenceSummary decodeJson(const JsonValue& v);
    void encodeJson(JsonWriter& w) const;
    std::size_t hashValue() const {
        return Hasher()
            .combine(digestPrefix_)
            .combine(state_)
            .combine(trustRoot_)
            .combine(trustRootFreshness_)
            .combine(publisherLabel_)
            .combine(fileCount_)
            .combine(totalBytes_)
            .value();
    }
    bool operator==(const ExtensionEvidenceSummary&) const = default;

  private:
    ExtensionEvidenceSummary(std::string digestPrefix, ExtensionEvidenceState state,
                             ExtensionTrustRootKind trustRoot, std::string trustRootFreshness,
                             std::string publisherLabel, std::int64_t fileCount,
                             std::int64_t totalBytes)
        : digestPrefix_(std::move(digestPrefix)),
          state_(std::move(state)),
          trustRoot_(std::move(trustRoot)),
          trustRootFreshness_(std::move(trustRootFreshness)),
          publisherLabel_(std::move(publisherLabel)),
          fileCount_(fileCount),
          totalBytes_(totalBytes) {}
    std::string digestPrefix_;
    ExtensionEvidenceState state_;
    ExtensionTrustRootKind trustRoot_;
    std::string trustRootFreshness_;
    std::string publisherLabel_;
    std::int64_t fileCount_;
    std::int64_t totalBytes_;
};

// ---- readiness ----------------------------------------------------------------------------

enum class ExtensionReadinessOutcomeWord { routableNow, queueableOffline, notRoutable };
constexpr auto wireWords(ExtensionReadinessOutcomeWord) {
    using W = ExtensionReadinessOutcomeWord;
    return std::array{std::pair{W::routableNow, "routable_now"},
                      std::pair{W::queueableOffline, "queueable_offline"},
                      std::pair{W::notRoutable, "not_routable"}};
}
using ExtensionReadinessOutcome = OpenWireEnumeration<ExtensionReadinessOutcomeWord>;

// How a readiness reason fails: the kind of trouble, whatever the term or gate.
enum class ExtensionReadinessReasonCategory {
    missing,
    unknown,
    unavailable,
    forbidden,
    offline,
    stale,
    revoked,
    expired,
    refused,
};
constexpr auto enumNames(ExtensionReadinessReasonCategory) {
    using C = ExtensionReadinessReasonCategory;
    return std::array{
        std::pair{C::missing, "missing"},         std::pair{C::unknown, "unknown"},
        std::pair{C::unavailable, "unavailable"}, std::pair{C::forbidden, "forbidden"},
        std::pair{C::offline, "offline"},         std::pair{C::stale, "stale"},
        std::pair{C::revoked, "revoked"},         std::pair{C::expired, "expired"},
        std::pair{C::refused, "refused"}};
}

// The readiness term a reason fails. Raw values are camelCase, unlike the wire words.
enum class ExtensionReadinessTerm {
    reviewedExactVersion,
    liveInstallation,
    stableAssignment,
    compatibleAdapter,
    connectedProvider,
    explicitGrant,
};
constexpr auto enumNames(ExtensionReadinessTerm) {
    using T = ExtensionReadinessTerm;
    return std::array{std::pair{T::reviewedExactVersion, "reviewedExactVersion"},
                      std::pair{T::liveInstallation, "liveInstallation"},
                      std::pair{T::stableAssignment, "stableAssignment"},
                      std::pair{T::compatibleAdapter, "compatibleAdapter"},
                      std::pair{T::connectedProvider, "connectedProvider"},
                      std::pair{T::explicitGrant, "explicitGrant"}};
}

// The policy gate that holds a reason.
enum class ExtensionReadinessGate { workspacePolicy, classPolicy, killSwitch };
constexpr auto enumNames(ExtensionReadinessGate) {
    using G = ExtensionReadinessGate;
    return std::array{std::pair{G::workspacePolicy, "workspacePolicy"},
                      std::pair{G::classPolicy, "classPolicy"},
                      std::pair{G::killSwitch, "killSwitch"}};
}

enum class ExtensionReadinessReasonWord {
    reviewMissing,
    reviewUnknown,
    reviewStale,
    reviewRevoked,
    installationMissing,
    installationUnknown,
    installationIncompatible,
    installationQuarantined,
    installationRevoked,
    assignmentMissing,
    assignmentUnknown,
    assignmentRevoked,
    adapterMissing,
    adapterUnknown,
    adapterIncompatible,
    adapterHealthStale,
    adapterUnavailable,
    adapterOffline,
    providerNotConnected,
    providerUnknown,
    providerConnectionStale,
    providerConnectionRevoked,
    providerUnavailable,
    providerOffline,
    grantMissing,
    grantUnknown,
    grantExpired,
    grantRevoked,
    grantForbidden,
    workspacePolicyRefused,
    workspacePolicyUnknown,
    classPolicyRefused,
    classPolicyUnknown,
    killSwitchActive,
    killSwitchUnknown,
    subjectNotVisible,
    unknownTerm,
};

// One row of the readiness reason table: word, category, term, gate.
struct ExtensionReadinessReasonRow {
    ExtensionReadinessReasonWord reason;
    const char* wireWord;
    ExtensionReadinessReasonCategory category;
    std::optional<ExtensionReadinessTerm> term;
    std::optional<ExtensionReadinessGate> gate;
};
// All 37 known reasons in declaration order.
const std::array<ExtensionReadinessReasonRow, 37>& extensionReadinessReasonTable();

// For OpenWireEnumeration; the array of {reason, word} pairs.
std::array<std::pair<ExtensionReadinessReasonWord, const char*>, 37> wireWords(
    ExtensionReadinessReasonWord);

using ExtensionReadinessReason = OpenWireEnumeration<ExtensionReadinessReasonWord>;

// An unsupported reason is `unknown` with neither term nor gate.
ExtensionReadinessReasonCategory category(const ExtensionReadinessReason& reason);
std::optional<ExtensionReadinessTerm> term(const ExtensionReadinessReason& reason);
std::optional<ExtensionReadinessGate> gate(const ExtensionReadinessReason& reason);

// Whether one exact plugin or skill version can be used now. Invariant: routable now exactly when
// there is no reason; every other outcome (unsupported included) carries at least one.
class ExtensionReadinessProjection {
  public:
    // Throws invalidEvidence (routable with reasons) or missingReadinessReason (otherwise
    // without reasons).
    static ExtensionReadinessProjection make(ExtensionSelection subject,
                                             ExtensionReadinessOutcome outcome,
                                             std::vector<ExtensionReadinessReason> reasons,
                                             ExtensionProvenance provenance);

    const ExtensionSelection& subject() const { return subject_; }
    const ExtensionReadinessOutcome& outcome() const { return outcome_; }
    const std::vector<ExtensionReadinessReason>& reasons() const { return reasons_; }
    const ExtensionProvenance& provenance() const { return provenance_; }

    // At most 64 reasons (checked before anything else is read).
    static ExtensionReadinessProjection decodeJson(const JsonValue& v);
    void encodeJson(JsonWriter& w) const;
    std::size_t hashValue() const {
        return Hasher()
            .combine(subject_)
            .combine(outcome_)
            .combine(reasons_)
            .combine(provenance_)
            .value();
    }
    bool operator==(const ExtensionReadinessProjection&) const = default;

  private:
    ExtensionReadinessProjection(ExtensionSelection subject, ExtensionReadinessOutcome outcome,
                                 std::vector<ExtensionReadinessReason> reasons,
                                 ExtensionProvenance provenance)
        : subject_(std::move(subject)),
          outcome_(std::move(outcome)),
          reasons_(std::move(reasons)),
          provenance_(std::move(provenance)) {}
    ExtensionSelection subject_;
    ExtensionReadinessOutcome outcome_;
    std::vector<ExtensionReadinessReason> reasons_;
    ExtensionProvenance provenance_;
};

// Where a catalog value came from: the records hold it as a field, the readiness projection
// behind an accessor.
template <typename T>
const ExtensionProvenance& provenanceOf(const T& value) {
    if constexpr (requires { value.provenance(); })
        return value.provenance();
    else
        return value.provenance;
}

// Reads an open wire enumeration from a JSON string (any other JSON type fails).
template <typename Known>
OpenWireEnumeration<Known> decodeWireWord(const JsonValue& record, std::string_view key) {
    return OpenWireEnumeration<Known>::fromWire(required<std::string>(record, key));
}
template <typename Known>
std::vector<OpenWireEnumeration<Known>> decodeWireWords(const JsonValue& record,
                                                        std::string_view key) {
    const auto words = required<std::vector<std::string>>(record, key);
    std::vector<OpenWireEnumeration<Known>> out;
    out.reserve(words.size());
    for (const auto& word : words)
        out.push_back(OpenWireEnumeration<Known>::fromWire(word));
    return out;
}

}  // namespace velnor
