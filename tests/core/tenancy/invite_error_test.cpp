/*
 * Pins how a failed invitation request becomes an InviteError and what the user then reads. A wire
 * code and an HTTP status go through map(), which picks the Code and carries the other fields
 * along; the message and the flags are then derived from that Code and those fields. The loops
 * over allCodes make each listed code pass the same checks, so a new one has to be placed in the
 * flag expectations as well.
 */
#include <gtest/gtest.h>

#include "core/tenancy/invite_error.h"

namespace velnor {
namespace {

using Code = InviteError::Code;

TEST(InviteError, WireCodesRoundTripExactly) {
    // The count guards the loops in these tests: a code left out of allCodes would otherwise go
    // unchecked without any failure.
    ASSERT_EQ(InviteError::allCodes.size(), 21u);
    for (const auto code : InviteError::allCodes)
        EXPECT_EQ(InviteError::codeFromRawValue(InviteError::rawValue(code)), code);
    EXPECT_EQ(InviteError::rawValue(Code::accountMismatch), "INVITE_ACCOUNT_MISMATCH");
    // The raw lookup is exact about case; only map() folds case before it looks a code up.
    EXPECT_EQ(InviteError::codeFromRawValue("rate_limited"), std::nullopt);
}

// A recognised code beats even a 200 status, while an unrecognised one is dropped and the status
// decides, as with 429 and "whatever". Server errors are not grouped: 500 and 503 have their own
// codes, but 502 ends as unknown.
TEST(InviteError, MapLetsAKnownEnvelopeCodeWinAndFallsBackOnTheStatus) {
    struct Case {
        int status;
        std::optional<std::string_view> envelope;
        Code expected;
    };
    const Case cases[] = {
        {409, "LAST_OWNER", Code::lastOwner},
        {409, std::nullopt, Code::versionConflict},
        {403, "NOT_A_CODE", Code::roleForbidden},
        {418, std::nullopt, Code::unknown},
        {400, "invite_account_mismatch", Code::accountMismatch},
        // Upper-cased in full Unicode: a long s is an S, a dotless i an I.
        {402, "\u017Feat_limit_reached", Code::seatLimitReached},
        {400, "\u0131nvite_account_m\u0131smatch", Code::accountMismatch},
        {429, "whatever", Code::rateLimited},
        {200, "OFFLINE", Code::offline},
        {400, std::nullopt, Code::invalidRequest},
        {401, std::nullopt, Code::unauthenticated},
        {404, std::nullopt, Code::workspaceUnavailable},
        {410, std::nullopt, Code::inviteUnavailable},
        {422, std::nullopt, Code::roleInvalid},
        {500, std::nullopt, Code::internalError},
        {503, std::nullopt, Code::backendUnavailable},
        {502, std::nullopt, Code::unknown},
    };
    for (const auto& c : cases) {
        const auto error = InviteError::map(c.status, c.envelope, "req_x", 5, "m***@x.io");
        EXPECT_EQ(error.code(), c.expected) << c.status;
        EXPECT_EQ(error.httpStatus(), c.status);
        EXPECT_EQ(error.requestID(), "req_x");
        EXPECT_EQ(error.retryAfterSeconds(), 5);
        EXPECT_EQ(error.maskedEmail(), "m***@x.io");
    }
}

TEST(InviteError, NeutralMessagesDependOnTheirFields) {
    EXPECT_EQ(InviteError(Code::accountMismatch, 400, {}, {}, "a***@b.io").neutralMessage(),
              "This invitation was sent to a***@b.io. Switch Google accounts to continue.");
    EXPECT_EQ(InviteError(Code::accountMismatch).neutralMessage(),
              "This invitation was sent to a different email address. Switch Google accounts to "
              "continue.");
    // Zero seconds is a value, not an absence: it is printed as "0s", and only a missing delay
    // gives the vaguer sentence.
    EXPECT_EQ(InviteError(Code::rateLimited, 429, {}, 0).neutralMessage(),
              "Too many attempts. Try again in 0s.");
    EXPECT_EQ(InviteError(Code::rateLimited).neutralMessage(),
              "Too many attempts. Wait a moment and try again.");
    EXPECT_EQ(InviteError(Code::resendCooldown, 429, {}, 90).neutralMessage(),
              "Recently sent. You can resend in 90s.");
    EXPECT_EQ(InviteError(Code::resendCooldown).neutralMessage(),
              "Recently sent. You can resend shortly.");
    // These five codes share one sentence, and neither the status nor the request ID may leak into
    // it.
    for (const auto code : {Code::internalError, Code::backendUnavailable,
                            Code::malformedResponse, Code::invalidRequest, Code::unknown})
        EXPECT_EQ(InviteError(code, 500, "req_1").neutralMessage(),
                  "Something went wrong. Try again.");
    // The user-facing text of the Error base is the same sentence.
    EXPECT_EQ(InviteError(Code::offline).userMessage(), "You're offline. Reconnect and try again.");
}

TEST(InviteError, FlagsAndEquality) {
    // Each flag is compared for every code, so a flag that is wrongly set fails as surely as one
    // that is missing. A version conflict asks for a refresh but is not retryable, and a resend
    // cooldown is not retryable although a rate limit is.
    for (const auto code : InviteError::allCodes) {
        const InviteError error(code);
        EXPECT_EQ(error.requiresRefresh(), code == Code::invitationNotPending ||
                                               code == Code::versionConflict ||
                                               code == Code::memberAlreadyActive);
        EXPECT_EQ(error.isRetryable(),
                  code == Code::rateLimited || code == Code::emailProviderUnavailable ||
                      code == Code::internalError || code == Code::backendUnavailable ||
                      code == Code::offline);
        EXPECT_EQ(error.isGenericallyUnavailable(), code == Code::inviteUnavailable);
    }
    // Two errors that differ only in their request ID are different errors.
    EXPECT_NE(InviteError(Code::unknown, 500, "req_a"), InviteError(Code::unknown, 500, "req_b"));
    EXPECT_EQ(InviteError(Code::unknown, 500, "req_a"), InviteError(Code::unknown, 500, "req_a"));
}

}  // namespace
}  // namespace velnor
