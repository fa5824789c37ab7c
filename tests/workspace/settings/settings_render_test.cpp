// Renders the settings page on each of its sections in the light and the dark appearance to PNG,
// to be looked at, and checks that the texts of each pane stand out from their cards in both.
#include "workspace/viewmodels/common/workspace_store_access.h"
#define VELNOR_CORE_HEADER "workspace/support/workspace_settings_store_adapter.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <gtest/gtest.h>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "workspace/viewmodels/settings/settings_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

struct SettingsRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    SettingsViewModel page{{
        .store = std::make_shared<WorkspaceSettingsStoreAdapter>(store),
        .executor = executor,
        .launchArguments = {},
        .requestSignOut = [] { return std::optional<std::string>("You're still signed in."); },
        .sessionStorage =
            [](std::stop_token) { return std::string("System keyring (Secret Service)"); },
        .outboxFile = {},
        .timeZone = [] { return std::string("Europe/Paris"); },
    }};
};

TEST_F(SettingsRenders, EachPaneInEitherAppearance) {
    CapabilitySnapshot snapshot;
    snapshot.defaultAvailability =
        FeatureAvailability::unavailable(AvailabilityReason::notLaunched);
    store->setCapabilities(snapshot);
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    const struct {
        const char* section;
        QStringList readable;
        double least = 3.0;
    } panes[] = {
        {"Account", {"Username", "Display name", "Back to app"}},
        {"Personalization", {"Workspace background", "Motion effects", "Nickname", "Memory"}},
        {"Language & translation", {"App language", "System default"}},
        {"Security", {"Google sign-in only", "Session storage", "Two-factor"}},
        {"Devices", {"Sign out of this computer", "Sign out"}},
        {"Tokens", {"Workspace tokens \u2014 Not available yet"}},
        {"Vault", {"Google Drive", "Credential vault \u2014 Not available yet", "Browse"}},
        {"Connectors", {"Browse connectors", "Browse Connectors"}},
        {"General", {"Velnor", "Time zone", "Europe/Paris"}},
        {"Memory",
         {"When on, Velnor carries what it learns about you and your work between conversations."}},
        {"Invites", {"Invite teammates", "No leftover local drafts on this computer."}},
        {"Usage", {"Loaded on this computer", "Usage \u2014 Not available yet"}},
        {"Billing",
         {"Plan \u2014 Not available yet", "Included today", "Unlimited channels and members"}},
        {"Members", {"Everyone with access to this workspace."}},
        {"Channels", {"All active channels and their reach."}},
        {"Archived Channels", {"Nothing archived"}},
        {"Advanced", {"Sync status \u2014 Not available yet"}},
        // "Rotate keys" is dimmed by its gate on purpose.
        {"Local coding", {"Enable local coding", "Adapters", "Revoke device", "Stop now"}},
        // Drawn in the tertiary colour, faint by design; still well apart from a blank card.
        {"Coding tasks", {"No coding tasks."}, 2.0},
    };
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        for (const auto& pane : panes) {
            page.selectSection(QString::fromUtf8(pane.section));
            executor.runUntil([&] { return executor.pendingCount() == 0; });
            const QString name = QStringLiteral("settings-") +
                                 QString::fromUtf8(pane.section)
                                     .toLower()
                                     .replace(QLatin1Char(' '), QLatin1Char('-'))
                                     .remove(QLatin1Char('&')) +
                                 suffix;
            save(capture(dark, "qml/settings/SettingsView.qml",
                         {{"viewModel", QVariant::fromValue(&page)}}, {1200, 820}, {},
                         expectReadable(pane.readable, name, pane.least)),
                 name);
        }
    }
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// The page in a window of its own, driven by the keyboard as a person would.
struct ShownPage {
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> object;
    QQuickItem* page = nullptr;

    explicit ShownPage(SettingsViewModel& viewModel) {
        DesignTheme::attach(engine, appearance);
        window.resize(1200, 820);
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/settings/SettingsView.qml")));
        object.reset(component.createWithInitialProperties(
            {{"viewModel", QVariant::fromValue(&viewModel)}}));
        page = qobject_cast<QQuickItem*>(object.get());
        if (!page)
            return;
        page->setParentItem(window.contentItem());
        page->setSize(window.size());
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        page->forceActiveFocus();
    }
    QObject* focused() const { return window.activeFocusItem(); }
    void press(Qt::Key key) { QTest::keyClick(&window, key, Qt::NoModifier); }
};

TEST_F(SettingsRenders, TheKeyboardWalksTheSectionsEditsTheNicknameSavesAndGoesBack) {
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    ShownPage shown(page);
    ASSERT_NE(shown.page, nullptr);
    // Tab from "Back to app" through the rows until "Personalization" has the focus.
    bool reached = false;
    for (int i = 0; i < 12 && !reached; ++i) {
        shown.press(Qt::Key_Tab);
        if (auto* item = shown.focused())
            reached = item->objectName() == QStringLiteral("settings-row-Personalization");
    }
    ASSERT_TRUE(reached);
    shown.press(Qt::Key_Space);
    EXPECT_EQ(page.selectedSection(), "Personalization");
    // On to the nickname field, type, then on to Save and press it.
    reached = false;
    for (int i = 0; i < 60 && !reached; ++i) {
        shown.press(Qt::Key_Tab);
        if (auto* item = shown.focused())
            reached =
                item->objectName() == QStringLiteral("settings-text-field") &&
                item->property("placeholderText").toString() == "What should the AI call you?";
    }
    ASSERT_TRUE(reached);
    for (const char c : std::string("ada"))
        QTest::keyClick(&shown.window, c);
    EXPECT_EQ(page.nickname(), "ada");
    reached = false;
    for (int i = 0; i < 6 && !reached; ++i) {
        shown.press(Qt::Key_Tab);
        if (auto* item = shown.focused())
            reached = item->objectName() == QStringLiteral("settings-personalization-save");
    }
    ASSERT_TRUE(reached);
    shown.press(Qt::Key_Space);
    EXPECT_EQ(store->state().personalizationNickname, "ada");
    shown.press(Qt::Key_Escape);
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::settings));
}

}  // namespace
}  // namespace velnor
