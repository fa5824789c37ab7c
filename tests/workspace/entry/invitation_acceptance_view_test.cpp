// The invitation overlay: the words of each phase, when it shows, what its buttons do, and its
// view loaded over its view model.

#include "workspace/viewmodels/entry/invitation_acceptance_view_model.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimeZone>
#include <algorithm>

#include "core/foundation/timestamp.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/text/date_time_format.h"
#include "core/tenancy/active_workspace_context.h"
#include "tests/support/fake_team_access_repository.h"
#include "tests/support/team_access_fixtures.h"
#include "tests/workspace/design/logo_mark_check.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"

namespace velnor {
namespace {

using Store = InvitationAcceptanceStore;
using L = InvitationScreen::Layout;
using testing::FakeTeamAccessRepository;

// Only the inviter and the expiry can be absent, and they feed the optional lines of the review
// card. accountMatches keeps its default, with which the store goes on to Review; a test that
// needs the wrong account clears it afterwards.
InvitationPreview preview(WorkspaceRole role, std::optional<std::string> inviter,
                          std::optional<Timestamp> expires) {
    InvitationPreview p;
    p.workspaceName = "Acme";
    p.inviterDisplayName = std::move(inviter);
    p.role = role;
    p.recipientEmailMasked = "a***@example.com";
    p.inviteExpiresAt = expires;
    return p;
}

// The checks in the loop are EXPECTs tagged with the row's name, so one wrong row neither stops
// the others nor leaves doubt about which phase failed.
TEST(InvitationScreen, EachPhaseIsWordedAsDesigned) {
    const std::optional<std::string> noEmail;
    const std::optional<std::string> ada = "ada@example.com";
    const struct {
        const char* what;
        Store::Phase phase;
        std::optional<std::string> signedIn;
        InvitationScreen::Layout layout;
        // An empty string means the screen has no such text or button. Qt compares a null QString
        // equal to an empty one, so a field that was never set also passes.
        QString title, message, note, primary, secondary;
    } rows[] = {
        {"idle shows the logo alone", Store::Idle{}, noEmail, L::None, "", "", "", "", ""},
        {"waiting", Store::WaitingForAuthentication{}, noEmail, L::Message, "Sign in to continue",
         "Sign in with the Google account this invitation was sent to, and we'll pick up where "
         "you left off.",
         "", "", ""},
        {"loading", Store::LoadingPreview{}, noEmail, L::Progress, "", "Checking your invitation…",
         "", "", ""},
        {"accepted without a name", Store::Accepted{""}, noEmail, L::Message, "You're in",
         "Your membership is active. Opening the workspace…", "", "", ""},
        // A name is shown as it is, even one that looks like a placeholder.
        {"accepted", Store::Accepted{"50%1 Club"}, noEmail, L::Message, "Welcome to 50%1 Club",
         "Your membership is active. Opening the workspace…", "", "", ""},
        {"mismatch, nothing known", Store::AccountMismatch{std::nullopt}, noEmail, L::Message,
         "Different account", "This invitation was sent to a different email address.", "",
         "Switch Google account", "Decline"},
        {"mismatch", Store::AccountMismatch{"b***@example.com"}, ada, L::Message,
         "Different account", "This invitation was sent to b***@example.com.",
         "You're signed in as ada@example.com.", "Switch Google account", "Decline"},
        {"declined", Store::Declined{}, ada, L::Message, "Invitation declined",
         "We let the workspace know. You can be invited again later.", "", "Close", ""},
        {"unavailable", Store::Unavailable{}, ada, L::Message, "This invitation isn't available",
         "It may have expired or already been used. Ask the person who invited you to send a new "
         "one.",
         "", "Close", ""},
        {"failed", Store::Failed{InviteError(InviteError::Code::offline)}, ada, L::Message,
         "Couldn't open your invitation",
         QString::fromStdString(InviteError(InviteError::Code::offline).neutralMessage()), "",
         "Try again", "Close"},
    };
    for (const auto& row : rows) {
        // No locale is passed, because no phase in the table carries a date to format.
        const auto screen = InvitationScreen::forPhase(row.phase, row.signedIn);
        EXPECT_EQ(screen.layout, row.layout) << row.what;
        EXPECT_EQ(screen.title, row.title) << row.what;
        EXPECT_EQ(screen.message, row.message) << row.what;
        EXPECT_EQ(screen.note, row.note) << row.what;
        EXPECT_EQ(screen.primaryTitle, row.primary) << row.what;
        EXPECT_EQ(screen.secondaryTitle, row.secondary) << row.what;
    }
}

TEST(InvitationScreen, TheReviewCardShowsOnlyTheLinesThePreviewHas) {
    // A role the client does not know reads "Limited": lower case on the card, as is when read
    // out.
    const auto bare = InvitationScreen::forPhase(
        Store::Review{preview(WorkspaceRole::unknown, std::nullopt, std::nullopt)}, std::nullopt);
    EXPECT_EQ(bare.layout, InvitationScreen::Layout::Review);
    EXPECT_EQ(bare.title, QStringLiteral("You're invited"));
    EXPECT_EQ(bare.workspaceName, QStringLiteral("Acme"));
    // The inviter and expiry lines stay empty when the preview lacks them, so the card gets no
    // half sentence such as "Invited by" with no name.
    EXPECT_EQ(bare.inviterLine, QString());
    EXPECT_EQ(bare.roleLine, QStringLiteral("You'll join as limited \u00b7 a***@example.com"));
    EXPECT_EQ(bare.expiryLine, QString());
    EXPECT_EQ(bare.accessibleName,
              QStringLiteral("Invitation to Acme as Limited, sent to a***@example.com"));
    // The view test finds and presses the buttons by these same names, so a rename has to be made
    // in both places.
    EXPECT_EQ(bare.primaryIdentifier, QStringLiteral("invitation-accept"));
    EXPECT_EQ(bare.secondaryIdentifier, QStringLiteral("invitation-decline"));

    // The locale is passed explicitly so the wording does not follow the host's settings. The time
    // zone still does, which is why the expected text is computed with the system zone and not
    // written out.
    const auto full =
        InvitationScreen::forPhase(Store::Review{preview(WorkspaceRole::admin, "Grace",
                                                         timestampFromMillis(1'767'225'600'000))},
                                   std::nullopt, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(full.inviterLine, QStringLiteral("Invited by Grace"));
    // The abbreviated date with the short time, in the locale given and the host's zone.
    EXPECT_EQ(
        full.expiryLine.toStdString(),
        "Expires " + text::abbreviatedDateTime(timestampFromMillis(1'767'225'600'000), "en_US",
                                               QTimeZone::systemTimeZoneId().toStdString()));
    // The instant is midnight UTC at the start of 2026, so a host west of UTC shows the last
    // evening of 2025. "202" fits both years, and it catches the case where the two sides of the
    // comparison above agree only because both lack a date.
    EXPECT_TRUE(full.expiryLine.contains(QStringLiteral("202"))) << full.expiryLine.toStdString();
}

// A store over a scripted repository, and the overlay over it.
struct Overlay {
    // Declared first because the store is created with this executor and its clock. Members are
    // destroyed in reverse order, so it also outlives the store and the model.
    ManualMainExecutor executor;
    // Shared with the store but kept here too, so a test can swap the scripted answers and read
    // the call counts while the store is in use.
    std::shared_ptr<FakeTeamAccessRepository> repository =
        std::make_shared<FakeTeamAccessRepository>();
    std::vector<std::string> accepted;
    int switches = 0;
    std::shared_ptr<Store> store = Store::create({
        .repository = repository,
        .executor = executor,
        .clock = executor.clock(),
    });
    std::unique_ptr<InvitationAcceptanceViewModel> model =
        std::make_unique<InvitationAcceptanceViewModel>();
    // Read by the preview script at each call, not copied when the script is set: a value assigned
    // here shows up in the next preview that is fetched.
    std::optional<Timestamp> expiry;

    // The callbacks and the preview script capture this, so an Overlay has to stay at one address.
    // Its unique_ptr member and its declared destructor leave it neither copyable nor movable.
    Overlay() {
        store->setOnAccepted([this](const ActiveWorkspaceContext& context) {
            accepted.push_back(context.workspace.name);
        });
        store->setOnSwitchAccountRequested([this] { ++switches; });
        repository->onPreview = [this] { return preview(WorkspaceRole::member, "Grace", expiry); };
        repository->onAccept = [] {
            return testing::activeContextJson("Acme").get<ActiveWorkspaceContext>();
        };
        // Returning without a throw counts as success, which takes the store to Declined.
        repository->onDecline = [] {};
        model->attach(store);
        // The gate starts open so that a test only has to submit a code; the test of the gate
        // closes it again itself.
        model->setGateOpen(true);
    }
    // The model goes before the store it is attached to. The workers are joined last but still
    // inside the body, while the executor and the repository, as members, are alive.
    ~Overlay() {
        model.reset();
        store.reset();
        joinAbandonedWorkers();
    }

    template <typename Phase>
    bool settleIn() {
        // Runs the executor until the store holds the phase and returns false if it does not get
        // there, so callers assert on the result. It looks only at the current phase: it cannot
        // tell a second failure from the first.
        return executor.runUntil([&] { return std::holds_alternative<Phase>(store->phase()); });
    }

    // A code alone leaves the store waiting for sign-in; the identity lets it fetch the preview.
    // ASSERT needs a void function and returns only from this one, so after a failure here the
    // calling test still runs on.
    void openToReview() {
        store->submit("invite-code-1");
        store->applyIdentity("user-1");
        ASSERT_TRUE(settleIn<Store::Review>());
    }
};

TEST(InvitationAcceptanceViewModel, ShowsOnlyPastTheVersionGateWhileTheStoreHasAnInvitation) {
    Overlay o;
    QSignalSpy presenting(o.model.get(), &InvitationAcceptanceViewModel::presentingChanged);
    EXPECT_FALSE(o.model->isPresenting());
    o.model->setGateOpen(false);
    o.store->submit("invite-code-1");
    EXPECT_FALSE(o.model->isPresenting());
    // The model follows the store even while the closed gate hides the overlay, so the right
    // screen is ready when the gate opens.
    EXPECT_EQ(o.model->identifier(), QStringLiteral("invitation-waiting-auth"));
    o.model->setGateOpen(true);
    EXPECT_TRUE(o.model->isPresenting());
    // Closing the gate while idle and submitting behind it both leave the answer at false. Only
    // the reopening changes it, so the signal comes once and not three times.
    EXPECT_EQ(presenting.count(), 1);

    // Without an attached store there is nothing to present, whatever the gate says.
    InvitationAcceptanceViewModel detached;
    detached.setGateOpen(true);
    EXPECT_FALSE(detached.isPresenting());
    detached.triggerPrimary();  // no store: nothing happens
}

// One overlay goes through all the flows in turn, each starting from the phase the last one left.
// The same two triggers mean different things by phase: the primary accepts in Review, closes in
// Declined, retries in Failed and switches account in AccountMismatch.
TEST(InvitationAcceptanceViewModel, TheButtonsAcceptDeclineRetryAndClose) {
    Overlay o;
    // Accept: the joined workspace is handed on.
    o.openToReview();
    o.model->triggerPrimary();
    ASSERT_TRUE(o.settleIn<Store::Accepted>());
    EXPECT_EQ(o.accepted, (std::vector<std::string>{"Acme"}));
    // This name comes from the context that the accept call returned, the same one given to the
    // accepted callback.
    EXPECT_EQ(o.model->title(), QStringLiteral("Welcome to Acme"));
    o.model->triggerPrimary();  // no button on this screen: nothing happens
    EXPECT_TRUE(std::holds_alternative<Store::Accepted>(o.store->phase()));

    // Decline, then Close ends the overlay.
    o.openToReview();
    o.model->triggerSecondary();
    ASSERT_TRUE(o.settleIn<Store::Declined>());
    EXPECT_EQ(o.repository->count("decline"), 1u);
    o.model->triggerSecondary();  // declined has no second button
    EXPECT_TRUE(o.model->isPresenting());
    o.model->triggerPrimary();
    EXPECT_TRUE(std::holds_alternative<Store::Idle>(o.store->phase()));
    EXPECT_FALSE(o.model->isPresenting());

    // A failed preview: Try again asks once more; Close abandons.
    o.repository->onPreview = []() -> InvitationPreview {
        throw InviteError(InviteError::Code::offline);
    };
    // No identity is applied this time: the store still holds the one from openToReview, so the
    // code leads straight to a preview request.
    o.store->submit("invite-code-2");
    ASSERT_TRUE(o.settleIn<Store::Failed>());
    // Earlier flows have fetched previews too, so the retry is measured against this count. The
    // count is also what proves a new request, since the phase is Failed both before and after.
    const auto previews = o.repository->count("preview");
    o.model->triggerPrimary();
    ASSERT_TRUE(o.settleIn<Store::Failed>());
    EXPECT_EQ(o.repository->count("preview"), previews + 1);
    o.model->triggerSecondary();
    EXPECT_FALSE(o.model->isPresenting());

    // The wrong account: switch, or decline from there.
    o.repository->onPreview = [] {
        auto p = preview(WorkspaceRole::member, std::nullopt, std::nullopt);
        // Apart from this flag the preview is an ordinary one that would lead to Review.
        p.accountMatches = false;
        return p;
    };
    // The address is given to the model, not the store: it only words the note, and the mismatch
    // itself comes from the preview.
    o.model->setSignedInEmail("ada@example.com");
    o.store->submit("invite-code-3");
    ASSERT_TRUE(o.settleIn<Store::AccountMismatch>());
    EXPECT_EQ(o.model->note(), QStringLiteral("You're signed in as ada@example.com."));
    o.model->triggerPrimary();
    EXPECT_EQ(o.switches, 1);
    // Asking for a switch leaves the store in AccountMismatch, so the second button still
    // declines.
    o.model->triggerSecondary();
    ASSERT_TRUE(o.settleIn<Store::Declined>());
}

// The item named `name` among the visual children of `item`, also those a Repeater made.
QObject* findItem(QObject& item, const QString& name) {
    if (item.objectName() == name)
        return &item;
    // Walks the visual tree, not the QObject tree, because a Repeater's delegates are visual
    // children of the Repeater's parent item. The search is depth first and returns the first
    // match; an object that is not a QQuickItem ends its branch.
    if (auto* quick = qobject_cast<QQuickItem*>(&item))
        for (auto* child : quick->childItems())
            if (auto* found = findItem(*child, name))
                return found;
    return nullptr;
}

// The view lays out the screen of each phase without a warning, and its buttons reach the store.
TEST(InvitationAcceptanceView, LoadsAndItsButtonsDriveTheStore) {
    // The order of these locals matters: they are destroyed from the last to the first, so the
    // view goes before its engine, and both go before the warnings list and the model they refer
    // to.
    Overlay o;
    QStringList warnings;
    QQmlEngine engine;
    // Connected before the component is created, so warnings raised while the view loads are
    // collected as well as later ones.
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& errors) {
        for (const auto& e : errors)
            warnings << e.toString();
    });
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/entry/InvitationAcceptanceView.qml")));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    // The view model is set as an initial property, so it is in place before the bindings are
    // first evaluated. The caller owns the created object, hence the unique_ptr.
    std::unique_ptr<QObject> view(component.createWithInitialProperties(
        {{"viewModel", QVariant::fromValue(o.model.get())}, {"width", 1200}, {"height", 800}}));
    ASSERT_NE(view, nullptr);

    // Emits the button's signal by name, without a pointer event, so a hidden button would respond
    // too; the visibility check covers that. A failed ASSERT leaves only the lambda, not the test.
    const auto click = [&](const char* name) {
        auto* button = findItem(*view, QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->property("visible").toBool()) << name;
        QMetaObject::invokeMethod(button, "clicked");
    };

    // The containers carry their identifiers; only the review panel has a label of its own.
    const auto accessible = [](QObject* item, const char* name) {
        // Accessible is an attached property, which QObject::property cannot read by this name.
        // The item's QML context is needed to resolve the name through the imports of its
        // document.
        return QQmlProperty(item, QStringLiteral("Accessible.") + QLatin1String(name),
                            qmlContext(item))
            .read();
    };
    EXPECT_EQ(accessible(view.get(), "name").toString(), QString());
    EXPECT_EQ(accessible(view.get(), "role").toInt(), QAccessible::Grouping);
    o.openToReview();
    ASSERT_NE(findItem(*view, QStringLiteral("invitation-review")), nullptr);
    EXPECT_EQ(accessible(findItem(*view, QStringLiteral("invitation-review")), "name").toString(),
              o.model->accessibleName());
    auto* role = findItem(*view, QStringLiteral("invitation-role"));
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->property("text").toString(), o.model->roleLine());
    // The line holds text from the invitation, and plain text keeps any markup in it from being
    // interpreted.
    EXPECT_EQ(role->property("textFormat").toInt(), Qt::PlainText);
    // The overlay has no expiry yet, so the item exists but is hidden.
    EXPECT_EQ(findItem(*view, QStringLiteral("invitation-expiry"))->property("visible").toBool(),
              false);
    click("invitation-decline");
    ASSERT_TRUE(o.settleIn<Store::Declined>());
    ASSERT_NE(findItem(*view, QStringLiteral("invitation-declined")), nullptr);
    EXPECT_EQ(accessible(findItem(*view, QStringLiteral("invitation-declined")), "name").toString(),
              QString());
    EXPECT_NE(accessible(findItem(*view, QStringLiteral("invitation-title")), "role").toInt(),
              QAccessible::Heading);
    // Close carries no identifier of its own: it is found by its title.
    EXPECT_EQ(findItem(*view, QStringLiteral("invitation-close")), nullptr);
    QObject* close = nullptr;
    // With no name to search for, the title is matched instead, and hidden items are skipped so
    // that only a button on the current screen counts.
    for (auto* item : view->findChildren<QObject*>())
        if (item->property("title").toString() == QStringLiteral("Close") &&
            item->property("visible").toBool())
            close = item;
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->objectName().isEmpty());
    QMetaObject::invokeMethod(close, "clicked");
    EXPECT_FALSE(o.model->isPresenting());

    // With an expiry, its line is in the label font and the tertiary ink, apart from the
    // secondary caption lines.
    o.expiry = timestampFromMillis(1'767'225'600'000);
    o.openToReview();
    auto* expiry = findItem(*view, QStringLiteral("invitation-expiry"));
    // Looked up again because the view has been through other screens since, and the earlier
    // pointer may belong to an item that is gone.
    role = findItem(*view, QStringLiteral("invitation-role"));
    ASSERT_NE(expiry, nullptr);
    EXPECT_TRUE(expiry->property("visible").toBool());
    EXPECT_NE(expiry->property("color").value<QColor>(), role->property("color").value<QColor>());
    EXPECT_NE(expiry->property("font").value<QFont>(), role->property("font").value<QFont>());
    click("invitation-accept");
    ASSERT_TRUE(o.settleIn<Store::Accepted>());
    EXPECT_EQ(o.accepted.size(), 1u);
    // Checked at the end so that it covers each screen the view has passed through, not just its
    // loading.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Every phase shows the product's logo mark scaled by 1.2 about its centre: the "V" on the
// monogram's gradient tile, heard once, as "Velnor".
TEST(InvitationAcceptanceView, ShowsTheLogoMarkOnItsGradientTileHeardOnce) {
    // Created before everything else so that it stays in force until the overlay and both captures
    // are done.
    const testing_workspace::ScreenReaderOn screenReader;
    Overlay o;
    o.openToReview();
    for (const bool dark : {false, true})
        testing_render::capture(
            dark, "qml/entry/InvitationAcceptanceView.qml",
            {{"viewModel", QVariant::fromValue(o.model.get())}}, {1200, 800}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                QQuickItem* mark = testing_render::logoMark(window.contentItem());
                ASSERT_NE(mark, nullptr);
                // The size is the item's own, which the scale does not change; the drawn size is
                // checked separately below.
                EXPECT_EQ(mark->size(), QSizeF(35, 35));
                EXPECT_DOUBLE_EQ(mark->scale(), 1.2);
                EXPECT_TRUE(testing_render::drawsTheMonogramGradient(window.grabWindow(), *mark));
                // The scale leaves the layout at the mark's 35 points: the content starts 22
                // below that, so 18.5 below the drawn (42-point) mark.
                const QRectF drawn = mark->mapRectToScene(QRectF(0, 0, 35, 35));
                // Mapping to the scene applies the scale: 35 × 1.2 = 42. It grows about the
                // centre, so the mark reaches 3.5 beyond its layout box on each side.
                EXPECT_DOUBLE_EQ(drawn.height(), 42);
                auto* content = qobject_cast<QQuickItem*>(
                    findItem(*window.contentItem(), QStringLiteral("invitation-review")));
                ASSERT_NE(content, nullptr);
                // The gap in the layout is 22, less the 3.5 by which the drawn mark overhangs its
                // box at the bottom, which gives 18.5.
                EXPECT_DOUBLE_EQ(content->mapToScene(QPointF(0, 0)).y() - drawn.bottom(), 18.5);
                const auto heard =
                    testing_workspace::heardUnder(QAccessible::queryAccessibleInterface(&window));
                // Exactly one, so the test fails both when the mark is silent and when a second
                // element repeats the name.
                EXPECT_EQ(std::ranges::count_if(
                              heard, [](const auto& each) { return each.second == "Velnor"; }),
                          1);
            });
}

}  // namespace
}  // namespace velnor
