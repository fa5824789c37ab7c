// The launch gates driven from the keyboard in a real window: where the focus starts, where Tab
// takes it, and what Return and Space do.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <mutex>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/json/iso8601.h"
#include "core/services/release/update_servicing.h"
#include "tests/support/test_auth_store.h"
#include "workspace/viewmodels/entry/configuration_blocked_gate_view_model.h"
#include "workspace/viewmodels/entry/minimum_version_gate_view_model.h"
#include "workspace/viewmodels/entry/sign_in_gate_view_model.h"

namespace velnor {
namespace {

// One view in a shown window.
struct Shown {
    // The order matters: members are destroyed in reverse, so the view goes before the window it
    // is shown in, and both before the engine that created the view.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;

    // The view model is passed as an initial property, so the bindings find it from their first
    // evaluation instead of running once against nothing.
    Shown(const QString& file, const QVariantMap& properties) {
        window.resize(900, 640);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + file));
        view.reset(component.createWithInitialProperties(properties));
        auto* item = qobject_cast<QQuickItem*>(view.get());
        // A constructor cannot use the fatal assertions, so a view that does not load is recorded
        // as a failure with the component's errors, and the window is never shown.
        if (!item) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        // This sets the visual parent only, without which the item would not be drawn; ownership
        // stays with view.
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        window.show();
        window.requestActivate();
        // Key events take effect through the active focus, which needs an active window, so no
        // test presses a key before this wait ends.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Gives an empty string both when nothing has the focus and when neither the focused item nor
    // anything above it is named; the tests read it as "the gate took no focus".
    QString focused() const {
        const QQuickItem* item = window.activeFocusItem();
        // A field's focus lands on the field itself; walk up to the first named item.
        while (item && item->objectName().isEmpty())
            item = item->parentItem();
        return item ? item->objectName() : QString();
    }
    void press(Qt::Key key) { QTest::keyClick(&window, key); }
    // Sends one click for each char, so the text must be plain ASCII.
    void type(const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&window, *c);
    }
};

class ReadyPolicy final : public ClientVersionPolicyFetching {
  public:
    ClientVersionPolicy fetchPolicy(ClientVersionPlatform, std::stop_token) const override {
        return ClientVersionPolicy::make(1, ClientVersionPlatform::linuxDesktop,
                                         ClientVersionPolicyMode::enforce, "9.0.0", 1, std::nullopt,
                                         *iso8601::parse("2026-05-01T12:00:00Z"));
    }
};

// Counts the checks asked for instead of running one. No staged update is ever reported, so the
// gates' update buttons come down to checkForUpdates.
class CountingUpdates final : public UpdateServicing {
  public:
    std::optional<std::string> stagedUpdateVersion() const override { return std::nullopt; }
    bool canInstallStagedUpdate() const override { return false; }
    void installStagedUpdate() override {}
    void checkForUpdates() override { ++checks; }
    ObservationToken observe(std::function<void(UpdateServiceAspect)> callback) override {
        return changes.observe(std::move(callback));
    }
    int checks = 0;
    Observable<UpdateServiceAspect> changes;
};

TEST(GateKeyboard, TheMinimumVersionGateMovesNoFocusAndTabWalksItsButtons) {
    ManualMainExecutor executor;
    auto admission =
        ClientVersionAdmissionStore::create({.shortVersion = "1.0.0",
                                             .build = "1",
                                             .repository = std::make_shared<ReadyPolicy>(),
                                             .executor = executor});
    CountingUpdates updates;
    // The gate is built on admission and updates, and the view below holds a pointer to the gate,
    // so they are declared in this order and destroyed in the reverse.
    MinimumVersionGateViewModel gate(admission, updates);
    Shown shown(QStringLiteral("qml/entry/MinimumVersionGateView.qml"),
                {{"viewModel", QVariant::fromValue(&gate)}});
    admission->recheck();
    // Runs the fetch to its end, so the gate has settled on its answer before the first key is
    // pressed.
    ASSERT_TRUE(executor.runUntil([&] { return !admission->isFetching(); }));
    ASSERT_EQ(gate.state(), "updateRequired");

    // The gate's column is known by its identifier alone: it carries no spoken name.
    auto* column = shown.view->findChild<QQuickItem*>("minimum-version-gate");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(column)->text(QAccessible::Name), QString());
    // The gate moves no focus itself, neither when it appears nor when its state changes.
    EXPECT_EQ(shown.focused(), "");
    shown.press(Qt::Key_Tab);
    EXPECT_EQ(shown.focused(), "minimum-version-update-action");
    shown.press(Qt::Key_Return);
    EXPECT_EQ(updates.checks, 1);
    // Return has left the focus on the update button, so Space presses the same one and the count
    // goes from 1 to 2.
    shown.press(Qt::Key_Space);
    EXPECT_EQ(updates.checks, 2);
    shown.press(Qt::Key_Tab);
    EXPECT_EQ(shown.focused(), "minimum-version-retry");
    // The executor is not run after this, so the new fetch stays open and "checking" is still the
    // state when Escape is tried.
    shown.press(Qt::Key_Return);  // Try again: checking anew
    EXPECT_EQ(gate.state(), "checking");
    shown.press(Qt::Key_Escape);  // nothing to dismiss
    EXPECT_EQ(gate.state(), "checking");
}

TEST(GateKeyboard, TheConfigurationBlockedScreenMovesNoFocusAndTabReachesRetryFirst) {
    ManualMainExecutor executor;
    // Counts how often the store asks for its configuration: once before the retry and once
    // because of it, which makes the 2 expected below.
    int resolutions = 0;
    auto auth = testing::makeTestAuthStore(executor, [&resolutions]() -> AuthConfigurationResult {
        ++resolutions;
        return AuthConfigurationError{AuthConfigurationErrorCode::missingResource};
    });
    CountingUpdates updates;
    ConfigurationBlockedGateViewModel screen(auth, updates);
    Shown shown(QStringLiteral("qml/entry/ConfigurationBlockedView.qml"),
                {{"viewModel", QVariant::fromValue(&screen)}});
    // The screen's column is known by its identifier alone: it carries no spoken name.
    auto* column = shown.view->findChild<QQuickItem*>("configuration-blocked");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(column)->text(QAccessible::Name), QString());
    EXPECT_EQ(shown.focused(), "");
    shown.press(Qt::Key_Tab);
    EXPECT_EQ(shown.focused(), "configuration-blocked-retry");
    shown.press(Qt::Key_Return);
    EXPECT_EQ(resolutions, 2);
    // The two buttons must not do each other's work: a retry checks for no update, and the update
    // check further down leaves the resolutions at 2.
    EXPECT_EQ(updates.checks, 0);
    shown.press(Qt::Key_Tab);
    EXPECT_EQ(shown.focused(), "configuration-blocked-check-updates");
    shown.press(Qt::Key_Space);
    EXPECT_EQ(updates.checks, 1);
    EXPECT_EQ(resolutions, 2);
}

TEST(GateKeyboard, TheSignInGateIsUsableFromTheKeyboardAlone) {
    ManualMainExecutor executor;
    auto auth = testing::makeTestAuthStore(
        executor, ValidatedAuthConfiguration::development({"https://proj.example.co", "key"}));
    // The gate is made only once the saved-session check has ended in signed out, the phase in
    // which sign-in is offered.
    ASSERT_TRUE(
        executor.runUntil([&] { return auth->phase().kind == AuthPhase::Kind::signedOut; }));
    SignInGateViewModel gate(auth);
    Shown shown(QStringLiteral("qml/entry/SignInGateView.qml"),
                {{"viewModel", QVariant::fromValue(&gate)}});

    // The gate moves no focus itself: Tab takes it in.
    EXPECT_EQ(shown.focused(), "");
    shown.press(Qt::Key_Tab);
    EXPECT_EQ(shown.focused(), "google");
    shown.press(Qt::Key_Tab);
    EXPECT_EQ(shown.focused(), "email");

    shown.press(Qt::Key_Return);  // an empty field: the error line
    EXPECT_TRUE(gate.feedbackIsError());
    // The refused submit has left the focus in the field, so typing goes straight into it, and
    // editing takes the error line away.
    shown.type("velnor");
    EXPECT_EQ(gate.email(), "velnor");
    EXPECT_FALSE(gate.hasFeedback());
    shown.press(Qt::Key_Tab);
    EXPECT_EQ(shown.focused(), "email-continue");
    // The lower-case "velnor" is accepted as well and opens the name prompt.
    shown.press(Qt::Key_Space);  // Continue
    ASSERT_TRUE(gate.isNamePrompt());

    // The name prompt is not given the focus either; Tab reaches its first field.
    EXPECT_NE(shown.focused(), "first-name");
    // Stops after six presses, so that a field Tab cannot reach fails in the check below instead
    // of looping for ever; how many stops come before it is not tested.
    for (int i = 0; i < 6 && shown.focused() != "first-name"; ++i)
        shown.press(Qt::Key_Tab);
    EXPECT_EQ(shown.focused(), "first-name");
    shown.press(Qt::Key_Tab);
    EXPECT_EQ(shown.focused(), "last-name");
    shown.press(Qt::Key_Return);  // no first name yet: nothing
    EXPECT_EQ(auth->phase().kind, AuthPhase::Kind::signedOut);
    // Goes back from the last name to the first. The last name stays empty, and the two Tabs below
    // pass over it to reach Continue.
    shown.press(Qt::Key_Backtab);
    shown.type("Ada");
    shown.press(Qt::Key_Tab);
    shown.press(Qt::Key_Tab);
    EXPECT_EQ(shown.focused(), "name-continue");
    shown.press(Qt::Key_Return);
    EXPECT_TRUE(auth->isLocalDemoIdentity());
    // With no last name the display name is the first name alone, without a trailing space.
    EXPECT_EQ(auth->identity()->displayName, "Ada");
}

// Each of the gate's buttons takes Return, Enter and Space alike: Continue on the address, then
// Continue on the name, pressed with the same key each time.
TEST(GateKeyboard, TheGatesButtonsTakeReturnEnterAndSpace) {
    // Store, gate and window are made anew for each key, because a round ends with the store
    // signed in to the demo, where there is no gate left to press.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : key == Qt::Key_Enter ? "Enter" : "Space");
        ManualMainExecutor executor;
        auto auth = testing::makeTestAuthStore(
            executor, ValidatedAuthConfiguration::development({"https://proj.example.co", "key"}));
        ASSERT_TRUE(
            executor.runUntil([&] { return auth->phase().kind == AuthPhase::Kind::signedOut; }));
        SignInGateViewModel gate(auth);
        Shown shown(QStringLiteral("qml/entry/SignInGateView.qml"),
                    {{"viewModel", QVariant::fromValue(&gate)}});
        for (int i = 0; i < 4 && shown.focused() != "email"; ++i)
            shown.press(Qt::Key_Tab);
        ASSERT_EQ(shown.focused(), "email");
        shown.type("velnor");
        shown.press(Qt::Key_Tab);
        ASSERT_EQ(shown.focused(), "email-continue");
        // Qt reports the number pad's Enter as Key_Enter with the keypad modifier, so the click is
        // sent the way that key would arrive.
        QTest::keyClick(&shown.window, key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_TRUE(gate.isNamePrompt());
        for (int i = 0; i < 6 && shown.focused() != "first-name"; ++i)
            shown.press(Qt::Key_Tab);
        ASSERT_EQ(shown.focused(), "first-name");
        shown.type("Ada");
        for (int i = 0; i < 3 && shown.focused() != "name-continue"; ++i)
            shown.press(Qt::Key_Tab);
        ASSERT_EQ(shown.focused(), "name-continue");
        QTest::keyClick(&shown.window, key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(auth->isLocalDemoIdentity());
    }
}

}  // namespace
}  // namespace velnor
