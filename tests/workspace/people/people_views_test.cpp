// The people page, the invite window and two invitation screens on screen in the light and the
// dark appearance, and the invite window driven by keyboard alone: paste three addresses, pick
// the admin role, send and confirm.

// The stores first: their headers name things `emit`, which Qt defines away.
#include "core/stores/invitation_acceptance_store.h"
#include "tests/workspace/people/people_fixture.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "tests/workspace/render_capture.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/entry/invitation_acceptance_view_model.h"
#include "workspace/viewmodels/people/invite_window_view_model.h"
#include "workspace/viewmodels/people/people_access_view_model.h"

namespace velnor::testing_people {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

// The detail column's panel, which the window stands in for.
void onPanel(bool dark, QQuickItem& item) {
    item.window()->setColor(dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f) : QColor(Qt::white));
}

struct PeopleRenders : PeopleFixture {
    PeopleRenders() {
        auto owner = member(3, "Olu Adeyemi", WorkspaceRole::owner);
        owner.capabilities = {false, false, false, true, {}};
        members.push_back(owner);
        members[1].email.reset();
        members[1].status = WorkspaceMembershipStatus::suspended;
        const auto now = executor.clock().now();
        invitations[0].inviter.displayName = "Grace";
        invitations[0].lastSentAt = now - std::chrono::hours(2);
        invitations[0].expiresAt = now + std::chrono::hours(24 * 6);
        invitations[0].resendAvailableAt = now + std::chrono::seconds(90);
        auto bounced = invitation(2, "dee@example.com");
        bounced.deliveryStatus = DeliveryStatus::bounced;
        bounced.lastSentAt = now - std::chrono::hours(30);
        invitations.push_back(bounced);
        people->setSearchText({});
        load();
    }
};

TEST_F(PeopleRenders, PageInLightAndDark) {
    PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
    for (const bool dark : {false, true}) {
        const QString name =
            dark ? QStringLiteral("people-page-dark") : QStringLiteral("people-page-light");
        save(capture(
                 dark, "qml/people/PeopleAccessView.qml",
                 {{"viewModel", QVariant::fromValue(&page)}}, {1200, 900},
                 [dark](QQuickItem& item) { onPanel(dark, item); },
                 [&](QQuickWindow& window, QQuickItem& root) {
                     executor.runUntilIdle();
                     QTest::qWait(50);
                     // The rows are the list's delegates: the header's texts are read.
                     expectReadable({"People & access", "Invite people"}, name)(window, root);
                 }),
             name);
    }
}

TEST_F(PeopleRenders, InviteWindowInLightAndDark) {
    InviteWindowViewModel window(teamAccess);
    for (const bool dark : {false, true}) {
        workspace->setOverlayPresented(WorkspaceOverlay::invite, true);
        window.setDraft(QStringLiteral("ann@example.com, bo@example.com, not-an-address "));
        const QString name =
            dark ? QStringLiteral("invite-window-dark") : QStringLiteral("invite-window-light");
        save(capture(dark, "qml/people/InviteDimLayer.qml",
                     {{"viewModel", QVariant::fromValue(&window)}}, {1200, 900}, {},
                     expectReadable({"Invite people", "Email addresses", "Assign role"}, name)),
             name);
        window.close();
    }
}

struct InvitationRenders : ::testing::Test {
    ManualMainExecutor executor;
    std::shared_ptr<testing::FakeTeamAccessRepository> repository =
        std::make_shared<testing::FakeTeamAccessRepository>();
    std::shared_ptr<InvitationAcceptanceStore> store = InvitationAcceptanceStore::create({
        .repository = repository,
        .executor = executor,
        .clock = executor.clock(),
    });
    InvitationAcceptanceViewModel model;

    ~InvitationRenders() override {
        store.reset();
        joinAbandonedWorkers();
    }
    void reach(std::optional<bool> matches) {
        repository->onPreview = [this, matches] {
            InvitationPreview p;
            p.workspaceName = "Acme Research";
            p.inviterDisplayName = "Grace Hopper";
            p.role = WorkspaceRole::member;
            p.recipientEmailMasked = "a***@example.com";
            p.inviteExpiresAt = executor.clock().now() + std::chrono::hours(48);
            p.accountMatches = matches;
            return p;
        };
        model.attach(store);
        model.setGateOpen(true);
        model.setSignedInEmail("ada@example.com");
        store->submit("invite-code-1");
        store->applyIdentity("user-1");
        ASSERT_TRUE(executor.runUntil([&] {
            return std::holds_alternative<InvitationAcceptanceStore::Review>(store->phase()) ||
                   std::holds_alternative<InvitationAcceptanceStore::AccountMismatch>(
                       store->phase());
        }));
    }
};

// The primary button and the invitation card are white in both appearances: their text stays
// dark on them in dark mode too.
TEST_F(InvitationRenders, ReviewAndMismatchInLightAndDark) {
    for (const bool mismatch : {false, true}) {
        reach(mismatch ? std::optional(false) : std::nullopt);
        for (const bool dark : {false, true}) {
            model.appearance()->setDark(dark);
            const QString name =
                QStringLiteral("invitation-%1-%2")
                    .arg(mismatch ? "mismatch" : "review", dark ? "dark" : "light");
            const QStringList texts =
                mismatch ? QStringList{"Different account", "Switch Google account"}
                         : QStringList{"You're invited", "Acme Research", "Accept invitation"};
            save(capture(dark, "qml/entry/InvitationAcceptanceView.qml",
                         {{"viewModel", QVariant::fromValue(&model)}}, {1100, 800}, {},
                         expectReadable(texts, name)),
                 name);
        }
        store->clear();
    }
}

TEST_F(PeopleRenders, TheInviteWindowWorksByKeyboardAlone) {
    RecordedBatches batches;
    repository->onCreate = [&](const std::vector<InvitationInput>& inputs) {
        batches.add(inputs);
        std::vector<InvitationReceipt> receipts;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            receipts.push_back({std::int64_t(i), "r", InvitationReceipt::State::queued});
        return receipts;
    };
    InviteWindowViewModel model(teamAccess);
    workspace->setOverlayPresented(WorkspaceOverlay::invite, true);

    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQuickWindow window;
    window.resize(1200, 900);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/people/InviteDimLayer.qml")));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{"viewModel", QVariant::fromValue(&model)}}));
    auto* root = qobject_cast<QQuickItem*>(object.get());
    ASSERT_NE(root, nullptr);
    root->setParentItem(window.contentItem());
    root->setSize(window.size());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* input = root->findChild<QQuickItem*>(QStringLiteral("invite-composer-input"));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }, 1000))
        << "the address input has the focus as the window opens";

    QGuiApplication::clipboard()->setText(
        QStringLiteral("ann@example.com, bo@example.com\ncy@example.com"));
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(model.chipRows().size(), 3u);
    EXPECT_TRUE(model.draft().isEmpty());

    // Tab to the role menu, open it, move to Admin and choose it.
    QTest::keyClick(&window, Qt::Key_Tab);
    auto* role = root->findChild<QQuickItem*>(QStringLiteral("invite-composer-role"));
    ASSERT_NE(role, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return role->hasActiveFocus(); }, 1000));
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::qWait(50);
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model.roleTitle() == QStringLiteral("Admin"); }, 1000));

    // Tab to the send button: it asks first, and Return confirms.
    auto* send = root->findChild<QQuickItem*>(QStringLiteral("invite-composer-send"));
    ASSERT_NE(send, nullptr);
    for (int i = 0; i < 4 && !send->hasActiveFocus(); ++i)
        QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(send->hasActiveFocus());
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.confirmingAdmin(); }, 1000));
    EXPECT_TRUE(batches.get().empty());
    QTest::qWait(50);
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(executor.runUntil([&] { return !batches.get().empty(); }));
    executor.runUntilIdle();
    const auto sent = batches.get();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 3u);
    EXPECT_EQ(sent[0][0].role, WorkspaceRole::admin);
    EXPECT_FALSE(teamAccess->isInvitePresented()) << "every address was queued";
}

}  // namespace
}  // namespace velnor::testing_people
