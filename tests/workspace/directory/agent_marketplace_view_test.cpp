// The agent marketplace on screen in the light and the dark appearance: its title, pills and
// cards readable on their surfaces; Add clicked to Added and back, refused while the catalogue is
// closed; "Create agent" pressable in white on its dark capsule; the search capsule no control;
// no scroll bar, no growth on hover, the column 1120 wide.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>

#include "core/design/palette.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/directory/closable_catalogue.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "workspace/viewmodels/directory/agent_marketplace_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

struct MarketplaceRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::shared_ptr<testing_directory::ClosableCatalogue> concern =
        std::make_shared<testing_directory::ClosableCatalogue>(store);
    AgentMarketplaceViewModel marketplace{concern};

    static bool near(const QColor& a, const AdaptiveColor& token, bool dark) {
        const auto& c = dark ? token.dark : token.light;
        return std::abs(a.redF() - c.red) < 0.01 && std::abs(a.greenF() - c.green) < 0.01 &&
               std::abs(a.blueF() - c.blue) < 0.01;
    }
    static QPoint centre(QQuickItem& root, QQuickItem* item) {
        return testing_render::boxIn(&root, item).center().toPoint();
    }
};

TEST_F(MarketplaceRenders, PageInLightAndDark) {
    for (const bool dark : {false, true}) {
        const QString name =
            dark ? QStringLiteral("marketplace-dark") : QStringLiteral("marketplace-light");
        // The page lies on the detail column's panel, which the window stands in for here.
        const auto onPanel = [dark](QQuickItem& item) {
            item.window()->setColor(dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f)
                                         : QColor(Qt::white));
        };
        save(capture(dark, "qml/directory/AgentMarketplaceView.qml",
                     {{"viewModel", QVariant::fromValue(&marketplace)}}, {1200, 900}, onPanel,
                     [name](QQuickWindow& window, QQuickItem& root) {
                         // The orbs paint once shown; the picture waits for them.
                         const std::function<bool(QQuickItem*)> drawn = [&](QQuickItem* item) {
                             if (item->property("drawn").isValid() &&
                                 !item->property("drawn").toBool())
                                 return false;
                             for (auto* child : item->childItems())
                                 if (child->isVisible() && !drawn(child))
                                     return false;
                             return true;
                         };
                         EXPECT_TRUE(QTest::qWaitFor([&] { return drawn(&root); }, 3000));
                         expectReadable({"Explore agents", "Bring specialized help"}, name)(window,
                                                                                            root);
                     }),
             name);
    }
}

TEST_F(MarketplaceRenders, AddTurnsToAddedAndBackAndCreateAndSearchAreAsDrawn) {
    concern->builderAvailable = true;
    const auto firstID = marketplace.cardRows().front().id;
    for (const bool dark : {false, true}) {
        const QString name = dark ? "marketplace-added-dark" : "marketplace-added-light";
        save(capture(
                 dark, "qml/directory/AgentMarketplaceView.qml",
                 {{"viewModel", QVariant::fromValue(&marketplace)}}, {1400, 900}, {},
                 [&](QQuickWindow& window, QQuickItem& root) {
                     QQuickItem* add = testing_render::itemNamed(&root, "add:" + firstID);
                     ASSERT_NE(add, nullptr);
                     EXPECT_TRUE(add->isEnabled());
                     EXPECT_EQ(add->property("text").toString(), "Add");
                     QTest::mouseClick(&window, Qt::LeftButton, {}, centre(root, add));
                     EXPECT_EQ(add->property("text").toString(), "Added");
                     QQuickItem* check = testing_render::itemNamed(add, "added-check");
                     ASSERT_NE(check, nullptr);
                     EXPECT_TRUE(check->isVisible());
                     EXPECT_TRUE(near(add->property("fillColor").value<QColor>(),
                                      velnor_palette::tiffanyBlueFill, dark));
                     EXPECT_TRUE(near(add->property("contentColor").value<QColor>(),
                                      velnor_palette::tiffanyBlueForeground, dark));
                     EXPECT_EQ(add->property("leftPadding").toDouble(), 18);
                     if (!dark)
                         window.grabWindow().save(testing_render::renderFolder() +
                                                  "/marketplace-added-shown.png");
                     QTest::mouseClick(&window, Qt::LeftButton, {}, centre(root, add));
                     EXPECT_EQ(add->property("text").toString(), "Add");
                     EXPECT_FALSE(check->isVisible());
                     EXPECT_EQ(add->property("leftPadding").toDouble(), 26);

                     // "Create agent": pressable, white on (0.19, 0.18, 0.19).
                     QQuickItem* create = testing_render::itemNamed(&root, "create-agent");
                     ASSERT_NE(create, nullptr);
                     EXPECT_TRUE(create->isVisible());
                     EXPECT_TRUE(create->isEnabled());
                     EXPECT_EQ(create->opacity(), 1);
                     EXPECT_EQ(create->property("contentColor").value<QColor>(), QColor(Qt::white));
                     const QColor fill = create->property("fillColor").value<QColor>();
                     EXPECT_NEAR(fill.redF(), 0.19, 0.005);
                     EXPECT_NEAR(fill.greenF(), 0.18, 0.005);
                     EXPECT_NEAR(fill.blueF(), 0.19, 0.005);
                     QTest::mouseClick(&window, Qt::LeftButton, {}, centre(root, create));

                     // The search capsule is no control, at full strength; clicks and typing
                     // leave the results as they are.
                     QQuickItem* search = testing_render::itemNamed(&root, "marketplace-search");
                     ASSERT_NE(search, nullptr);
                     EXPECT_EQ(search->opacity(), 1);
                     EXPECT_FALSE(search->inherits("QQuickAbstractButton"));
                     const auto cards = marketplace.cardRows().size();
                     QTest::mouseClick(&window, Qt::LeftButton, {}, centre(root, search));
                     for (const char key : std::string_view("Research"))
                         QTest::keyClick(&window, key);
                     EXPECT_EQ(marketplace.cardRows().size(), cards);

                     // Hovering a pill changes nothing; no scroll bar; a 1120 column.
                     QQuickItem* pill = testing_render::itemNamed(&root, "category:Research");
                     ASSERT_NE(pill, nullptr);
                     QTest::mouseMove(&window, centre(root, pill));
                     EXPECT_TRUE(
                         QTest::qWaitFor([&] { return pill->property("hovered").toBool(); }, 1000));
                     // The scale eases towards this target while hovered.
                     EXPECT_EQ(pill->property("hoverScale").toDouble(), 1) << "grows on hover";
                     for (QQuickItem* item : testing_render::itemTree(&root))
                         EXPECT_FALSE(item->inherits("QQuickScrollBar"))
                             << item->objectName().toStdString();
                     QQuickItem* title = testing_render::itemNamed(&root, "marketplace-title");
                     ASSERT_NE(title, nullptr);
                     EXPECT_NEAR(testing_render::boxIn(&root, title).left(), (1400 - 1120) / 2.0,
                                 0.5);
                     EXPECT_NEAR(testing_render::boxIn(&root, create).right(), (1400 + 1120) / 2.0,
                                 0.5);
                 }),
             name);
    }
}

TEST_F(MarketplaceRenders, AClosedCatalogueRefusesEveryAdd) {
    concern->closed = AvailabilityReason::notLaunched;
    marketplace.selectCategory("Research");
    marketplace.selectCategory("All");
    const auto firstID = marketplace.cardRows().front().id;
    capture(false, "qml/directory/AgentMarketplaceView.qml",
            {{"viewModel", QVariant::fromValue(&marketplace)}}, {1400, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* add = testing_render::itemNamed(&root, "add:" + firstID);
                ASSERT_NE(add, nullptr);
                EXPECT_FALSE(add->isEnabled());
                EXPECT_TRUE(add->property("unavailableReason").toString().startsWith("Install "));
                QTest::mouseClick(&window, Qt::LeftButton, {}, centre(root, add));
                EXPECT_EQ(add->property("text").toString(), "Add");
                EXPECT_FALSE(marketplace.cardRows().front().added);
            });
}

}  // namespace
}  // namespace velnor
