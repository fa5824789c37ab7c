// The agent marketplace on screen in the light and the dark appearance: its title, pills, cards
// and unavailable controls readable on their surfaces.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "workspace/viewmodels/directory/agent_marketplace_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

struct MarketplaceRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    AgentMarketplaceViewModel marketplace{WorkspaceMarketplaceStore::over(store)};
};

TEST_F(MarketplaceRenders, PageInLightAndDark) {
    for (const bool dark : {false, true}) {
        const QString name = dark ? QStringLiteral("marketplace-dark")
                                  : QStringLiteral("marketplace-light");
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
                         expectReadable({"Explore agents", "Bring specialized help"}, name)(
                             window, root);
                     }),
             name);
    }
}

}  // namespace
}  // namespace velnor
