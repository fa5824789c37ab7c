// The template gallery as a screen reader hears its pills, and the welcome shown without any
// template laid out under its Skip bar.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <vector>

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "core/services/templates/onboarding_template_catalog.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "workspace/viewmodels/onboarding/onboarding_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

struct OnboardingAccess : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
};

// Each template pill is a tab named by its title, the shown template's selected and no other,
// before and after a click moves the selection. In a window too narrow for the row, a pill the
// row has scrolled wholly out of sight is not showing for a screen reader; one in sight is.
TEST_F(OnboardingAccess, TemplatePillsAreTabsTheShownOneSelected) {
    const testing_workspace::ScreenReaderOn screenReader;
    OnboardingViewModel gallery{{WorkspaceOnboardingStore::over(store), {}}};
    store->setOnboardingPresented(true);
    const auto& catalogue = OnboardingTemplateCatalog::all();
    ASSERT_GE(catalogue.size(), 2u);
    const auto pill = [&](QQuickItem& root, std::size_t i) {
        return testing_render::itemNamed(&root, QString::fromStdString("pill:" + catalogue[i].id));
    };
    capture(false, "qml/onboarding/OnboardingView.qml",
            {{"viewModel", QVariant::fromValue(&gallery)}, {"motion", false}}, {1400, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                const auto expectTabs = [&] {
                    for (std::size_t i = 0; i < catalogue.size(); ++i) {
                        QQuickItem* item = pill(root, i);
                        ASSERT_NE(item, nullptr) << catalogue[i].id;
                        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
                        ASSERT_NE(face, nullptr) << catalogue[i].id;
                        EXPECT_EQ(face->role(), QAccessible::PageTab) << catalogue[i].id;
                        EXPECT_EQ(face->text(QAccessible::Name),
                                  QString::fromStdString(catalogue[i].tabTitle));
                        EXPECT_EQ(face->state().selected,
                                  static_cast<int>(i) == gallery.selectedIndex())
                            << catalogue[i].id;
                    }
                };
                expectTabs();
                QQuickItem* second = pill(root, 1);
                ASSERT_NE(second, nullptr);
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    second->mapToScene({second->width() / 2, second->height() / 2}).toPoint());
                ASSERT_EQ(gallery.selectedIndex(), 1);
                expectTabs();
            });
    gallery.selectTemplate(0);
    capture(false, "qml/onboarding/OnboardingView.qml",
            {{"viewModel", QVariant::fromValue(&gallery)}, {"motion", false}}, {700, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                auto* row = testing_render::itemNamed(&root, QStringLiteral("template-pills"));
                ASSERT_NE(row, nullptr);
                ASSERT_TRUE(row->property("overflows").toBool()) << "the row fits: widen the test";
                int hidden = 0, shown = 0;
                for (std::size_t i = 0; i < catalogue.size(); ++i) {
                    QQuickItem* item = pill(root, i);
                    ASSERT_NE(item, nullptr);
                    const QRectF box = row->mapRectFromItem(item, item->boundingRect());
                    const bool inSight = box.intersects(row->boundingRect());
                    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
                    ASSERT_NE(face, nullptr);
                    EXPECT_EQ(face->state().invisible, !inSight) << catalogue[i].id;
                    (inSight ? shown : hidden) += 1;
                }
                EXPECT_GT(hidden, 0);
                EXPECT_GT(shown, 0);
            });
}

// Without templates the welcome's texts and Get started are centred, as one block, in the space
// below the bar that holds Skip (24 points above it), not in the whole window.
TEST_F(OnboardingAccess, TheWelcomeIsCentredBelowItsSkipBar) {
    const std::vector<OnboardingTemplate> none;
    OnboardingViewModel welcome{
        {WorkspaceOnboardingStore::over(store), [&]() -> const auto& { return none; }}};
    store->setOnboardingPresented(true);
    for (const QSize size : {QSize(1400, 900), QSize(900, 520)}) {
        SCOPED_TRACE(size.height());
        save(capture(false, "qml/onboarding/OnboardingView.qml",
                     {{"viewModel", QVariant::fromValue(&welcome)}, {"motion", false}}, size, {},
                     [&](QQuickWindow&, QQuickItem& root) {
                         QQuickItem* skip = testing_render::itemNamed(&root, "fallback-skip");
                         QQuickItem* content =
                             testing_render::itemNamed(&root, "fallback-content");
                         ASSERT_TRUE(skip && content);
                         const QRectF bar = testing_render::boxIn(&root, skip);
                         const QRectF block = testing_render::boxIn(&root, content);
                         EXPECT_EQ(bar.top(), 24);
                         EXPECT_GT(bar.height(), 20);
                         EXPECT_NEAR(block.center().y(), (bar.bottom() + root.height()) / 2,
                                     0.5);
                         EXPECT_NEAR(block.center().x(), root.width() / 2, 0.5);
                     }),
             size.height() == 900 ? "onboarding-welcome-centred" : "onboarding-welcome-short");
    }
}

}  // namespace
}  // namespace velnor
