// The people page and the invite window as the user drives them, over the real roster and
// composer stores and the real team-access client speaking HTTP to a loopback server that keeps
// a roster of its own: invite someone, suspend a member, remove one.

// The stores and the client first: their headers name things `emit`, which Qt defines away.
#include "core/platform/http/curl_http_transport.h"
#include "core/services/team_access/supabase_team_access_repository.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/team_access_fixtures.h"
#include "tests/workspace/people/people_fixture.h"

#include "workspace/viewmodels/people/invite_window_view_model.h"
#include "workspace/viewmodels/people/people_access_view_model.h"

#include <gtest/gtest.h>

#include <mutex>

namespace velnor::testing_people {
namespace {

using testing::kRequestID;
using testing::kWorkspaceID;

// The team-access functions over a roster held in memory: the lists, invitations that join the
// pending list, and suspend and remove with the version check a real server makes.
class LoopbackTeamAccess {
  public:
    // Registers every route up front: two lists, one invite call, and a suspend and a remove path
    // for each starting member. With Ann and Bo that makes four member paths. The handlers read
    // members_ at request time, so a later GET shows what earlier POSTs changed.
    explicit LoopbackTeamAccess(std::vector<WorkspaceRosterMember> members)
        : members_(std::move(members)) {
        server_.on("GET", base_ + "/members", [this](const RecordedRequest&) {
            std::lock_guard lock(mutex_);
            return page(Json(members_));
        });
        server_.on("GET", base_ + "/invitations", [this](const RecordedRequest&) {
            std::lock_guard lock(mutex_);
            return page(Json(invitations_));
        });
        server_.on("POST", base_ + "/invitations",
                   [this](const RecordedRequest& request) { return invite(request); });
        // These routes outlive the member: once someone is removed, their path still reaches
        // change(), which then answers 404.
        for (const auto& member : members_) {
            const auto path = base_ + "/members/" + member.membershipID.description();
            // The handler takes its own copy of the id and the action. A reference to the member
            // would name a slot in members_, and removing Ann from slot 0 would leave Bo there.
            for (const char* action : {"suspend", "remove"})
                server_.on(
                    "POST", path + "/" + action,
                    [this, id = member.membershipID, action = std::string(action)](
                        const RecordedRequest& request) { return change(id, action, request); });
        }
    }

    std::string baseUrl() const { return server_.baseUrl(); }
    // Leaves the GETs out, so list reloads don't shift the indices the test relies on. The posts
    // add up over the test: 1 after the invitation, 2 after the suspension, 3 after the removal.
    std::vector<RecordedRequest> posts() const {
        std::vector<RecordedRequest> out;
        for (auto& request : server_.requests())
            if (request.method == "POST")
                out.push_back(std::move(request));
        return out;
    }
    // A copy made under the lock, so the caller can inspect it while handlers go on changing the
    // roster.
    std::vector<WorkspaceRosterMember> members() const {
        std::lock_guard lock(mutex_);
        return members_;
    }

  private:
    // The null next_cursor marks the list as complete, so a single GET brings the whole roster or
    // all invitations.
    static FixtureResponse page(Json items) {
        return FixtureResponse::json(200, {{"request_id", kRequestID},
                                           {"items", std::move(items)},
                                           {"next_cursor", nullptr},
                                           {"capabilities", testing::capabilitiesJson()}});
    }

    // Stores one pending invitation per entry and answers with one receipt per entry, all under
    // one lock, so a list request sees either none or all of a batch. An address already invited
    // isn't detected: it gets a second invitation with a new id.
    FixtureResponse invite(const RecordedRequest& request) {
        std::lock_guard lock(mutex_);
        Json receipts = Json::array();
        int index = 0;
        const Json body = request.json();
        for (const auto& entry : body.at("invitations")) {
            WorkspaceInvitation invitation;
            invitation.id = TenantID<InvitationScope>(Uuid::random());
            invitation.recipientEmail = entry.at("email").get<std::string>();
            invitation.recipientEmailMasked = "c***@example.com";
            invitation.role = entry.at("role").get<WorkspaceRole>();
            invitation.status = InvitationStatus::pending;
            invitation.deliveryStatus = DeliveryStatus::queued;
            invitation.version = 1;
            invitations_.push_back(invitation);
            // client_index is the entry's zero-based place in the request, which ties each receipt
            // to its address; receipt_id is the id the invitation has in the list.
            receipts.push_back({{"client_index", index++},
                                {"receipt_id", invitation.id.description()},
                                {"state", "queued"}});
        }
        return FixtureResponse::json(
            200, {{"request_id", kRequestID}, {"receipts", receipts}, {"replayed", false}});
    }

    // Looks the member up, compares versions, and only then changes anything, so a 404 or 409
    // leaves the roster as it was. The lock is held from lookup to write, which keeps the iterator
    // valid and makes check and change one step.
    FixtureResponse change(const TenantID<MembershipScope>& id, const std::string& action,
                           const RecordedRequest& request) {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(members_.begin(), members_.end(),
                                     [&](const auto& m) { return m.membershipID == id; });
        if (it == members_.end())
            return FixtureResponse::json(404, {{"error", {{"code", "MEMBER_NOT_FOUND"}}}});
        // The caller must name the version it last saw. With a member at version 1, a request
        // expecting 1 passes and moves a suspended member to 2; repeating that same request gets a
        // 409.
        if (request.json().at("expected_version") != it->membershipVersion)
            return FixtureResponse::json(409, {{"error", {{"code", "VERSION_CONFLICT"}}}});
        // Worked on as a copy because the answer still needs the member after erase() has
        // invalidated the iterator.
        auto changed = *it;
        ++changed.membershipVersion;
        if (action == "remove") {
            // Only the answer carries the removed status; the roster itself drops the entry, so
            // later lists don't contain it.
            changed.status = WorkspaceMembershipStatus::removed;
            members_.erase(it);
        } else {
            changed.status = WorkspaceMembershipStatus::suspended;
            // A suspended member can't be suspended again, and the page reads this flag from the
            // answer.
            changed.capabilities.canSuspend = false;
            *it = changed;
        }
        return FixtureResponse::json(
            200, {{"request_id", kRequestID}, {"member", Json(changed)}, {"replayed", false}});
    }

    const std::string base_ =
        std::string("/functions/v1/invitations-admin/workspaces/") + kWorkspaceID;
    FixtureHttpServer server_;
    // Guards both vectors below. It is mutable so that the const members() can lock it.
    mutable std::mutex mutex_;
    std::vector<WorkspaceRosterMember> members_;
    std::vector<WorkspaceInvitation> invitations_;
};

// Joins the real client, stores and view models to the loopback backend. The page and the invite
// window don't know each other: they share teamAccess, through which the page's invite button
// opens the window.
struct PeopleOverLoopback : testing_workspace::WorkspaceStoreFixture {
    // Declared before the client, whose initializer needs the server's address, and so destroyed
    // after it.
    LoopbackTeamAccess backend{{member(1, "Ann"), member(2, "Bo")}};
    std::shared_ptr<TeamAccessRepository> client = std::make_shared<SupabaseTeamAccessRepository>(
        std::make_shared<HttpTeamAccessTransport>(BackendEndpoint{backend.baseUrl(), "anon-key"},
                                                  std::make_shared<CurlHttpTransport>()),
        std::make_shared<testing::FakeTokens>());
    // The same id the backend builds its paths from; with another one no request would match a
    // route.
    TenantID<WorkspaceScope> workspaceID = *TenantID<WorkspaceScope>::parse(kWorkspaceID);
    std::shared_ptr<WorkspaceStore> workspace = makeStore();
    std::shared_ptr<PeopleAccessStore> people =
        PeopleAccessStore::create({.workspaceID = workspaceID,
                                   .repository = client,
                                   .executor = executor,
                                   .clock = executor.clock(),
                                   .searchDebounce = 0ms});
    std::shared_ptr<WorkspaceTeamAccessStore> teamAccess =
        WorkspaceTeamAccessStore::over(workspace);
    std::unique_ptr<PeopleAccessViewModel> page;
    std::unique_ptr<InviteWindowViewModel> window;

    // The view models are made here rather than in member initializers, so they start over a
    // workspace that already has its repository, id and roster store.
    PeopleOverLoopback() {
        workspace->setTeamAccessRepository(client);
        workspace->setTeamAccessWorkspaceID(workspaceID);
        workspace->setPeopleAccess(people);
        page = std::make_unique<PeopleAccessViewModel>(
            PeopleAccessViewModel::Dependencies{teamAccess, executor, executor.clock()});
        window = std::make_unique<InviteWindowViewModel>(teamAccess);
    }
    // View models go before the stores they use. The backend is a member, so it is still alive
    // while joinAbandonedWorkers() waits for workers that may be in the middle of a request to it.
    ~PeopleOverLoopback() override {
        window.reset();
        page.reset();
        people.reset();
        teamAccess.reset();
        workspace.reset();
        joinAbandonedWorkers();
    }

    // Waits for the roster store and for the window's sending, since isIdle() knows nothing of the
    // latter, then runs what the last completions queued. It returns void because ASSERT_TRUE
    // needs that.
    void settle() {
        ASSERT_TRUE(executor.runUntil([&] { return isIdle(*people) && !window->sending(); }));
        executor.runUntilIdle();
    }
    // Null when no such member is drawn; rows that aren't members are skipped. The test looks the
    // row up anew for each check instead of keeping the pointer across an action.
    const PeopleMemberRow* memberNamed(const QString& name) const {
        for (const auto& row : page->pageRows())
            if (const auto* m = row.member(); m && m->name == name)
                return m;
        return nullptr;
    }
    // The row id that the page's ask methods take, or an empty string when the name isn't shown.
    // Being a copy, it can be kept while the rows change.
    QString keyOf(const QString& name) const {
        for (const auto& row : page->pageRows())
            if (const auto* m = row.member(); m && m->name == name)
                return row.id;
        return {};
    }
    QStringList invitationRecipients() const {
        QStringList out;
        for (const auto& row : page->invitationRows())
            out.push_back(row.recipient);
        return out;
    }
};

// One continuous story: each step builds on the roster and the post count left by the one before,
// so the steps can't be reordered or split without changing the numbers.
TEST_F(PeopleOverLoopback, AMemberIsInvitedSuspendedAfterConfirmationAndRemoved) {
    page->appeared();
    settle();
    ASSERT_NE(memberNamed("Ann"), nullptr);
    ASSERT_NE(memberNamed("Bo"), nullptr);
    EXPECT_TRUE(invitationRecipients().isEmpty());
    ASSERT_TRUE(page->canInvite());

    // Invite: the page's button opens the window; an address typed and Return makes a chip.
    page->invite();
    ASSERT_TRUE(window->presented());
    ASSERT_TRUE(window->ready());
    window->setDraft(QStringLiteral("cy@example.com"));
    window->commitDraft();
    ASSERT_EQ(window->chipRows().size(), 1u);
    ASSERT_TRUE(window->canSend());
    window->send();
    settle();
    auto posts = backend.posts();
    ASSERT_EQ(posts.size(), 1u);
    // The braces spell an array holding one object. The whole body is compared, so an extra field
    // would fail too. No role was picked, so "member" is what the window starts with.
    EXPECT_EQ(posts[0].json(),
              (Json{{"invitations", {{{"email", "cy@example.com"}, {"role", "member"}}}}}));
    EXPECT_TRUE(posts[0].header("Idempotency-Key").has_value());
    EXPECT_FALSE(window->presented()) << "every address was queued: the window closes";
    EXPECT_EQ(workspace->toastMessage(), std::optional<std::string>("Invitation queued"));
    EXPECT_EQ(invitationRecipients(), QStringList{QStringLiteral("cy@example.com")})
        << "the receipts reload the lists, and the server now lists the invitation";

    // Suspend asks first; cancelling sends nothing.
    const QString ann = keyOf("Ann");
    page->askSuspend(ann);
    ASSERT_TRUE(page->confirming());
    EXPECT_EQ(page->confirmationTitle(), QStringLiteral("Suspend Ann's access?"));
    page->cancelConfirmation();
    // Settling first gives a wrongly sent request time to arrive; otherwise the unchanged count of
    // 1 would prove nothing.
    settle();
    EXPECT_EQ(backend.posts().size(), 1u);
    EXPECT_EQ(memberNamed("Ann")->accessLabel, QStringLiteral("Full access"));

    page->askSuspend(ann);
    page->confirm();
    settle();
    posts = backend.posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_TRUE(posts[1].path.ends_with("/suspend"));
    // Ann is still at the version the first list gave her, so change() accepts the request.
    EXPECT_EQ(posts[1].json(), (Json{{"expected_version", 1}}));
    ASSERT_NE(memberNamed("Ann"), nullptr);
    EXPECT_EQ(memberNamed("Ann")->accessLabel, QStringLiteral("Suspended"));
    EXPECT_FALSE(memberNamed("Ann")->canSuspend) << "the server's answer replaces the row";
    EXPECT_TRUE(page->notice().isEmpty());

    // Remove, after its confirmation, takes the member off the roster here and on the server.
    page->askRemove(keyOf("Bo"));
    ASSERT_TRUE(page->confirming());
    page->confirm();
    settle();
    posts = backend.posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_TRUE(posts[2].path.ends_with("/remove"));
    EXPECT_EQ(memberNamed("Bo"), nullptr);
    // Asks the backend itself: of Ann and Bo only Ann is left, so the row wasn't merely hidden on
    // the page.
    EXPECT_EQ(backend.members().size(), 1u);

    // What the next visit reads back from the server is what the page showed.
    page->appeared();
    settle();
    EXPECT_EQ(memberNamed("Bo"), nullptr);
    EXPECT_EQ(memberNamed("Ann")->accessLabel, QStringLiteral("Suspended"));
    EXPECT_EQ(invitationRecipients(), QStringList{QStringLiteral("cy@example.com")});
    EXPECT_TRUE(page->notice().isEmpty());
}

}  // namespace
}  // namespace velnor::testing_people
