/*
 * Pins how a failed workspace request becomes a WorkspaceAccessError, and the form of the request
 * IDs that go with v1 answers. As with invitations, map() prefers a recognised code to the HTTP
 * status, but here the code must match exactly, without case folding or trimming. The error also
 * serves as a plain Error, whose code and message have to follow the typed fields even after a
 * setter has changed them.
 */
#include <gtest/gtest.h>

#include "core/tenancy/v1_request_id.h"
#include "core/tenancy/workspace_access_error.h"

namespace velnor {
namespace {

using Code = WorkspaceAccessError::Code;

TEST(WorkspaceAccessError, RawValuesAreExactAndRoundTrip) {
    // Stops the test before front() and back() could be called on an empty list, and notices a
    // code that was added or dropped.
    ASSERT_EQ(WorkspaceAccessError::allCodes.size(), 15u);
    EXPECT_EQ(WorkspaceAccessError::allCodes.front(), Code::invalidRequest);
    EXPECT_EQ(WorkspaceAccessError::allCodes.back(), Code::unknown);
    for (const auto code : WorkspaceAccessError::allCodes)
        EXPECT_EQ(WorkspaceAccessError::codeFromRawValue(WorkspaceAccessError::rawValue(code)),
                  code);
    // Wire names cannot be worked out from the case names: these two carry a WORKSPACE_ prefix,
    // while LAST_OWNER has none.
    EXPECT_EQ(WorkspaceAccessError::rawValue(Code::accessRevoked), "WORKSPACE_ACCESS_REVOKED");
    EXPECT_EQ(WorkspaceAccessError::rawValue(Code::nameInvalid), "WORKSPACE_NAME_INVALID");
    // Neither a lower-case wire name nor the name of the enum case is accepted.
    EXPECT_EQ(WorkspaceAccessError::codeFromRawValue("last_owner"), std::nullopt);
    EXPECT_EQ(WorkspaceAccessError::codeFromRawValue("lastOwner"), std::nullopt);
}

TEST(WorkspaceAccessError, MapPrefersARecognisedEnvelopeCodeOverTheStatus) {
    struct Case {
        int status;
        std::optional<std::string_view> envelope;
        Code expected;
    };
    // "UNKNOWN" is itself a recognised code, so it beats the 400 that would otherwise give
    // invalidRequest. Lower-case "rate_limited" is not recognised and leaves the 503 to decide.
    // "VERSION_CONFLICT" with a trailing space is dropped as well, and a bare 409 has no code of
    // its own, so the result is unknown.
    const Case cases[] = {
        {400, std::nullopt, Code::invalidRequest},
        {401, std::nullopt, Code::unauthenticated},
        {403, std::nullopt, Code::accessRevoked},
        {404, std::nullopt, Code::workspaceUnavailable},
        {422, std::nullopt, Code::nameInvalid},
        {429, std::nullopt, Code::rateLimited},
        {500, std::nullopt, Code::internalError},
        {503, std::nullopt, Code::backendUnavailable},
        {418, std::nullopt, Code::unknown},
        {502, std::nullopt, Code::unknown},
        {500, "LAST_OWNER", Code::lastOwner},
        {401, "WORKSPACE_NOT_ACTIVE", Code::workspaceNotActive},
        {400, "UNKNOWN", Code::unknown},
        {503, "rate_limited", Code::backendUnavailable},
        {409, "VERSION_CONFLICT ", Code::unknown},
        {409, "VERSION_CONFLICT", Code::versionConflict},
    };
    for (const auto& c : cases) {
        const auto error = WorkspaceAccessError::map(c.status, c.envelope, "req-anything");
        EXPECT_EQ(error.code(), c.expected) << c.status << " " << c.envelope.value_or("-");
        EXPECT_EQ(error.httpStatus(), c.status);
        EXPECT_EQ(error.requestID(), "req-anything");  // carried unvalidated
    }
    // A missing request ID stays absent and does not turn into an empty string, so the result
    // equals an error built without one.
    EXPECT_EQ(WorkspaceAccessError::map(418, std::nullopt, std::nullopt),
              WorkspaceAccessError(Code::unknown, 418));
}

TEST(WorkspaceAccessError, NeutralMessagesAndClassification) {
    const WorkspaceAccessError notActive(Code::workspaceNotActive, 401, "req_x");
    EXPECT_EQ(notActive.neutralMessage(), "Something went wrong. Try again.");
    EXPECT_EQ(WorkspaceAccessError(Code::lastOwner).neutralMessage(),
              "Transfer ownership before leaving \xE2\x80\x94 a workspace needs an owner.");
    EXPECT_EQ(WorkspaceAccessError(Code::nameInvalid).neutralMessage(),
              "That workspace name isn't allowed. Try another.");
    EXPECT_EQ(WorkspaceAccessError(Code::offline).neutralMessage(),
              "You're offline. Reconnect to open your workspace.");

    const WorkspaceAccessError revoked(Code::accessRevoked),
        unavailable(Code::workspaceUnavailable);
    // Lost access and an unavailable workspace read the same to the user, so the message does not
    // tell which it was; code that needs the difference has to ask isAccessRevoked().
    EXPECT_EQ(revoked.neutralMessage(), unavailable.neutralMessage());
    EXPECT_TRUE(revoked.isAccessRevoked());
    EXPECT_FALSE(unavailable.isAccessRevoked());

    // Checked for every code, so that an error which repeating cannot cure, such as a version
    // conflict, is not offered for retry.
    for (const auto code : WorkspaceAccessError::allCodes) {
        const bool retryable = code == Code::rateLimited || code == Code::internalError ||
                               code == Code::backendUnavailable || code == Code::offline;
        EXPECT_EQ(WorkspaceAccessError(code).isRetryable(), retryable)
            << WorkspaceAccessError::caseName(code);
    }
    // The base error carries the neutral sentence, never the status or request ID.
    const Error& base = notActive;
    // Through the base reference code() is the case name as text; called on the typed error it
    // returns the enum value.
    EXPECT_EQ(base.code(), "workspaceNotActive");
    EXPECT_EQ(base.userMessage(), "Something went wrong. Try again.");
}

TEST(WorkspaceAccessError, FieldsCanChangeAndEqualityCoversAllThree) {
    WorkspaceAccessError error(Code::offline);
    EXPECT_EQ(error.httpStatus(), std::nullopt);
    EXPECT_EQ(error.requestID(), std::nullopt);
    // Changing the code has to refresh the base's text as well, or the user would still read the
    // offline sentence after the error became a rate limit.
    error.setCode(Code::rateLimited);
    error.setHttpStatus(429);
    EXPECT_EQ(error, WorkspaceAccessError(Code::rateLimited, 429));
    EXPECT_EQ(static_cast<const Error&>(error).userMessage(),
              "Too many attempts. Wait a moment and try again.");
    error.setRequestID("req_1");
    EXPECT_NE(error, WorkspaceAccessError(Code::rateLimited, 429));
    try {
        // Caught by its base, the error must still report the code set last, not the one it was
        // constructed with.
        throw error;
    } catch (const Error& caught) {
        EXPECT_EQ(caught.code(), "rateLimited");
    }
}

TEST(V1RequestID, AcceptsOnlyReqAnd32LowerCaseHexDigits) {
    const std::string hex32 = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(V1RequestID::isValid("req_" + hex32));
    // The two rows with an accented letter reach 36 once in bytes and once in characters, so a
    // length check in either unit is not enough and each digit has to be tested too.
    const std::string rejected[] = {
        "req_" + hex32.substr(1),
        "req_" + hex32 + "0",
        "REQ_" + hex32,
        "req_0123456789ABCDEF0123456789abcdef",
        "req_01234567-89ab-cdef-0123-456789abcd",
        "req_" + hex32.substr(2) + "\xC3\xA9",  // 35 characters, 36 bytes
        "req_" + hex32.substr(1) + "\xC3\xA9",  // 36 characters, 37 bytes
        "",
        "req_",
    };
    for (const auto& text : rejected)
        EXPECT_FALSE(V1RequestID::isValid(text)) << text;
}

}  // namespace
}  // namespace velnor
