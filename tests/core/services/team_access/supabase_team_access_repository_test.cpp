// The team-access repository over real HTTP against a loopback server.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "core/platform/http/curl_http_transport.h"
#include "core/services/team_access/supabase_team_access_repository.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/team_access_fixtures.h"
#include "tests/support/timeout_capping_http_transport.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using namespace velnor::testing;
using Code = InviteError::Code;

// These ids are parsed once, at static initialisation, and dereferenced without a check, so the
// fixture strings must be well-formed ids.
const auto kWorkspace = *TenantID<WorkspaceScope>::parse(kWorkspaceID);
const auto kInvitation = *TenantID<InvitationScope>::parse(kInvitationID);
const auto kMembership = *TenantID<MembershipScope>::parse(kMembershipID);
// Starting from a std::string makes each + a string concatenation instead of arithmetic on
// character pointers.
const std::string kMembersPath =
    std::string("/functions/v1/invitations-admin/workspaces/") + kWorkspaceID + "/members";

// One server, token source and repository per test. Member order matters: the repository's
// initialiser reads refresh, server and tokens, so they must be declared before it, and it is
// destroyed before the server it talks to. The id callback captures this, so a Harness has to stay
// where it was built.
struct Harness {
    ForcedRefresh refresh = ForcedRefresh::available;
    FixtureHttpServer server;
    std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
    // Counts how many request ids were minted, which lets tests show that a retry reuses the id of
    // the first attempt.
    std::atomic<int> requestIDs{0};
    SupabaseTeamAccessRepository repository{
        std::make_shared<HttpTeamAccessTransport>(BackendEndpoint{server.baseUrl(), "anon-key"},
                                                  std::make_shared<CurlHttpTransport>()),
        tokens,
        [this] {
            ++requestIDs;
            return std::string("req_client");
        },
        refresh};

    Harness() = default;
    // The member initialiser sets refresh before the repository's default initialiser runs,
    // because refresh is declared first. The repository is thus built with the value passed here,
    // not with the default.
    explicit Harness(ForcedRefresh forcedRefresh) : refresh(forcedRefresh) {}
};

// Runs the call and returns a copy of the InviteError it throws, so that tests can compare whole
// errors. Any other exception type passes through and fails the test. If nothing is thrown, it
// records a failure and still returns a value, since googletest's fatal assertions can't be used
// in a function that returns one.
template <typename F>
InviteError inviteErrorOf(F&& call) {
    try {
        call();
    } catch (const InviteError& error) {
        return error;
    }
    ADD_FAILURE() << "expected an InviteError";
    return InviteError(Code::unknown);
}

TEST(SupabaseTeamAccessRepository, ListsAPageWithHeadersPathAndOrderedQuery) {
    Harness h;
    h.server.on(
        "GET", kMembersPath,
        FixtureResponse::json(200, memberPageJson(Json::array({rosterMemberJson()}), "c3")));
    // The filter text " ann " reaches the query as "ann", without its padding. The parameters have
    // a fixed order, cursor, then q, then role, so the test can compare the query as one string.
    const auto page = h.repository.listMembers(
        kWorkspace, "c2", RosterFilter(std::string(" ann "), WorkspaceRole::admin), {});
    EXPECT_EQ(page.nextCursor, "c3");
    ASSERT_EQ(page.members.size(), 1u);

    const auto request = h.server.lastRequest();
    EXPECT_EQ(request.query, "cursor=c2&q=ann&role=admin");
    EXPECT_EQ(request.header("apikey"), "anon-key");
    EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(request.header("X-Request-ID"), "req_client");
    // A read carries no idempotency key, and with no body it declares no content type either.
    EXPECT_FALSE(request.header("Idempotency-Key"));
    EXPECT_FALSE(request.header("Content-Type"));

    // An empty cursor and a filter of nothing send no query at all.
    h.repository.listMembers(kWorkspace, "", RosterFilter(std::nullopt, WorkspaceRole::unknown),
                             {});
    EXPECT_EQ(h.server.lastRequest().query, "");
}

// Each row pairs a server answer with the complete error it must become. A recognised code in the
// envelope beats the status: OFFLINE with a 500 gives offline. With an unknown code or none, the
// status decides, so NOPE with a 429 is still rateLimited and with a 418 is unknown. A body that
// isn't a usable envelope is handled the same way and doesn't raise a parsing error of its own.
TEST(SupabaseTeamAccessRepository, MapsErrorEnvelopesAndStatuses) {
    struct Case {
        FixtureResponse response;
        InviteError expected;
    };
    // The envelope's request_id replaces the client's own, so this row expects req_srv where the
    // rows without one expect req_client.
    const Json conflict = {{"error", {{"code", "VERSION_CONFLICT"}, {"request_id", "req_srv"}}}};
    const Json mismatch = {
        {"error", {{"code", "invite_account_mismatch"}, {"recipient_email_masked", "b***@x.io"}}}};
    // For the retry delay, an integer in the envelope beats the Retry-After header: 30 wins over
    // 10. A string such as "30" in the envelope is ignored, so the header's "+7" gives 7.
    Case cases[] = {
        {FixtureResponse::json(409, conflict), InviteError(Code::versionConflict, 409, "req_srv")},
        {FixtureResponse::json(400, mismatch),
         InviteError(Code::accountMismatch, 400, "req_client", std::nullopt, "b***@x.io")},
        {FixtureResponse::json(429, {{"error", {{"code", "NOPE"}, {"retry_after_seconds", 30}}}})
             .retryAfter("10"),
         InviteError(Code::rateLimited, 429, "req_client", 30)},
        {FixtureResponse::json(429, {{"error", {{"code", "RATE_LIMITED"}}}}).retryAfter("10"),
         InviteError(Code::rateLimited, 429, "req_client", 10)},
        {FixtureResponse::json(429, {{"error", {{"retry_after_seconds", "30"}}}}).retryAfter("+7"),
         InviteError(Code::rateLimited, 429, "req_client", 7)},
        {FixtureResponse::json(418, {{"error", {{"code", "NOPE"}}}}),
         InviteError(Code::unknown, 418, "req_client")},
        {FixtureResponse::text(502, "<html>bad gateway</html>"),
         InviteError(Code::unknown, 502, "req_client")},
        {FixtureResponse::json(502, {{"error", nullptr}}),
         InviteError(Code::unknown, 502, "req_client")},
        {FixtureResponse::json(500, {{"error", {{"code", "OFFLINE"}}}}),
         InviteError(Code::offline, 500, "req_client")},
        {FixtureResponse::empty(404), InviteError(Code::workspaceUnavailable, 404, "req_client")},
        // A redirect is refused, never followed with the user's token.
        {FixtureResponse::redirect(302, "http://127.0.0.1:1/elsewhere"),
         InviteError(Code::unknown, 302, "req_client")},
        // A success that breaks the page contract.
        {FixtureResponse::json(200,
                               [] {
                                   // The next_cursor key must be present even when the page holds
                                   // no members. Without it a 200 is reported as
                                   // malformedResponse, so a broken answer can't pass for the last
                                   // page.
                                   Json page = memberPageJson(Json::array());
                                   page.erase("next_cursor");
                                   return page;
                               }()),
         InviteError(Code::malformedResponse, 200, "req_client")},
        {FixtureResponse::empty(200), InviteError(Code::malformedResponse, 200, "req_client")},
    };
    // A fresh harness per row keeps the request count and the route of one case out of the next.
    for (auto& c : cases) {
        Harness h;
        h.server.on("GET", kMembersPath, c.response);
        EXPECT_EQ(inviteErrorOf([&] { h.repository.listMembers(kWorkspace, std::nullopt, {}); }),
                  c.expected)
            << c.expected.what();
        // None of these failures is retried; a second attempt is kept for a 401.
        EXPECT_EQ(h.server.requestCount(), 1u);
    }
}

TEST(SupabaseTeamAccessRepository, RetriesOnceWithAForceRefreshedTokenAfterA401) {
    Harness h;
    const auto path = std::string("/functions/v1/invitations-admin/workspaces/") + kWorkspaceID +
                      "/invitations/" + kInvitationID + "/revoke";
    const Json result = {{"request_id", kRequestID},
                         {"invitation", invitationJson(kInvitationID, 3, "revoked")},
                         {"replayed", true}};
    // The server hands out these answers in order: the first attempt gets the 401, the second the
    // result.
    h.server.onSequence("POST", path,
                        {FixtureResponse::json(401, {{"error", {{"code", "UNAUTHENTICATED"}}}}),
                         FixtureResponse::json(200, result)});
    const auto answer = h.repository.revokeInvitation(kWorkspace, kInvitation, 2, "inv_key", {});
    EXPECT_TRUE(answer.replayed);  // the server reports a replay; the store just uses the row
    EXPECT_EQ(answer.invitation.status, InvitationStatus::revoked);

    // Both attempts must be the same request apart from the token. The request id is minted once
    // per call, not per attempt, and the idempotency key is repeated so that the backend can
    // recognise the second POST as the same operation.
    const auto requests = h.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(h.tokens->refreshCalls, 1);
    EXPECT_EQ(h.requestIDs, 1);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer token-1");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer token-2");
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("X-Request-ID"), "req_client");
        EXPECT_EQ(request.header("Idempotency-Key"), "inv_key");
        EXPECT_EQ(request.json(), (Json{{"expected_version", 2}}));
        EXPECT_EQ(request.header("Content-Type"), "application/json");
    }
}

// Without a forced-refresh provider the current-token provider is asked once more instead.
TEST(SupabaseTeamAccessRepository, WithoutForcedRefreshA401AsksForTheCurrentTokenAgain) {
    {
        Harness h(ForcedRefresh::absent);
        // The provider gives this token when it is asked again. It differs from the first one, so
        // a second request is worth sending and carries token-3.
        h.tokens->currentLater = "token-3";
        h.server.onSequence("GET", kMembersPath,
                            {FixtureResponse::empty(401),
                             FixtureResponse::json(200, memberPageJson(Json::array()))});
        EXPECT_TRUE(h.repository.listMembers(kWorkspace, std::nullopt, {}).members.empty());
        const auto requests = h.server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].header("Authorization"), "Bearer token-3");
        EXPECT_EQ(requests[1].header("X-Request-ID"), "req_client");
        EXPECT_EQ(h.tokens->currentCalls, 2);
        EXPECT_EQ(h.tokens->refreshCalls, 0);
        EXPECT_EQ(h.requestIDs, 1);
    }
    {  // the same token comes back: the 401 stands after one request
        // Here the second ask returns the token that was just refused. Sending it again could only
        // repeat the refusal, so the 401 is reported after a single request.
        Harness h(ForcedRefresh::absent);
        h.server.on("GET", kMembersPath, FixtureResponse::empty(401));
        EXPECT_EQ(inviteErrorOf([&] { h.repository.listMembers(kWorkspace, std::nullopt, {}); }),
                  InviteError(Code::unauthenticated, 401, "req_client"));
        EXPECT_EQ(h.server.requestCount(), 1u);
        EXPECT_EQ(h.tokens->refreshCalls, 0);
    }
}

TEST(SupabaseTeamAccessRepository, A401IsFinalWhenNoNewTokenCanBeHad) {
    {  // same token again: one request
        Harness h;
        // The refresh succeeds but yields the token already refused, which counts as having no new
        // token.
        h.tokens->refreshed = h.tokens->current;
        h.server.on("GET", kMembersPath, FixtureResponse::empty(401));
        EXPECT_EQ(inviteErrorOf([&] { h.repository.listMembers(kWorkspace, std::nullopt, {}); }),
                  InviteError(Code::unauthenticated, 401, "req_client"));
        EXPECT_EQ(h.server.requestCount(), 1u);
    }
    {  // the refresh fails
        Harness h;
        // The error reported is the one from the server's 401, here ROLE_FORBIDDEN. The failed
        // refresh itself doesn't show in the result.
        h.tokens->failRefresh = true;
        h.server.on("GET", kMembersPath,
                    FixtureResponse::json(401, {{"error", {{"code", "ROLE_FORBIDDEN"}}}}));
        EXPECT_EQ(
            inviteErrorOf([&] { h.repository.listMembers(kWorkspace, std::nullopt, {}); }).code(),
            Code::roleForbidden);
        EXPECT_EQ(h.server.requestCount(), 1u);
    }
    {  // a second 401 ends it after two requests
        // There is one retry at most, so a backend that keeps answering 401 can't cause a loop.
        // The error comes from the second answer, LAST_OWNER, and not from the empty first one.
        Harness h;
        h.server.onSequence("GET", kMembersPath,
                            {FixtureResponse::empty(401),
                             FixtureResponse::json(401, {{"error", {{"code", "LAST_OWNER"}}}})});
        EXPECT_EQ(
            inviteErrorOf([&] { h.repository.listMembers(kWorkspace, std::nullopt, {}); }).code(),
            Code::lastOwner);
        EXPECT_EQ(h.server.requestCount(), 2u);
    }
    {  // no token at all: nothing is sent
        Harness h;
        // With no request made there is no status to report, yet the request id has already been
        // minted and is part of the error.
        h.tokens->failCurrent = true;
        EXPECT_EQ(inviteErrorOf([&] { h.repository.listMembers(kWorkspace, std::nullopt, {}); }),
                  InviteError(Code::unauthenticated, std::nullopt, "req_client"));
        EXPECT_EQ(h.server.requestCount(), 0u);
    }
}

// Tokens go out exactly as the provider gives them, blank or padded; one that would break the
// Authorization header counts as no token. The server answers 401 first, then the page.
TEST(SupabaseTeamAccessRepository, TokensAreSentAsGivenUnlessTheyHoldALineBreak) {
    // The two outcomes for an unusable token differ in status. If the first token is unusable
    // nothing is sent and there is no status; if the refreshed one is, the 401 already received
    // stands.
    const InviteError noToken(Code::unauthenticated, std::nullopt, "req_client");
    const InviteError stands(Code::unauthenticated, 401, "req_client");
    // Each row gives the current token, the refreshed token, the Authorization values the server
    // must see and, if the call fails, the error. Trailing blanks are gone from the received
    // header, so " token-1 " arrives as "Bearer  token-1" with two spaces, and an empty token as
    // "Bearer". Tokens are compared before that: "token-1" and "token-1 " count as different and
    // cause a retry, though both look alike on arrival. The NUL row passes the length 8, since a
    // plain literal would end at "token".
    const std::vector<TokenCase<InviteError>> cases = {
        {"padded first token", " token-1 ", "token-2", {"Bearer  token-1", "Bearer token-2"}},
        {"blank first token", "", "token-2", {"Bearer", "Bearer token-2"}},
        {"refresh differs only in padding", "token-1", "token-1 ",
         {"Bearer token-1", "Bearer token-1"}},
        {"blank refreshed token", "token-1", " ", {"Bearer token-1", "Bearer"}},
        {"first token ends in a line break", "token-1\n", "token-2", {}, noToken},
        {"first token smuggles a header", "token-1\r\nX-Injected: 1", "token-2", {}, noToken},
        {"first token holds NUL", std::string("token\0-1", 8), "token-2", {}, noToken},
        {"refreshed token holds a line break", "token-1", "token-2\r\nX-Injected: 1",
         {"Bearer token-1"}, stands},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.tokens->current = c.current;
        h.tokens->refreshed = c.refreshed;
        h.server.onSequence("GET", kMembersPath,
                            {FixtureResponse::empty(401),
                             FixtureResponse::json(200, memberPageJson(Json::array()))});
        if (c.error)
            EXPECT_EQ(inviteErrorOf([&] { h.repository.listMembers(kWorkspace, std::nullopt, {}); }),
                      *c.error);
        else
            EXPECT_NO_THROW(h.repository.listMembers(kWorkspace, std::nullopt, {}));
        // Checked for failing rows too: an empty list shows that the bad token never left the
        // client, and a single entry that only the retry was held back.
        EXPECT_EQ(authorizationsSeen(h.server), c.authorizations);
    }
}

TEST(SupabaseTeamAccessRepository, HandoffCodesAreCheckedBeforeTheyReachAPath) {
    Harness h;
    // Dots, tildes, hyphens and underscores are accepted in a code besides letters and digits.
    const std::string code = "ab.cd~ef-_9";
    // The fixture server routes on the decoded path; the encoded form is checked below.
    h.server.on("GET", "/functions/v1/invitations-handoff/handoffs/ab.cd~ef-_9",
                FixtureResponse::json(200, previewJson()));
    EXPECT_EQ(h.repository.previewHandoff(code, {}).workspaceName, "Acme");

    // Each of these is refused by all three handoff calls: a slash, a space, a question mark, a
    // percent sign, a code of five characters and an empty one. The error has neither status nor
    // request id, because the check comes before either exists.
    for (const std::string bad : {"../../invitations-admin/workspaces", "abc/defgh", "abc defgh",
                                  "short", "abcdefgh?x=1", "ab%2Fcdefgh", ""}) {
        EXPECT_EQ(inviteErrorOf([&] { h.repository.previewHandoff(bad, {}); }),
                  InviteError(Code::invalidRequest))
            << bad;
        EXPECT_EQ(inviteErrorOf([&] { h.repository.acceptHandoff(bad, "inv_k", {}); }).code(),
                  Code::invalidRequest);
        EXPECT_EQ(inviteErrorOf([&] { h.repository.declineHandoff(bad, "inv_k", {}); }).code(),
                  Code::invalidRequest);
    }
    // Only the one valid preview got through. The token count shows that the bad codes were
    // refused before a token was even asked for.
    EXPECT_EQ(h.server.requestCount(), 1u);
    EXPECT_EQ(h.tokens->currentCalls, 1);
    // The slash and the space are escaped, while the non-ASCII letter passes through unchanged.
    EXPECT_EQ(SupabaseTeamAccessRepository::encodedPathSegment("a/b c\u00e9"), "a%2Fb%20c\u00e9");

    auto fake = std::make_shared<FakeHttpTransport>();
    fake->enqueue(FakeHttpReply::json(200, previewJson()));
    // The fake transport records the URL as composed, before any server decodes it. The dot
    // becomes %2E and the tilde %7E; the hyphen and the underscore stay as they are.
    SupabaseTeamAccessRepository overFake(
        std::make_shared<HttpTeamAccessTransport>(BackendEndpoint{"https://x.io", "k"}, fake),
        h.tokens);
    overFake.previewHandoff(code, {});
    EXPECT_EQ(fake->requests().at(0).url,
              "https://x.io/functions/v1/invitations-handoff/handoffs/ab%2Ecd%7Eef-_9");
}

TEST(SupabaseTeamAccessRepository, HandoffMutations) {
    Harness h;
    const std::string base = "/functions/v1/invitations-handoff/handoffs/abcdefgh";
    h.server.on("POST", base + "/accept", FixtureResponse::json(200, activeContextJson()));
    // Declining ignores the body of a successful answer, so text that isn't JSON does no harm.
    h.server.on("POST", base + "/decline", FixtureResponse::text(200, "not json"));
    EXPECT_EQ(h.repository.acceptHandoff("abcdefgh", "inv_a", {}).workspace.name, "Acme");
    EXPECT_EQ(h.server.lastRequest().json(), (Json{{"set_active_workspace", true}}));
    EXPECT_EQ(h.server.lastRequest().header("Idempotency-Key"), "inv_a");
    h.repository.declineHandoff("abcdefgh", "inv_d", {});
    // Declining is a POST without a body, so no content type is sent, unlike accepting, which
    // sends a JSON object.
    EXPECT_EQ(h.server.lastRequest().body, "");
    EXPECT_FALSE(h.server.lastRequest().header("Content-Type"));

    // Accepting has to return the workspace context, so the same empty 200 that would do for a
    // decline is a malformed response here.
    h.server.on("POST", base + "/accept", FixtureResponse::empty(200));
    EXPECT_EQ(inviteErrorOf([&] { h.repository.acceptHandoff("abcdefgh", "inv_a", {}); }),
              InviteError(Code::malformedResponse, 200, "req_client"));
}

TEST(SupabaseTeamAccessRepository, MemberAndInvitationMutations) {
    Harness h;
    const auto member = std::string("/functions/v1/invitations-admin/workspaces/") + kWorkspaceID +
                        "/members/" + kMembershipID;
    // A well-formed membership id that differs from kMembershipID. The suspend route answers with
    // it to stand for a reply about somebody else.
    const auto other = "11111111-2222-4333-8444-555555555555";
    h.server.on("PATCH", member,
                FixtureResponse::json(
                    200, {{"request_id", kRequestID},
                          {"member", rosterMemberJson(kMembershipID, kUserID, 2, "guest")},
                          {"replayed", false}}));
    h.server.on("POST", member + "/suspend",
                FixtureResponse::json(200, {{"request_id", kRequestID},
                                            {"member", rosterMemberJson(other)},
                                            {"replayed", false}}));

    EXPECT_EQ(
        h.repository.updateMemberRole(kWorkspace, kMembership, WorkspaceRole::guest, 1, "inv_r", {})
            .member.role,
        WorkspaceRole::guest);
    // The body holds the new role and the version the caller last saw, which is the 1 passed in.
    EXPECT_EQ(h.server.lastRequest().json(), (Json{{"role", "guest"}, {"expected_version", 1}}));

    // An answer about another member is unusable, whatever the backend did.
    EXPECT_EQ(
        inviteErrorOf([&] { h.repository.suspendMember(kWorkspace, kMembership, 4, "inv_s", {}); }),
        InviteError(Code::malformedResponse, 200, "req_client"));

    // Everything from here to the comparison with this count must be settled locally, without a
    // request.
    const auto before = h.server.requestCount();
    // Neither owner nor unknown can be assigned through a role change, and the refusal carries no
    // status since the server isn't asked.
    for (const auto role : {WorkspaceRole::owner, WorkspaceRole::unknown})
        EXPECT_EQ(inviteErrorOf([&] {
                      h.repository.updateMemberRole(kWorkspace, kMembership, role, 1, "k", {});
                  }),
                  InviteError(Code::roleInvalid));
    // One more than a single call takes: 21 inputs are refused as a whole, while the 20 left after
    // the resize below are sent.
    std::vector<InvitationInput> inputs(21, InvitationInput{"a@b.io", WorkspaceRole::member});
    EXPECT_EQ(inviteErrorOf([&] { h.repository.createInvitations(kWorkspace, inputs, "k", {}); }),
              InviteError(Code::invalidRequest));
    // An empty batch returns an empty list at once. The unchanged token count shows that it
    // doesn't even ask for a token.
    const int tokenCalls = h.tokens->currentCalls;
    EXPECT_TRUE(h.repository.createInvitations(kWorkspace, {}, "k", {}).empty());
    EXPECT_EQ(h.tokens->currentCalls, tokenCalls);
    EXPECT_EQ(h.server.requestCount(), before);

    inputs.resize(20);
    inputs[0].role = WorkspaceRole::owner;  // the repository does not judge roles
    h.server.on(
        "POST",
        std::string("/functions/v1/invitations-admin/workspaces/") + kWorkspaceID + "/invitations",
        FixtureResponse::json(200, {{"request_id", kRequestID},
                                    {"receipts", {{{"client_index", 0}, {"state", "queued"}}}},
                                    {"replayed", true}}));
    const auto receipts = h.repository.createInvitations(kWorkspace, inputs, "inv_c", {});
    // One receipt for twenty inputs is accepted as it comes; the repository doesn't demand a
    // receipt per invitation. The replayed flag doesn't turn the answer into an error either.
    ASSERT_EQ(receipts.size(), 1u);
    const auto body = h.server.lastRequest().json();
    ASSERT_EQ(body["invitations"].size(), 20u);
    EXPECT_EQ(body["invitations"][0], (Json{{"email", "a@b.io"}, {"role", "owner"}}));
    EXPECT_EQ(h.server.lastRequest().header("Idempotency-Key"), "inv_c");
}

TEST(HttpTeamAccessTransport, ComposesUrlsAndReadsRetryAfterStrictly) {
    TeamAccessHTTPRequest request;
    request.function = TeamAccessHTTPRequest::FunctionSlug::invitationsHandoff;
    const BackendEndpoint config{"https://x.supabase.co", "k"};
    EXPECT_EQ(HttpTeamAccessTransport::url(request, config),
              "https://x.supabase.co/functions/v1/invitations-handoff");
    // Empty path segments are dropped, so the double slash collapses and the trailing one
    // disappears.
    request.path = "workspaces//ID/members/";
    // Query items keep the order given, and values are percent-encoded: "a&b =c" becomes
    // a%26b%20%3Dc. Left bare, the ampersand would end the value early and start another
    // parameter.
    request.query = {{"q", "a&b =c"}, {"cursor", "c1"}};
    EXPECT_EQ(HttpTeamAccessTransport::url(request, config),
              "https://x.supabase.co/functions/v1/invitations-handoff/workspaces/ID/members"
              "?q=a%26b%20%3Dc&cursor=c1");
    // A base address that can't be parsed is reported as an InviteError, so callers have one
    // exception type to handle.
    EXPECT_THROW(HttpTeamAccessTransport::url(request, {"not a url", "k"}), InviteError);

    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // The whole text must be one integer with at most one sign; blanks, decimals and the HTTP date
    // form give no value. The twenty-digit number doesn't fit in 64 bits, so it gives none instead
    // of a wrapped one. A negative number is returned as it is, so -5 stays -5.
    for (const auto& c :
         std::initializer_list<Case>{{"120", 120},
                                     {"+7", 7},
                                     {"-5", -5},
                                     {"0", 0},
                                     {"", std::nullopt},
                                     {" 5", std::nullopt},
                                     {"5 ", std::nullopt},
                                     {"1.5", std::nullopt},
                                     {"-", std::nullopt},
                                     {"+-1", std::nullopt},
                                     {"99999999999999999999", std::nullopt},
                                     {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt}})
        EXPECT_EQ(HttpTeamAccessTransport::parseRetryAfter(c.text), c.expected) << c.text;
}

// All three transport failures become the same offline error. At this level it has no status and
// no request id.
TEST(HttpTeamAccessTransport, ATransferThatTimesOutOrCannotConnectIsOffline) {
    for (const auto kind :
         {HttpErrorKind::timedOut, HttpErrorKind::cannotConnect, HttpErrorKind::connectionLost}) {
        auto fake = std::make_shared<FakeHttpTransport>();
        fake->enqueue(FakeHttpReply::failing(kind));
        HttpTeamAccessTransport transport({"https://x.supabase.co", "k"}, fake);
        try {
            transport.send({}, {});
            ADD_FAILURE() << "expected offline";
        } catch (const InviteError& error) {
            EXPECT_EQ(error, InviteError(Code::offline));
        }
        ASSERT_EQ(fake->requests().size(), 1u);
        // Each request asks for a 60-second timeout and turns redirects off. The latter is why a
        // 302 reaches the repository as an answer to be mapped.
        EXPECT_EQ(fake->requests()[0].timeout, std::chrono::seconds(60));
        EXPECT_FALSE(fake->requests()[0].followRedirects);
    }
}

TEST(SupabaseTeamAccessRepository, AnAnswerThatNeverComesIsOffline) {
    FixtureHttpServer server;
    // The gate holds back the head of the response and is never opened in this test, so only the
    // timeout can end the call.
    auto held = std::make_shared<FixtureGate>();
    server.on("GET", kMembersPath,
              FixtureResponse::json(200, memberPageJson(Json::array())).headHeldBy(held));
    // The transport asks for its 60 seconds; the wait is cut short so the test stays quick.
    auto http =
        std::make_shared<TimeoutCappingHttpTransport>(std::make_shared<CurlHttpTransport>(), 150ms);
    SupabaseTeamAccessRepository repository(
        std::make_shared<HttpTeamAccessTransport>(BackendEndpoint{server.baseUrl(), "anon-key"},
                                                  http),
        std::make_shared<FakeTokens>(), [] { return std::string("req_client"); });
    EXPECT_EQ(inviteErrorOf([&] { repository.listMembers(kWorkspace, std::nullopt, {}); }),
              InviteError(Code::offline));
    // The request did reach the server, so the offline error comes from the wait for an answer and
    // not from a failed connection.
    EXPECT_TRUE(held->waitForArrivals(1));
    // The wrapper reports the timeout it was asked for, not the shortened one. The single entry
    // also shows that a timed-out call isn't tried again.
    EXPECT_EQ(http->requestedTimeouts(), std::vector<std::chrono::milliseconds>{60s});
}

// A stopped call fails as a call that got no answer, and a stopped token fetch as a missing token.
TEST(SupabaseTeamAccessRepository, ACancelledCallIsOfflineAndACancelledTokenUnauthenticated) {
    FixtureHttpServer server;
    auto held = std::make_shared<FixtureGate>();
    server.on("GET", kMembersPath,
              FixtureResponse::json(200, memberPageJson(Json::array())).headHeldBy(held));
    auto tokens = std::make_shared<FakeTokens>();
    SupabaseTeamAccessRepository repository(
        std::make_shared<HttpTeamAccessTransport>(BackendEndpoint{server.baseUrl(), "anon-key"},
                                                  std::make_shared<CurlHttpTransport>()),
        tokens, [] { return std::string("req_client"); });
    std::stop_source stop;
    std::optional<InviteError> error;
    // The call blocks until it is stopped, so it needs a thread of its own. That thread writes
    // error, and the test reads it only after the join, so the two accesses can't overlap.
    std::thread call([&] {
        error = inviteErrorOf(
            [&] { repository.listMembers(kWorkspace, std::nullopt, {}, stop.get_token()); });
    });
    // Stopping before the request has arrived would test a call that was never sent, and the
    // request count at the end would not hold.
    ASSERT_TRUE(held->waitForArrivals(1));
    stop.request_stop();
    call.join();
    // Opened only after the call has ended, so the held answer can't have arrived in time to turn
    // the stopped call into a success.
    held->open();
    EXPECT_EQ(error, InviteError(Code::offline));

    // Now the stop hits the token fetch instead. The error has a request id but no status, just
    // like the one for a provider that fails.
    tokens->cancelCurrent = true;
    EXPECT_EQ(inviteErrorOf([&] { repository.listMembers(kWorkspace, std::nullopt, {}); }),
              InviteError(Code::unauthenticated, std::nullopt, "req_client"));
    // The one request counted is from the stopped call above.
    EXPECT_EQ(server.requests().size(), 1u) << "nothing is sent without a token";
}

TEST(UnavailableTeamAccessRepository, RefusesEverything) {
    // Built without a transport or a token source. A listing and a mutation are both refused with
    // the same error, which has no status or request id.
    UnavailableTeamAccessRepository repository;
    EXPECT_EQ(inviteErrorOf([&] { repository.listInvitations(kWorkspace, std::nullopt, {}); }),
              InviteError(Code::workspaceUnavailable));
    EXPECT_EQ(inviteErrorOf([&] { repository.declineHandoff("abcdefgh", "k", {}); }),
              InviteError(Code::workspaceUnavailable));
}

}  // namespace
}  // namespace velnor
