// Opened "velnor:" links: held until the gate opens, the latest of each kind; workspace switches
// asked first; connector callbacks only for the request that waits for them.

#include "workspace/services/auth_link_dispatcher.h"

#include <gtest/gtest.h>

#include "tests/support/test_auth_store.h"

namespace velnor {
namespace {

using Kind = AuthLinkDispatcher::Kind;

struct LinkRoutingTest : ::testing::Test {
    ManualMainExecutor executor;
    std::shared_ptr<AuthStore> auth =
        testing::makeTestAuthStore(executor, AuthConfigurationUnconfigured{});
    AuthLinkDispatcher links;
    std::vector<std::string> workspaceLinks;
    std::vector<std::string> invitations;
    std::vector<std::string> confirmations;
    int connectorCallbacks = 0;
    std::optional<TenantID<WorkspaceScope>> mounted;

    void SetUp() override {
        links.setRoutes({
            .workspaceLink =
                [this](const std::string& url) {
                    workspaceLinks.push_back(url);
                    return true;
                },
            .invitation =
                [this](const std::string& url) {
                    invitations.push_back(url);
                    return true;
                },
            .mountedWorkspace = [this] { return mounted; },
            .connectorConnected = [this] { ++connectorCallbacks; },
            .confirmationNeeded = [this](const std::string& url) { confirmations.push_back(url); },
        });
    }
};

TEST(LinkKinds, EachLinkIsClassified) {
    const struct {
        const char* url;
        Kind kind;
    } rows[] = {
        {"velnor://auth/callback?code=abc&state=s1", Kind::signIn},
        {"velnor://composio/callback?state=s1", Kind::connector},
        {"velnor://invite/continue?code=INV12345", Kind::invitation},
        {"velnor://workspace/open?id=42", Kind::workspace},
        {"velnor://elsewhere/x", Kind::other},
        {"https://example.com/auth/callback?code=a&state=b", Kind::other},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AuthLinkDispatcher::classify(row.url), row.kind) << row.url;
}

TEST_F(LinkRoutingTest, LinksWaitForTheGateAndOnlyTheLatestOfEachKindIsKept) {
    links.setAdmitted(false);
    links.open("velnor://invite/continue?code=OLDCODE123");
    links.open("velnor://workspace/open?id=1");
    links.open("velnor://invite/continue?code=NEWCODE123");
    EXPECT_EQ(links.queuedCount(), 2u);
    links.attach(auth);  // the store exists, but the build is not admitted yet
    EXPECT_TRUE(invitations.empty());
    links.setAdmitted(true);
    EXPECT_EQ(links.queuedCount(), 0u);
    EXPECT_EQ(invitations, (std::vector<std::string>{"velnor://invite/continue?code=NEWCODE123"}));
    EXPECT_EQ(workspaceLinks, (std::vector<std::string>{"velnor://workspace/open?id=1"}));
    // Open gate: straight through.
    links.open("velnor://invite/continue?code=LATERCODE1");
    EXPECT_EQ(invitations.back(), "velnor://invite/continue?code=LATERCODE1");
}

TEST_F(LinkRoutingTest, AWorkspaceLinkAsksBeforeLeavingAMountedWorkspace) {
    links.attach(auth);
    mounted = TenantID<WorkspaceScope>(Uuid::random());
    links.open("velnor://workspace/open?id=7");
    EXPECT_TRUE(workspaceLinks.empty());
    EXPECT_EQ(confirmations, (std::vector<std::string>{"velnor://workspace/open?id=7"}));
    links.answerConfirmation(false);
    EXPECT_TRUE(workspaceLinks.empty());
    EXPECT_FALSE(links.pendingConfirmation());

    links.open("velnor://workspace/open?id=8");
    links.answerConfirmation(true);
    EXPECT_EQ(workspaceLinks, (std::vector<std::string>{"velnor://workspace/open?id=8"}));
}

// A link to the workspace already mounted switches nothing, so it goes straight to the session
// (which leaves the mount as it is); one to another workspace still asks.
TEST_F(LinkRoutingTest, AWorkspaceLinkToTheMountedWorkspaceAsksNothing) {
    links.attach(auth);
    const TenantID<WorkspaceScope> here(Uuid::random());
    const TenantID<WorkspaceScope> there(Uuid::random());
    mounted = here;
    const auto hereLink = "velnor://workspace/open?id=" + here.description();
    const auto thereLink = "velnor://workspace/open?id=" + there.description();
    links.open(hereLink);
    EXPECT_TRUE(confirmations.empty());
    EXPECT_FALSE(links.pendingConfirmation());
    EXPECT_EQ(workspaceLinks, (std::vector<std::string>{hereLink}));

    links.open(thereLink);
    EXPECT_EQ(confirmations, (std::vector<std::string>{thereLink}));
    EXPECT_EQ(workspaceLinks.size(), 1u);
    links.answerConfirmation(true);
    EXPECT_EQ(workspaceLinks, (std::vector<std::string>{hereLink, thereLink}));
}

TEST_F(LinkRoutingTest, AConnectorCallbackCountsOnlyForThePendingRequestsState) {
    links.attach(auth);
    links.open("velnor://composio/callback?state=abc");  // nothing pending: a fake
    EXPECT_EQ(connectorCallbacks, 0);
    links.beginConnectorRequest("abc");
    links.open("velnor://composio/callback?state=xyz");
    links.open("velnor://composio/callback");
    links.open("velnor://composio/callback?state=abc&state=abc");
    EXPECT_EQ(connectorCallbacks, 0);
    EXPECT_TRUE(links.isConnectorRequestPending());
    links.open("velnor://composio/callback?state=abc");
    EXPECT_EQ(connectorCallbacks, 1);
    // The request still waits until the connector pages end it: another return asks again.
    EXPECT_TRUE(links.isConnectorRequestPending());
    links.open("velnor://composio/callback?state=abc");
    EXPECT_EQ(connectorCallbacks, 2);
    links.cancelConnectorRequest();
    links.open("velnor://composio/callback?state=abc");  // a replay after it ended
    EXPECT_EQ(connectorCallbacks, 2);
}

// A proxy whose sign-in page names no state: its callback carries none and still counts while the
// request waits; with nothing pending it is still ignored.
TEST_F(LinkRoutingTest, AConnectorRequestWithoutAStateTakesTheNextCallback) {
    links.attach(auth);
    links.open("velnor://composio/callback");
    EXPECT_EQ(connectorCallbacks, 0);
    links.beginConnectorRequest(std::nullopt);
    EXPECT_TRUE(links.isConnectorRequestPending());
    links.open("velnor://composio/callback");
    EXPECT_EQ(connectorCallbacks, 1);
    EXPECT_TRUE(links.isConnectorRequestPending());
    links.cancelConnectorRequest();
    links.open("velnor://composio/callback");
    EXPECT_EQ(connectorCallbacks, 1);
}

}  // namespace
}  // namespace velnor
