/*
 * Turns a workspace access error into the texts, icon and next step that a person gets. The
 * constructor does the work in one pass: the error code gives the kind and, with the operation,
 * the recovery; icon, title and message then follow from the kind, and the action title from the
 * recovery. The announcement is joined last from the finished parts. Whether a workspace was being
 * created or switched picks much of the wording, and a retry is offered only while the exact
 * request is still held.
 */
#include "core/tenancy/workspace_access_presentation.h"

#include "core/tenancy/v1_request_id.h"

namespace velnor {
namespace {

using Code = WorkspaceAccessError::Code;
using Kind = WorkspaceAccessPresentation::Kind;
using Recovery = WorkspaceAccessPresentation::Recovery;
using Operation = WorkspaceAccessPresentation::Operation;

// Fifteen codes fold into seven kinds. There is no default label, so a compiler that checks enum
// switches can report a code left out; the return at the end covers values outside the
// enumeration.
Kind kindFor(Code code) {
    switch (code) {
        case Code::invalidRequest:
        case Code::nameInvalid:
        case Code::malformedResponse:
            return Kind::malformed;
        case Code::unauthenticated:
            return Kind::unauthenticated;
        case Code::accessRevoked:
        case Code::workspaceUnavailable:
        case Code::lastOwner:
        case Code::workspaceNotActive:
            return Kind::denied;
        case Code::idempotencyKeyReused:
            return Kind::duplicate;
        case Code::versionConflict:
            return Kind::stale;
        case Code::offline:
            return Kind::offline;
        case Code::rateLimited:
        case Code::internalError:
        case Code::backendUnavailable:
        case Code::unknown:
            return Kind::server;
    }
    return Kind::server;
}

// Works from the code and not the kind, because codes of one kind can lead to different steps:
// versionConflict aside, accessRevoked ends in none while unknown may be retried, and
// malformedResponse may be retried although nameInvalid, of the same kind, may not.
Recovery recoveryFor(Code code, const Operation& operation) {
    const bool creating = operation.kind == Operation::Kind::create;
    // A retry means sending the identical request again, so it is offered only while that request
    // is held; otherwise there is no recovery.
    const Recovery retry =
        operation.exactRequestRetained ? Recovery::retrySameAttempt : Recovery::none;
    switch (code) {
        case Code::invalidRequest:
        case Code::accessRevoked:
        case Code::workspaceUnavailable:
        case Code::lastOwner:
        case Code::workspaceNotActive:
        case Code::nameInvalid:
            return Recovery::none;
        case Code::unauthenticated:
            return Recovery::signIn;
        case Code::idempotencyKeyReused:
            // Only a creation has an attempt to start afresh; a switch that meets this code gets
            // no action.
            return creating ? Recovery::startNewAttempt : Recovery::none;
        case Code::versionConflict:
            return Recovery::refreshAuthority;
        case Code::rateLimited:
        case Code::internalError:
        case Code::backendUnavailable:
        case Code::offline:
        case Code::malformedResponse:
        case Code::unknown:
            return retry;
    }
    return Recovery::none;
}

const char* symbolFor(Kind kind) {
    switch (kind) {
        case Kind::offline:
            return "wifi.slash";
        case Kind::denied:
            return "lock.slash";
        case Kind::stale:
            return "arrow.clockwise";
        case Kind::duplicate:
            return "arrow.triangle.2.circlepath";
        case Kind::server:
            return "exclamationmark.triangle";
        case Kind::unauthenticated:
            return "person.crop.circle.badge.exclamationmark";
        case Kind::malformed:
            return "questionmark.diamond";
    }
    return "exclamationmark.triangle";
}

// The stale title is the same for both operations. A switch that ends as denied or duplicate also
// shows one shared title, so there the title alone does not tell the two apart.
const char* titleFor(Kind kind, bool creating) {
    switch (kind) {
        case Kind::offline:
            return creating ? "Workspace creation is offline" : "Workspace switching is offline";
        case Kind::denied:
            return creating ? "Workspace creation unavailable" : "Workspace switching unavailable";
        case Kind::stale:
            return "Workspace access is out of date";
        case Kind::duplicate:
            return creating ? "A new creation attempt is required"
                            : "Workspace switching unavailable";
        case Kind::server:
            return creating ? "Workspace creation failed" : "Workspace switching failed";
        case Kind::unauthenticated:
            return creating ? "Sign in to create a workspace" : "Sign in to switch workspaces";
        case Kind::malformed:
            return creating ? "Workspace creation was not confirmed"
                            : "Workspace switch was not confirmed";
    }
    return "";
}

// The retained flag changes the text for offline, server and malformed only; denied, stale and
// unauthenticated read the same whatever the operation. For an offline switch, a held request asks
// for a retry after reconnecting, while a dropped one sends the person back to the Workspace menu.
const char* messageFor(Kind kind, bool creating, bool retained) {
    constexpr const char* kReload = "Reload authorized Workspaces before trying again.";
    constexpr const char* kRetrySwitch = "Retry the same Workspace switch.";
    switch (kind) {
        case Kind::offline:
            if (creating)
                return retained ? "Reconnect, then retry the same creation attempt."
                                : "Reconnect before starting another creation attempt.";
            return retained ? "Reconnect, then retry the same Workspace switch."
                            : "Reconnect, then reopen the Workspace menu.";
        case Kind::denied:
            return "Your current access does not allow this action.";
        case Kind::stale:
            return "Refresh your authorized Workspace access before trying again.";
        case Kind::duplicate:
            return creating ? "The previous creation request cannot be reused." : kReload;
        case Kind::server:
            if (creating)
                return retained ? "The service could not confirm creation. Retry the same attempt."
                                : "The service could not confirm creation.";
            return retained ? kRetrySwitch : kReload;
        case Kind::unauthenticated:
            return "Your session expired. Sign in again.";
        case Kind::malformed:
            if (creating)
                return retained ? "The service response could not confirm creation. Retry the same "
                                  "attempt."
                                : "The service response could not confirm creation.";
            return retained ? kRetrySwitch : kReload;
    }
    return "";
}

// No recovery yields no title, so among the enumerators actionTitle is empty exactly when recovery
// is none.
std::optional<std::string> actionTitleFor(Recovery recovery, bool creating) {
    switch (recovery) {
        case Recovery::retrySameAttempt:
            return creating ? "Retry same attempt" : "Retry workspace switch";
        case Recovery::refreshAuthority:
            return "Refresh access";
        case Recovery::startNewAttempt:
            return "Start new attempt";
        case Recovery::signIn:
            return "Sign in";
        case Recovery::none:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

WorkspaceAccessPresentation::WorkspaceAccessPresentation(Operation operation_,
                                                         const WorkspaceAccessError& error)
    : operation(operation_) {
    // The operation member is already set by the initialiser list. Kind and recovery must be set
    // before the texts below, which are derived from them.
    const bool creating = operation.kind == Operation::Kind::create;
    kind = kindFor(error.code());
    recovery = recoveryFor(error.code(), operation);
    // An ID of another form, such as one with upper-case hexadecimal digits, is dropped here, so
    // neither the announcement nor referenceText can repeat it.
    if (error.requestID() && V1RequestID::isValid(*error.requestID()))
        requestID = error.requestID();
    symbolName = symbolFor(kind);
    title = titleFor(kind, creating);
    message = messageFor(kind, creating, operation.exactRequestRetained);
    actionTitle = actionTitleFor(recovery, creating);
    announcement = title + " " + message;
    // The messages end in a full stop, so the reference reads as a sentence of its own.
    if (requestID)
        announcement += " Reference " + *requestID + ".";
}

// Depends on the ID the constructor kept, so an ID it dropped gives nothing here either.
std::optional<std::string> WorkspaceAccessPresentation::referenceText() const {
    if (!requestID)
        return std::nullopt;
    return "Reference: " + *requestID;
}

}  // namespace velnor
