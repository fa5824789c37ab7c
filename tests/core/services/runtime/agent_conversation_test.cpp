#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/services/runtime/agent_conversation.h"
#include "core/services/runtime/agent_conversation_repository.h"
#include "core/services/runtime/agent_direct_message_service.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/team_access_fixtures.h"

namespace velnor {
namespace {

using Installation = TenantID<AgentInstallationScope>;
using Channel = TenantID<ChannelScope>;
using Workspace = TenantID<WorkspaceScope>;
using O = AgentConversationOutcome;
using DM = AgentDirectMessageOutcome;
using RepoKind = AgentConversationRepositoryError::Kind;

const Workspace kWorkspace(*Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
const Installation kInstallation(*Uuid::parse("11111111-2222-4333-8444-555555555555"));
const Channel kChannel(*Uuid::parse("99999999-8888-4777-8666-555555555555"));
const SecondaryNavigationTenant kTenant{kWorkspace, 7};

TEST(AgentConversationIdempotencyKey, JoinsWorkspaceGenerationAndInstallationInLowerCase) {
    EXPECT_EQ(
        AgentConversationIdempotencyKey(kTenant, kInstallation).rawValue,
        "agent-dm:e621e1f8-c36c-495a-93fc-0c247a3e6e5f:7:11111111-2222-4333-8444-555555555555");
    EXPECT_EQ(AgentConversationIdempotencyKey({kWorkspace, 0}, kInstallation).rawValue.find(":0:"),
              45u);
}

// ---- the command over a scripted opener ----------------------------------------------------

struct MapDirectory final : AgentInstallationDirectory {
    std::map<Uuid, AgentConversationSubject> subjects;
    AgentConversationSubject subject(const Uuid& id) const override {
        auto it = subjects.find(id);
        return it == subjects.end()
                   ? AgentConversationSubject::unresolved(AvailabilityReason::providerNotConfigured)
                   : it->second;
    }
};

struct HeldOpener final : AgentConversationOpening {
    std::vector<Completion> pending;
    void openOrCreateAgentConversation(const Installation&, const SecondaryNavigationTenant&,
                                       const AgentConversationIdempotencyKey&,
                                       Completion done) override {
        pending.push_back(std::move(done));
    }
};

struct CommandFixture {
    Uuid member = Uuid::random();
    std::shared_ptr<MapDirectory> directory = std::make_shared<MapDirectory>();
    std::shared_ptr<HeldOpener> opener = std::make_shared<HeldOpener>();
    bool valid = true;
    std::shared_ptr<AgentConversationCommand> command =
        std::make_shared<AgentConversationCommand>();
    std::vector<std::optional<O>> answers;

    CommandFixture() {
        directory->subjects[member] = AgentConversationSubject::resolved(kInstallation);
    }
    AgentConversationSeam seam() {
        return {directory, opener, kTenant, AgentExecutionValidityGate([this] { return valid; })};
    }
    void activate(std::optional<AgentConversationSeam> s) {
        command->activate(s, member, [this](std::optional<O> o) { answers.push_back(o); });
    }
};

TEST(AgentConversationCommand, UnavailableWithoutASeamOrAnInstalledAgent) {
    CommandFixture f;
    f.activate(std::nullopt);
    EXPECT_EQ(f.answers.back(), O::unavailable(AvailabilityReason::notLaunched));
    EXPECT_EQ(f.command->outcome(), f.answers.back());

    f.directory->subjects[f.member] =
        AgentConversationSubject::unresolved(AvailabilityReason::clientUpgradeRequired);
    EXPECT_EQ(AgentConversationCommand::availability(f.seam(), f.member).reasonWhenClosed(),
              AvailabilityReason::clientUpgradeRequired);
    EXPECT_EQ(AgentConversationCommand::idempotencyKey(f.seam(), f.member), std::nullopt);
    f.activate(f.seam());
    EXPECT_TRUE(f.opener->pending.empty());
}

TEST(AgentConversationCommand, OneRequestPerKeyAndTheServerResultMapped) {
    CommandFixture f;
    f.activate(f.seam());
    f.activate(f.seam());
    EXPECT_EQ(f.opener->pending.size(), 1u);
    EXPECT_EQ(f.answers, (std::vector<std::optional<O>>{O::of(O::Kind::pending)}));

    f.opener->pending[0](AgentConversationServerResult::conversation(std::nullopt));
    EXPECT_EQ(f.answers.back(), O::of(O::Kind::failed));
    EXPECT_TRUE(f.answers.back()->allowsRetry());
    EXPECT_TRUE(f.command->inFlight().empty());

    f.activate(f.seam());  // a failure may be retried
    ASSERT_EQ(f.opener->pending.size(), 2u);
    f.opener->pending[1](
        AgentConversationServerResult::of(AgentConversationServerResult::Kind::accepted));
    EXPECT_EQ(f.answers.back(), O::of(O::Kind::pending));
    f.activate(f.seam());  // accepted: the key stays in flight
    EXPECT_EQ(f.opener->pending.size(), 2u);
    EXPECT_EQ(f.answers.back(), O::of(O::Kind::pending));
}

TEST(AgentConversationCommand, AnAnswerForAnOldTenantClearsTheOutcome) {
    CommandFixture f;
    f.activate(f.seam());
    f.valid = false;
    f.opener->pending[0](AgentConversationServerResult::conversation(kChannel));
    EXPECT_EQ(f.answers.back(), std::nullopt);
    EXPECT_EQ(f.command->outcome(), std::nullopt);
    EXPECT_TRUE(f.command->inFlight().empty());
}

// ---- the direct-message service over a scripted repository ----------------------------------

// Each request waits until the test answers it (or the request is cancelled).
class HeldRepository final : public AgentConversationRepositing {
  public:
    using Answer = std::function<OpenedAgentConversation()>;

    OpenedAgentConversation openConversation(const Workspace&, const Installation&,
                                             const std::string& key, const std::optional<Channel>&,
                                             std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        keys.push_back(key);
        changed_.notify_all();
        if (!changed_.wait(lock, stop, [&] { return !answers_.empty(); }))
            throw CancelledError();
        auto answer = std::move(answers_.front());
        answers_.erase(answers_.begin());
        lock.unlock();
        return answer();
    }
    void answer(Answer a) {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(a));
        changed_.notify_all();
    }
    std::size_t requestCount() {
        std::lock_guard lock(mutex_);
        return keys.size();
    }
    std::vector<std::string> keys;

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<Answer> answers_;
};

OpenedAgentConversation conversation(Workspace workspace = kWorkspace, bool created = true) {
    return {kChannel, workspace, kInstallation, "Research Agent", created, false};
}

struct ServiceFixture {
    ManualMainExecutor main;
    std::shared_ptr<HeldRepository> repository = std::make_shared<HeldRepository>();
    bool valid = true;
    std::shared_ptr<AgentDirectMessageService> service = AgentDirectMessageService::create(
        repository, kTenant, AgentExecutionValidityGate([this] { return valid; }), main);
    std::vector<std::optional<DM>> outcomes;

    void open() {
        service->openConversation(kInstallation,
                                  [this](std::optional<DM> o) { outcomes.push_back(o); });
    }
    void settle(std::size_t answered) {
        ASSERT_TRUE(main.runUntil([&] { return outcomes.size() >= answered; }));
    }
};

TEST(AgentDirectMessageService, OverlappingOpensShareOneRequestAndLeaveOneFocusRequest) {
    ServiceFixture f;
    int lastOutcomeChanges = 0;
    auto token = f.service->changes().observe({AgentDirectMessageService::Aspect::lastOutcome},
                                              [&] { ++lastOutcomeChanges; });
    f.open();
    f.open();
    EXPECT_TRUE(f.service->isOpening(kInstallation));
    EXPECT_EQ(f.service->lastOutcome(), DM::of(DM::Kind::loading));
    f.repository->answer([] { return conversation(); });
    f.settle(2);

    EXPECT_EQ(f.repository->requestCount(), 1u);
    EXPECT_EQ(f.repository->keys[0], f.service->idempotencyKey(kInstallation).rawValue);
    EXPECT_EQ(f.outcomes[0], DM::opened(kChannel, true));
    EXPECT_EQ(f.outcomes[1], f.outcomes[0]);
    EXPECT_EQ(lastOutcomeChanges, 2);  // loading, then opened: equal values notify nobody
    EXPECT_EQ(f.service->lastOpened(), conversation());
    EXPECT_FALSE(f.service->isOpening(kInstallation));
    auto focus = f.service->consumeComposerFocus();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->announcement(), "Opened a new conversation. The message box is ready.");
    EXPECT_EQ(f.service->consumeComposerFocus(), std::nullopt);
}

TEST(AgentDirectMessageService, AConversationOfAnotherWorkspaceIsNeitherOpenedNorFocused) {
    ServiceFixture f;
    f.open();
    f.repository->answer([] { return conversation(Workspace(Uuid::random())); });
    f.settle(1);
    EXPECT_EQ(f.outcomes[0], DM::failed("conversation_binding_mismatch"));
    EXPECT_EQ(f.outcomes[0]->announcement(), "The conversation could not be opened.");
    EXPECT_TRUE(f.outcomes[0]->allowsRetry());
    EXPECT_EQ(f.service->lastOpened(), std::nullopt);
    EXPECT_EQ(f.service->consumeComposerFocus(), std::nullopt);
}

TEST(AgentDirectMessageService, OnlyRoleAndMembershipRefusalsAreRememberedForTheMount) {
    ServiceFixture f;
    // A brief sign-in failure: answered, not remembered, so the next open asks again.
    f.open();
    f.repository->answer([]() -> OpenedAgentConversation {
        throw AgentConversationRepositoryError(RepoKind::unauthenticated);
    });
    f.settle(1);
    EXPECT_EQ(f.outcomes[0], DM::forbidden(AgentConversationDenial::requiresReauthentication));
    EXPECT_EQ(f.service->sessionDenial(kInstallation), std::nullopt);

    f.open();
    f.repository->answer([]() -> OpenedAgentConversation {
        throw AgentConversationRepositoryError(RepoKind::membershipForbidden);
    });
    f.settle(2);
    EXPECT_EQ(f.outcomes[1], DM::forbidden(AgentConversationDenial::privateConversation));
    EXPECT_EQ(f.repository->requestCount(), 2u);

    f.open();  // remembered: answered at once, no request
    EXPECT_EQ(f.outcomes.size(), 3u);
    EXPECT_EQ(f.outcomes[2], f.outcomes[1]);
    EXPECT_EQ(f.repository->requestCount(), 2u);

    f.service->cancelAll();
    EXPECT_EQ(f.service->sessionDenial(kInstallation), std::nullopt);
    EXPECT_EQ(f.service->lastOutcome(), std::nullopt);
}

TEST(AgentDirectMessageService, RepositoryFailuresMapToOutcomes) {
    const std::vector<std::pair<AgentConversationRepositoryError, DM>> cases{
        {AgentConversationRepositoryError(RepoKind::notSignedIn),
         DM::forbidden(AgentConversationDenial::requiresReauthentication)},
        {AgentConversationRepositoryError(RepoKind::workspaceAccessRevoked),
         DM::forbidden(AgentConversationDenial::membershipRevoked)},
        {AgentConversationRepositoryError(RepoKind::workspaceNotActive),
         DM::of(DM::Kind::workspaceUnavailable)},
        {AgentConversationRepositoryError(RepoKind::roleForbidden),
         DM::forbidden(AgentConversationDenial::roleForbidden)},
        {AgentConversationRepositoryError(RepoKind::agentInstallationUnavailable),
         DM::installationUnavailable(kInstallation)},
        {AgentConversationRepositoryError(RepoKind::idempotencyKeyReused),
         DM::failed("idempotency_key_reused")},
        {AgentConversationRepositoryError(RepoKind::offline), DM::of(DM::Kind::offline)},
        {AgentConversationRepositoryError(RepoKind::rateLimited, 30), DM::failed("rate_limited")},
        {AgentConversationRepositoryError(RepoKind::server, std::nullopt, 503),
         DM::failed("server_503")},
    };
    for (const auto& [error, expected] : cases)
        EXPECT_EQ(AgentDirectMessageService::outcome(std::make_exception_ptr(error), kInstallation),
                  expected)
            << error.what();
    EXPECT_EQ(AgentDirectMessageService::outcome(std::make_exception_ptr(CancelledError()),
                                                 kInstallation),
              DM::failed("cancelled"));
    EXPECT_EQ(AgentDirectMessageService::outcome(std::make_exception_ptr(std::bad_alloc()),
                                                 kInstallation),
              DM::failed("unexpected_error"));
    EXPECT_EQ(DM::of(DM::Kind::loading).commandOutcome(), O::of(O::Kind::pending));
    EXPECT_EQ(DM::of(DM::Kind::loading).serverResult(),
              AgentConversationServerResult::of(AgentConversationServerResult::Kind::accepted));
}

TEST(AgentDirectMessageService, WorkFromAnOldTenantOrMountIsDropped) {
    ServiceFixture f;
    f.open();
    f.valid = false;
    f.repository->answer([] { return conversation(); });
    f.settle(1);
    EXPECT_EQ(f.outcomes[0], std::nullopt);
    EXPECT_EQ(f.service->lastOpened(), std::nullopt);
    EXPECT_EQ(f.service->lastOutcome(),
              DM::of(DM::Kind::loading));  // nothing of the late answer published

    ServiceFixture remount;
    std::vector<AgentConversationServerResult> results;
    remount.service->openOrCreateAgentConversation(
        kInstallation, kTenant, AgentConversationIdempotencyKey({kWorkspace, 6}, kInstallation),
        [&](AgentConversationServerResult r) { results.push_back(r); });
    EXPECT_EQ(
        results,
        std::vector{AgentConversationServerResult::unavailable(AvailabilityReason::notLaunched)});
    EXPECT_EQ(remount.repository->requestCount(), 0u);
}

TEST(AgentDirectMessageService, CancelAllGivesWaitersTheCancellationOutcome) {
    ServiceFixture f;
    f.open();
    f.service->cancelAll();
    EXPECT_FALSE(f.service->isOpening(kInstallation));
    f.settle(1);
    EXPECT_EQ(f.outcomes[0], DM::failed("cancelled"));
}

TEST(AgentDirectMessageService, TheCommandOpensThroughTheService) {
    ServiceFixture f;
    CommandFixture c;
    auto seam = c.seam();
    seam.opener = f.service;
    c.command->activate(seam, c.member, [&](std::optional<O> o) { c.answers.push_back(o); });
    f.repository->answer([] { return conversation(); });
    ASSERT_TRUE(f.main.runUntil([&] { return c.answers.size() == 1; }));
    EXPECT_EQ(c.answers.back(), O::opened(kChannel));
}

// ---- the backend repository over real HTTP ---------------------------------------------------

struct RepositoryFixture {
    FixtureHttpServer server;
    std::shared_ptr<testing::FakeTokens> tokens = [] {
        auto fake = std::make_shared<testing::FakeTokens>();
        fake->current = "user-token";
        return fake;
    }();
    int requestIDs = 0;
    SupabaseAgentConversationRepository repository{
        std::make_shared<HttpPostgRESTTransport>(SupabaseConfig{server.baseUrl(), "anon-key"},
                                                 std::make_shared<CurlHttpTransport>()),
        [this] {
            auto credentials = PostgRESTCredentials::from(tokens);
            credentials.requestID = [this] { return "req_" + std::to_string(++requestIDs); };
            return credentials;
        }()};
    static constexpr const char* path = "/rest/v1/rpc/open_agent_conversation";

    OpenedAgentConversation open(const std::string& key = "key-1",
                                 std::optional<Channel> channel = std::nullopt) {
        return repository.openConversation(kWorkspace, kInstallation, key, channel, {});
    }
    AgentConversationRepositoryError failure(const std::string& key = "key-1") {
        try {
            open(key);
        } catch (const AgentConversationRepositoryError& e) {
            return e;
        }
        ADD_FAILURE() << "no failure";
        return AgentConversationRepositoryError(RepoKind::server);
    }
};

Json envelope() {
    return {{"conversation",
             {{"workspace_id", kWorkspace.description()},
              {"agent_installation_id", kInstallation.description()},
              {"channel_id", kChannel.description()}}},
            {"channel",
             {{"id", kChannel.description()},
              {"name", "Research Agent"},
              {"kind", "dm"},
              {"visibility", "private"}}},
            {"created", true},
            {"replayed", false}};
}

TEST(SupabaseAgentConversationRepository, PostsTheFunctionArgumentsAndDecodesTheAnswer) {
    RepositoryFixture f;
    f.server.on("POST", RepositoryFixture::path, FixtureResponse::json(200, envelope()));
    EXPECT_EQ(f.open(" key-1 "), conversation());
    auto request = f.server.lastRequest();
    EXPECT_EQ(request.header("Authorization"), "Bearer user-token");
    EXPECT_EQ(request.header("apikey"), "anon-key");
    EXPECT_EQ(request.header("X-Request-ID"), "req_1");
    // No channel: exactly three keys, the key as given, identifiers in lower case.
    EXPECT_EQ(Json::parse(request.body),
              (Json{{"p_workspace_id", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"},
                    {"p_agent_installation_id", kInstallation.description()},
                    {"p_idempotency_key", " key-1 "}}));

    f.open("key-1", kChannel);
    EXPECT_EQ(f.server.lastRequest().json()["p_channel_id"],
              "99999999-8888-4777-8666-555555555555");
}

TEST(SupabaseAgentConversationRepository, KeysAreCheckedBeforeAnythingIsAsked) {
    RepositoryFixture f;
    f.server.on("POST", RepositoryFixture::path, FixtureResponse::json(200, envelope()));
    std::string twoHundred;
    for (int i = 0; i < 200; ++i)
        twoHundred += "\xC3\xA9";  // one character, two bytes
    EXPECT_NO_THROW(f.open(twoHundred));
    EXPECT_EQ(f.server.requestCount(), 1u);
    for (const std::string& key : {std::string(" \n\t "), twoHundred + "x", std::string()}) {
        EXPECT_EQ(f.failure(key).kind(), RepoKind::invalidRequest);
    }
    EXPECT_EQ(f.server.requestCount(), 1u);
    EXPECT_EQ(f.tokens->currentCalls, 1);
}

// A refused token is refreshed once and the call repeated with the same request ID, but only when
// the refreshed token is a different one.
TEST(SupabaseAgentConversationRepository, A401IsResentOnceWithADifferentRefreshedToken) {
    RepositoryFixture f;
    f.server.on("POST", RepositoryFixture::path, [](const RecordedRequest& request) {
        return request.header("Authorization") == "Bearer token-2"
                   ? FixtureResponse::json(200, envelope())
                   : FixtureResponse::json(401, {{"message", "jwt expired"}});
    });
    EXPECT_EQ(f.open(), conversation());
    auto requests = f.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer user-token");
    EXPECT_EQ(requests[1].header("X-Request-ID"), requests[0].header("X-Request-ID"));
    EXPECT_EQ(requests[1].body, requests[0].body);

    RepositoryFixture same;
    same.tokens->refreshed = "user-token";
    same.server.on("POST", RepositoryFixture::path,
                   FixtureResponse::json(401, {{"message", "WORKSPACE_ACCESS_REVOKED"}}));
    EXPECT_EQ(same.failure().kind(), RepoKind::workspaceAccessRevoked);
    EXPECT_EQ(same.server.requestCount(), 1u);

    RepositoryFixture twice;
    twice.server.on("POST", RepositoryFixture::path, FixtureResponse::empty(401));
    EXPECT_EQ(twice.failure().kind(), RepoKind::unauthenticated);
    EXPECT_EQ(twice.server.requestCount(), 2u);

    // A blank refreshed token is still a different one: it is sent.
    RepositoryFixture blankRefresh;
    blankRefresh.tokens->refreshed = " ";
    blankRefresh.server.on("POST", RepositoryFixture::path, FixtureResponse::empty(401));
    EXPECT_EQ(blankRefresh.failure().kind(), RepoKind::unauthenticated);
    EXPECT_EQ(blankRefresh.server.requestCount(), 2u);

    RepositoryFixture noRefresh;
    noRefresh.tokens->failRefresh = true;
    noRefresh.server.on("POST", RepositoryFixture::path, FixtureResponse::empty(401));
    EXPECT_EQ(noRefresh.failure().kind(), RepoKind::unauthenticated);
    EXPECT_EQ(noRefresh.server.requestCount(), 1u);
}

// The sentinel comes from "message" only and wins over the status.
TEST(SupabaseAgentConversationRepository, FailuresMapBySentinelThenStatus) {
    struct Case {
        FixtureResponse response;
        AgentConversationRepositoryError error;
    };
    using E = AgentConversationRepositoryError;
    std::vector<Case> cases{
        {FixtureResponse::json(400, {{"message", "UNAUTHENTICATED"}}),
         E(RepoKind::unauthenticated)},
        {FixtureResponse::json(400, {{"message", "WORKSPACE_ACCESS_REVOKED"}}),
         E(RepoKind::workspaceAccessRevoked)},
        {FixtureResponse::json(400, {{"message", "WORKSPACE_UNAVAILABLE"}}),
         E(RepoKind::workspaceUnavailable)},
        {FixtureResponse::json(400, {{"message", "ROLE_FORBIDDEN"}}), E(RepoKind::roleForbidden)},
        {FixtureResponse::json(400, {{"message", "AGENT_INSTALLATION_UNAVAILABLE"}}),
         E(RepoKind::agentInstallationUnavailable)},
        {FixtureResponse::json(400, {{"message", "AGENT_DM_MEMBERSHIP_FORBIDDEN"}}),
         E(RepoKind::membershipForbidden)},
        {FixtureResponse::json(409, {{"message", "INVALID_REQUEST"}}), E(RepoKind::invalidRequest)},
        {FixtureResponse::json(400, {{"message", "AGENT_DM_BINDING_IMMUTABLE"}}),
         E(RepoKind::membershipForbidden)},
        {FixtureResponse::json(400, {{"message", "AGENT_DM_CHANNEL_SHAPE_FORBIDDEN"}}),
         E(RepoKind::membershipForbidden)},
        {FixtureResponse::json(403, {{"code", "P0001"}, {"message", "WORKSPACE_NOT_ACTIVE"}}),
         E(RepoKind::workspaceNotActive)},
        {FixtureResponse::json(400, {{"message", "IDEMPOTENCY_KEY_REUSED"}}),
         E(RepoKind::idempotencyKeyReused)},
        // "code" is never the sentinel.
        {FixtureResponse::json(400, {{"code", "ROLE_FORBIDDEN"}}), E(RepoKind::server, {}, 400)},
        {FixtureResponse::empty(403), E(RepoKind::roleForbidden)},
        {FixtureResponse::json(409, {{"message", "something else"}}),
         E(RepoKind::server, {}, 409, "something else")},
        {FixtureResponse::text(502, "<html>bad gateway</html>"), E(RepoKind::server, {}, 502)},
        {FixtureResponse::json(429, Json::object()).retryAfter("30"), E(RepoKind::rateLimited, 30)},
        {FixtureResponse::json(429, Json::object()), E(RepoKind::rateLimited)},
        {FixtureResponse::json(500, {{"message", "RATE_LIMITED"}}).retryAfter("5"),
         E(RepoKind::rateLimited, 5)},
    };
    for (auto& c : cases) {
        RepositoryFixture f;
        f.server.on("POST", RepositoryFixture::path, c.response);
        const auto error = f.failure();
        EXPECT_EQ(error.kind(), c.error.kind()) << c.response.body;
        EXPECT_EQ(error.retryAfterSeconds(), c.error.retryAfterSeconds()) << c.response.body;
        EXPECT_EQ(error.status(), c.error.status()) << c.response.body;
        EXPECT_EQ(error.serverCode(), c.error.serverCode()) << c.response.body;
    }
}

TEST(SupabaseAgentConversationRepository, AnswersAreCheckedStrictly) {
    auto with = [](const std::function<void(Json&)>& change) {
        auto body = envelope();
        change(body);
        return body;
    };
    std::vector<Json> malformed{
        Json::array(),
        with([](Json& b) { b["channel"]["kind"] = "channel"; }),
        with([](Json& b) { b["channel"]["visibility"] = "public"; }),
        with([](Json& b) { b["channel"]["id"] = Uuid::random().lowercaseString(); }),
        with([](Json& b) { b["channel"]["name"] = " \n "; }),
        with([](Json& b) { b["channel"].erase("visibility"); }),
        with([](Json& b) { b["conversation"]["workspace_id"] = "not-a-uuid"; }),
        with([](Json& b) { b["created"] = "yes"; }),
        "not an object",
    };
    for (const auto& body : malformed) {
        EXPECT_THROW(SupabaseAgentConversationRepository::decodeEnvelope(body.dump()),
                     AgentConversationRepositoryError)
            << body.dump();
    }

    auto replayed = with([](Json& b) {
        b["created"] = false;
        b["replayed"] = true;
    });
    auto opened =
        SupabaseAgentConversationRepository::decodeEnvelope(Json::array({replayed}).dump());
    EXPECT_FALSE(opened.created);
    EXPECT_TRUE(opened.replayed);
    opened = SupabaseAgentConversationRepository::decodeEnvelope(with([](Json& b) {
                                                                     b.erase("created");
                                                                     b["replayed"] = nullptr;
                                                                 }).dump());
    EXPECT_FALSE(opened.created);
    EXPECT_FALSE(opened.replayed);
}

TEST(SupabaseAgentConversationRepository, NoSessionAndNoNetworkAreTyped) {
    RepositoryFixture signedOut;
    signedOut.tokens->failCurrent = true;
    EXPECT_EQ(signedOut.failure().kind(), RepoKind::notSignedIn);
    EXPECT_EQ(signedOut.server.requestCount(), 0u);

    // A token the provider returns is the backend's to judge, even a blank one.
    RepositoryFixture blank;
    blank.tokens->current = "";
    blank.server.on("POST", RepositoryFixture::path, FixtureResponse::json(200, envelope()));
    EXPECT_EQ(blank.open(), conversation());
    EXPECT_EQ(blank.server.requestCount(), 1u);

    // An unreachable backend is offline, so the direct-message service says so.
    SupabaseAgentConversationRepository unreachable(
        std::make_shared<HttpPostgRESTTransport>(SupabaseConfig{"http://127.0.0.1:1", "k"},
                                                 std::make_shared<CurlHttpTransport>()),
        PostgRESTCredentials::from(std::make_shared<testing::FakeTokens>()));
    try {
        unreachable.openConversation(kWorkspace, kInstallation, "k", std::nullopt, {});
        ADD_FAILURE();
    } catch (const AgentConversationRepositoryError& e) {
        EXPECT_EQ(e.kind(), RepoKind::offline);
        EXPECT_EQ(AgentDirectMessageService::outcome(std::current_exception(), kInstallation),
                  DM::of(DM::Kind::offline));
    }

    UnavailableAgentConversationRepository unavailable;
    EXPECT_THROW(unavailable.openConversation(kWorkspace, kInstallation, "", kChannel, {}),
                 AgentConversationRepositoryError);
}

}  // namespace
}  // namespace velnor
