#pragma once

// Version 1 of the agent installation contract: validated catalogue identifiers, published
// catalogue versions, the agents installed in a workspace, and the document that carries both.
// Records arrive from the backend and are decoded strictly; nothing here encodes them.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/agent_installation_id.h"
#include "core/models/hashing.h"
#include "core/models/tenant_id.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// "velnor.first_party.qa": two or more dotted segments of lower-case ASCII, digits and "_".
class CatalogAgentKey {
  public:
    static constexpr std::size_t minimumLength = 3;
    static constexpr std::size_t maximumLength = 128;
    static std::optional<CatalogAgentKey> make(std::string_view raw);
    const std::string& rawValue() const { return raw_; }
    auto operator<=>(const CatalogAgentKey&) const = default;
    std::size_t hashValue() const { return std::hash<std::string>{}(raw_); }

  private:
    explicit CatalogAgentKey(std::string raw) : raw_(std::move(raw)) {}
    std::string raw_;
};

// "risk-team-2": lower-case hyphenated, starting with a letter, never a reserved word.
class AgentHandle {
  public:
    static constexpr std::size_t minimumLength = 2;
    static constexpr std::size_t maximumLength = 32;
    static const std::set<std::string, std::less<>>& reservedWords();
    static std::optional<AgentHandle> make(std::string_view raw);
    const std::string& rawValue() const { return raw_; }
    // The comparison form: the handle without its hyphens.
    std::string fold() const;
    auto operator<=>(const AgentHandle&) const = default;
    std::size_t hashValue() const { return std::hash<std::string>{}(raw_); }

  private:
    explicit AgentHandle(std::string raw) : raw_(std::move(raw)) {}
    std::string raw_;
};

// An exact Semantic Versioning 2.0.0 value.
class AgentManifestVersion {
  public:
    static std::optional<AgentManifestVersion> make(std::string_view raw);
    const std::string& rawValue() const { return raw_; }
    auto operator<=>(const AgentManifestVersion&) const = default;
    std::size_t hashValue() const { return std::hash<std::string>{}(raw_); }

  private:
    explicit AgentManifestVersion(std::string raw) : raw_(std::move(raw)) {}
    std::string raw_;
};

// JSON: a single string; decoding a string that breaks the rule throws DecodingError.
CatalogAgentKey catalogAgentKeyFromJson(const Json& j);
AgentHandle agentHandleFromJson(const Json& j);
AgentManifestVersion agentManifestVersionFromJson(const Json& j);

enum class AgentInstallationLifecycle {
    provisioning,
    active,
    disabled,
    suspended,
    revoked,
    removed
};
constexpr auto enumNames(AgentInstallationLifecycle) {
    using L = AgentInstallationLifecycle;
    return std::array{
        std::pair{L::provisioning, "provisioning"}, std::pair{L::active, "active"},
        std::pair{L::disabled, "disabled"},         std::pair{L::suspended, "suspended"},
        std::pair{L::revoked, "revoked"},           std::pair{L::removed, "removed"}};
}
std::set<AgentInstallationLifecycle> allowedNextStates(AgentInstallationLifecycle from);
bool canTransition(AgentInstallationLifecycle from, AgentInstallationLifecycle to);

enum class AgentInstallationReviewState { notRequired, pending, approved, rejected };
constexpr auto enumNames(AgentInstallationReviewState) {
    using R = AgentInstallationReviewState;
    return std::array{std::pair{R::notRequired, "not_required"}, std::pair{R::pending, "pending"},
                      std::pair{R::approved, "approved"}, std::pair{R::rejected, "rejected"}};
}

enum class CatalogAgentVersionStatus { published, deprecated, withdrawn };
constexpr auto enumNames(CatalogAgentVersionStatus) {
    using S = CatalogAgentVersionStatus;
    return std::array{std::pair{S::published, "published"}, std::pair{S::deprecated, "deprecated"},
                      std::pair{S::withdrawn, "withdrawn"}};
}

// The captured display name of an installation; absent reads as "Name unavailable".
struct AgentInstallationDisplayName {
    static constexpr std::string_view unavailableLabel = "Name unavailable";
    std::optional<std::string> name;  // none: unavailable

    static AgentInstallationDisplayName available(std::string n) { return {std::move(n)}; }
    static AgentInstallationDisplayName unavailable() { return {}; }
    bool isAvailable() const { return name.has_value(); }
    std::string accessibleLabel() const { return name ? *name : std::string(unavailableLabel); }
    bool operator==(const AgentInstallationDisplayName&) const = default;
    // By case, then the name.
    std::size_t hashValue() const { return Hasher().combine(name).value(); }
};

struct CatalogAgentVersionRecord {
    CatalogAgentKey agentKey;
    AgentManifestVersion manifestVersion;
    std::string displayName;
    CatalogAgentVersionStatus status;
    Timestamp publishedAt;
    std::string manifestDigest;
    std::optional<Timestamp> deprecatedAt;

    static const std::set<std::string>& requiredFields();
    static const std::set<std::string>& optionalFields();
    bool operator==(const CatalogAgentVersionRecord&) const = default;
    std::size_t hashValue() const;
};

struct AgentInstallationRecord {
    AgentInstallationID id;
    TenantID<WorkspaceScope> workspaceID;
    CatalogAgentKey agentKey;
    AgentManifestVersion manifestVersion;
    AgentInstallationLifecycle lifecycle;
    AgentHandle handle;
    std::int64_t configurationRevision;
    AgentInstallationReviewState reviewState;
    Timestamp createdAt;
    Timestamp updatedAt;
    AgentInstallationDisplayName displayNameSnapshot;
    std::optional<std::string> avatarAssetKeySnapshot;
    std::optional<Timestamp> snapshotTakenAt;
    std::optional<std::string> configurationCiphertextReference;
    std::optional<Timestamp> reviewedAt;
    std::optional<Uuid> reviewAuditEventID;

    static const std::set<std::string>& requiredFields();
    static const std::set<std::string>& optionalFields();

    std::string accessibleLabel() const { return displayNameSnapshot.accessibleLabel(); }
    // The presentation snapshot predates the record's last change.
    bool isSnapshotStale() const { return snapshotTakenAt && *snapshotTakenAt < updatedAt; }
    // Identifies the record in logs without any of its content.
    std::string description() const;
    bool operator==(const AgentInstallationRecord&) const = default;
    std::size_t hashValue() const;
};

// Strict decoders; a breach throws DecodingError whose detail is the contract's description.
CatalogAgentVersionRecord decodeCatalogAgentVersionRecord(const Json& j);
AgentInstallationRecord decodeAgentInstallationRecord(const Json& j);

// A list of installation rows as the backend's table returns them. One bad row does not hide the
// good ones (it would leave every agent unavailable): each row is decoded on its own, and the rows
// that fail are reported by position.
struct AgentInstallationRows {
    struct Rejected {
        std::size_t index;
        std::string detail;
        bool operator==(const Rejected&) const = default;
    };
    std::vector<AgentInstallationRecord> records;
    std::vector<Rejected> rejected;
    // Rows the list held, the rejected ones included.
    std::size_t rowCount() const { return records.size() + rejected.size(); }
};
// Throws DecodingError only when the value is not an array at all.
AgentInstallationRows decodeAgentInstallationRows(const Json& rows);

struct AgentInstallationDocument {
    static constexpr std::int64_t supportedContractVersion = 1;
    std::int64_t contractVersion = supportedContractVersion;
    std::vector<CatalogAgentVersionRecord> catalogVersions;
    std::vector<AgentInstallationRecord> installations;

    // Fails as a whole on an unsupported version, an unknown kind or any bad record.
    static AgentInstallationDocument decode(const Json& j);
};

}  // namespace velnor

// The identifiers have no default value, so they convert through these serializers.
template <>
struct nlohmann::adl_serializer<velnor::CatalogAgentKey> {
    static velnor::CatalogAgentKey from_json(const velnor::Json& j) {
        return velnor::catalogAgentKeyFromJson(j);
    }
    static void to_json(velnor::Json& j, const velnor::CatalogAgentKey& v) { j = v.rawValue(); }
};
template <>
struct nlohmann::adl_serializer<velnor::AgentHandle> {
    static velnor::AgentHandle from_json(const velnor::Json& j) {
        return velnor::agentHandleFromJson(j);
    }
    static void to_json(velnor::Json& j, const velnor::AgentHandle& v) { j = v.rawValue(); }
};
template <>
struct nlohmann::adl_serializer<velnor::AgentManifestVersion> {
    static velnor::AgentManifestVersion from_json(const velnor::Json& j) {
        return velnor::agentManifestVersionFromJson(j);
    }
    static void to_json(velnor::Json& j, const velnor::AgentManifestVersion& v) {
        j = v.rawValue();
    }
};
