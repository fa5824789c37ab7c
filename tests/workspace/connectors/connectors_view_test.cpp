// The connectors section and the plugins and skills page on screen: both drawn in the light and
// the dark appearance, and the section driven by keyboard alone: search, pick a chip, open a
// connector, close it, and find the focus back on its row.

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "core/platform/concurrency/manual_main_executor.h"
#include "tests/support/fake_http_transport.h"
#include "tests/workspace/render_capture.h"
#include "workspace/viewmodels/connectors/connectors_section_view_model.h"
#include "workspace/viewmodels/connectors/plugins_skills_page_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

FakeHttpReply answer(const HttpRequest& request) {
    if (request.url.ends_with("/toolkits"))
        return FakeHttpReply::json(200, {{"toolkits", {"gmail", "googledrive", "notion_clone"}}});
    if (request.url.ends_with("/connections"))
        return FakeHttpReply::json(
            200, {{"items", {{{"id", "c1"}, {"toolkit", "gmail"}, {"status", "ACTIVE"}}}}});
    return FakeHttpReply::json(404, {{"error", "unscripted"}});
}

struct ConnectorsViews : ::testing::Test {
    ManualMainExecutor executor;
    NoopURLOpener opener;
    std::unique_ptr<ConnectorsSectionViewModel> section =
        std::make_unique<ConnectorsSectionViewModel>(ConnectorsSectionViewModel::Dependencies{
            .executor = executor,
            .clock = executor.clock(),
            .transport = std::make_shared<FakeHttpTransport>(answer),
            .configuration =
                [] { return std::optional(ComposioService::Config{"https://proxy.test/v1"}); },
            .accessTokens = [](std::stop_token) { return std::optional<std::string>("t"); },
            .urlOpener = opener,
        });
    PluginsSkillsPageViewModel skills{nullptr};

    void SetUp() override {
        section->setTenantActive(true);
        section->setWorkspace(
            TenantID<WorkspaceScope>(Uuid::fromLiteral("aaaaaaaa-1111-4111-8111-111111111111")));
    }
    void TearDown() override {
        section.reset();
        joinAbandonedWorkers();
    }

    // The section appears when its view is made; its first reload answers before the picture.
    void loaded(QQuickItem&) {
        ASSERT_TRUE(executor.runUntil([&] { return section->hasLoaded(); }));
    }

    static QQuickItem* named(QQuickItem& root, const QString& name) {
        for (auto* child : root.findChildren<QQuickItem*>())
            if (child->objectName() == name)
                return child;
        return nullptr;
    }

    // Presses Tab until the focused item is `name`; false after `limit` presses.
    static bool tabTo(QQuickWindow& window, const QString& name, int limit = 40) {
        for (int i = 0; i < limit; ++i) {
            if (window.activeFocusItem() && window.activeFocusItem()->objectName() == name)
                return true;
            QTest::keyClick(&window, Qt::Key_Tab);
        }
        return window.activeFocusItem() && window.activeFocusItem()->objectName() == name;
    }
};

TEST_F(ConnectorsViews, BothPagesInLightAndDark) {
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        save(capture(dark, "qml/connectors/ConnectorsSection.qml",
                     {{"section", QVariant::fromValue(section.get())}}, {1100, 1000},
                     [&](QQuickItem& item) { loaded(item); }),
             "connectors-section" + suffix);
        section->select(QStringLiteral("gmail"));
        save(capture(dark, "qml/connectors/ConnectorsSection.qml",
                     {{"section", QVariant::fromValue(section.get())}}, {1100, 1000},
                     [&](QQuickItem& item) { loaded(item); }),
             "connectors-section-inspector" + suffix);
        section->closeDetail();
        save(capture(dark, "qml/connectors/PluginsSkillsPage.qml",
                     {{"page", QVariant::fromValue(&skills)}}, {1100, 900}),
             "plugins-skills" + suffix);
        skills.pressTab(QStringLiteral("plugins"));
        save(capture(dark, "qml/connectors/PluginsSkillsPage.qml",
                     {{"page", QVariant::fromValue(&skills)}}, {1100, 700}),
             "plugins-tab" + suffix);
        skills.pressTab(QStringLiteral("skills"));
    }
}

TEST_F(ConnectorsViews, SearchPickAChipOpenAndCloseByKeyboard) {
    capture(false, "qml/connectors/ConnectorsSection.qml",
            {{"section", QVariant::fromValue(section.get())}}, {1100, 1000},
            [&](QQuickItem& item) { loaded(item); },
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                auto* search = named(root, QStringLiteral("connector-search"));
                ASSERT_NE(search, nullptr);
                QMetaObject::invokeMethod(search, "focusField");
                for (const char key : std::string("drive"))
                    QTest::keyClick(&window, key);
                EXPECT_EQ(section->query(), QStringLiteral("drive"));

                ASSERT_TRUE(tabTo(window, QStringLiteral("chip:category:files")));
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_EQ(section->selectedFilterID(), QStringLiteral("category:files"));

                ASSERT_TRUE(tabTo(window, QStringLiteral("open:googledrive")));
                QTest::keyClick(&window, Qt::Key_Return);
                ASSERT_TRUE(section->detailVisible());
                EXPECT_EQ(section->detailID(), QStringLiteral("googledrive"));

                ASSERT_TRUE(tabTo(window, QStringLiteral("inspector-close")));
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_FALSE(section->detailVisible());
                QTRY_VERIFY(window.activeFocusItem() &&
                            window.activeFocusItem()->objectName() == "open:googledrive");
            });
}

}  // namespace
}  // namespace velnor
