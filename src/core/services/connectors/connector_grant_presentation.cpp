/*
 * Turns one grants state into the wording, dates and connector lists of an authorizations view,
 * all within the constructor. A visit runs one branch for the state it is given; that branch sets
 * the kind, title and message and fills only those optional fields it has data for. Connector ids
 * reach the granted list on a single path, a ready answer of server origin, while saved ids go to
 * the stale list. The announcement is joined last because it reads what the branch has written.
 */
#include "core/services/connectors/connector_grant_presentation.h"

namespace velnor {

namespace {

using Presentation = ConnectorGrantPresentation;
using Kind = Presentation::Kind;
namespace fs = feature_state;

constexpr std::string_view kRetrying =
    "Velnor is rechecking your authorizations. The list below is a saved copy.";
constexpr std::string_view kOfflineTitle = "You're offline";
constexpr std::string_view kReconnect = "Reconnect, then check again.";

// Merges the lambdas passed to the visit into one callable with an overload per state. None of
// those lambdas is a catch-all, so a state that none of them accepts stops the build instead of
// being shown with default text.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// The enum value is the index, so the names must stay in the order of Kind: stale is the ninth
// enumerator, value 8, and names[8] is "stale". The lookup has no bounds check, so a new kind
// needs its name added at the same position.
std::string_view ConnectorGrantPresentation::rawValue(Kind kind) {
    static constexpr std::array<std::string_view, 10> names{
        "loading", "granted", "empty", "unavailable",     "forbidden", "reauthenticationRequired",
        "offline", "failed",  "stale", "notAuthoritative"};
    return names[static_cast<std::size_t>(kind)];
}

// The argument is ignored because the enum has one value. A second scope would need its own text
// here and its own test in subjectScopeFromRawValue, which compares against this result.
std::string_view ConnectorGrantPresentation::rawValue(SubjectScope) {
    return "userInWorkspace";
}

std::optional<ConnectorGrantPresentation::SubjectScope>
ConnectorGrantPresentation::subjectScopeFromRawValue(std::string_view raw) {
    if (raw == rawValue(SubjectScope::userInWorkspace))
        return SubjectScope::userInWorkspace;
    return std::nullopt;
}

ConnectorGrantPresentation::ConnectorGrantPresentation(
    const FeatureState<WorkspaceConnectorGrants>& state) {
    // Shared by the loading, degraded and offline branches. It writes the stale list and leaves
    // the granted one unset, and the date it shows is when the copy was verified, not the present
    // time.
    const auto saved = [this](const WorkspaceConnectorGrants& grants) {
        verifiedAt = grants.verifiedAt;
        staleConnectorIDs = grants.connectorIDs;
    };
    std::visit(Overloaded{
                   [&](const fs::Loading<WorkspaceConnectorGrants>& loading) {
                       // A first check has nothing to show and stays loading. A recheck that still
                       // holds an earlier answer is presented as stale, with that answer's list.
                       if (!loading.previous) {
                           kind = Kind::loading;
                           title = "Checking your authorizations";
                           message =
                               "Velnor is asking the connector service what this workspace has "
                               "granted you.";
                           return;
                       }
                       kind = Kind::stale;
                       title = savedNotCurrentLabel;
                       message = kRetrying;
                       saved(*loading.previous);
                   },
                   [&](const fs::Ready<WorkspaceConnectorGrants>& ready) {
                       // The server and verifiedCache cases return, so only example content
                       // reaches the assignments after the switch. Without those returns they
                       // would overwrite the kind and text just set.
                       switch (ready.freshness.origin) {
                           case DataOrigin::server:
                               kind = Kind::granted;
                               title = "Granted to you";
                               message =
                                   "This workspace has granted you access to these connectors. "
                                   "Granting is held by you, not by an agent.";
                               verifiedAt = ready.freshness.verifiedAt;
                               grantedConnectorIDs = ready.value.connectorIDs;
                               return;
                           case DataOrigin::verifiedCache:
                               kind = Kind::stale;
                               title = savedNotCurrentLabel;
                               message =
                                   "This is a saved copy of an earlier answer. It cannot satisfy a "
                                   "requirement or enable an action.";
                               nextStep = "Check again to see what is granted now.";
                               verifiedAt = ready.freshness.verifiedAt;
                               staleConnectorIDs = ready.value.connectorIDs;
                               return;
                           case DataOrigin::fixture:
                               // Both lists stay unset here even though the state carries ids, so
                               // example connectors cannot be taken for grants.
                               break;
                       }
                       kind = Kind::notAuthoritative;
                       title = "Not a real authorization";
                       message =
                           "This workspace is showing example content, so Velnor cannot say what "
                           "has actually been granted.";
                   },
                   [&](const fs::Empty& empty) {
                       kind = Kind::empty;
                       title = empty.state.title;
                       message = empty.state.message;
                       nextStep = "A workspace owner or admin can grant a connector.";
                       // An empty result is a real answer and so carries a date. Neither list is
                       // set, not even to an empty vector; the kind is what tells this case apart.
                       verifiedAt = empty.state.verifiedAt;
                   },
                   [&](const fs::Unavailable& unavailable) {
                       kind = Kind::unavailable;
                       title = headline(unavailable.reason);
                       message =
                           "Velnor cannot check your authorizations here yet, so it is not "
                           "showing a list.";
                       // The namespace is spelled out because the member nextStep hides the free
                       // function of the same name inside this class.
                       nextStep = std::string(velnor::nextStep(unavailable.reason));
                   },
                   [&](const fs::Denied& denied) {
                       // One code is singled out and every other denial becomes forbidden. For
                       // example, the missingCapability that the grant service reports for status
                       // 403 ends up there.
                       const bool reauthenticate =
                           denied.reason.code == DenialReason::Code::requiresReauthentication;
                       kind = reauthenticate ? Kind::reauthenticationRequired : Kind::forbidden;
                       title = denied.reason.headline();
                       message =
                           reauthenticate
                               ? "Velnor did not ask the connector service, so it has nothing to "
                                 "report yet."
                               : "The connector service refused this request. That is not the "
                                 "same as having no authorizations.";
                       nextStep = std::string(denied.reason.detail());
                   },
                   [&](const fs::Degraded<WorkspaceConnectorGrants>& degraded) {
                       kind = Kind::stale;
                       title = savedNotCurrentLabel;
                       message = "Velnor could not confirm your authorizations just now.";
                       nextStep = "Check again shortly.";
                       correlationID = degraded.incidentID;
                       earliestRetry = degraded.retryAfter;
                       // The saved value is optional, so the kind can be stale while
                       // staleConnectorIDs is unset. Check the list itself before reading it.
                       if (degraded.value)
                           saved(*degraded.value);
                   },
                   [&](const fs::Offline<WorkspaceConnectorGrants>& offline) {
                       kind = Kind::offline;
                       title = kOfflineTitle;
                       nextStep = std::string(kReconnect);
                       // The kind stays offline with or without a saved copy, so staleConnectorIDs
                       // can also be filled when the kind is not stale.
                       if (!offline.value) {
                           message = "Velnor cannot check your authorizations while offline.";
                           return;
                       }
                       message =
                           "Saved \xE2\x80\x94 not current. Velnor cannot confirm this list "
                           "while offline.";
                       saved(*offline.value);
                   },
                   [&](const fs::Failed& failed) {
                       kind = Kind::failed;
                       title = "Velnor couldn't check your authorizations";
                       message = failed.error.message;
                       // A failure that cannot be retried leaves nextStep unset, and the
                       // announcement then ends without advice.
                       if (failed.error.isRetryable)
                           nextStep = "Try again.";
                       correlationID = failed.error.correlationID;
                       // The descriptor can be present with no time in it, as for a 5xx answer
                       // from the grant service; earliestRetry then stays unset.
                       if (failed.retry)
                           earliestRetry = failed.retry->earliestRetry;
                   },
               },
               state.variant());

    // Must follow the visit, which sets title and message. Offline with no saved copy reads "Your
    // workspace authorizations You're offline Velnor cannot check your authorizations while
    // offline. Reconnect, then check again." The dates are not part of it.
    announcement = heading + " " + title + " " + message;
    if (nextStep)
        announcement += " " + *nextStep;
    if (correlationID)
        announcement += " Reference " + *correlationID + ".";
}

std::optional<std::string> ConnectorGrantPresentation::referenceText() const {
    if (!correlationID)
        return std::nullopt;
    return "Reference: " + *correlationID;
}

}  // namespace velnor
