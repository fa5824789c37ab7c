#pragma once

// The backend of one signed-in person (Ada) with one active workspace (Acme), for tests that take
// the composition root or the real executable through sign-in and mount against a loopback
// server: the version policy, the auth service, the workspace functions and the tenant's first
// PostgREST reads. A test replaces whatever it needs answered otherwise: a later route for the
// same method and path wins.

#include <atomic>
#include <cstdint>
#include <string>

#include "tests/support/fixture_http_server.h"

namespace velnor::one_workspace_backend {

inline constexpr const char* kUserID = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
inline constexpr const char* kWorkspaceID = "6f2a1c3e-8b4d-4e5f-9a0b-1c2d3e4f5a6b";
inline constexpr const char* kMembershipID = "0f8fad5b-d9cb-469f-a165-70867728950e";

inline Json workspaceJson(const char* id = kWorkspaceID, const char* name = "Acme") {
    return {{"id", id}, {"name", name}, {"slug", "acme"}, {"status", "active"}, {"version", 1}};
}

inline Json grantJson(const char* membershipID = kMembershipID) {
    return {{"membership_id", membershipID},
            {"user_id", kUserID},
            {"role", "admin"},
            {"membership_status", "active"},
            {"membership_version", 1}};
}

// The version policy the backend answers: the build is admitted until `refused` is set, when it
// asks for a version far ahead of it; every answer is a newer revision than the last.
struct VersionPolicy {
    std::atomic<bool> refused{false};
    std::atomic<std::int64_t> revision{3};
};

// Routes the backend on `server`. With a policy, its answers follow `policy`; without, the build
// is always admitted at one revision.
inline void play(FixtureHttpServer& server, VersionPolicy* policy = nullptr) {
    server.on("POST", "/rest/v1/rpc/get_client_version_policy", [policy](const RecordedRequest&) {
        Json answer = Json::parse(R"({"schema_version":1,"revision":3,
            "platform":"linux","mode":"enforce","minimum_short_version":"0.0.1",
            "minimum_build":1,"update_url":null,"updated_at":"2026-05-01T12:30:00Z"})");
        if (policy) {
            if (policy->refused)
                answer["minimum_short_version"] = "999.0.0";
            answer["revision"] = ++policy->revision;
        }
        return FixtureResponse::json(200, answer);
    });
    server.on("POST", "/auth/v1/token", [](const RecordedRequest&) {
        return FixtureResponse::json(200, {{"access_token", "access-1"},
                                           {"refresh_token", "refresh-1"},
                                           {"expires_in", 3600},
                                           {"user",
                                            {{"id", kUserID},
                                             {"email", "ada@example.com"},
                                             {"user_metadata", {{"full_name", "Ada"}}}}}});
    });
    server.on("POST", "/auth/v1/logout", FixtureResponse::empty(204));
    Json membership = grantJson();
    membership["workspace"] = workspaceJson();
    server.on("GET", "/functions/v1/workspace-bootstrap",
              FixtureResponse::json(200, {{"version", 1}, {"memberships", {membership}}}));
    server.on("POST", std::string("/functions/v1/workspaces/") + kWorkspaceID + "/activate",
              FixtureResponse::json(200, {{"request_id", "req_0123456789abcdef0123456789abcdef"},
                                          {"workspace", workspaceJson()},
                                          {"membership", grantJson()},
                                          {"active_workspace_id", kWorkspaceID},
                                          {"replayed", false}}));
    server.on("POST", "/rest/v1/rpc/get_user_workspace_state",
              FixtureResponse::json(200, {{"found", false}, {"revision", 0}, {"state", nullptr}}));
    server.on("GET", "/rest/v1/messages", FixtureResponse::json(200, Json::array()));
    server.on("GET", "/rest/v1/workspace_agent_installations",
              FixtureResponse::json(200, Json::array()));
}

}  // namespace velnor::one_workspace_backend
