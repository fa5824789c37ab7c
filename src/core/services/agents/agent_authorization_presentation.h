/*
 * Defines value types that a view can render without knowing how the data was obtained. The
 * constructor takes both feature states and makes all the decisions; afterwards the object owns
 * its text and rows and needs neither state. A section's identity says which question it answers,
 * and its kind says how that question was answered. No method updates an existing presentation, so
 * a new state calls for a new object.
 */
#pragma once

// The authorizations tab of an agent passport as values: which connectors the agent's reviewed
// version requires, which connectors the signed-in user holds in this workspace, and, only when
// both answers are current, which required ones are still missing. A requirement grants nothing
// and a grant is the user's, so the two are never merged; a saved, example or refused answer is
// labelled as such and never marks a requirement met.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/services/connectors/connector_grant_service.h"
#include "core/services/release/feature_state.h"

namespace velnor {

struct AgentConnectorRequirement {
    enum class EffectClass { read, write, send, admin };
    enum class Necessity { required, optional };

    std::string connectorID;
    std::string displayName;
    EffectClass effectClass = EffectClass::read;
    Necessity necessity = Necessity::required;
    // Shown to the user together with reason in the row detail, so both are display text.
    std::string sourceLabel;
    std::string reason;

    bool operator==(const AgentConnectorRequirement&) const = default;
};

// Gives identifiers, not display text: admin is "admin" here but "Administer" from label. The
// pairs are listed by hand, so a new enumerator must be added to both.
constexpr auto enumNames(AgentConnectorRequirement::EffectClass) {
    using E = AgentConnectorRequirement::EffectClass;
    return std::array{std::pair{E::read, "read"}, std::pair{E::write, "write"},
                      std::pair{E::send, "send"}, std::pair{E::admin, "admin"}};
}
constexpr auto enumNames(AgentConnectorRequirement::Necessity) {
    using N = AgentConnectorRequirement::Necessity;
    return std::array{std::pair{N::required, "required"}, std::pair{N::optional, "optional"}};
}
std::string_view label(AgentConnectorRequirement::EffectClass effect);
std::string_view label(AgentConnectorRequirement::Necessity necessity);

struct AgentRequirementDeclaration {
    // Names the source of the whole list. If blank, a cached declaration is not shown, whatever
    // labels its single requirements carry.
    std::string sourceLabel;
    std::vector<AgentConnectorRequirement> requirements;

    // In declared order, repeats kept.
    std::vector<std::string> requiredConnectorIDs() const;
    bool operator==(const AgentRequirementDeclaration&) const = default;
};

struct AgentAuthorizationPresentation {
    enum class SubjectScope { userInWorkspace };

    static constexpr std::string_view headingText = "Your workspace authorizations";
    static constexpr std::string_view explanationText =
        "Connector access granted to you in this workspace, shown separately from what this "
        "agent requires. Velnor checks access again before an external action.";
    static constexpr std::string_view savedNotCurrentLabel = "Saved \u2014 not current";
    static constexpr std::string_view requirementMetLabel = "Requirement met for you right now";
    static constexpr std::string_view separateChecksSentence =
        "Connection, policy, and confirmation remain separate checks.";

    struct Row {
        std::string connectorID;
        std::string title;
        std::string detail;
        // The saved label, the met label or nothing. Nothing on a listed requirement means that no
        // current grant was matched, not that access was refused.
        std::optional<std::string> statusText;
        bool isSaved = false;
        // On a met requirement this is the time of the grant check, not of the declaration.
        std::optional<Timestamp> verifiedAt;
        bool operator==(const Row&) const = default;
    };

    struct Section {
        enum class Identity { requirements, grants, stillNeeded };
        // Keeps empty, an answer of "nothing", apart from kinds where the answer is unknown, such
        // as forbidden or failed. Both stale and offline sections may carry saved rows.
        enum class Kind {
            loading,
            listed,
            empty,
            unavailable,
            forbidden,
            reauthenticationRequired,
            offline,
            stale,
            failed,
            notAuthoritative,
        };

        Identity identity = Identity::requirements;
        Kind kind = Kind::loading;
        std::string title;
        std::string message;
        std::optional<std::string> nextStep;
        std::optional<Timestamp> verifiedAt;
        std::optional<std::string> correlationID;
        // Set from the retry data of a degraded or failed state; it informs the reader, and
        // nothing here waits for it.
        std::optional<Timestamp> earliestRetry;
        std::vector<Row> rows;
        // Written at the end of the presentation's constructor, so a section edited later keeps
        // its old announcement.
        std::string announcement;

        // False for empty too, even when that answer is current: it tells whether there is a list
        // to rely on, not whether the answer is fresh.
        bool isAuthoritativeList() const { return kind == Kind::listed; }
        std::optional<std::string> referenceText() const;
        bool operator==(const Section&) const = default;
    };

    SubjectScope scope = SubjectScope::userInWorkspace;
    std::string heading{headingText};
    std::string explanation{explanationText};
    // Requirements, then grants, then still needed if it applies, so the constructor leaves two or
    // three entries.
    std::vector<Section> sections;

    AgentAuthorizationPresentation(const FeatureState<AgentRequirementDeclaration>& requirements,
                                   const FeatureState<WorkspaceConnectorGrants>& grants);
    // What a tenant with no answer yet shows: two loading sections, nothing of the last tenant.
    static AgentAuthorizationPresentation resetForTenantSwitch();

    const Section* section(Section::Identity identity) const;
    std::vector<Row> allRows() const;
    std::vector<std::string> renderableStrings() const;

    // Leaves out scope, whose enum has a single value. Times and announcements do count, through
    // Section's own comparison.
    bool operator==(const AgentAuthorizationPresentation& other) const {
        return heading == other.heading && explanation == other.explanation &&
               sections == other.sections;
    }
};

std::string_view title(AgentAuthorizationPresentation::Section::Identity identity);

constexpr auto enumNames(AgentAuthorizationPresentation::SubjectScope) {
    using S = AgentAuthorizationPresentation::SubjectScope;
    return std::array{std::pair{S::userInWorkspace, "userInWorkspace"}};
}

constexpr auto enumNames(AgentAuthorizationPresentation::Section::Identity) {
    using I = AgentAuthorizationPresentation::Section::Identity;
    return std::array{std::pair{I::requirements, "requirements"}, std::pair{I::grants, "grants"},
                      std::pair{I::stillNeeded, "stillNeeded"}};
}
constexpr auto enumNames(AgentAuthorizationPresentation::Section::Kind) {
    using K = AgentAuthorizationPresentation::Section::Kind;
    return std::array{std::pair{K::loading, "loading"},
                      std::pair{K::listed, "listed"},
                      std::pair{K::empty, "empty"},
                      std::pair{K::unavailable, "unavailable"},
                      std::pair{K::forbidden, "forbidden"},
                      std::pair{K::reauthenticationRequired, "reauthenticationRequired"},
                      std::pair{K::offline, "offline"},
                      std::pair{K::stale, "stale"},
                      std::pair{K::failed, "failed"},
                      std::pair{K::notAuthoritative, "notAuthoritative"}};
}

}  // namespace velnor
