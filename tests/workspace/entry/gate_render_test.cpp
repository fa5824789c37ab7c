// Renders each launch gate in the light and the dark appearance to PNG files, so their spacing,
// type and colour can be looked at. The files go to $VELNOR_RENDER_DIR, or to "renders" in the
// working folder. Runs under the X server of the test run.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <mutex>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "tests/support/test_auth_store.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/entry/configuration_blocked_gate_view_model.h"
#include "workspace/viewmodels/entry/minimum_version_gate_view_model.h"
#include "workspace/viewmodels/entry/sign_in_gate_view_model.h"

namespace velnor {
namespace {

QString renderFolder() {
    const QString folder = qEnvironmentVariableIsSet("VELNOR_RENDER_DIR")
                               ? qEnvironmentVariable("VELNOR_RENDER_DIR")
                               : QDir::current().filePath(QStringLiteral("renders"));
    QDir().mkpath(folder);
    return folder;
}

// Draws one view in a window of its own and returns the picture.
QImage capture(bool dark, const QString& file, const QVariantMap& properties,
               const std::function<void(QObject&)>& prepare = {}) {
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQuickWindow window;
    window.resize(960, 660);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + file));
    if (component.isError()) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        ADD_FAILURE() << file.toStdString() << " is no item";
        return {};
    }
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    if (prepare)
        prepare(*item);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    return window.grabWindow();
}

void save(const QImage& image, const QString& name) {
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    // Not a blank window: more than one colour was drawn.
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 7)
        for (int x = 0; x < image.width() && !varied; x += 7)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name.toStdString() << " drew nothing";
    const QString path = QDir(renderFolder()).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

class SetPolicies final : public ClientVersionPolicyFetching {
  public:
    ClientVersionPolicy fetchPolicy(ClientVersionPlatform, std::stop_token) const override {
        std::lock_guard lock(mutex_);
        if (!policy)
            throw ClientVersionPolicyError(ClientVersionPolicyErrorCode::unavailable);
        return *policy;
    }
    mutable std::mutex mutex_;
    std::optional<ClientVersionPolicy> policy;
};

std::shared_ptr<AuthStore> authStore(ManualMainExecutor& executor,
                                     AuthConfigurationResult configuration) {
    return testing::makeTestAuthStore(executor, std::move(configuration));
}

TEST(GateRenders, TheMinimumVersionGateInEachStateAndAppearance) {
    ManualMainExecutor executor;
    auto policies = std::make_shared<SetPolicies>();
    auto admission = ClientVersionAdmissionStore::create(
        {.shortVersion = "0.1.0", .build = "1", .repository = policies, .executor = executor});
    UnavailableUpdateService updates;
    MinimumVersionGateViewModel gate(admission, updates);
    const QVariantMap properties{{"viewModel", QVariant::fromValue(&gate)}};
    auto run = [&] {
        admission->recheck();
        executor.runUntil([&] { return !admission->isFetching(); });
    };
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        admission->cancel();
        save(capture(dark, "qml/entry/MinimumVersionGateView.qml", properties),
             "minimum-version-checking" + suffix);
        policies->policy.reset();
        run();
        save(capture(dark, "qml/entry/MinimumVersionGateView.qml", properties),
             "minimum-version-failed" + suffix);
        policies->policy = ClientVersionPolicy::make(
            1, ClientVersionPlatform::linuxDesktop, ClientVersionPolicyMode::enforce, "9.0.0", 1,
            std::nullopt, *iso8601::parse("2026-05-01T12:00:00Z"));
        run();
        save(capture(dark, "qml/entry/MinimumVersionGateView.qml", properties),
             "minimum-version-update-required" + suffix);
        policies->policy.reset();
    }
}

TEST(GateRenders, TheConfigurationBlockedScreenInEachAppearance) {
    ManualMainExecutor executor;
    auto auth =
        authStore(executor, AuthConfigurationError{AuthConfigurationErrorCode::missingResource});
    UnavailableUpdateService updates;
    ConfigurationBlockedGateViewModel screen(auth, updates);
    const QVariantMap properties{{"viewModel", QVariant::fromValue(&screen)}};
    save(capture(false, "qml/entry/ConfigurationBlockedView.qml", properties),
         "configuration-blocked-light");
    save(capture(true, "qml/entry/ConfigurationBlockedView.qml", properties),
         "configuration-blocked-dark");
}

TEST(GateRenders, TheSignInGateLooksTheSameInEitherAppearance) {
    ManualMainExecutor executor;
    auto auth = authStore(
        executor, ValidatedAuthConfiguration::development({"https://proj.example.co", "key"}));
    executor.runUntil([&] { return auth->phase().kind == AuthPhase::Kind::signedOut; });
    SignInGateViewModel gate(auth);
    const QVariantMap properties{{"viewModel", QVariant::fromValue(&gate)}};
    const QImage light = capture(false, "qml/entry/SignInGateView.qml", properties);
    const QImage dark = capture(true, "qml/entry/SignInGateView.qml", properties);
    save(light, "sign-in-light");
    save(dark, "sign-in-dark");
    EXPECT_EQ(light.pixel(10, 10), dark.pixel(10, 10));

    gate.setEmail(QStringLiteral("hello"));
    gate.submitEmail();
    save(capture(false, "qml/entry/SignInGateView.qml", properties), "sign-in-error");
    gate.signInWithGoogle();
    save(capture(false, "qml/entry/SignInGateView.qml", properties), "sign-in-redirecting");
    gate.setEmail(QStringLiteral("Velnor"));
    gate.submitEmail();
    save(capture(false, "qml/entry/SignInGateView.qml", properties), "sign-in-name-prompt");
}

TEST(GateRenders, TheEntrySurfaceAndItsButtons) {
    for (const bool dark : {false, true}) {
        EntryAppearance appearance;
        InMemoryUserDefaults defaults;
        AppearanceController controller(defaults);
        controller.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QQmlEngine engine;
        DesignTheme::attach(engine, controller);
        QQuickWindow window;
        window.resize(700, 420);
        QQmlComponent component(&engine);
        component.setData(
            R"(
            import QtQuick
            import Velnor
            EntrySurface {
                id: surface
                Column {
                    width: parent.width
                    spacing: 16
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "Create your first workspace"
                        font.family: Theme.serifFamily
                        font.pixelSize: 34
                        color: surface.appearance.primaryText
                    }
                    EntryPrimaryButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        appearance: surface.appearance
                        title: "Create workspace"
                        busy: true
                    }
                    EntrySecondaryButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        appearance: surface.appearance
                        title: "Sign out"
                    }
                }
            })",
            QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/entry/EntryRenderSample.qml")));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"appearance", QVariant::fromValue(&appearance)}}));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        ASSERT_NE(item, nullptr) << component.errorString().toStdString();
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        save(window.grabWindow(),
             dark ? QStringLiteral("entry-surface-dark") : QStringLiteral("entry-surface-light"));
    }
}

}  // namespace
}  // namespace velnor
