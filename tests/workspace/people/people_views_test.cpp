// The people page, the invite window and two invitation screens on screen in the light and the
// dark appearance, and the invite window driven by keyboard alone: paste three addresses, pick
// the admin role, send and confirm.

// The stores first: their headers name things `emit`, which Qt defines away.
#include "core/stores/invitation_acceptance_store.h"
#include "tests/workspace/people/people_fixture.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/build_slowdown.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/shown_view.h"
#include "tests/workspace/stepped_animations.h"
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
using testing_render::ShownView;

// A grow, fade or move is a few hundred milliseconds of frames, which a sanitizer build draws
// many times slower.
constexpr int kAnimationWaitMs = 1000 * test_timing::kSlowdown;

// The detail column's panel, which the window stands in for.
void onPanel(bool dark, QQuickItem& item) {
    item.window()->setColor(dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f) : QColor(Qt::white));
}

// Within `slack` of the colour on each channel: blending rounds by a step or two.
bool near(QRgb pixel, QColor expected, int slack = 2) {
    return std::abs(qRed(pixel) - expected.red()) <= slack &&
           std::abs(qGreen(pixel) - expected.green()) <= slack &&
           std::abs(qBlue(pixel) - expected.blue()) <= slack;
}

std::string describe(QRgb pixel) {
    return QColor(pixel).name().toStdString();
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
                     // The invite capsule is one near-black in both appearances.
                     auto* invite =
                         testing_render::itemNamed(&root, QStringLiteral("people-invite-button"));
                     ASSERT_NE(invite, nullptr);
                     const QImage picture = window.grabWindow();
                     const QPointF inside = invite->mapToScene(QPointF(10, invite->height() / 2));
                     const QRgb fill =
                         picture.pixel((inside * picture.devicePixelRatio()).toPoint());
                     EXPECT_TRUE(near(fill, QColor::fromRgbF(0.1f, 0.1f, 0.11f), 1))
                         << name.toStdString() << ": invite fill " << describe(fill);
                 }),
             name);
    }
}

// The dimming is one warm brown at 32 % and the send capsule one near-black in both
// appearances: a window of either panel colour shows the same blend and the same fill.
TEST_F(PeopleRenders, InviteWindowInLightAndDark) {
    InviteWindowViewModel window(teamAccess);
    for (const bool dark : {false, true}) {
        workspace->setOverlayPresented(WorkspaceOverlay::invite, true);
        window.setDraft(QStringLiteral("ann@example.com, bo@example.com, not-an-address "));
        const QString name =
            dark ? QStringLiteral("invite-window-dark") : QStringLiteral("invite-window-light");
        const QColor panel = dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f) : QColor(Qt::white);
        const auto blend = [&](double dim, double over) {
            return int(std::lround(255 * (dim * 0.32 + over * 0.68)));
        };
        const QColor dimmed(blend(0.24, panel.redF()), blend(0.20, panel.greenF()),
                            blend(0.17, panel.blueF()));
        const auto readable =
            expectReadable({"Invite people", "Email addresses", "Assign role"}, name);
        save(capture(
                 dark, "qml/people/InviteDimLayer.qml",
                 {{"viewModel", QVariant::fromValue(&window)}}, {1200, 900},
                 [dark](QQuickItem& item) { onPanel(dark, item); },
                 [&](QQuickWindow& shown, QQuickItem& root) {
                     readable(shown, root);
                     const QImage picture = shown.grabWindow();
                     const qreal dpr = picture.devicePixelRatio();
                     const QRgb corner = picture.pixel(3, int(picture.height() - 3));
                     EXPECT_TRUE(near(corner, dimmed))
                         << name.toStdString() << ": dimming " << describe(corner) << ", not "
                         << dimmed.name().toStdString();
                     auto* send =
                         testing_render::itemNamed(&root, QStringLiteral("invite-composer-send"));
                     ASSERT_NE(send, nullptr);
                     // Between the capsule's rounded end and its centred title.
                     const QPointF inside =
                         send->mapToScene(QPointF(send->width() * 0.12, send->height() / 2));
                     const QRgb fill = picture.pixel((inside * dpr).toPoint());
                     EXPECT_TRUE(near(fill, QColor::fromRgbF(0.19f, 0.18f, 0.19f)))
                         << name.toStdString() << ": send fill " << describe(fill);
                 }),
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
            const auto readable = expectReadable(texts, name);
            save(capture(dark, "qml/entry/InvitationAcceptanceView.qml",
                         {{"viewModel", QVariant::fromValue(&model)}}, {1100, 800}, {},
                         [&](QQuickWindow& window, QQuickItem& root) {
                             readable(window, root);
                             if (mismatch)
                                 return;
                             // The card casts its shadow below it, and has no outline of its
                             // own: just inside its edge it is as white as at its centre.
                             auto* card = testing_render::itemNamed(&root, "invitation-card");
                             ASSERT_NE(card, nullptr);
                             const QImage picture = window.grabWindow();
                             const qreal dpr = picture.devicePixelRatio();
                             const auto at = [&](qreal x, qreal y) {
                                 return picture.pixel(
                                     (card->mapToScene(QPointF(x, y)) * dpr).toPoint());
                             };
                             const qreal mid = card->width() / 2;
                             // Under the card's middle against the backdrop just beside it.
                             EXPECT_LT(qGray(at(mid, card->height() + 2)),
                                       qGray(at(-12, card->height() + 2)) - 1)
                                 << name.toStdString() << ": no shadow under the card";
                             EXPECT_EQ(qGray(at(0.25, card->height() / 2)), 255)
                                 << name.toStdString() << ": an outline on the card";
                         }),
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
    // The menu it opens is named as the control, "Invite as …".
    QQuickItem* choice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            choice = testing_render::itemNamed(window.contentItem(),
                                               QStringLiteral("invite-composer-role-choice"), true);
            return choice != nullptr;
        },
        1000));
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(choice->parentItem());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    EXPECT_EQ(menu->text(QAccessible::Name), QStringLiteral("Invite as ") + model.roleTitle());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(role)->text(QAccessible::Name),
              QStringLiteral("Invite as ") + model.roleTitle());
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

// The empty roster's line follows the store's filter: a role chosen in the drawn menu, with no
// query, is a search that matched no one; all roles and no query is a roster with no one in it.
TEST_F(PeopleRenders, TheEmptyRosterSaysWhetherASearchOrTheRosterIsEmpty) {
    members.clear();
    load();
    PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
    ShownView shown("qml/people/PeopleAccessView.qml", {{"viewModel", QVariant::fromValue(&page)}});
    ASSERT_NE(shown.root, nullptr);
    const auto emptyLine = [&] {
        executor.runUntilIdle();
        QCoreApplication::processEvents();
        auto* row = shown.find("people-members-empty");
        return row ? row->property("sectionText").toString() : QString();
    };
    const auto choose = [&](const char* entry, int index) {
        auto* filter = shown.find("people-role-filter");
        ASSERT_NE(filter, nullptr);
        shown.click(filter);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find(entry) != nullptr; }, 1000)) << entry;
        const auto entries = shown.findAll(entry);
        ASSERT_GT(entries.size(), std::size_t(index));
        shown.click(entries[index]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find(entry) == nullptr; }, 1000));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyLine() == "No members to show."; }, 1000))
        << emptyLine().toStdString();

    choose("people-role-filter-entry", 1);  // "Admins"
    EXPECT_EQ(people->roleFilter(), WorkspaceRole::admin);
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyLine() == "No one matches that search."; }, 1000))
        << emptyLine().toStdString();

    choose("people-role-filter-all", 0);
    EXPECT_FALSE(people->roleFilter().has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyLine() == "No members to show."; }, 1000))
        << emptyLine().toStdString();

    auto* search = shown.find("people-search-field");
    ASSERT_NE(search, nullptr);
    shown.click(search);
    shown.type("zed");
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyLine() == "No one matches that search."; }, 1000))
        << emptyLine().toStdString();
}

// The page as a person uses it: the rows the store holds are the rows drawn; the search field's
// clear button and Escape empty it and keep the caret; Resend asks first and then sends; a
// failed Revoke shows its sentence in the banner until dismissed; the invite button opens the
// window only for a member who may invite.
TEST_F(PeopleRenders, ThePageWorksByPointerAndKeys) {
    repository->onInvitationAction = [this](const TenantID<InvitationScope>& id) {
        for (const auto& i : invitations)
            if (i.id == id)
                return InvitationMutationResult{"req", i, false};
        throw InviteError(InviteError::Code::unknown);
    };
    PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
    ShownView shown("qml/people/PeopleAccessView.qml", {{"viewModel", QVariant::fromValue(&page)}});
    ASSERT_NE(shown.root, nullptr);
    const auto pump = [&] {
        executor.runUntilIdle();
        QCoreApplication::processEvents();
    };
    const auto invitationRow = [&](int n) -> QQuickItem* {
        const QString key =
            QStringLiteral("invitation:") + QString::fromStdString(uuidText(5000 + n));
        for (QQuickItem* row : shown.findAll("people-invitation-row"))
            if (row->property("rowKey").toString() == key)
                return row;
        return nullptr;
    };
    pump();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shown.findAll("people-member-row").size() == 3; }, 1000));
    EXPECT_EQ(shown.findAll("people-invitation-row").size(), 2u);

    auto* search = shown.find("people-search-field");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(shown.find("people-search-clear"), nullptr);
    shown.click(search);
    shown.type("a");
    EXPECT_EQ(people->searchText(), "a");
    auto* clear = shown.find("people-search-clear");
    ASSERT_NE(clear, nullptr);
    // The 12-point glyph stands 15 in from the capsule's end and 9 after the text.
    auto* glyph = testing_render::itemNamed(clear, QStringLiteral("icon-glyph"));
    ASSERT_NE(glyph, nullptr);
    const QRectF mark = testing_render::boxIn(shown.root, glyph);
    EXPECT_EQ(mark.width(), 12);
    EXPECT_NEAR(testing_render::boxIn(shown.root, search->parentItem()).right() - mark.right(), 15,
                0.5);
    EXPECT_NEAR(mark.left() - testing_render::boxIn(shown.root, search).right(), 9, 0.5);
    testing_render::save(shown.window.grabWindow(), QStringLiteral("people-search-clear"));
    shown.click(clear);
    EXPECT_EQ(people->searchText(), "");
    EXPECT_EQ(shown.find("people-search-clear"), nullptr);
    EXPECT_TRUE(search->hasActiveFocus());
    shown.type("bo");
    QTest::keyClick(&shown.window, Qt::Key_Escape);
    EXPECT_EQ(people->searchText(), "");
    EXPECT_TRUE(search->hasActiveFocus());
    pump();

    // The first invitation waits out its cooldown; the bounced one may be resent.
    ASSERT_TRUE(invitationRow(1) && invitationRow(2));
    EXPECT_FALSE(testing_render::itemNamed(invitationRow(1), "invitation-resend")->isEnabled());
    shown.click(testing_render::itemNamed(invitationRow(2), "invitation-resend"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find("people-confirmation-confirm"); }, 1000));
    EXPECT_EQ(repository->count("resend"), 0u) << "nothing is sent before the confirmation";
    shown.click(shown.find("people-confirmation-confirm"));
    ASSERT_TRUE(executor.runUntil([&] { return repository->count("resend") == 1; }));
    settle();

    repository->onInvitationAction =
        [](const TenantID<InvitationScope>&) -> InvitationMutationResult {
        throw InviteError(InviteError::Code::offline);
    };
    pump();
    ASSERT_NE(invitationRow(2), nullptr);
    shown.click(testing_render::itemNamed(invitationRow(2), "invitation-revoke"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find("people-confirmation-confirm"); }, 1000));
    shown.click(shown.find("people-confirmation-confirm"));
    ASSERT_TRUE(executor.runUntil([&] { return repository->count("revoke") == 1; }));
    settle();
    pump();
    auto* notice = shown.find("people-notice");
    ASSERT_NE(notice, nullptr);
    const QString sentence =
        QString::fromStdString(InviteError(InviteError::Code::offline).neutralMessage());
    bool said = false;
    for (QQuickItem* item : testing_render::itemTree(notice))
        said = said || item->property("text").toString() == sentence;
    EXPECT_TRUE(said) << "the banner shows the store's sentence";
    EXPECT_TRUE(QTest::qWaitFor([&] { return invitationRow(2) != nullptr; }, 1000))
        << "a failed revoke brings the row back";
    auto* dismiss = shown.find("people-notice-dismiss");
    ASSERT_NE(dismiss, nullptr);
    {
        // The plain-styled 10-point mark, inside the banner's 14-point side padding.
        auto* cross = testing_render::itemNamed(dismiss, QStringLiteral("icon-glyph"));
        ASSERT_NE(cross, nullptr);
        const QRectF drawn = testing_render::boxIn(shown.root, cross);
        EXPECT_EQ(drawn.size(), QSizeF(10, 10));
        EXPECT_EQ(testing_render::boxIn(shown.root, dismiss), drawn);
        EXPECT_NEAR(testing_render::boxIn(shown.root, notice).right() - drawn.right(), 14, 0.5);
        testing_render::save(shown.window.grabWindow(), QStringLiteral("people-notice-dismiss"));

        // On a narrow page the message wraps, and its lines end 20 before the mark: the row's 10
        // on each side of the flexible gap, which may close to nothing.
        shown.root->setWidth(320);
        QCoreApplication::processEvents();
        auto* message = testing_render::itemNamed(notice, QStringLiteral("people-notice-text"));
        ASSERT_NE(message, nullptr);
        EXPECT_GT(message->property("lineCount").toInt(), 1) << "the message wraps";
        const QRectF lines = testing_render::boxIn(shown.root, message);
        const QRectF markBox = testing_render::boxIn(shown.root, cross);
        EXPECT_NEAR(markBox.left() - lines.right(), 20, 0.5);
        EXPECT_LE(message->property("contentWidth").toReal(), lines.width() + 0.5);
        EXPECT_NEAR(testing_render::boxIn(shown.root, notice).right() - markBox.right(), 14, 0.5);
        testing_render::save(shown.window.grabWindow(), QStringLiteral("people-notice-wrapped"));
        shown.root->setWidth(shown.window.width());
        QCoreApplication::processEvents();
    }
    shown.click(dismiss);
    pump();
    EXPECT_EQ(shown.find("people-notice"), nullptr);
    EXPECT_FALSE(people->actionError().has_value());

    auto* invite = shown.find("people-invite-button");
    ASSERT_NE(invite, nullptr);
    shown.click(search);
    ASSERT_TRUE(search->hasActiveFocus());
    const auto listsBefore = repository->count("listMembers");
    shown.click(invite);
    EXPECT_TRUE(teamAccess->isInvitePresented());
    EXPECT_TRUE(search->hasActiveFocus()) << "the click moves no focus";
    EXPECT_EQ(repository->count("listMembers"), listsBefore) << "and reloads nothing";
    workspace->setOverlayPresented(WorkspaceOverlay::invite, false);
    capabilities.canInvite = false;
    load();
    pump();
    EXPECT_FALSE(invite->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(invite->opacity() - 0.45) < 0.001; },
                                kAnimationWaitMs))
        << invite->opacity();
    shown.click(invite);
    EXPECT_FALSE(teamAccess->isInvitePresented());
}

// The page's title is plain text, told as no heading. The notice of a failed action is one
// element heard by its message, no alert; its dismiss mark is a plain button: held down it keeps
// its size and opacity, and let go it takes the notice away.
TEST_F(PeopleRenders, TheTitleIsPlainAndTheNoticeIsOneElementWithAPlainMark) {
    repository->onInvitationAction =
        [](const TenantID<InvitationScope>&) -> InvitationMutationResult {
        throw InviteError(InviteError::Code::offline);
    };
    people->revoke(people->pendingInvitations().back());
    settle();
    ASSERT_TRUE(people->actionError().has_value());
    const QString sentence = QString::fromStdString(people->actionError()->neutralMessage());
    testing_workspace::ScreenReaderOn reader;
    // Made before the window, so that OpenGL's render loop keeps to it too.
    testing_render::SteppedAnimations animations;
    PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
    ShownView shown("qml/people/PeopleAccessView.qml", {{"viewModel", QVariant::fromValue(&page)}});
    ASSERT_NE(shown.root, nullptr);
    auto* notice = shown.find("people-notice");
    auto* dismiss = shown.find("people-notice-dismiss");
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(dismiss, nullptr);
    QCoreApplication::processEvents();

    std::vector<QAccessible::Role> titleRoles;
    std::vector<QAccessible::Role> sentenceRoles;
    bool alert = false;
    testing_workspace::eachAccessible(
        QAccessible::queryAccessibleInterface(&shown.window), [&](QAccessibleInterface& node) {
            const QString name = node.text(QAccessible::Name);
            if (name == QStringLiteral("People & access"))
                titleRoles.push_back(node.role());
            if (name == sentence)
                sentenceRoles.push_back(node.role());
            alert = alert || node.role() == QAccessible::AlertMessage;
        });
    EXPECT_EQ(std::ranges::count(titleRoles, QAccessible::Heading), 0);
    EXPECT_EQ(sentenceRoles, std::vector{QAccessible::StaticText}) << "heard once, by the banner";
    EXPECT_FALSE(alert);
    QAccessibleInterface* banner = QAccessible::queryAccessibleInterface(notice);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->role(), QAccessible::StaticText);
    EXPECT_EQ(banner->text(QAccessible::Name), sentence);
    QAccessibleInterface* mark = QAccessible::queryAccessibleInterface(dismiss);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->role(), QAccessible::Button);
    EXPECT_EQ(mark->text(QAccessible::Name), QStringLiteral("Dismiss message"));

    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(shown.window, *dismiss, animations.driver));
    executor.runUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(people->actionError().has_value());
    EXPECT_EQ(shown.find("people-notice"), nullptr);
}

// Resend, Revoke and the two "Load more" strips are plain buttons: held down, each keeps its size
// and opacity; let go, Resend and Revoke ask for their confirmation and "Load more" loads the
// next page.
TEST_F(PeopleRenders, TheInvitationButtonsAndLoadMoreKeepTheirLookWhileHeld) {
    repository->onListMembers = [this](const std::optional<std::string>& cursor, const auto&) {
        if (!cursor)
            return MemberPage{members, "next", capabilities, std::nullopt};
        return MemberPage{{member(8, "Cy")}, std::nullopt, capabilities, std::nullopt};
    };
    repository->onListInvitations = [this](const std::optional<std::string>& cursor,
                                           const auto&) {
        if (!cursor)
            return InvitationPage{invitations, "next", capabilities, std::nullopt};
        return InvitationPage{{invitation(9, "eve@example.com")}, std::nullopt, capabilities,
                              std::nullopt};
    };
    load();
    testing_render::SteppedAnimations animations;
    PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
    ShownView shown("qml/people/PeopleAccessView.qml", {{"viewModel", QVariant::fromValue(&page)}});
    ASSERT_NE(shown.root, nullptr);
    settle();
    QCoreApplication::processEvents();
    QQuickItem* bounced = nullptr;
    const QString key = QStringLiteral("invitation:") + QString::fromStdString(uuidText(5002));
    for (QQuickItem* row : shown.findAll("people-invitation-row"))
        if (row->property("rowKey").toString() == key)
            bounced = row;
    ASSERT_NE(bounced, nullptr);
    for (const char* name : {"invitation-resend", "invitation-revoke"}) {
        auto* button = testing_render::itemNamed(bounced, QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(shown.window, *button, animations.driver))
            << name;
        QQuickItem* cancel = nullptr;
        ASSERT_TRUE(animations.driver.advanceUntil(
            [&] { return (cancel = shown.find("people-confirmation-cancel")) != nullptr; }))
            << name << " asks first";
        animations.driver.advanceBy(500);
        shown.click(cancel);
        ASSERT_TRUE(animations.driver.advanceUntil(
            [&] { return shown.find("people-confirmation-cancel") == nullptr; }));
    }
    EXPECT_EQ(repository->count("resend") + repository->count("revoke"), 0u);

    for (const auto& [name, operation] :
         {std::pair{"people-load-more-invitations-button", "listInvitations"},
          std::pair{"people-load-more-members-button", "listMembers"}}) {
        auto* more = shown.find(name);
        ASSERT_NE(more, nullptr) << name;
        const auto before = repository->count(operation);
        EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(shown.window, *more, animations.driver))
            << name;
        EXPECT_TRUE(
            executor.runUntil([&] { return repository->count(operation) == before + 1; }))
            << name;
        settle();
        QCoreApplication::processEvents();
    }
}

// Each section is one container: its header over one shadowed card that holds its rows, the
// card ending with its last row; a divider between rows, none after the last; the invitations
// 26 points below the roster's card.
TEST_F(PeopleRenders, EachSectionIsAHeaderOverOneCardOfItsRows) {
    PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
    ShownView shown("qml/people/PeopleAccessView.qml", {{"viewModel", QVariant::fromValue(&page)}});
    ASSERT_NE(shown.root, nullptr);
    settle();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shown.findAll("people-member-row").size() == 3; }, 1000));
    QCoreApplication::processEvents();
    const auto holds = [](QQuickItem* outer, QQuickItem* inner) {
        for (QQuickItem* item : testing_render::itemTree(outer))
            if (item == inner)
                return true;
        return false;
    };
    struct Section {
        const char* section;
        const char* card;
        const char* row;
        const char* divider;
        std::size_t rows;
        bool rowsNamed;  // a member row is read by its label, an invitation row only by its parts
    };
    for (const Section& s :
         {Section{"people-members-section", "people-members-card", "people-member-row",
                  "people-member-divider", 3, true},
          Section{"people-invitations-section", "people-invitations-card",
                  "people-invitation-row", "people-invitation-divider", 2, false}}) {
        SCOPED_TRACE(s.section);
        auto* section = shown.find(s.section);
        auto* card = shown.find(s.card);
        ASSERT_TRUE(section && card);
        EXPECT_TRUE(holds(section, card));
        EXPECT_EQ(card->property("radius").toReal(), 16);
        EXPECT_EQ(card->property("fillOpacity").toReal(), 0.82);
        EXPECT_EQ(card->property("shadowOpacity").toReal(), 0.025);
        const auto rows = shown.findAll(s.row);
        ASSERT_EQ(rows.size(), s.rows);
        for (QQuickItem* row : rows)
            EXPECT_TRUE(holds(card, row));
        EXPECT_EQ(shown.findAll(s.divider).size(), s.rows - 1);
        // The section and its rows are containers; the section has no label of its own.
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(section);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->role(), QAccessible::Grouping);
        EXPECT_EQ(group->text(QAccessible::Name).toStdString(), "");
        for (QQuickItem* row : rows) {
            QAccessibleInterface* container = QAccessible::queryAccessibleInterface(row);
            ASSERT_NE(container, nullptr);
            EXPECT_EQ(container->role(), QAccessible::Row);
            EXPECT_GT(container->childCount(), 1) << "its parts stay reachable";
            EXPECT_EQ(container->text(QAccessible::Name).isEmpty(), !s.rowsNamed);
        }
        const QRectF cardBox = testing_render::boxIn(shown.root, card);
        const QRectF lastBox = testing_render::boxIn(shown.root, rows.back());
        EXPECT_NEAR(lastBox.bottom(), cardBox.bottom(), 0.5) << "the card ends with its last row";
        EXPECT_NEAR(testing_render::boxIn(shown.root, section).bottom(), cardBox.bottom(), 0.5);
    }
    const QRectF roster =
        testing_render::boxIn(shown.root, shown.find("people-members-section"));
    const QRectF pending =
        testing_render::boxIn(shown.root, shown.find("people-invitations-section"));
    EXPECT_NEAR(pending.top() - roster.bottom(), 26, 0.5);
}

// The invite button's tooltip says why under the pointer, also while the button is disabled.
TEST_F(PeopleRenders, TheInviteButtonsTooltipSaysWhyEvenDisabled) {
    for (const bool may : {true, false}) {
        capabilities.canInvite = may;
        load();
        PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
        ShownView shown("qml/people/PeopleAccessView.qml",
                        {{"viewModel", QVariant::fromValue(&page)}});
        ASSERT_NE(shown.root, nullptr);
        settle();
        QCoreApplication::processEvents();
        auto* invite = shown.find("people-invite-button");
        ASSERT_NE(invite, nullptr);
        ASSERT_EQ(invite->isEnabled(), may);
        QTest::mouseMove(&shown.window, QPoint(4, shown.window.height() - 4));
        QTest::mouseMove(
            &shown.window,
            invite->mapToScene(QPointF(invite->width() / 2, invite->height() / 2)).toPoint());
        QQuickItem* tip = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QQuickItem* item : testing_render::itemTree(shown.window.contentItem()))
                if (item->inherits("QQuickToolTip") || item->inherits("QQuickPopupItem"))
                    if (item->isVisible())
                        tip = item;
            return tip != nullptr;
        }, 2000)) << (may ? "enabled" : "disabled");
        const QString expected = may ? QStringLiteral("Invite teammates by email")
                                     : QStringLiteral("Only workspace owners and admins can invite people");
        bool said = false;
        if (tip)
            for (QQuickItem* item : testing_render::itemTree(tip))
                said = said || item->property("text").toString() == expected;
        EXPECT_TRUE(said) << expected.toStdString();
    }
}

// Under the pointer, `item` asks for no help text of its own; `bare`, it draws no wash under
// itself either.
::testing::AssertionResult hoveredPlainly(testing_render::ShownView& shown, QQuickItem* item,
                                          bool bare = false) {
    if (!item)
        return ::testing::AssertionFailure() << "not shown";
    QTest::mouseMove(&shown.window, QPoint(2, shown.window.height() - 2));
    QTest::mouseMove(&shown.window,
                     item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    if (!QTest::qWaitFor([&] { return item->property("hovered").toBool(); }, 1000))
        return ::testing::AssertionFailure() << "the pointer did not reach it";
    const QString name = item->property("text").toString();
    if (QQmlExpression(qmlContext(item), item, QStringLiteral("ToolTip.visible")).evaluate().toBool())
        return ::testing::AssertionFailure()
               << name.toStdString() << " shows the help text "
               << QQmlExpression(qmlContext(item), item, QStringLiteral("ToolTip.text"))
                      .evaluate()
                      .toString()
                      .toStdString();
    if (auto* fill = item->property("background").value<QQuickItem*>(); bare && fill)
        if (fill->property("color").value<QColor>().alpha() != 0)
            return ::testing::AssertionFailure() << name.toStdString() << " is washed";
    return ::testing::AssertionSuccess();
}

// The roster's and the invite window's menus are plain: their entries, and the roster's "…",
// show no help text under the pointer (the title is already there to read), and "…" has no
// wash of its own.
TEST_F(PeopleRenders, TheMenusEntriesAndTheActionsMarkShowNoHelpText) {
    PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
    ShownView shown("qml/people/PeopleAccessView.qml", {{"viewModel", QVariant::fromValue(&page)}});
    ASSERT_NE(shown.root, nullptr);
    executor.runUntilIdle();
    QCoreApplication::processEvents();
    const auto everyEntry = [&](const char* opener, std::initializer_list<const char*> entries) {
        SCOPED_TRACE(opener);
        QQuickItem* control = shown.find(opener);
        ASSERT_NE(control, nullptr);
        shown.click(control);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find(*entries.begin()) != nullptr; }, 1000));
        QCoreApplication::processEvents();
        for (const char* entry : entries)
            for (QQuickItem* row : shown.findAll(entry))
                EXPECT_TRUE(hoveredPlainly(shown, row)) << entry;
        QTest::keyClick(&shown.window, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find(*entries.begin()) == nullptr; }, 1000));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find("people-member-menu") != nullptr; }, 1000));
    EXPECT_TRUE(hoveredPlainly(shown, shown.find("people-member-menu"), true));
    everyEntry("people-member-menu", {"people-member-suspend", "people-member-remove"});
    everyEntry("people-role-picker", {"people-role-choice"});
    everyEntry("people-role-filter", {"people-role-filter-all", "people-role-filter-entry"});

    InviteWindowViewModel model(teamAccess);
    workspace->setOverlayPresented(WorkspaceOverlay::invite, true);
    ShownView window("qml/people/InviteDimLayer.qml", {{"viewModel", QVariant::fromValue(&model)}});
    auto* role = window.find("invite-composer-role");
    ASSERT_NE(role, nullptr);
    window.click(role);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.find("invite-composer-role-choice") != nullptr; }, 1000));
    QCoreApplication::processEvents();
    for (QQuickItem* row : window.findAll("invite-composer-role-choice"))
        EXPECT_TRUE(hoveredPlainly(window, row));
    model.close();
}

// A list typed key by key, the way people write one ("a, b c "), is one chip per address: the
// space left after a comma does not make a chip of the next letter.
TEST_F(PeopleRenders, AListTypedByKeysIsOneChipPerAddress) {
    InviteWindowViewModel model(teamAccess);
    workspace->setOverlayPresented(WorkspaceOverlay::invite, true);
    ShownView shown("qml/people/InviteDimLayer.qml", {{"viewModel", QVariant::fromValue(&model)}});
    ASSERT_NE(shown.root, nullptr);
    auto* input = shown.find("invite-composer-input");
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }, 1000));
    const auto chips = [&] {
        QStringList texts;
        for (const auto& chip : model.chipRows())
            texts.push_back(chip.text);
        return texts;
    };
    shown.type("ann@example.com,bo@example.com nope ");
    EXPECT_EQ(chips(), (QStringList{"ann@example.com", "bo@example.com", "nope"}));
    EXPECT_EQ(shown.findAll("invite-composer-chip").size(), 3u);
    EXPECT_TRUE(model.draft().isEmpty());
    // A space alone stays in the input; the next key makes the trimmed text a chip at once.
    shown.type(" ");
    EXPECT_EQ(model.draft(), QStringLiteral(" "));
    EXPECT_EQ(input->property("text").toString(), QStringLiteral(" "));
    shown.type("x");
    EXPECT_EQ(chips().size(), 4);
    EXPECT_EQ(chips().back(), QStringLiteral("x"));
    EXPECT_TRUE(model.draft().isEmpty());
    EXPECT_EQ(shown.findAll("invite-composer-chip").size(), 4u);
    model.close();
}

// A row's two menus as clicked: the role menu offers the assignable roles with a check on the
// current one and sends the one chosen, while the current one only closes the menu; the actions
// menu's Suspend and Remove ask first (Remove then takes the row away). The owner, whom nobody
// here may change, has neither menu.
TEST_F(PeopleRenders, ARowsRoleAndActionMenusAsClicked) {
    repository->onMemberAction = [this](const TenantID<MembershipScope>& id) {
        for (auto m : members)
            if (m.membershipID == id) {
                m.role = WorkspaceRole::admin;
                m.membershipVersion += 1;
                return MemberMutationResult{"req", m, false};
            }
        throw InviteError(InviteError::Code::unknown);
    };
    PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
    ShownView shown("qml/people/PeopleAccessView.qml", {{"viewModel", QVariant::fromValue(&page)}});
    ASSERT_NE(shown.root, nullptr);
    executor.runUntilIdle();
    const auto memberRow = [&](int n) -> QQuickItem* {
        const QString key = QStringLiteral("member:") + QString::fromStdString(uuidText(n));
        for (QQuickItem* row : shown.findAll("people-member-row"))
            if (row->property("rowKey").toString() == key)
                return row;
        return nullptr;
    };
    const auto inRow = [&](int n, const char* name) -> QQuickItem* {
        QQuickItem* row = memberRow(n);
        return row ? testing_render::itemNamed(row, QString::fromLatin1(name), true) : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return memberRow(1) && memberRow(3); }, 1000));
    const qreal annY = memberRow(1)->y();
    EXPECT_EQ(inRow(3, "people-role-picker"), nullptr);
    EXPECT_EQ(inRow(3, "people-member-menu"), nullptr);

    // The menu's three rows once laid out: a freshly made row sits on its first sibling until
    // the column places it, and a click there lands on whichever row is on top.
    const auto roleMenuRows = [&] {
        const auto all = shown.findAll("people-role-choice");
        return all.size() == 3 && all[0]->y() < all[1]->y() && all[1]->y() < all[2]->y()
                   ? all
                   : std::vector<QQuickItem*>{};
    };
    ASSERT_NE(inRow(1, "people-role-picker"), nullptr);
    shown.click(inRow(1, "people-role-picker"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !roleMenuRows().empty(); }, 1000));
    auto choices = roleMenuRows();
    QStringList titles, checked;
    for (QQuickItem* choice : choices) {
        titles.push_back(choice->property("text").toString());
        if (choice->property("symbol").toString() == QLatin1String("checkmark"))
            checked.push_back(choice->property("text").toString());
    }
    EXPECT_EQ(titles, (QStringList{"Admin", "Member", "Guest"}));
    EXPECT_EQ(checked, QStringList{"Member"});
    // The menu is named as the control that opens it.
    const auto openedMenuName = [](QQuickItem* row) {
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(row->parentItem());
        EXPECT_NE(menu, nullptr);
        EXPECT_EQ(menu ? menu->role() : QAccessible::NoRole, QAccessible::PopupMenu);
        return menu ? menu->text(QAccessible::Name) : QStringLiteral("?");
    };
    const QString picker = QAccessible::queryAccessibleInterface(inRow(1, "people-role-picker"))
                               ->text(QAccessible::Name);
    EXPECT_TRUE(picker.startsWith(QStringLiteral("Role for "))) << picker.toStdString();
    EXPECT_EQ(openedMenuName(choices[0]), picker);
    shown.click(choices[0]);
    ASSERT_TRUE(executor.runUntil([&] { return repository->count("role") == 1; }));
    settle();

    // The role the member already has only closes the menu: nothing is sent.
    QCoreApplication::processEvents();
    shown.click(inRow(1, "people-role-picker"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto all = roleMenuRows();
            return !all.empty() &&
                   all[0]->property("symbol").toString() == QLatin1String("checkmark");
        },
        1000));
    shown.click(roleMenuRows()[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.findAll("people-role-choice").empty(); }, 1000));
    settle();
    EXPECT_EQ(repository->count("role"), 1u);

    // Suspend access asks first, under a visible title; Cancel sends nothing, Suspend does.
    const auto askSuspend = [&] {
        QCoreApplication::processEvents();
        ASSERT_NE(inRow(1, "people-member-menu"), nullptr);
        shown.click(inRow(1, "people-member-menu"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find("people-member-suspend"); }, 1000));
        shown.click(shown.find("people-member-suspend"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return shown.find("people-confirmation-confirm"); }, 1000));
    };
    QCoreApplication::processEvents();
    shown.click(inRow(1, "people-member-menu"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find("people-member-suspend"); }, 1000));
    const QString actions = QAccessible::queryAccessibleInterface(inRow(1, "people-member-menu"))
                                ->text(QAccessible::Name);
    EXPECT_TRUE(actions.startsWith(QStringLiteral("More actions for "))) << actions.toStdString();
    EXPECT_EQ(openedMenuName(shown.find("people-member-suspend")), actions);
    QTest::keyClick(&shown.window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.find("people-member-suspend"); }, 1000));
    settle();
    askSuspend();
    auto* title = shown.find("people-confirmation-title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Suspend Ann's access?"));
    EXPECT_EQ(shown.find("people-confirmation-confirm")->property("text").toString(),
              QStringLiteral("Suspend"));
    save(shown.window.grabWindow(), "people-suspend-confirmation");
    shown.click(shown.find("people-confirmation-cancel"));
    settle();
    EXPECT_FALSE(page.confirming());
    EXPECT_EQ(repository->count("suspend"), 0u);
    askSuspend();
    shown.click(shown.find("people-confirmation-confirm"));
    ASSERT_TRUE(executor.runUntil([&] { return repository->count("suspend") == 1; }));
    settle();

    QCoreApplication::processEvents();
    ASSERT_NE(inRow(1, "people-member-menu"), nullptr);
    shown.click(inRow(1, "people-member-menu"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find("people-member-remove"); }, 1000));
    shown.click(shown.find("people-member-remove"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find("people-confirmation-confirm"); }, 1000));
    EXPECT_EQ(repository->count("remove"), 0u);
    shown.click(shown.find("people-confirmation-confirm"));
    ASSERT_TRUE(executor.runUntil([&] { return repository->count("remove") == 1; }));
    settle();
    // The next row takes its place (a list keeps a removed row's item, undrawn, for reuse).
    EXPECT_TRUE(QTest::qWaitFor([&] { return memberRow(2) && memberRow(2)->y() == annY; },
                                kAnimationWaitMs));
    EXPECT_NE(memberRow(3), nullptr);
}

// A Resend on cooldown turns on in the drawn row when its time comes, and its cooldown line goes,
// with nothing reloaded and nothing else redrawing the row.
TEST_F(PeopleRenders, AResendOnCooldownTurnsOnInTheDrawnRowWhenItsTimeComes) {
    PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
    ShownView shown("qml/people/PeopleAccessView.qml", {{"viewModel", QVariant::fromValue(&page)}});
    ASSERT_NE(shown.root, nullptr);
    settle();
    const QString key = QStringLiteral("invitation:") + QString::fromStdString(uuidText(5001));
    const auto resend = [&]() -> QQuickItem* {
        for (QQuickItem* row : shown.findAll("people-invitation-row"))
            if (row->property("rowKey").toString() == key)
                return testing_render::itemNamed(row, QStringLiteral("invitation-resend"));
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return resend() != nullptr; }, 1000));
    EXPECT_FALSE(resend()->isEnabled());
    EXPECT_NE(shown.find("people-invitation-cooldown"), nullptr);
    const auto lists = repository->count("listInvitations");

    executor.advance(std::chrono::seconds(90));
    EXPECT_TRUE(QTest::qWaitFor([&] { return resend() && resend()->isEnabled(); }, 1000));
    EXPECT_EQ(shown.find("people-invitation-cooldown"), nullptr);
    EXPECT_EQ(repository->count("listInvitations"), lists);
}

// "Load more people" is a button across the card: a click near the card's leading edge, far
// from its centred title, loads the next page.
TEST_F(PeopleRenders, LoadMoreTakesAClickAnywhereAcrossTheCard) {
    repository->onListMembers = [this](const std::optional<std::string>& cursor, const auto&) {
        if (!cursor)
            return MemberPage{members, "next", capabilities, std::nullopt};
        return MemberPage{{member(8, "Cy")}, std::nullopt, capabilities, std::nullopt};
    };
    load();
    PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
    ShownView shown("qml/people/PeopleAccessView.qml", {{"viewModel", QVariant::fromValue(&page)}});
    ASSERT_NE(shown.root, nullptr);
    settle();
    QQuickItem* more = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (more = shown.find("people-load-more-members")) != nullptr; }, 1000));
    QCoreApplication::processEvents();
    const auto before = repository->count("listMembers");
    QTest::mouseClick(&shown.window, Qt::LeftButton, {},
                      more->mapToScene(QPointF(24, more->height() / 2)).toPoint());
    EXPECT_TRUE(executor.runUntil([&] { return repository->count("listMembers") == before + 1; }));
}

// The invite capsule, and the invite window's close and send buttons, keep their size under the
// pointer; a press still shrinks them (and one let go outside does nothing).
TEST_F(PeopleRenders, TheButtonsKeepTheirSizeUnderThePointer) {
    const auto staysOnHoverShrinksOnPress = [](testing_render::ShownView& shown,
                                               QQuickItem* button) {
        if (!button)
            return false;
        const QPoint centre =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mouseMove(&shown.window, centre);
        // Longer than the kit's hover or press animation would take to show.
        const bool grew = QTest::qWaitFor([&] { return button->scale() != 1; }, 250);
        QTest::mousePress(&shown.window, Qt::LeftButton, {}, centre);
        const bool shrank = QTest::qWaitFor(
            [&] { return std::abs(button->scale() - 0.96) < 0.001; }, kAnimationWaitMs);
        QTest::mouseMove(&shown.window, QPoint(2, 2));
        QTest::mouseRelease(&shown.window, Qt::LeftButton, {}, QPoint(2, 2));
        return !grew && shrank &&
               QTest::qWaitFor([&] { return button->scale() == 1; }, kAnimationWaitMs);
    };
    PeopleAccessViewModel page({teamAccess, executor, executor.clock()});
    ShownView people("qml/people/PeopleAccessView.qml",
                     {{"viewModel", QVariant::fromValue(&page)}});
    EXPECT_TRUE(staysOnHoverShrinksOnPress(people, people.find("people-invite-button")));

    InviteWindowViewModel model(teamAccess);
    workspace->setOverlayPresented(WorkspaceOverlay::invite, true);
    ShownView window("qml/people/InviteDimLayer.qml", {{"viewModel", QVariant::fromValue(&model)}});
    model.setDraft(QStringLiteral("ann@example.com "));
    ASSERT_TRUE(model.canSend());
    EXPECT_TRUE(staysOnHoverShrinksOnPress(window, window.find("invite-composer-send")));
    EXPECT_TRUE(staysOnHoverShrinksOnPress(window, window.find("invite-composer-close")));
    model.close();
}

// The invite window's marks are drawn at their point sizes: the close × at 12 centred in its
// 26 × 26 frame, which takes the click over its whole square; a chip's remove × at 8, the plain
// button being the glyph alone, so the chip is its text, 7, the 8 and 12 on either side. Held
// down, the plain remove mark keeps its look; let go, it removes its chip.
TEST_F(PeopleRenders, TheInviteWindowsMarksDrawAtTheirPointSizes) {
    testing_render::SteppedAnimations animations;
    InviteWindowViewModel model(teamAccess);
    workspace->setOverlayPresented(WorkspaceOverlay::invite, true);
    ShownView window("qml/people/InviteDimLayer.qml", {{"viewModel", QVariant::fromValue(&model)}});
    model.setDraft(QStringLiteral("ann@example.com "));
    QCoreApplication::processEvents();

    auto* close = window.find("invite-composer-close");
    ASSERT_NE(close, nullptr);
    auto* cross = testing_render::itemNamed(close, QStringLiteral("icon-glyph"));
    ASSERT_NE(cross, nullptr);
    const QRectF frame = testing_render::boxIn(window.root, close);
    const QRectF drawn = testing_render::boxIn(window.root, cross);
    EXPECT_EQ(frame.size(), QSizeF(26, 26));
    EXPECT_EQ(drawn.size(), QSizeF(12, 12));
    EXPECT_EQ(drawn.center(), frame.center());

    auto* chip = window.find("invite-composer-chip");
    auto* remove = window.find("invite-composer-chip-remove");
    ASSERT_TRUE(chip && remove);
    auto* chipCross = testing_render::itemNamed(remove, QStringLiteral("icon-glyph"));
    ASSERT_NE(chipCross, nullptr);
    const QRectF chipBox = testing_render::boxIn(window.root, chip);
    const QRectF removeBox = testing_render::boxIn(window.root, chipCross);
    EXPECT_EQ(removeBox.size(), QSizeF(8, 8));
    EXPECT_EQ(testing_render::boxIn(window.root, remove), removeBox);
    EXPECT_NEAR(chipBox.right() - removeBox.right(), 12, 0.5);
    testing_render::save(window.window.grabWindow(), QStringLiteral("invite-window-marks"));
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window.window, *remove, animations.driver));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.chips()->rowCount(), 0);

    // A click near the close frame's corner still closes.
    QTest::mouseClick(&window.window, Qt::LeftButton, {},
                      close->mapToScene(QPointF(2, 2)).toPoint());
    EXPECT_FALSE(teamAccess->isInvitePresented());
}

// Clicking a chip's remove mark takes that chip away only and gives the keyboard back to the
// input, so the next keys go on with the list.
TEST_F(PeopleRenders, RemovingAChipPutsTheKeyboardBackInTheInput) {
    InviteWindowViewModel model(teamAccess);
    workspace->setOverlayPresented(WorkspaceOverlay::invite, true);
    ShownView window("qml/people/InviteDimLayer.qml", {{"viewModel", QVariant::fromValue(&model)}});
    window.type("ann@example.com bo@example.com ");
    ASSERT_EQ(model.chipRows().size(), 2u);
    auto* input = window.find("invite-composer-input");
    auto* role = window.find("invite-composer-role");
    ASSERT_TRUE(input && role);
    // The keyboard elsewhere first, so that only the removal can bring it back.
    QTest::keyClick(&window.window, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return role->hasActiveFocus(); }, 1000));

    // Once the flow has placed the chips: a fresh chip sits on the first until it does.
    std::vector<QQuickItem*> removes;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            removes = window.findAll("invite-composer-chip-remove");
            return removes.size() == 2u &&
                   removes[0]->mapToScene({}).x() < removes[1]->mapToScene({}).x();
        },
        1000));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window.window));
    window.click(removes.front());
    QCoreApplication::processEvents();
    ASSERT_EQ(model.chipRows().size(), 1u);
    EXPECT_EQ(model.chipRows().front().text, QStringLiteral("bo@example.com"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }, 1000));
    window.type("cy");
    EXPECT_EQ(model.draft(), QStringLiteral("cy"));
    model.close();
}

// A section's header line as drawn: the title, the count badge 8 after it on its baseline (8 and 2
// of padding, the secondary ink on the faint wash), and the subtitle at the trailing end on the
// same baseline. A count of 0 is still a badge; no count, no badge. The title is plain text.
TEST(PeopleSectionHeaderRender, TitleBadgeAndSubtitleOnOneBaseline) {
    const testing_workspace::ScreenReaderOn screenReader;
    struct Case {
        int count;
        QString subtitle;
    };
    const Case cases[] = {{0, QStringLiteral("Invitations expire after seven days.")},
                          {12, QString()},
                          {-1, QString()}};
    for (const bool dark : {false, true})
        for (const Case& c : cases) {
            const QColor panel = dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f) : QColor(Qt::white);
            QRectF badgeBox;
            const QImage drawn = capture(
                dark, "qml/people/PeopleSectionHeader.qml",
                {{"title", "Pending invitations"}, {"subtitle", c.subtitle}, {"count", c.count}},
                {600, 60}, [&](QQuickItem& item) { item.window()->setColor(panel); },
                [&](QQuickWindow& window, QQuickItem& root) {
                    const auto theme = [&](const char* name) {
                        QQmlExpression colour(qmlContext(&root), &root, QString::fromLatin1(name));
                        return colour.evaluate().value<QColor>();
                    };
                    auto* title = root.findChild<QQuickItem*>(QStringLiteral("people-section-title"));
                    auto* badge = root.findChild<QQuickItem*>(QStringLiteral("people-section-count"));
                    auto* count =
                        root.findChild<QQuickItem*>(QStringLiteral("people-section-count-text"));
                    auto* subtitle =
                        root.findChild<QQuickItem*>(QStringLiteral("people-section-subtitle"));
                    ASSERT_TRUE(title && badge && count && subtitle);
                    const auto ink = [](QQuickItem* text) {
                        return text->property("color").value<QColor>().rgba();
                    };
                    EXPECT_EQ(ink(title), theme("Theme.primaryText").rgba());
                    EXPECT_EQ(root.implicitHeight(), title->height() + 10);
                    const auto baseline = [&](QQuickItem* text) {
                        return text->mapToItem(&root, QPointF(0, text->baselineOffset())).y();
                    };
                    ASSERT_EQ(badge->isVisible(), c.count >= 0);
                    if (c.count >= 0) {
                        EXPECT_EQ(count->property("text").toString(), QString::number(c.count));
                        EXPECT_EQ(ink(count), theme("Theme.secondaryText").rgba());
                        EXPECT_EQ(badge->x(), title->width() + 8);
                        EXPECT_EQ(badge->width(), count->implicitWidth() + 16);
                        EXPECT_EQ(badge->height(), count->implicitHeight() + 4);
                        EXPECT_NEAR(baseline(count), baseline(title), 0.5);
                        badgeBox = badge->mapRectToScene(badge->boundingRect());
                    }
                    ASSERT_EQ(subtitle->isVisible(), !c.subtitle.isEmpty());
                    if (!c.subtitle.isEmpty()) {
                        EXPECT_EQ(subtitle->property("text").toString(), c.subtitle);
                        EXPECT_EQ(ink(subtitle), theme("Theme.tertiaryText").rgba());
                        EXPECT_EQ(subtitle->x() + subtitle->width(), root.width());
                        EXPECT_NEAR(baseline(subtitle), baseline(title), 0.5);
                    }
                    // The title is plain text: nothing in the window's accessible tree tells it
                    // as a heading.
                    std::vector<QAccessible::Role> roles;
                    const std::function<void(QAccessibleInterface*)> walk =
                        [&](QAccessibleInterface* node) {
                            if (!node)
                                return;
                            if (node->text(QAccessible::Name) == QStringLiteral("Pending invitations"))
                                roles.push_back(node->role());
                            for (int i = 0; i < node->childCount(); ++i)
                                walk(node->child(i));
                        };
                    walk(QAccessible::queryAccessibleInterface(&window));
                    EXPECT_EQ(std::ranges::count(roles, QAccessible::Heading), 0);
                });
            if (c.count < 0)
                continue;
            save(drawn, QStringLiteral("people-section-header-%1").arg(dark ? "dark" : "light"));
            // Just inside the capsule's leading end, clear of the digit: the wash over the panel,
            // black at 0.05 in light appearance and white at 0.08 in dark.
            const qreal alpha = dark ? 0.08 : 0.05;
            const int ink = dark ? 255 : 0;
            const auto over = [&](int under) { return int(std::lround(under * (1 - alpha) + ink * alpha)); };
            const QColor wash(over(panel.red()), over(panel.green()), over(panel.blue()));
            const QPointF inside(badgeBox.left() + 4, badgeBox.center().y());
            const QRgb pixel = drawn.pixel((inside * drawn.devicePixelRatio()).toPoint());
            EXPECT_TRUE(near(pixel, wash)) << describe(pixel) << " for " << wash.name().toStdString();
        }
}

// The confirmation's title is heard as the text it is, not as a heading, while it asks.
TEST(PeopleConfirmationRender, TheTitleIsPlainTextNotAHeading) {
    const testing_workspace::ScreenReaderOn screenReader;
    ShownView shown(QByteArrayLiteral("import QtQuick\n"
                                      "Item {\n"
                                      "    ConfirmationDialog {\n"
                                      "        shown: true\n"
                                      "        title: \"Revoke this invitation?\"\n"
                                      "        message: \"The link stops working immediately.\"\n"
                                      "        actionTitle: \"Revoke\"\n"
                                      "        destructive: true\n"
                                      "    }\n"
                                      "}\n"),
                    QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/people/ConfirmationScene.qml")),
                    {900, 700});
    ASSERT_NE(shown.root, nullptr);
    QQuickItem* title = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (title = shown.find("people-confirmation-title")) != nullptr; }, 1000));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(title);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::StaticText);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Revoke this invitation?"));
}

}  // namespace
}  // namespace velnor::testing_people
