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

// Each template pill is a plain button named by its tab title: neither checkable nor checked,
// also the selected one, before and after a click moves the selection.
TEST_F(OnboardingAccess, TemplatePillsArePlainButtons) {
    const testing_workspace::ScreenReaderOn screenReader;
    OnboardingViewModel gallery{{WorkspaceOnboardingStore::over(store), {}}};
    store->setOnboardingPresented(true);
    const auto& catalogue = OnboardingTemplateCatalog::all();
    ASSERT_GE(catalogue.size(), 2u);
    capture(false, "qml/onboarding/OnboardingView.qml",
            {{"viewModel", QVariant::fromValue(&gallery)}, {"motion", false}}, {1400, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                const auto pill = [&](std::size_t i) {
                    return testing_render::itemNamed(
                        &root, QString::fromStdString("pill:" + catalogue[i].id));
                };
                const auto expectPlainPills = [&] {
                    for (std::size_t i = 0; i < catalogue.size(); ++i) {
                        QQuickItem* item = pill(i);
                        ASSERT_NE(item, nullptr) << catalogue[i].id;
                        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
                        ASSERT_NE(face, nullptr) << catalogue[i].id;
                        EXPECT_EQ(face->role(), QAccessible::Button) << catalogue[i].id;
                        EXPECT_EQ(face->text(QAccessible::Name),
                                  QString::fromStdString(catalogue[i].tabTitle));
                        EXPECT_FALSE(face->state().checkable) << catalogue[i].id;
                        EXPECT_FALSE(face->state().checked) << catalogue[i].id;
                    }
                };
                expectPlainPills();
                QQuickItem* second = pill(1);
                ASSERT_NE(second, nullptr);
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    second->mapToScene({second->width() / 2, second->height() / 2}).toPoint());
                ASSERT_EQ(gallery.selectedIndex(), 1);
                expectPlainPills();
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
