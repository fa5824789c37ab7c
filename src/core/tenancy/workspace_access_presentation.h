#pragma once

#include <optional>
#include <string>

#include "core/tenancy/workspace_access_error.h"

namespace velnor {

// What the create form and the workspace switcher show for a failed tenancy call: never the
// backend's code, but a fixed class of failure, one recovery, an icon, a title, a message and a
// sentence for assistive technologies. The request ID is shown only when it is a v1 request ID.
struct WorkspaceAccessPresentation {
    struct Operation {
        enum class Kind { create, switchWorkspace };
        Kind kind = Kind::create;
        // The exact request (body and idempotency key, or switch command) is still held and can
        // be sent again.
        bool exactRequestRetained = false;

        static Operation create(bool exactSubmissionRetained) {
            return {Kind::create, exactSubmissionRetained};
        }
        static Operation switchWorkspace(bool exactCommandRetained) {
            return {Kind::switchWorkspace, exactCommandRetained};
        }
        bool operator==(const Operation&) const = default;
    };

    enum class Kind { offline, denied, stale, duplicate, server, unauthenticated, malformed };
    enum class Recovery { retrySameAttempt, refreshAuthority, startNewAttempt, signIn, none };

    Operation operation;
    Kind kind = Kind::server;
    Recovery recovery = Recovery::none;
    std::optional<std::string> requestID;
    std::string symbolName;
    std::string title;
    std::string message;
    std::optional<std::string> actionTitle;
    std::string announcement;

    // The error's HTTP status plays no part.
    WorkspaceAccessPresentation(Operation operation, const WorkspaceAccessError& error);

    // "Reference: req_…", when there is a trustworthy request ID.
    std::optional<std::string> referenceText() const;

    bool operator==(const WorkspaceAccessPresentation&) const = default;
};

}  // namespace velnor
