#pragma once

// The vocabulary of the secondary pane (agent passport, connectors, plugins and skills) and the
// validated text identifiers the whole application shares: plugin, skill, connector, semantic
// version and focus-control identifiers. Text identifiers are built only through their failable
// `parse`, which applies one fixed rule and stores the text unchanged. Everything here is a plain
// value: no input or output, no clock.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/agents/agent_installation.h"
#include "core/models/hashing.h"
#include "core/models/tenant_id.h"
#include "core/navigation/reduction_outcome.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

inline constexpr std::uint64_t kLargestGeneration = std::numeric_limits<std::uint64_t>::max();

namespace secondary_identifier_detail {
// A validated text, kept as given. `Tag` keeps the identifier kinds apart.
template <typename Tag>
class ValidatedText {
  public:
    const std::string& rawValue() const { return raw_; }
    std::size_t hashValue() const { return std::hash<std::string>{}(raw_); }
    bool operator==(const ValidatedText&) const = default;

  protected:
    explicit ValidatedText(std::string raw) : raw_(std::move(raw)) {}

  private:
    std::string raw_;
};
}  // namespace secondary_identifier_detail

// A plugin of the extension catalog. Opaque identifier rule.
class PluginID : public secondary_identifier_detail::ValidatedText<PluginID> {
  public:
    static std::optional<PluginID> parse(std::string_view text);

  private:
    using ValidatedText::ValidatedText;
};

// A skill of the extension catalog or the skill library. Opaque identifier rule.
class SkillID : public secondary_identifier_detail::ValidatedText<SkillID> {
  public:
    static std::optional<SkillID> parse(std::string_view text);

  private:
    using ValidatedText::ValidatedText;
};

// An outside service that can be connected: 1 to 64 of a-z, 0-9 and "_", starting with a letter.
class ConnectorID : public secondary_identifier_detail::ValidatedText<ConnectorID> {
  public:
    static constexpr std::size_t kMaximumLength = 64;
    static std::optional<ConnectorID> parse(std::string_view text);

  private:
    using ValidatedText::ValidatedText;
};

// A Semantic Versioning 2.0.0 version text of at most 256 bytes. Equality only: no ordering.
class SemanticVersion : public secondary_identifier_detail::ValidatedText<SemanticVersion> {
  public:
    static std::optional<SemanticVersion> parse(std::string_view text);
    static bool isValid(std::string_view text);

  private:
    using ValidatedText::ValidatedText;
};

// A keyboard-focusable control: 1 to 256 bytes of a-z, A-Z, 0-9, ".", "_", "-" and ":".
class SecondaryFocusControlID
    : public secondary_identifier_detail::ValidatedText<SecondaryFocusControlID> {
  public:
    static std::optional<SecondaryFocusControlID> parse(std::string_view text);

  private:
    using ValidatedText::ValidatedText;
};

// The rules themselves, for decoders that judge text before building a value.
namespace secondary_identifier_rules {
bool isValidOpaqueID(std::string_view text);  // plugin and skill identifiers
bool hasSchemePrefix(std::string_view text);  // "x-y:z" has one, "1a:b" and ":x" do not
bool isValidConnectorID(std::string_view text);
bool isValidFocusControlText(std::string_view text);  // focus controls and scroll anchors
}  // namespace secondary_identifier_rules

// One asynchronous navigation request, named by its caller.
struct SecondaryNavigationRequestID {
    Uuid rawValue;
    std::size_t hashValue() const { return std::hash<Uuid>{}(rawValue); }
    bool operator==(const SecondaryNavigationRequestID&) const = default;
};

// The route generation of the pane; compared for equality only.
struct SecondaryRouteGeneration {
    std::uint64_t rawValue = 0;
    static constexpr SecondaryRouteGeneration initial() { return {0}; }
    std::size_t hashValue() const { return std::hash<std::uint64_t>{}(rawValue); }
    bool operator==(const SecondaryRouteGeneration&) const = default;
};

// ---- passport and extension vocabulary -----------------------------------------------------

enum class AgentPassportTab { overview, skills, authorizations, memory };
inline constexpr AgentPassportTab kAllAgentPassportTabs[] = {
    AgentPassportTab::overview, AgentPassportTab::skills, AgentPassportTab::authorizations,
    AgentPassportTab::memory};
std::string_view rawValue(AgentPassportTab tab);
std::optional<AgentPassportTab> agentPassportTabFromRaw(std::string_view raw);

enum class AgentUsageRange : int { days14 = 14, days30 = 30, days90 = 90 };
inline constexpr AgentUsageRange kAllAgentUsageRanges[] = {
    AgentUsageRange::days14, AgentUsageRange::days30, AgentUsageRange::days90};
std::optional<AgentUsageRange> agentUsageRangeFromRaw(int days);

enum class ExtensionsTab { plugins, skills };
inline constexpr ExtensionsTab kAllExtensionsTabs[] = {ExtensionsTab::plugins,
                                                       ExtensionsTab::skills};
std::string_view rawValue(ExtensionsTab tab);
std::optional<ExtensionsTab> extensionsTabFromRaw(std::string_view raw);

// An overview tab of a passport, or its usage page with the overview tab leaving it returns to.
struct AgentPassportPage {
    struct Overview {
        AgentPassportTab tab;
        std::size_t hashValue() const { return Hasher().combine(tab).value(); }
        bool operator==(const Overview&) const = default;
    };
    struct Usage {
        AgentUsageRange range;
        AgentPassportTab returnTab;
        std::size_t hashValue() const { return Hasher().combine(range).combine(returnTab).value(); }
        bool operator==(const Usage&) const = default;
    };
    std::variant<Overview, Usage> value;

    static AgentPassportPage overview(AgentPassportTab tab) { return {Overview{tab}}; }
    static AgentPassportPage usage(AgentUsageRange range, AgentPassportTab returnTab) {
        return {Usage{range, returnTab}};
    }
    const Overview* asOverview() const { return std::get_if<Overview>(&value); }
    const Usage* asUsage() const { return std::get_if<Usage>(&value); }
    std::size_t hashValue() const { return variantHash(value); }
    bool operator==(const AgentPassportPage&) const = default;
};

// One version of one plugin or skill.
struct ExtensionSelection {
    struct Plugin {
        PluginID id;
        SemanticVersion version;
        bool operator==(const Plugin&) const = default;
    };
    struct Skill {
        SkillID id;
        SemanticVersion version;
        bool operator==(const Skill&) const = default;
    };
    std::variant<Plugin, Skill> value;

    static ExtensionSelection plugin(PluginID id, SemanticVersion version) {
        return {Plugin{std::move(id), std::move(version)}};
    }
    static ExtensionSelection skill(SkillID id, SemanticVersion version) {
        return {Skill{std::move(id), std::move(version)}};
    }
    const Plugin* asPlugin() const { return std::get_if<Plugin>(&value); }
    const Skill* asSkill() const { return std::get_if<Skill>(&value); }
    ExtensionsTab tab() const {
        return asPlugin() ? ExtensionsTab::plugins : ExtensionsTab::skills;
    }
    std::size_t hashValue() const;
    bool operator==(const ExtensionSelection&) const = default;
};

// The plugins and skills page on a tab, with an optional selection of that tab.
class ExtensionsDestination {
  public:
    // Nothing when the selection belongs to the other tab.
    static std::optional<ExtensionsDestination> make(ExtensionsTab tab,
                                                     std::optional<ExtensionSelection> selection);
    static std::optional<ExtensionsDestination> plugins(
        std::optional<ExtensionSelection> selection) {
        return make(ExtensionsTab::plugins, std::move(selection));
    }
    static std::optional<ExtensionsDestination> skills(
        std::optional<ExtensionSelection> selection) {
        return make(ExtensionsTab::skills, std::move(selection));
    }

    ExtensionsTab tab() const { return tab_; }
    const std::optional<ExtensionSelection>& selection() const { return selection_; }
    std::size_t hashValue() const { return Hasher().combine(tab_).combine(selection_).value(); }
    bool operator==(const ExtensionsDestination&) const = default;

  private:
    ExtensionsDestination(ExtensionsTab tab, std::optional<ExtensionSelection> selection)
        : tab_(tab), selection_(std::move(selection)) {}
    ExtensionsTab tab_;
    std::optional<ExtensionSelection> selection_;
};

// What the secondary pane shows. Each has a root and at most one nested level.
struct SecondaryDestination {
    struct AgentPassport {
        AgentInstallationID agentInstallationID;
        AgentPassportPage page;
        std::size_t hashValue() const {
            return Hasher().combine(agentInstallationID).combine(page).value();
        }
        bool operator==(const AgentPassport&) const = default;
    };
    struct Connectors {
        std::optional<ConnectorID> selectedConnectorID;
        std::size_t hashValue() const { return Hasher().combine(selectedConnectorID).value(); }
        bool operator==(const Connectors&) const = default;
    };
    struct Extensions {
        ExtensionsDestination destination;
        std::size_t hashValue() const { return destination.hashValue(); }
        bool operator==(const Extensions&) const = default;
    };
    std::variant<AgentPassport, Connectors, Extensions> value;

    static SecondaryDestination agentPassport(AgentInstallationID id, AgentPassportPage page) {
        return {AgentPassport{id, page}};
    }
    static SecondaryDestination connectors(std::optional<ConnectorID> selected = std::nullopt) {
        return {Connectors{std::move(selected)}};
    }
    static SecondaryDestination extensions(ExtensionsDestination destination) {
        return {Extensions{std::move(destination)}};
    }
    const AgentPassport* asAgentPassport() const { return std::get_if<AgentPassport>(&value); }
    const Connectors* asConnectors() const { return std::get_if<Connectors>(&value); }
    const Extensions* asExtensions() const { return std::get_if<Extensions>(&value); }
    std::size_t hashValue() const { return variantHash(value); }
    bool operator==(const SecondaryDestination&) const = default;
};

// The main-window surface a secondary root was opened from, and where a return falls back to.
struct SecondaryPrimaryDestination {
    struct Agents {
        std::size_t hashValue() const { return 0; }
        bool operator==(const Agents&) const = default;
    };
    struct Files {
        std::size_t hashValue() const { return 0; }
        bool operator==(const Files&) const = default;
    };
    struct Channel {
        TenantID<ChannelScope> id;
        std::size_t hashValue() const { return Hasher().combine(id).value(); }
        bool operator==(const Channel&) const = default;
    };
    std::variant<Agents, Files, Channel> value;

    static SecondaryPrimaryDestination agents() { return {Agents{}}; }
    static SecondaryPrimaryDestination files() { return {Files{}}; }
    static SecondaryPrimaryDestination channel(TenantID<ChannelScope> id) { return {Channel{id}}; }
    bool isAgents() const { return std::holds_alternative<Agents>(value); }
    bool isFiles() const { return std::holds_alternative<Files>(value); }
    const Channel* asChannel() const { return std::get_if<Channel>(&value); }
    std::size_t hashValue() const { return variantHash(value); }
    bool operator==(const SecondaryPrimaryDestination&) const = default;
};

// Where a root was opened from: a primary surface or another secondary destination.
struct SecondaryNavigationOrigin {
    std::variant<SecondaryPrimaryDestination, SecondaryDestination> value;

    static SecondaryNavigationOrigin primary(SecondaryPrimaryDestination p) { return {p}; }
    static SecondaryNavigationOrigin secondary(SecondaryDestination d) { return {std::move(d)}; }
    const SecondaryPrimaryDestination* asPrimary() const {
        return std::get_if<SecondaryPrimaryDestination>(&value);
    }
    const SecondaryDestination* asSecondary() const {
        return std::get_if<SecondaryDestination>(&value);
    }
    std::size_t hashValue() const { return variantHash(value); }
    bool operator==(const SecondaryNavigationOrigin&) const = default;
};

// ---- tenants, fences and tokens ------------------------------------------------------------

// One mount of one workspace: the application's general fence for work tied to a mount. Two
// tenants match only when both fields are equal; callers compare the fields separately where
// they must tell another workspace from a later mount of the same one.
struct SecondaryNavigationTenant {
    TenantID<WorkspaceScope> workspaceID;
    std::uint64_t mountGeneration = 0;

    std::size_t hashValue() const {
        return Hasher().combine(workspaceID.rawValue).combine(mountGeneration).value();
    }
    bool operator==(const SecondaryNavigationTenant&) const = default;
};

// What a caller believes the current route to be.
struct SecondaryNavigationFence {
    SecondaryNavigationTenant tenant;
    SecondaryRouteGeneration routeGeneration;

    std::size_t hashValue() const {
        return Hasher().combine(tenant).combine(routeGeneration.rawValue).value();
    }
    bool operator==(const SecondaryNavigationFence&) const = default;
};

// The control that opened a root, with the tenant and the route generation before the opening.
struct SecondaryFocusOriginToken {
    SecondaryNavigationTenant tenant;
    SecondaryRouteGeneration routeGeneration;
    SecondaryFocusControlID controlID;
    std::size_t hashValue() const {
        return Hasher().combine(tenant).combine(routeGeneration).combine(controlID).value();
    }
    bool operator==(const SecondaryFocusOriginToken&) const = default;
};

// Where leaving the current root returns to, and which control gets the focus back.
struct SecondaryReturnToken {
    SecondaryNavigationTenant tenant;
    SecondaryNavigationOrigin origin;
    SecondaryFocusOriginToken focusOrigin;
    std::size_t hashValue() const {
        return Hasher().combine(tenant).combine(origin).combine(focusOrigin).value();
    }
    bool operator==(const SecondaryReturnToken&) const = default;
};

// An opening that waits for data before it can show.
struct SecondaryNavigationRequest {
    SecondaryNavigationRequestID id;
    SecondaryDestination destination;
    SecondaryPrimaryDestination primaryOrigin;
    SecondaryFocusControlID focusControlID;
    std::size_t hashValue() const {
        return Hasher()
            .combine(id)
            .combine(destination)
            .combine(primaryOrigin)
            .combine(focusControlID)
            .value();
    }
    bool operator==(const SecondaryNavigationRequest&) const = default;
};

// A request in flight, with its tenant and the route generation that accepting it produced.
struct SecondaryPendingNavigationRequest {
    SecondaryNavigationRequest request;
    SecondaryNavigationTenant tenant;
    SecondaryRouteGeneration generation;
    std::size_t hashValue() const {
        return Hasher().combine(request).combine(tenant).combine(generation).value();
    }
    bool operator==(const SecondaryPendingNavigationRequest&) const = default;
};

}  // namespace velnor
