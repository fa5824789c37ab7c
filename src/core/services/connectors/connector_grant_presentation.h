#pragma once

// What an authorisations view shows for the state of the user's connector grants. A list is
// shown as granted only when it came from the connector service in this very answer; saved
// copies, example content and every refusal are presented as something else, and a refusal is
// never an empty list.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/connectors/connector_grant_service.h"

namespace velnor {

struct ConnectorGrantPresentation {
    enum class SubjectScope { userInWorkspace };
    enum class Kind {
        loading,
        granted,
        empty,
        unavailable,
        forbidden,
        reauthenticationRequired,
        offline,
        failed,
        stale,
        notAuthoritative,
    };
    static constexpr std::array allKinds{Kind::loading,   Kind::granted,
                                         Kind::empty,     Kind::unavailable,
                                         Kind::forbidden, Kind::reauthenticationRequired,
                                         Kind::offline,   Kind::failed,
                                         Kind::stale,     Kind::notAuthoritative};
    static std::string_view rawValue(Kind kind);
    static std::string_view rawValue(SubjectScope scope);
    // Exact, case-sensitive; nothing for any other text.
    static std::optional<SubjectScope> subjectScopeFromRawValue(std::string_view raw);

    static constexpr std::string_view headingText = "Your workspace authorizations";
    static constexpr std::string_view savedNotCurrentLabel = "Saved \xE2\x80\x94 not current";

    SubjectScope scope = SubjectScope::userInWorkspace;
    Kind kind = Kind::loading;
    std::string heading{headingText};
    std::string title;
    std::string message;
    std::optional<std::string> nextStep;
    std::optional<Timestamp> verifiedAt;
    std::optional<std::string> correlationID;
    std::optional<Timestamp> earliestRetry;
    std::optional<std::vector<std::string>> grantedConnectorIDs;
    std::optional<std::vector<std::string>> staleConnectorIDs;
    std::string announcement;

    explicit ConnectorGrantPresentation(const FeatureState<WorkspaceConnectorGrants>& state);

    bool isAuthoritativeList() const { return kind == Kind::granted; }
    std::optional<std::string> referenceText() const;
    bool operator==(const ConnectorGrantPresentation&) const = default;
};

}  // namespace velnor
