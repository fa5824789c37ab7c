// The connectors section's conversation with the connector proxy: coalesced reloads, the two
// reads in order, the retained answer after failures, stale results dropped by their fences, and
// a connection that counts only once a reload finds it ACTIVE. Driven over a scripted transport on
// the manual executor, and once over real HTTP against the loopback proxy.

#include "workspace/viewmodels/connectors/connectors_section_view_model.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QUrl>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/curl_http_transport.h"
#include "tests/support/composio_proxy_fixture.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/test_auth_store.h"
#include "tests/workspace/marked_translator.h"
#include "workspace/services/auth_link_dispatcher.h"

namespace velnor {
namespace {

using Standing = ConnectorCatalog::ConnectorStanding;
using State = ConnectorCatalog::ConnectorState;
using Provenance = ConnectorCatalog::ConnectorProvenance;

// The two identifiers differ in their first group, so a header that names one cannot be taken for
// the other when a test compares it with description().
const auto workspaceA =
    TenantID<WorkspaceScope>(Uuid::fromLiteral("aaaaaaaa-1111-4111-8111-111111111111"));
const auto workspaceB =
    TenantID<WorkspaceScope>(Uuid::fromLiteral("bbbbbbbb-1111-4111-8111-111111111111"));

// The proxy's three endpoints, answering from per-endpoint queues (then a default), with a gate
// that holds requests of one endpoint until the test lets them go.
class ScriptedProxy {
  public:
    // The values index all the per-endpoint maps below. They share their names with the scripted
    // paths, and initiate also stands for whatever URL the other two do not match.
    enum Endpoint { toolkits, connections, initiate };

    // The handler captures this, so the proxy has to outlive any request still inside it; the
    // fixture joins its workers before the proxy goes. It is declared ahead of the mutex and the
    // maps, which is in order because it touches them when a request comes and not while the
    // object is built.
    std::shared_ptr<FakeHttpTransport> transport = std::make_shared<FakeHttpTransport>(
        [this](const HttpRequest& request) { return answer(request); });

    // A queued reply serves one request and goes before the default. Replies leave in the order
    // they were queued, so a test can script a failure for the next read and let the reads after
    // it fall back to the default.
    void queue(Endpoint e, FakeHttpReply reply) {
        std::lock_guard lock(mutex_);
        queued_[e].push_back(std::move(reply));
    }
    // A later call replaces the earlier default, and a default is not used up by the requests it
    // answers.
    void byDefault(Endpoint e, FakeHttpReply reply) {
        std::lock_guard lock(mutex_);
        defaults_[e] = std::move(reply);
    }
    // Closes the gate for requests that have not passed it yet. A test calls this before starting
    // the work it wants to catch, or the worker may be through already.
    void hold(Endpoint e) {
        std::lock_guard lock(mutex_);
        held_[e] = true;
    }
    void release(Endpoint e) {
        {
            // The flag changes under the lock, and the inner block ends before the notification,
            // so a worker woken by it does not run straight into a mutex still held here. All
            // waiters are woken because workers and waitForHeld share one condition variable.
            std::lock_guard lock(mutex_);
            held_[e] = false;
        }
        changed_.notify_all();
    }
    // Waits until `count` requests of `e` are waiting at the gate.
    bool waitForHeld(Endpoint e, int count = 1) {
        // A request that finds its gate open raises and lowers waiting_ without letting go of the
        // mutex, so this count shows requests that are really held. After ten seconds the answer
        // is false and the caller's assertion fails instead of the test hanging.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return waiting_[e] >= count; });
    }
    // Counts arrivals, including a request still held at the gate, so a test can wait for a read
    // to start without letting it finish. The method is const, so it looks up with at() after
    // checking for the key; operator[] would have to insert.
    int count(Endpoint e) const {
        std::lock_guard lock(mutex_);
        return counts_.count(e) ? counts_.at(e) : 0;
    }
    // One entry for each arrival, in arrival order, with an empty string where the request carried
    // no workspace header. The last entry therefore tells which workspace the latest read spoke
    // for.
    std::vector<std::string> workspacesAsked(Endpoint e) const {
        std::lock_guard lock(mutex_);
        return workspaces_.count(e) ? workspaces_.at(e) : std::vector<std::string>{};
    }

  private:
    // The match is on the end of the URL: ".../connections/initiate" does not end in
    // "/connections", so it passes both tests and falls through to initiate.
    static Endpoint endpointOf(const std::string& url) {
        if (url.ends_with("/toolkits"))
            return toolkits;
        if (url.ends_with("/connections"))
            return connections;
        return initiate;
    }

    // Runs on the thread that sends the request. It records the arrival, waits at the gate, and
    // then picks the reply in the order queue, default, 404, all under one lock that is given up
    // while it waits.
    FakeHttpReply answer(const HttpRequest& request) {
        const auto e = endpointOf(request.url);
        std::unique_lock lock(mutex_);
        // Counting comes before the gate. Tests wait for a count of 2 while the second request is
        // still held, which would never come true if the count rose after the wait.
        ++counts_[e];
        workspaces_[e].push_back(request.headers.value("X-Velnor-Workspace-ID").value_or(""));
        ++waiting_[e];
        // Wakes a test blocked in waitForHeld. The mutex is still held here, so that test reads
        // the new count once this worker begins to wait.
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_[e]; });
        --waiting_[e];
        // The reply is chosen after the gate opens, so one queued while a request is held can
        // still be the one that request gets.
        if (!queued_[e].empty()) {
            auto reply = std::move(queued_[e].front());
            queued_[e].erase(queued_[e].begin());
            return reply;
        }
        // The default is copied out, so it can answer any number of requests.
        if (defaults_.count(e))
            return defaults_[e];
        // An endpoint without a script answers 404 with a recognisable body, so a forgotten reply
        // shows as a failed read rather than as an empty success.
        return FakeHttpReply::json(404, {{"error", "unscripted"}});
    }

    // Mutable, because the const counters lock it too.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Endpoint, std::vector<FakeHttpReply>> queued_;
    std::map<Endpoint, FakeHttpReply> defaults_;
    // A missing key reads as false here and as zero in the counts, so an endpoint no test has
    // mentioned has an open gate.
    std::map<Endpoint, bool> held_;
    std::map<Endpoint, int> waiting_;
    std::map<Endpoint, int> counts_;
    std::map<Endpoint, std::vector<std::string>> workspaces_;
};

FakeHttpReply toolkitsReply(std::vector<std::string> slugs) {
    return FakeHttpReply::json(200, {{"toolkits", slugs}});
}

// Builds the connections body with ids numbered from c1. The pair gmail and ACTIVE gives one item
// with id c1, toolkit gmail and status ACTIVE.
FakeHttpReply connectionsReply(std::vector<std::pair<std::string, std::string>> items) {
    // Starting from an explicit array keeps the items field a list when no pairs are given.
    Json list = Json::array();
    int n = 0;
    for (const auto& [toolkit, status] : items)
        list.push_back(
            {{"id", "c" + std::to_string(++n)}, {"toolkit", toolkit}, {"status", status}});
    return FakeHttpReply::json(200, {{"items", list}});
}

// Takes the place of the browser. The URL is noted before the result is given, so a refused open
// still leaves its URL in opened, which the failed-open test relies on.
class RecordingOpener final : public URLOpening {
  public:
    bool open(const std::string& url) override {
        opened.push_back(url);
        return succeeds;
    }
    std::vector<std::string> opened;
    bool succeeds = true;
};

// Members are destroyed in reverse order, so vm goes before the executor, proxy, opener and
// dispatcher that its callbacks reach through this.
struct ConnectorsSectionTest : ::testing::Test {
    ManualMainExecutor executor;
    ScriptedProxy proxy;
    RecordingOpener opener;
    // Read again at each call of the configuration callback, so a test may clear it after SetUp
    // has already made the view model.
    std::optional<std::string> configuredURL = "https://proxy.test/v1";
    std::vector<std::optional<std::string>> awaitedStates;
    // The application's link dispatcher, waiting for the browser's return as the section asks.
    AuthLinkDispatcher links;
    std::shared_ptr<HttpTransport> transport = proxy.transport;
    std::unique_ptr<ConnectorsSectionViewModel> vm;

    // The scripted world most tests start from: two enabled toolkits, of which gmail also has an
    // active connection. That gives one connected connector and one that is merely available.
    void SetUp() override {
        proxy.byDefault(ScriptedProxy::toolkits, toolkitsReply({"gmail", "googledrive"}));
        proxy.byDefault(ScriptedProxy::connections, connectionsReply({{"gmail", "ACTIVE"}}));
        make();
    }

    // Released workers may still be inside the scripted proxy: they end before it goes.
    void TearDown() override {
        // The view model goes first so that it starts no new work, and only then are the workers
        // it left behind joined.
        vm.reset();
        joinAbandonedWorkers();
    }

    void make() {
        vm = std::make_unique<ConnectorsSectionViewModel>(ConnectorsSectionViewModel::Dependencies{
            .executor = executor,
            .clock = executor.clock(),
            .transport = transport,
            .configuration = [this]() -> std::optional<ComposioService::Config> {
                // No value here means the workspace has no connector service, which is a different
                // case from a service that fails to answer.
                if (!configuredURL)
                    return std::nullopt;
                return ComposioService::Config{*configuredURL};
            },
            .accessTokens = [](std::stop_token) { return std::optional<std::string>("token"); },
            .urlOpener = opener,
            .awaitCallback =
                [this](std::optional<std::string> state) {
                    // The state is copied into the record before it is moved on. In the other
                    // order the record would hold a moved-from string.
                    awaitedStates.push_back(state);
                    links.beginConnectorRequest(std::move(state));
                },
            .callbackSettled = [this] { links.cancelConnectorRequest(); },
            .formatDate = [](Timestamp t) { return std::to_string(t.time_since_epoch().count()); },
        });
    }

    // Activates the tenant, names the workspace and then appears. The first reload is under way
    // when this returns, since the first test finds isLoading true before the executor has run
    // anything.
    void show(TenantID<WorkspaceScope> workspace = workspaceA) {
        vm->setTenantActive(true);
        vm->setWorkspace(workspace);
        vm->appear();
    }

    // Runs main-thread work until the section is idle: no reload and no attempt in flight.
    void settle() {
        // The assertion leaves this helper alone, not the calling test, so a timeout is recorded
        // and the test's own checks still run. The second call drains main-thread work that was
        // posted along with the last answer.
        ASSERT_TRUE(executor.runUntil([&] { return !vm->isLoading() && !vm->isConnecting(); }));
        executor.runUntilIdle();
    }

    Standing standingOf(const std::string& id) {
        for (const auto& item : vm->presentation().items())
            if (item.id == id)
                return item.standing;
        // An unknown id fails the test here, with the id in the message, and the returned standing
        // merely lets the remaining checks run.
        ADD_FAILURE() << id;
        return {State::notSetUp, Provenance::notWired};
    }
};

TEST_F(ConnectorsSectionTest, AFirstReloadReadsToolkitsThenConnectionsAndAnswers) {
    show();
    // Checked before the executor runs, so this is the state that show() itself sets: a reload is
    // in flight and no answer has been given.
    EXPECT_EQ(vm->answer(), ConnectorGalleryAnswer::unanswered());
    EXPECT_TRUE(vm->isLoading());
    settle();
    EXPECT_EQ(vm->answer(), ConnectorGalleryAnswer::authoritative());
    EXPECT_EQ(proxy.count(ScriptedProxy::toolkits), 1);
    EXPECT_EQ(proxy.count(ScriptedProxy::connections), 1);
    // gmail has an ACTIVE connection and reads as connected; googledrive is in the toolkits list
    // with no connection and reads as available. The strip below holds the connected one, hence
    // one row.
    EXPECT_EQ(standingOf("gmail"), Standing(State::connected, Provenance::answered));
    EXPECT_EQ(standingOf("googledrive"), Standing(State::available, Provenance::answered));
    EXPECT_FALSE(vm->hasNotice());
    EXPECT_EQ(vm->strip()->rowCount(), 1);
    // The two enabled toolkits do not add to this count: the next test, which enables a thousand
    // unknown slugs instead, arrives at 28 more than a thousand.
    EXPECT_EQ(vm->chips()->at(0).countText, "28");
}

// A chip's count is a number of the user's locale: grouped, as "1,028" reads in English.
TEST_F(ConnectorsSectionTest, ChipCountsReadInTheLocale) {
    // Copies the process-wide default locale so that it can be put back on the last line. settle()
    // cannot leave this test early, so the restoring line is reached and later tests see the
    // locale they started with.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<std::string> many;
    // Gives tool_1000 to tool_1999, a thousand distinct slugs, so the count becomes 1000 + 28 =
    // 1028 and needs a group separator.
    for (int i = 0; i < 1000; ++i)
        many.push_back("tool_" + std::to_string(1000 + i));
    proxy.byDefault(ScriptedProxy::toolkits, toolkitsReply(many));
    show();
    settle();
    EXPECT_EQ(vm->chips()->at(0).countText, "1,028");
    QLocale::setDefault(before);
}

TEST_F(ConnectorsSectionTest, WithoutAConfigurationNothingIsAskedAndTheNoticeSaysSo) {
    // SetUp has already made the view model; the change takes effect because the configuration is
    // read when it is needed.
    configuredURL.reset();
    show();
    executor.runUntilIdle();
    // An explicit refresh is tried as well as the appearance, and the request count must still be
    // zero afterwards. There is no retry on the notice, as a retry would have nothing to ask.
    vm->refresh();
    EXPECT_EQ(vm->answer(), ConnectorGalleryAnswer::unavailable());
    EXPECT_EQ(proxy.count(ScriptedProxy::toolkits), 0);
    EXPECT_EQ(vm->noticeTitle(), "Connector service isn\u2019t configured for this workspace.");
    EXPECT_FALSE(vm->noticeRetry());
}

TEST_F(ConnectorsSectionTest, RequestsDuringOneReloadCauseExactlyOneMore) {
    proxy.hold(ScriptedProxy::toolkits);
    show();
    ASSERT_TRUE(proxy.waitForHeld(ScriptedProxy::toolkits));
    // These calls arrive while the first toolkits read is held at the gate. They are folded into
    // one follow-up reload, which makes two reads of each endpoint in all and not four.
    vm->refresh();
    vm->refresh();
    vm->connectorCallbackArrived();  // nothing pending: ignored
    vm->refresh();
    proxy.release(ScriptedProxy::toolkits);
    // Waits for the follow-up reload to reach its second read before settling, so the counts below
    // are taken after both reloads.
    ASSERT_TRUE(executor.runUntil([&] { return proxy.count(ScriptedProxy::connections) == 2; }));
    settle();
    EXPECT_EQ(proxy.count(ScriptedProxy::toolkits), 2);
    EXPECT_EQ(proxy.count(ScriptedProxy::connections), 2);
    EXPECT_EQ(vm->answer(), ConnectorGalleryAnswer::authoritative());
}

TEST_F(ConnectorsSectionTest, ADisappearanceMidReadDropsTheResult) {
    proxy.hold(ScriptedProxy::toolkits);
    show();
    ASSERT_TRUE(proxy.waitForHeld(ScriptedProxy::toolkits));
    vm->disappear();
    proxy.release(ScriptedProxy::toolkits);
    // The released worker has to post its result to the main executor before the queue is drained.
    // Without this wait runUntilIdle could return on an empty queue, and the checks would pass
    // without the stale result ever being offered.
    ASSERT_TRUE(executor.waitForPending(1));
    executor.runUntilIdle();
    EXPECT_EQ(proxy.count(ScriptedProxy::connections), 0) << "the second read never starts";
    EXPECT_FALSE(vm->isLoading());
    EXPECT_FALSE(vm->hasLoaded());
    EXPECT_TRUE(vm->toolkits().empty());
    EXPECT_EQ(vm->answer(), ConnectorGalleryAnswer::unavailable());
}

TEST_F(ConnectorsSectionTest, AWorkspaceSwitchMidReadDropsTheOldAnswerAndReadsTheNewWorkspace) {
    show();
    settle();
    vm->expandSection("files");
    // The gate is on the second read, so the toolkits answer for the old workspace has already
    // come in when the switch happens.
    proxy.hold(ScriptedProxy::connections);
    // Two replies in order: gmail answers the refresh of the old workspace, googlecalendar the
    // reload of the new one. Whichever list ends up in toolkits() tells whose answer was kept.
    proxy.queue(ScriptedProxy::toolkits, toolkitsReply({"gmail"}));
    proxy.queue(ScriptedProxy::toolkits, toolkitsReply({"googlecalendar"}));
    vm->refresh();
    // The toolkits answer on the main thread, then the connections read waits at the gate.
    ASSERT_TRUE(executor.runUntil([&] { return proxy.count(ScriptedProxy::connections) == 2; }));
    ASSERT_TRUE(proxy.waitForHeld(ScriptedProxy::connections));
    vm->setWorkspace(workspaceB);
    // The old workspace's toolkits, expanded sections and verification time are gone as soon as
    // setWorkspace returns, before any read for the new one has finished.
    EXPECT_TRUE(vm->toolkits().empty());
    EXPECT_TRUE(vm->expandedSections().empty());
    EXPECT_FALSE(vm->lastVerifiedAt().has_value());
    proxy.release(ScriptedProxy::connections);
    // The first connections read was in the opening reload, the second is the held one whose
    // answer is dropped, and the third belongs to the new workspace.
    ASSERT_TRUE(executor.runUntil([&] { return proxy.count(ScriptedProxy::connections) == 3; }));
    settle();
    EXPECT_EQ(vm->toolkits(), (std::vector<std::string>{"googlecalendar"}));
    EXPECT_EQ(proxy.workspacesAsked(ScriptedProxy::toolkits).back(), workspaceB.description());
}

TEST_F(ConnectorsSectionTest, FailuresAfterASuccessRetainTheVerifiedAnswer) {
    // The very first reload with one failed read has nothing to retain.
    proxy.queue(ScriptedProxy::connections, FakeHttpReply::json(500, {{"error", "x"}}));
    show();
    settle();
    EXPECT_EQ(vm->answer(), ConnectorGalleryAnswer::failed());
    EXPECT_TRUE(vm->hasPartialRead());
    EXPECT_TRUE(vm->toolkits().empty());

    // The queued 500 has been used up, so this reload gets the defaults and succeeds.
    vm->refresh();
    settle();
    const auto verified = *vm->lastVerifiedAt();
    EXPECT_EQ(vm->answer(), ConnectorGalleryAnswer::authoritative());

    // Moves the clock so that a verification time wrongly renewed by a failed reload would differ
    // from the one saved above.
    executor.advance(std::chrono::minutes(5));
    // The toolkits read succeeds with a different list while the connections read times out. One
    // good half does not replace the verified pair, so slack must not show up below.
    proxy.queue(ScriptedProxy::toolkits, toolkitsReply({"slack"}));
    proxy.queue(ScriptedProxy::connections, FakeHttpReply::failing(HttpErrorKind::timedOut));
    vm->refresh();
    EXPECT_EQ(vm->answer(), ConnectorGalleryAnswer::retained(verified)) << "while reloading";
    settle();
    EXPECT_EQ(vm->answer(), ConnectorGalleryAnswer::retained(verified));
    EXPECT_TRUE(vm->hasPartialRead());
    EXPECT_EQ(vm->toolkits(), (std::vector<std::string>{"gmail", "googledrive"}))
        << "the list read alone is discarded";
    EXPECT_EQ(vm->noticeTitle(), "Some connector statuses couldn\u2019t be verified.");

    // With both reads failing the result is no longer a partial one, and the notice changes from
    // unverified statuses to the time of the last verified answer.
    proxy.queue(ScriptedProxy::toolkits, FakeHttpReply::json(502, {{"error", "x"}}));
    proxy.queue(ScriptedProxy::connections, FakeHttpReply::json(502, {{"error", "x"}}));
    vm->refresh();
    settle();
    EXPECT_EQ(vm->answer(), ConnectorGalleryAnswer::retained(verified));
    EXPECT_FALSE(vm->hasPartialRead());
    EXPECT_EQ(vm->noticeTitle(),
              QString::fromStdString("Showing status last verified " +
                                     std::to_string(verified.time_since_epoch().count()) + "."));
    // Connected stays connected; merely enabled is no offer, and says why without blaming setup.
    EXPECT_EQ(standingOf("gmail"), Standing(State::connected, Provenance::answered));
    EXPECT_EQ(standingOf("googledrive"), Standing(State::notSetUp, Provenance::unreachable));
    const auto row = vm->gallery()->rowOf("row:googledrive");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(vm->gallery()->at(*row).subtitle,
              QString::fromStdString(std::string(ConnectorRowCopy::uncheckedSentence)));
    EXPECT_EQ(vm->strip()->rowCount(), 0) << "no strip without an authoritative answer";
}

// While a refresh after a success runs, the gallery is drawn from the retained answer: no strip,
// no chip counts, and a merely enabled connector is not offered for connection; the next answer
// brings them back.
TEST_F(ConnectorsSectionTest, ARefreshAfterASuccessShowsTheRetainedGalleryUntilItAnswers) {
    show();
    settle();
    ASSERT_EQ(vm->strip()->rowCount(), 1);
    ASSERT_EQ(standingOf("googledrive"), Standing(State::available, Provenance::answered));
    const auto verifiedAt = *vm->lastVerifiedAt();

    proxy.hold(ScriptedProxy::toolkits);
    vm->refresh();
    ASSERT_TRUE(proxy.waitForHeld(ScriptedProxy::toolkits));
    // The main-thread work of the refresh runs while its first read is still held, so what is
    // checked next is the gallery drawn from the retained answer.
    executor.runUntilIdle();
    EXPECT_EQ(vm->presentation().answer(), ConnectorGalleryAnswer::retained(verifiedAt));
    EXPECT_EQ(vm->strip()->rowCount(), 0);
    EXPECT_EQ(vm->chips()->at(0).countText, "");
    EXPECT_EQ(standingOf("gmail"), Standing(State::connected, Provenance::answered));
    EXPECT_EQ(standingOf("googledrive"), Standing(State::notSetUp, Provenance::unreachable));

    proxy.release(ScriptedProxy::toolkits);
    settle();
    EXPECT_EQ(vm->presentation().answer(), ConnectorGalleryAnswer::authoritative());
    EXPECT_EQ(vm->strip()->rowCount(), 1);
    EXPECT_EQ(vm->chips()->at(0).countText, "28");
}

// Each browser return through the link dispatcher asks for a check while the connection waits.
TEST_F(ConnectorsSectionTest, TheCallbackClearsOnlyWhenALaterReloadFindsTheToolkitActive) {
    const auto auth = testing::makeTestAuthStore(executor, AuthConfigurationUnconfigured{});
    links.attach(auth);
    // The route leads from the dispatcher back into the view model, so links.open below takes the
    // same way as a browser return.
    links.setRoutes({.connectorConnected = [this] { vm->connectorCallbackArrived(); }});
    proxy.byDefault(
        ScriptedProxy::initiate,
        FakeHttpReply::json(200, {{"redirectUrl", "https://accounts.test/auth?state=s1"}}));
    show();
    settle();
    vm->connect("googledrive");
    settle();
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://accounts.test/auth?state=s1"}));
    // The state handed to the dispatcher is the one in the redirect URL's query, s1, and the
    // returns below carry the same value.
    EXPECT_EQ(awaitedStates, (std::vector<std::optional<std::string>>{"s1"}));
    EXPECT_EQ(vm->pendingToolkit(), "googledrive");
    EXPECT_TRUE(vm->isWaitingForBrowser());

    // Four returns in turn. An INITIATED connection is not an active one, a failed read proves
    // nothing, and a slug in other letter case is another toolkit; a lower-case status on the
    // right slug does count.
    const struct {
        FakeHttpReply connections;
        bool stillPending;
    } returns[] = {
        {connectionsReply({{"googledrive", "INITIATED"}}), true},
        {FakeHttpReply::json(500, {{"error", "x"}}), true},
        {connectionsReply({{"GoogleDrive", "ACTIVE"}}), true},  // another slug, exactly compared
        {connectionsReply({{"googledrive", "active"}}), false},
    };
    int reads = proxy.count(ScriptedProxy::connections);
    for (const auto& r : returns) {
        proxy.queue(ScriptedProxy::connections, r.connections);
        links.open("velnor://composio/callback?state=s1");
        settle();
        // The increment comes before the comparison, so each pass demands exactly one more
        // connections read than the last. The dispatcher's own request must stay open for as long
        // as the toolkit is pending and close with it.
        EXPECT_EQ(proxy.count(ScriptedProxy::connections), ++reads);
        EXPECT_EQ(vm->pendingToolkit().has_value(), r.stillPending);
        EXPECT_EQ(links.isConnectorRequestPending(), r.stillPending);
    }
    // Nothing pending now: a later return asks for nothing.
    links.open("velnor://composio/callback?state=s1");
    vm->connectorCallbackArrived();
    executor.runUntilIdle();
    EXPECT_EQ(proxy.count(ScriptedProxy::connections), reads);
}

TEST_F(ConnectorsSectionTest, OnlyAnHttpsSignInPageIsOpenedAndAFailedOpenWithdrawsTheCallback) {
    show();
    settle();
    // Four redirect targets are refused for their scheme or for carrying a user name and password,
    // and in the last row the proxy itself says no. None may reach the opener or leave a toolkit
    // pending.
    const struct {
        FakeHttpReply reply;
        bool opens;
    } rows[] = {
        {FakeHttpReply::json(200, {{"redirectUrl", "file:///etc/passwd"}}), false},
        {FakeHttpReply::json(200, {{"redirectUrl", "x-other-app://run"}}), false},
        {FakeHttpReply::json(200, {{"redirectUrl", "https://me:pw@accounts.test/"}}), false},
        {FakeHttpReply::json(200, {{"redirectUrl", "http://accounts.test/"}}), false},
        {FakeHttpReply::json(403, {{"error", "no"}}), false},
    };
    for (const auto& row : rows) {
        proxy.queue(ScriptedProxy::initiate, row.reply);
        vm->connect("googledrive");
        settle();
        EXPECT_TRUE(opener.opened.empty());
        EXPECT_TRUE(vm->hasConnectMessage());
        EXPECT_FALSE(vm->pendingToolkit().has_value());
    }
    EXPECT_EQ(vm->noticeTitle(), "The connection couldn\u2019t start.");

    // This time the URL is acceptable and the opener gets it, but reports failure. The one
    // recorded URL shows the attempt was made, and the wait for the callback is taken back.
    opener.succeeds = false;
    proxy.queue(ScriptedProxy::initiate,
                FakeHttpReply::json(200, {{"redirectUrl", "https://accounts.test/a"}}));
    vm->connect("googledrive");
    settle();
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_FALSE(vm->pendingToolkit().has_value());
    EXPECT_FALSE(links.isConnectorRequestPending()) << "the withdrawn callback waits no more";
    EXPECT_TRUE(vm->hasConnectMessage());
}

TEST_F(ConnectorsSectionTest, ASecondConnectWhileOneRunsIsIgnoredAndAnInactiveTenantClearsAll) {
    proxy.byDefault(ScriptedProxy::initiate,
                    FakeHttpReply::json(200, {{"redirectUrl", "https://accounts.test/a"}}));
    show();
    settle();
    proxy.hold(ScriptedProxy::initiate);
    // The first attempt is still in flight when the second is asked for. The second is dropped and
    // not queued, so one initiate request goes out and googledrive stays the pending toolkit.
    vm->connect("googledrive");
    vm->connect("gmail");
    ASSERT_TRUE(proxy.waitForHeld(ScriptedProxy::initiate));
    proxy.release(ScriptedProxy::initiate);
    settle();
    EXPECT_EQ(proxy.count(ScriptedProxy::initiate), 1);
    EXPECT_EQ(vm->pendingToolkit(), "googledrive");
    EXPECT_TRUE(links.isConnectorRequestPending());

    // An inactive tenant loses its answer, its pending toolkit and the dispatcher's wait, yet
    // hasLoaded stays true, unlike after a disappearance.
    vm->setTenantActive(false);
    EXPECT_EQ(vm->answer(), ConnectorGalleryAnswer::unavailable());
    EXPECT_TRUE(vm->hasLoaded());
    EXPECT_FALSE(vm->pendingToolkit().has_value());
    EXPECT_FALSE(links.isConnectorRequestPending());
    vm->setTenantActive(true);
    executor.runUntilIdle();
    EXPECT_EQ(proxy.count(ScriptedProxy::toolkits), 1) << "reactivation alone starts nothing";
}

TEST_F(ConnectorsSectionTest, SearchChipsSelectionAndCloseDriveTheLists) {
    // The eight made-up slugs land in the section for toolkits the catalogue does not know. Six of
    // them show and two are left over, which gives the overflow title "See P7 and P8".
    proxy.queue(ScriptedProxy::toolkits, toolkitsReply({"gmail", "googledrive", "p1", "p2", "p3",
                                                        "p4", "p5", "p6", "p7", "p8"}));
    show();
    settle();
    vm->setQuery("google drive");
    EXPECT_EQ(vm->gallery()->rowCount(), 2);  // the Files heading and Google Drive
    vm->setQuery("");
    vm->selectFilter("category:files");
    EXPECT_EQ(vm->selectedFilterID(), "category:files");
    // Dropbox is listed although the proxy has not enabled it: the category filter goes by the
    // catalogue, not by what was answered.
    EXPECT_TRUE(vm->gallery()->rowOf("row:dropbox").has_value());
    EXPECT_FALSE(vm->gallery()->rowOf("row:slack").has_value());
    vm->setQuery("zzz");
    ASSERT_EQ(vm->gallery()->rowCount(), 1);
    EXPECT_EQ(vm->gallery()->at(0).title, "No connectors match your search and filter");

    vm->setQuery("");
    vm->selectFilter("state:all");
    // A section of more than six rows shows six and an overflow row until it is expanded.
    const auto overflow = vm->gallery()->rowOf("overflow:proxy-only");
    ASSERT_TRUE(overflow.has_value());
    EXPECT_EQ(vm->gallery()->at(*overflow).title, "See P7 and P8");
    EXPECT_FALSE(vm->gallery()->rowOf("row:p8").has_value());
    vm->select("p8");  // selecting a hidden row shows its section in full
    EXPECT_TRUE(vm->gallery()->rowOf("row:p8").has_value());
    EXPECT_TRUE(vm->detailVisible());
    EXPECT_EQ(vm->detailName(), "P8");
    EXPECT_EQ(vm->detailFields()->rowCount(), 9);

    // The spy has to exist before closeDetail, since the signal is sent during that call.
    QSignalSpy focus(vm.get(), &ConnectorsSectionViewModel::focusRowRequested);
    vm->closeDetail();
    EXPECT_FALSE(vm->detailVisible());
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.at(0).at(0).toString(), "p8");
    // The section was shown in full on account of the selection, so it folds again when the detail
    // closes. expandSection below opens it with nothing selected.
    EXPECT_FALSE(vm->gallery()->rowOf("row:p8").has_value());
    vm->expandSection("proxy-only");
    EXPECT_TRUE(vm->gallery()->rowOf("row:p8").has_value());
}

// Over real HTTP: connect, the browser's return, and the reload that verifies it.
TEST_F(ConnectorsSectionTest, ApprovedArtworkReachesTheMarksAndEveryOtherMarkIsNeutral) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("velnor-marks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The content is not a picture, which does not matter here because the test compares file
    // paths and decodes nothing. The temporary stream closes the file at the end of the statement.
    std::ofstream(dir / "gmail-mark.png") << "png";
    const VelnorResourceResolver resources(dir);
    const auto variant = CapabilityBrandAssetVariant::make(
        *CapabilityBrandAssetKey::make("gmail-mark", CapabilityBrandAssetFormat::png),
        std::string(64, 'a'));
    // The record has one variant and leaves the other two slots empty, so the dark appearance
    // below has to be served by the same file as the light one.
    const CapabilityBrandMarkResolver marks({*CapabilityBrandAssetRecord::make(
        *CapabilityBrandSubjectID::make(CapabilityBrandKind::connector, "gmail"), "Gmail",
        *CapabilityBrandAssetVariants::make(variant, std::nullopt, std::nullopt),
        *CapabilityBrandAssetProvenance::make("m", "kit", "terms", std::nullopt, "r"))});
    // Replaces the view model from SetUp with one that has this brand record and directory. No
    // callback hooks are given, as nothing is connected here.
    vm = std::make_unique<ConnectorsSectionViewModel>(ConnectorsSectionViewModel::Dependencies{
        .executor = executor,
        .clock = executor.clock(),
        .transport = transport,
        .configuration =
            [] { return std::optional(ComposioService::Config{"https://proxy.test/v1"}); },
        .accessTokens = [](std::stop_token) { return std::optional<std::string>("token"); },
        .urlOpener = opener,
        .brandMarks = marks,
        .resources = resources,
    });
    show();
    settle();

    ASSERT_EQ(vm->strip()->rowCount(), 1);
    const auto gmail = vm->strip()->at(0).brand;
    const auto file = QString::fromStdString((dir / "gmail-mark.png").string());
    // The file a URL names; each answer is new, so the Image reads it again.
    const auto path = [](const QString& url) { return QUrl(url).toLocalFile(); };
    const QString light = vm->brandMarkFile("gmail", false);
    EXPECT_EQ(path(light), file);
    EXPECT_EQ(path(vm->brandMarkFile("gmail", true)), file)
        << "the universal image serves both appearances";
    EXPECT_NE(vm->brandMarkFile("gmail", false), light);
    EXPECT_EQ(gmail.label, "Gmail, connector brand mark");
    EXPECT_EQ(gmail.fallbackLabel, "Gmail, connector mark unavailable");
    EXPECT_EQ(vm->strip()->at(0).symbol, "puzzlepiece.extension");

    // Recomputes the position from the order of the rows: a row in the same section as the one
    // before adds one, and a new section starts again at zero. Headings and other kinds are passed
    // over.
    int position = 0;
    QString section;
    for (int i = 0; i < vm->gallery()->rowCount(); ++i) {
        const auto& row = vm->gallery()->at(i);
        if (row.kind != "row")
            continue;
        // Holds for every row in the gallery because the one connector with a file, gmail, is
        // connected and stands in the strip instead.
        EXPECT_TRUE(vm->brandMarkFile(row.connectorID, false).isEmpty())
            << row.connectorID.toStdString();
        EXPECT_EQ(row.brand.label, row.brand.fallbackLabel);
        EXPECT_TRUE(row.brand.label.endsWith(", connector mark unavailable"));
        position = row.sectionID == section ? position + 1 : 0;
        section = row.sectionID;
        EXPECT_EQ(row.positionInSection, position) << "the grid's columns follow it";
    }
    vm->select("gmail");
    EXPECT_EQ(vm->detailBrandLabel(), "Gmail, connector brand mark");

    // The file is looked for on each call, not when the rows were made: gone, then back.
    std::filesystem::remove(dir / "gmail-mark.png");
    EXPECT_EQ(vm->brandMarkFile("gmail", false), QString());
    EXPECT_EQ(vm->strip()->at(0).brand.label, "Gmail, connector brand mark")
        << "the view speaks the fallback label while it draws the circle";
    std::ofstream(dir / "gmail-mark.png") << "png";
    EXPECT_EQ(path(vm->brandMarkFile("gmail", true)), file);
    EXPECT_EQ(vm->brandMarkFile("no-such-connector", false), QString());
    EXPECT_EQ(vm->detailSymbol(), "puzzlepiece.extension");

    // The labels are looked up in the translations, the name put in as it is.
    {
        const testing_i18n::MarkedTranslator translation("CapabilityBrandMark");
        // Closing and selecting again makes the label be asked for while the marking translator is
        // installed; it leaves at the end of the block.
        vm->closeDetail();
        vm->select("gmail");
        EXPECT_EQ(vm->detailBrandLabel(), "\u00AB" "Gmail, connector brand mark\u00BB");
    }
    std::filesystem::remove_all(dir);
}

TEST(ConnectorsSectionOverHTTP, ConnectCallbackVerified) {
    ComposioProxyFixture fixture;
    fixture.answer(ComposioProxyFixture::toolkits,
                   FixtureResponse::json(200, {{"toolkits", {"gmail", "googledrive"}}}));
    // The first reload finds no connection and the second finds googledrive ACTIVE, as if the
    // sign-in had been completed between the two.
    fixture.answerInOrder(
        ComposioProxyFixture::connections,
        {FixtureResponse::json(200, {{"items", Json::array()}}),
         FixtureResponse::json(
             200,
             {{"items", {{{"id", "c1"}, {"toolkit", "googledrive"}, {"status", "ACTIVE"}}}}})});
    fixture.answer(
        ComposioProxyFixture::initiate,
        FixtureResponse::json(200, {{"redirectUrl", "https://accounts.test/o?state=z"}}));

    // Declared before the view model so that the executor and the opener outlive it.
    ManualMainExecutor executor;
    RecordingOpener opener;
    ConnectorsSectionViewModel vm({
        .executor = executor,
        .clock = executor.clock(),
        .transport = std::make_shared<CurlHttpTransport>(),
        .configuration = [&] { return std::optional(ComposioService::Config{fixture.baseURL()}); },
        .accessTokens = [](std::stop_token) { return std::optional<std::string>("user-token"); },
        .urlOpener = opener,
    });
    vm.setTenantActive(true);
    vm.setWorkspace(TenantID<WorkspaceScope>(*Uuid::parse(ComposioProxyFixture::workspace)));
    vm.appear();
    ASSERT_TRUE(executor.runUntil([&] { return vm.hasLoaded() && !vm.isLoading(); }));
    EXPECT_TRUE(vm.gallery()->rowOf("row:googledrive").has_value());

    vm.connect("googledrive");
    ASSERT_TRUE(executor.runUntil([&] { return !vm.isConnecting(); }));
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://accounts.test/o?state=z"}));
    const auto initiated = fixture.requests(ComposioProxyFixture::initiate);
    ASSERT_EQ(initiated.size(), 1u);
    // The bodies are compared as parsed JSON, so spacing and key order in the request do not
    // matter.
    EXPECT_EQ(Json::parse(initiated[0].body), Json({{"toolkit", "googledrive"}}));
    EXPECT_TRUE(vm.isWaitingForBrowser());

    // No link dispatcher takes part here; the return is reported to the view model directly, and
    // the reload it starts takes the second scripted connections reply.
    vm.connectorCallbackArrived();
    ASSERT_TRUE(executor.runUntil([&] { return !vm.isLoading() && !vm.isWaitingForBrowser(); }));
    EXPECT_EQ(fixture.count(ComposioProxyFixture::connections), 2u);
    EXPECT_EQ(vm.strip()->rowCount(), 1);
    // Fixes the whole conversation, five requests in order: toolkits before connections in both
    // reloads, with the one POST between them.
    EXPECT_EQ(fixture.log(),
              (std::vector<std::string>{"GET /proxy/toolkits", "GET /proxy/connections",
                                        "POST /proxy/connections/initiate", "GET /proxy/toolkits",
                                        "GET /proxy/connections"}));
}

}  // namespace
}  // namespace velnor
