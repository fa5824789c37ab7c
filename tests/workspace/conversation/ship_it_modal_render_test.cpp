// The ship-it confirmation, drawn and clicked: Confirm stays unavailable with its reason (there is
// no ship operation), a click on the card keeps it open while Cancel and the backdrop close it,
// and the card carries its shadow and its cover.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "core/platform/storage/user_defaults.h"
#include "core/stores/workspace/truth_state.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor::testing_workspace {
namespace {

QQuickItem* childNamed(QQuickItem* item, const char* name) {
    for (auto* child : item->childItems()) {
        if (child->objectName() == QString::fromUtf8(name))
            return child;
        if (auto* found = childNamed(child, name))
            return found;
    }
    return nullptr;
}

QPoint sceneAt(QQuickItem* item, qreal x, qreal y) {
    return item->mapToScene(QPointF(x, y)).toPoint();
}

struct ShipItScene {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kReference};
    std::shared_ptr<WorkspaceStore> store = WorkspaceStore::create({
        .stateRepository = std::make_shared<FakeWorkspaceStateRepository>(),
        .executor = executor,
        .dateProvider = dates,
        .environmentPolicy = qaPolicy(),
        .initialSurface = WorkspaceSurface::workspace,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
        .clock = executor.clock(),
    });
    CapabilitySnapshot snapshot =
        CapabilitySnapshot::failClosed(TenantID<WorkspaceScope>(Uuid::random()));

    void shipIt(FeatureAvailability availability) {
        ++snapshot.revision;
        snapshot.entries[FeatureKey::shipIt] = availability;
        store->setCapabilities(snapshot);
    }
};

TEST(ConversationRender, TheShipItCardsConfirmIsUnavailableAndCancelOrTheBackdropClosesIt) {
    ShipItScene scene;
    ConversationViewModel conversation(scene.store);
    scene.shipIt(FeatureAvailability::available());
    scene.store->presentShipIt();

    AppearanceFonts::load();
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQuickView view(&engine, nullptr);
    view.setColor(QColor(0xf2, 0xf2, 0xf4));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{"shipIt", QVariant::fromValue(conversation.shipIt())}});
    view.resize(900, 700);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/ShipItModalView.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* root = view.rootObject();
    auto* card = childNamed(root, "ship-it-card");
    auto* subtitle = childNamed(root, "ship-it-subtitle");
    auto* confirm = childNamed(root, "ship-it-confirm");
    auto* cancel = childNamed(root, "ship-it-cancel");
    auto* sky = childNamed(root, "ship-it-sky");
    auto* disc = childNamed(root, "ship-it-disc");
    ASSERT_TRUE(card && subtitle && confirm && cancel && sky && disc);

    // Open, yet nothing can be shipped: the card says so and Confirm cannot be pressed.
    const auto notBuilt =
        QString::fromStdString(truth_state::unavailableHint(AvailabilityReason::notLaunched));
    EXPECT_EQ(subtitle->property("text").toString(), notBuilt);
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_EQ(confirm->property("unavailableReason").toString(),
              QStringLiteral("Ship It: ") + notBuilt);
    QTest::mouseClick(&view, Qt::LeftButton, {}, sceneAt(confirm, 20, 20));
    EXPECT_TRUE(scene.store->isShipItPresented());

    // The picture: a shadow under the card; the sky runs corner to corner (the top right corner
    // is three quarters along it) and the disc's colours go round its rim (its left-hand side is
    // warm, not the lavender of a top-to-bottom fill).
    QImage image;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        image = view.grabWindow();
        return image.pixelColor(sceneAt(disc, 10, 84)) != image.pixelColor(sceneAt(sky, 2, 90));
    }));
    QDir().mkpath(QStringLiteral("renders"));
    image.save(QStringLiteral("renders/ship-it-open.png"));
    const QColor below = image.pixelColor(sceneAt(card, card->width() / 2, card->height() + 12));
    const QColor away = image.pixelColor(10, 10);
    EXPECT_LT(below.lightness(), away.lightness() - 3) << below.name().toStdString();
    const QColor topRight = image.pixelColor(sceneAt(sky, 305, 4));
    EXPECT_NEAR(topRight.greenF(), 0.819, 0.015) << topRight.name().toStdString();
    const QColor discLeft = image.pixelColor(sceneAt(disc, 8, 84));
    EXPECT_GT(discLeft.redF(), 0.93) << discLeft.name().toStdString();
    EXPECT_LT(discLeft.blueF(), 0.84) << discLeft.name().toStdString();

    // Closed while shown: the reason, and a Confirm that cannot be pressed.
    scene.shipIt(FeatureAvailability::unavailable(AvailabilityReason::clientUpgradeRequired));
    EXPECT_EQ(
        subtitle->property("text").toString(),
        QStringLiteral("Update Velnor to continue. Install the latest version, then try again."));
    EXPECT_FALSE(confirm->isEnabled());

    // A click on the card stays there; Cancel closes.
    QTest::mouseClick(&view, Qt::LeftButton, {}, sceneAt(card, card->width() / 2, 200));
    EXPECT_TRUE(scene.store->isShipItPresented());
    QTest::mouseClick(&view, Qt::LeftButton, {}, sceneAt(cancel, 20, 20));
    EXPECT_FALSE(scene.store->isShipItPresented());

    // Shown again, a click on the backdrop closes it. (The scene's layer shows and hides the
    // card; here the view stays on screen.)
    scene.store->presentShipIt();
    ASSERT_TRUE(scene.store->isShipItPresented());
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(scene.store->isShipItPresented());
}

}  // namespace
}  // namespace velnor::testing_workspace
