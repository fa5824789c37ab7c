// The agent marketplace on screen in the light and the dark appearance: its title, pills, cards
// and unavailable controls readable on their surfaces.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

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
        save(capture(dark, "qml/directory/AgentMarketplaceView.qml",
                     {{"viewModel", QVariant::fromValue(&marketplace)}}, {1200, 900}, {},
                     expectReadable({"Explore agents", "Bring specialized help"}, name)),
             name);
    }
}

}  // namespace
}  // namespace velnor
