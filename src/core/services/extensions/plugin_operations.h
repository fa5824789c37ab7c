#pragma once

// The contract of the plugin operations a workspace can ask for: installing one exact version
// after review, and enabling, disabling or removing an installation. One idempotency key per
// operation (reused by a retry while it is pending), an install never enables, nothing is queued
// while offline, and a conflict sends the decision back to the user.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/models/tenant_id.h"
#include "core/services/extensions/extension_control_policy.h"
#include "core/services/extensions/plugin_consequence_projection.h"
#include "core/services/extensions/plugin_evidence_projection.h"
#include "core/services/extensions/plugin_lifecycle_state.h"
#include "core/services/extensions/plugin_supply_chain_projection.h"

namespace velnor {

// 32 of 0-9 and a-f: a UUID's 128 bits without dashes, lower case.
class PluginOperationIdempotencyKey {
  public:
    static std::optional<PluginOperationIdempotencyKey> fromRaw(std::string_view raw);
    static PluginOperationIdempotencyKey generate();
    const std::string& rawValue() const { return raw_; }
    std::size_t hashValue() const;
    bool operator==(const PluginOperationIdempotencyKey&) const = default;

  private:
    explicit PluginOperationIdempotencyKey(std::string raw) : raw_(std::move(raw)) {}
    std::string raw_;
};

// The backend's answer about one installation; only a server answer is authoritative.
class PluginAuthoritativeRow {
  public:
    // Throws ExtensionCatalogDecodingFailure: invalidEvidence (origin not server), then
    // invalidType (negative revision).
    PluginAuthoritativeRow(PluginLifecycleState lifecycle, std::int64_t revision,
                           ExtensionProvenance provenance);
    const PluginLifecycleState& lifecycle() const { return lifecycle_; }
    std::int64_t revision() const { return revision_; }
    const ExtensionProvenance& provenance() const { return provenance_; }
    bool operator==(const PluginAuthoritativeRow&) const = default;

  private:
    PluginLifecycleState lifecycle_;
    std::int64_t revision_;
    ExtensionProvenance provenance_;
};

struct PluginOperationResult {
    struct Applied {
        PluginAuthoritativeRow row;
        bool operator==(const Applied&) const = default;
    };
    struct Denied {
        DenialReason reason;
        bool operator==(const Denied&) const = default;
    };
    struct CasConflict {
        PluginAuthoritativeRow current;
        bool operator==(const CasConflict&) const = default;
    };
    struct Failed {
        UserFacingError error;
        bool operator==(const Failed&) const = default;
    };
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };
    std::variant<Applied, Denied, CasConflict, Failed, Cancelled> value;
    bool operator==(const PluginOperationResult&) const = default;
};

struct PluginOperationPhase {
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Pending {
        PluginOperationIdempotencyKey key;
        bool operator==(const Pending&) const = default;
    };
    struct Terminal {
        PluginOperationResult result;
        bool operator==(const Terminal&) const = default;
    };
    std::variant<Idle, Pending, Terminal> value;
    bool operator==(const PluginOperationPhase&) const = default;
};

// Tracks one operation from submission to its result. It makes no keys and compares none.
class PluginOperationMachine {
  public:
    const PluginOperationPhase& phase() const { return phase_; }
    bool acceptsSubmission() const;
    // The key when accepted; nothing (and no change) while another operation is pending.
    std::optional<PluginOperationIdempotencyKey> submit(PluginOperationIdempotencyKey key);
    std::optional<PluginOperationIdempotencyKey> retryKey() const;
    void complete(PluginOperationResult result);
    void cancelForTenantChange();
    // `installing` while pending, shown in place of the last authoritative row.
    std::optional<PluginLifecycleState> pendingLifecycle() const;
    bool operator==(const PluginOperationMachine&) const = default;

  private:
    PluginOperationPhase phase_{PluginOperationPhase::Idle{}};
};

class PluginInstallCommand {
  public:
    // Throws ExtensionCatalogDecodingFailure: invalidID (receipt blank or over 128 bytes after
    // trimming), forbiddenAuthorityKey (receipt holds "@").
    PluginInstallCommand(TenantID<WorkspaceScope> workspaceID, PluginID pluginID,
                         SemanticVersion version, PluginDigestDisplay dependencyLockDigest,
                         std::string_view reviewReceiptID,
                         PluginOperationIdempotencyKey idempotencyKey);

    const TenantID<WorkspaceScope>& workspaceID() const { return workspaceID_; }
    const PluginID& pluginID() const { return pluginID_; }
    const SemanticVersion& version() const { return version_; }
    const PluginDigestDisplay& dependencyLockDigest() const { return dependencyLockDigest_; }
    const std::string& reviewReceiptID() const { return reviewReceiptID_; }
    const PluginOperationIdempotencyKey& idempotencyKey() const { return idempotencyKey_; }
    std::string confirmControlAccessibleName() const;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID_)
            .combine(pluginID_)
            .combine(version_)
            .combine(dependencyLockDigest_)
            .combine(reviewReceiptID_)
            .combine(idempotencyKey_)
            .value();
    }
    bool operator==(const PluginInstallCommand&) const = default;

  private:
    TenantID<WorkspaceScope> workspaceID_;
    PluginID pluginID_;
    SemanticVersion version_;
    PluginDigestDisplay dependencyLockDigest_;
    std::string reviewReceiptID_;
    PluginOperationIdempotencyKey idempotencyKey_;
};

struct PluginInstallRule {
    static constexpr PluginLifecycleKind permittedAppliedLifecycle =
        PluginLifecycleKind::installedDisabled;
    static constexpr bool offlineQueueingPermitted = false;
    static constexpr std::string_view offlineCopy =
        "Velnor can't install while you're offline, and it won't queue this for later.";

    // Throws invalidEvidence for an applied install that left any state but installed-disabled.
    static void validate(const PluginOperationResult& result);
    static std::optional<PluginEvidenceUnknownReason> installabilityBlock(
        const PluginEvidenceAuthority& authority) {
        return authority.installabilityBlock();
    }
};

struct PluginInstallReviewPresentation {
    PluginIdentityProjection identity;
    PluginSupplyChainProjection supplyChain;
    PluginConsequenceProjection consequences;

    static std::vector<std::string> sectionTitles();
    // What a screen reader reads, in order: identity, supply chain, effects, connectors, and
    // the sentence that installing grants nothing.
    std::vector<std::string> readingOrder() const;
    bool operator==(const PluginInstallReviewPresentation&) const = default;
};

enum class PluginLifecycleOperation { enable, disable, remove };
constexpr auto enumNames(PluginLifecycleOperation) {
    using O = PluginLifecycleOperation;
    return std::array{std::pair{O::enable, "enable"}, std::pair{O::disable, "disable"},
                      std::pair{O::remove, "remove"}};
}
inline constexpr std::array<PluginLifecycleOperation, 3> kAllPluginLifecycleOperations = {
    PluginLifecycleOperation::enable, PluginLifecycleOperation::disable,
    PluginLifecycleOperation::remove};
std::optional<PluginLifecycleOperation> pluginLifecycleOperationFromRaw(std::string_view raw);
std::string_view title(PluginLifecycleOperation operation);
// Removing is governed by the install control; there is no remove control.
ExtensionControl control(PluginLifecycleOperation operation);
bool requiresConfirmation(PluginLifecycleOperation operation);

class PluginLifecycleCommand {
  public:
    // Throws invalidType for a negative expected revision (0 is accepted).
    PluginLifecycleCommand(TenantID<WorkspaceScope> workspaceID, PluginID pluginID,
                           SemanticVersion version, PluginLifecycleOperation operation,
                           std::int64_t expectedRevision,
                           PluginOperationIdempotencyKey idempotencyKey);

    const TenantID<WorkspaceScope>& workspaceID() const { return workspaceID_; }
    const PluginID& pluginID() const { return pluginID_; }
    const SemanticVersion& version() const { return version_; }
    PluginLifecycleOperation operation() const { return operation_; }
    std::int64_t expectedRevision() const { return expectedRevision_; }
    const PluginOperationIdempotencyKey& idempotencyKey() const { return idempotencyKey_; }
    std::string accessibleName() const;
    std::size_t hashValue() const {
        return Hasher()
            .combine(workspaceID_)
            .combine(pluginID_)
            .combine(version_)
            .combine(operation_)
            .combine(expectedRevision_)
            .combine(idempotencyKey_)
            .value();
    }
    bool operator==(const PluginLifecycleCommand&) const = default;

  private:
    TenantID<WorkspaceScope> workspaceID_;
    PluginID pluginID_;
    SemanticVersion version_;
    PluginLifecycleOperation operation_;
    std::int64_t expectedRevision_;
    PluginOperationIdempotencyKey idempotencyKey_;
};

struct PluginLifecycleRule {
    static constexpr std::string_view enableBody =
        "Enabling makes this pinned version eligible for a later readiness check. It does not "
        "connect an account, grant a tool, or assign a skill.";
    static constexpr std::string_view disableBody =
        "Disabling stops new effects for this workspace. Work already in flight is not covered "
        "by this change.";
    static constexpr std::string_view removeConfirmationBody =
        "This removes the active installation from this workspace. The installation history and "
        "the audit record are kept.";
    static std::string removeConfirmationTitle(const PluginID& pluginID,
                                               const SemanticVersion& version);
    // Only an installed, disabled plugin offers enabling.
    static bool exposesEnableControl(const PluginLifecycleState& state) {
        return state.kind() == PluginLifecycleKind::installedDisabled;
    }
    // After a conflict the user decides again on the current row.
    static bool requiresFreshDecision(const PluginOperationResult& result) {
        return std::holds_alternative<PluginOperationResult::CasConflict>(result.value);
    }
};

}  // namespace velnor
