/*
 * Pins down what the user sees and can do after a workspace creation or switch fails. A
 * presentation is built from an operation, which carries a flag for whether the submission was
 * retained, and an error with a code, an optional status and an optional request ID. The code
 * fixes the kind and, together with the operation and the flag, the recovery; the icon, title,
 * message, button and announcement follow from those. One table covers the kind and recovery of
 * the codes, a second the exact wording, and the last test covers which request IDs reach the
 * user.
 */
#include <gtest/gtest.h>

#include "core/tenancy/workspace_access_presentation.h"

namespace velnor {
namespace {

using Code = WorkspaceAccessError::Code;
using Presentation = WorkspaceAccessPresentation;
using Kind = Presentation::Kind;
using Recovery = Presentation::Recovery;
using Operation = Presentation::Operation;

// The accepted shape is "req_" followed by 32 lower-case hex digits. The same digits in upper case
// are refused in the last test, so a change of case here would make the reference checks fail.
constexpr const char* kValidID = "req_0123456789abcdef0123456789abcdef";

// Follows one error through every output field, so a change in how the pieces are assembled shows
// up here even if the two tables below still pass.
TEST(WorkspaceAccessPresentation, RateLimitedCreateWithTheSubmissionRetained) {
    const Presentation p(Operation::create(true),
                         WorkspaceAccessError(Code::rateLimited, 429, kValidID));
    EXPECT_EQ(p.kind, Kind::server);
    EXPECT_EQ(p.recovery, Recovery::retrySameAttempt);
    EXPECT_EQ(p.symbolName, "exclamationmark.triangle");
    EXPECT_EQ(p.title, "Workspace creation failed");
    EXPECT_EQ(p.message, "The service could not confirm creation. Retry the same attempt.");
    EXPECT_EQ(p.actionTitle, "Retry same attempt");
    EXPECT_EQ(p.requestID, kValidID);
    // The two places that show the ID punctuate it differently: the reference text has a colon and
    // no full stop, while the announcement says "Reference " without a colon and closes with a
    // full stop.
    EXPECT_EQ(p.referenceText(), std::string("Reference: ") + kValidID);
    // Title, message and reference are joined by single spaces with nothing added between them.
    // The title has no full stop of its own, which is why "failed" runs straight into "The
    // service".
    EXPECT_EQ(p.announcement, std::string("Workspace creation failed The service could not confirm "
                                          "creation. Retry the same attempt. Reference ") +
                                  kValidID + ".");
}

// Retention only matters for codes whose recovery is to send the same request again. For offline,
// create(true) gives retrySameAttempt and create(false) gives none, since without the stored
// submission there is nothing to repeat. Codes such as versionConflict give the same recovery with
// either flag.
TEST(WorkspaceAccessPresentation, KindAndRecoveryForEveryCode) {
    struct Case {
        Code code;
        Kind kind;
        // Four columns, one for each pairing of operation and flag. They are needed separately
        // because idempotencyKeyReused splits by operation (a creation can start a new attempt, a
        // switch has no recovery) while rateLimited splits by flag.
        Recovery createRetained, createNotRetained, switchRetained, switchNotRetained;
    };
    // One-letter names keep each row on a line or two, so the columns can be compared by eye; the
    // rarer recoveries are spelled out.
    constexpr auto R = Recovery::retrySameAttempt;
    constexpr auto N = Recovery::none;
    const Case cases[] = {
        {Code::invalidRequest, Kind::malformed, N, N, N, N},
        {Code::unauthenticated, Kind::unauthenticated, Recovery::signIn, Recovery::signIn,
         Recovery::signIn, Recovery::signIn},
        {Code::accessRevoked, Kind::denied, N, N, N, N},
        {Code::workspaceUnavailable, Kind::denied, N, N, N, N},
        {Code::idempotencyKeyReused, Kind::duplicate, Recovery::startNewAttempt,
         Recovery::startNewAttempt, N, N},
        {Code::versionConflict, Kind::stale, Recovery::refreshAuthority, Recovery::refreshAuthority,
         Recovery::refreshAuthority, Recovery::refreshAuthority},
        {Code::lastOwner, Kind::denied, N, N, N, N},
        {Code::workspaceNotActive, Kind::denied, N, N, N, N},
        {Code::nameInvalid, Kind::malformed, N, N, N, N},
        {Code::rateLimited, Kind::server, R, N, R, N},
        {Code::internalError, Kind::server, R, N, R, N},
        {Code::backendUnavailable, Kind::server, R, N, R, N},
        {Code::offline, Kind::offline, R, N, R, N},
        {Code::malformedResponse, Kind::malformed, R, N, R, N},
        {Code::unknown, Kind::server, R, N, R, N},
    };
    // Ties the table to the list of codes: adding a code without a row stops the test here. Only
    // the number of rows is compared, so each code must have exactly one row for the check to mean
    // full coverage.
    ASSERT_EQ(std::size(cases), WorkspaceAccessError::allCodes.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(WorkspaceAccessError::caseName(c.code)));
        const WorkspaceAccessError error(c.code);
        // Kept in a variable because three checks read it: the kind, the recovery and the presence
        // of a button. The other three combinations are compared by recovery alone.
        const Presentation createRetained(Operation::create(true), error);
        EXPECT_EQ(createRetained.kind, c.kind);
        EXPECT_EQ(createRetained.recovery, c.createRetained);
        EXPECT_EQ(Presentation(Operation::create(false), error).recovery, c.createNotRetained);
        EXPECT_EQ(Presentation(Operation::switchWorkspace(true), error).recovery, c.switchRetained);
        EXPECT_EQ(Presentation(Operation::switchWorkspace(false), error).recovery,
                  c.switchNotRetained);
        // A button exists exactly when there is something to recover with. For lastOwner the
        // recovery is none and the title must be absent; for offline with the submission retained
        // it must be present.
        EXPECT_EQ(createRetained.actionTitle.has_value(), c.createRetained != Recovery::none);
    }
}

// Wording depends on the kind, the operation and the flag, not on the code alone. Several codes
// share a text, so the rows sample combinations rather than list every one.
TEST(WorkspaceAccessPresentation, CopyByKindOperationAndFlag) {
    struct Case {
        Code code;
        Operation operation;
        const char* symbol;
        const char* title;
        const char* message;
        // Holds std::nullopt where no button is offered, so one comparison checks both the absence
        // of a button and its exact text.
        std::optional<std::string> action;
    };
    // Message and button are chosen separately. For a retained creation, nameInvalid and
    // malformedResponse are both of the malformed kind and share a message, but nameInvalid has no
    // recovery and so no action title. Likewise idempotencyKeyReused offers "Start new attempt"
    // for a creation and nothing for a switch.
    const Case cases[] = {
        {Code::rateLimited, Operation::switchWorkspace(false), "exclamationmark.triangle",
         "Workspace switching failed", "Reload authorized Workspaces before trying again.",
         std::nullopt},
        {Code::internalError, Operation::switchWorkspace(true), "exclamationmark.triangle",
         "Workspace switching failed", "Retry the same Workspace switch.",
         "Retry workspace switch"},
        {Code::internalError, Operation::create(false), "exclamationmark.triangle",
         "Workspace creation failed", "The service could not confirm creation.", std::nullopt},
        {Code::offline, Operation::create(true), "wifi.slash", "Workspace creation is offline",
         "Reconnect, then retry the same creation attempt.", "Retry same attempt"},
        {Code::offline, Operation::create(false), "wifi.slash", "Workspace creation is offline",
         "Reconnect before starting another creation attempt.", std::nullopt},
        {Code::offline, Operation::switchWorkspace(true), "wifi.slash",
         "Workspace switching is offline", "Reconnect, then retry the same Workspace switch.",
         "Retry workspace switch"},
        {Code::offline, Operation::switchWorkspace(false), "wifi.slash",
         "Workspace switching is offline", "Reconnect, then reopen the Workspace menu.",
         std::nullopt},
        {Code::lastOwner, Operation::switchWorkspace(true), "lock.slash",
         "Workspace switching unavailable", "Your current access does not allow this action.",
         std::nullopt},
        {Code::accessRevoked, Operation::create(true), "lock.slash",
         "Workspace creation unavailable", "Your current access does not allow this action.",
         std::nullopt},
        {Code::versionConflict, Operation::create(false), "arrow.clockwise",
         "Workspace access is out of date",
         "Refresh your authorized Workspace access before trying again.", "Refresh access"},
        {Code::versionConflict, Operation::switchWorkspace(true), "arrow.clockwise",
         "Workspace access is out of date",
         "Refresh your authorized Workspace access before trying again.", "Refresh access"},
        {Code::idempotencyKeyReused, Operation::create(false), "arrow.triangle.2.circlepath",
         "A new creation attempt is required", "The previous creation request cannot be reused.",
         "Start new attempt"},
        {Code::idempotencyKeyReused, Operation::switchWorkspace(true),
         "arrow.triangle.2.circlepath", "Workspace switching unavailable",
         "Reload authorized Workspaces before trying again.", std::nullopt},
        {Code::unauthenticated, Operation::create(true), "person.crop.circle.badge.exclamationmark",
         "Sign in to create a workspace", "Your session expired. Sign in again.", "Sign in"},
        {Code::unauthenticated, Operation::switchWorkspace(false),
         "person.crop.circle.badge.exclamationmark", "Sign in to switch workspaces",
         "Your session expired. Sign in again.", "Sign in"},
        {Code::malformedResponse, Operation::create(true), "questionmark.diamond",
         "Workspace creation was not confirmed",
         "The service response could not confirm creation. Retry the same attempt.",
         "Retry same attempt"},
        {Code::nameInvalid, Operation::create(true), "questionmark.diamond",
         "Workspace creation was not confirmed",
         "The service response could not confirm creation. Retry the same attempt.", std::nullopt},
        {Code::invalidRequest, Operation::create(false), "questionmark.diamond",
         "Workspace creation was not confirmed", "The service response could not confirm creation.",
         std::nullopt},
        {Code::malformedResponse, Operation::switchWorkspace(true), "questionmark.diamond",
         "Workspace switch was not confirmed", "Retry the same Workspace switch.",
         "Retry workspace switch"},
        {Code::malformedResponse, Operation::switchWorkspace(false), "questionmark.diamond",
         "Workspace switch was not confirmed", "Reload authorized Workspaces before trying again.",
         std::nullopt},
    };
    for (const auto& c : cases) {
        // The title is part of the trace because one code fills several rows; offline alone
        // appears four times.
        SCOPED_TRACE(std::string(WorkspaceAccessError::caseName(c.code)) + " " + c.title);
        const Presentation p(c.operation, WorkspaceAccessError(c.code));
        EXPECT_EQ(p.operation, c.operation);
        EXPECT_EQ(p.symbolName, c.symbol);
        EXPECT_EQ(p.title, c.title);
        EXPECT_EQ(p.message, c.message);
        EXPECT_EQ(p.actionTitle, c.action);
        // These errors carry no request ID, so the announcement must stop after the message, with
        // no trailing space and no empty reference sentence.
        EXPECT_EQ(p.announcement, std::string(c.title) + " " + c.message);
    }
}

// A request ID that does not match the expected form is dropped as a whole, never shortened or
// repaired. Upper-case hex digits are enough to lose it, and then the request ID, the reference
// text and the last sentence of the announcement all disappear together.
TEST(WorkspaceAccessPresentation, OnlyAWellFormedRequestIDIsShown) {
    for (const char* untrusted : {"req_0123456789ABCDEF0123456789ABCDEF", "abc", ""}) {
        const Presentation p(Operation::create(true),
                             WorkspaceAccessError(Code::offline, std::nullopt, untrusted));
        EXPECT_EQ(p.requestID, std::nullopt);
        EXPECT_EQ(p.referenceText(), std::nullopt);
        EXPECT_EQ(p.announcement,
                  "Workspace creation is offline Reconnect, then retry the same creation attempt.");
    }
    // Same operation and code as in the loop, now with a valid ID, so the added reference sentence
    // can only come from the ID. The status of 500 is there for the comparison that follows.
    const Presentation p(Operation::create(true),
                         WorkspaceAccessError(Code::offline, 500, kValidID));
    EXPECT_EQ(p.announcement, std::string("Workspace creation is offline Reconnect, then retry the "
                                          "same creation attempt. Reference ") +
                                  kValidID + ".");
    // The status plays no part.
    EXPECT_EQ(p, Presentation(Operation::create(true),
                              WorkspaceAccessError(Code::offline, std::nullopt, kValidID)));
}

}  // namespace
}  // namespace velnor
