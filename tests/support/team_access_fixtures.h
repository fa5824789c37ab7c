/*
 * Builds the JSON bodies a fixture server answers with and reads back which credentials it was
 * sent. The row builders (roster member, invitation) give single items, which memberPageJson puts
 * in an envelope with a cursor and capabilities; the context and preview builders give whole
 * answers. Each call makes a fresh value, so a test can alter one field without touching another
 * test's sample. TokenCase holds the expected header list in the form authorizationsSeen returns.
 */
#pragma once

// Wire samples and the token fake shared by the team-access and workspace tests.

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/platform/json/json_support.h"
#include "core/services/team_access/access_token_providers.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/fixture_http_server.h"

namespace velnor::testing {

// The workspace, user and membership ids have the same values as those in one_workspace_backend.h,
// but are defined separately, so a change here does not reach that backend.
inline constexpr const char* kRequestID = "req_0123456789abcdef0123456789abcdef";
inline constexpr const char* kWorkspaceID = "6f2a1c3e-8b4d-4e5f-9a0b-1c2d3e4f5a6b";
inline constexpr const char* kUserID = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
inline constexpr const char* kMembershipID = "0f8fad5b-d9cb-469f-a165-70867728950e";
inline constexpr const char* kInvitationID = "9a0c2a9e-3333-4a2b-9c3d-cccccccccccc";

// Grants every permission; "owner" is in neither role list. `maxBatch` lets a test set a small
// limit and go past it with few entries.
inline Json capabilitiesJson(int maxBatch = 20) {
    return Json{{"can_view_roster", true},
                {"can_view_invitations", true},
                {"can_invite", true},
                {"can_resend_invitation", true},
                {"can_revoke_invitation", true},
                {"can_change_roles", true},
                {"can_remove_members", true},
                {"can_suspend_members", true},
                {"invitable_roles", {"admin", "member", "guest"}},
                {"assignable_roles", {"admin", "member", "guest"}},
                {"max_batch_size", maxBatch}};
}

// The empty role list is written Json::array() because bare braces would become null.
inline Json rosterMemberJson(const std::string& membershipID = kMembershipID,
                             const std::string& userID = kUserID, int version = 1,
                             const char* role = "member") {
    return Json{{"membership_id", membershipID},
                {"user_id", userID},
                {"display_name", "Ann"},
                {"role", role},
                {"membership_status", "active"},
                {"membership_version", version},
                {"capabilities",
                 {{"can_change_role", true},
                  {"can_remove", true},
                  {"can_suspend", true},
                  {"is_last_owner", false},
                  {"assignable_roles", Json::array()}}}};
}

// Only the id, version and status vary: with status "revoked" the sample still says "delivered".
inline Json invitationJson(const std::string& id = kInvitationID, int version = 1,
                           const char* status = "pending") {
    return Json{{"id", id},         {"recipient_email", "bob@example.com"}, {"role", "member"},
                {"status", status}, {"delivery_status", "delivered"},       {"version", version}};
}

// `items` goes in as given, neither wrapped nor checked, so the caller passes an array even for
// one row. Without a cursor, "next_cursor" is present and null.
inline Json memberPageJson(Json items, Json cursor = nullptr) {
    return Json{{"request_id", kRequestID},
                {"items", std::move(items)},
                {"next_cursor", std::move(cursor)},
                {"capabilities", capabilitiesJson()}};
}

// The workspace is at version 2 and the membership at 1, so code that mixes the two up gives a
// visibly different number.
inline Json activeContextJson(const char* name = "Acme") {
    return Json{{"request_id", kRequestID},
                {"workspace",
                 {{"id", kWorkspaceID},
                  {"name", name},
                  {"slug", "acme"},
                  {"status", "active"},
                  {"version", 2}}},
                {"membership",
                 {{"membership_id", kMembershipID},
                  {"user_id", kUserID},
                  {"role", "member"},
                  {"membership_status", "active"},
                  {"membership_version", 1}}}};
}

// "account_matches" sits beside "preview", not inside it.
inline Json previewJson(bool accountMatches = true, const char* name = "Acme") {
    return Json{{"request_id", kRequestID},
                {"preview",
                 {{"workspace_name", name},
                  {"role", "member"},
                  {"recipient_email_masked", "b***@example.com"}}},
                {"account_matches", accountMatches}};
}

// A case of the repositories' token tests: the tokens the provider gives, the "Authorization"
// headers the server reads, in order, and the error the call ends in (none: it succeeds).
template <typename Error>
struct TokenCase {
    const char* name;
    std::string current;
    std::string refreshed;
    // One entry per request: empty when nothing is sent, two when the call sends a second request.
    std::vector<std::string> authorizations;
    std::optional<Error> error;
};

// The "Authorization" header of each request the server read, in order; a request that carried
// any other header a token smuggled in shows as "X-Injected".
inline std::vector<std::string> authorizationsSeen(const FixtureHttpServer& server) {
    std::vector<std::string> seen;
    // Works on the copy requests() returns, so later requests are not seen. An injected header
    // hides the request's own authorization, and a missing one becomes "(none)", which keeps
    // entries aligned with requests: "Bearer a" and then no header gives {"Bearer a", "(none)"}.
    for (const auto& request : server.requests())
        seen.push_back(request.header("X-Injected")
                           ? std::string("X-Injected")
                           : request.header("Authorization").value_or("(none)"));
    return seen;
}

}  // namespace velnor::testing
