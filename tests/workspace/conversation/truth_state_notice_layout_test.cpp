// The failure notice laid out at the widths the conversation gives it: each line below the one
// before it, however far the explanation wraps.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "core/platform/storage/user_defaults.h"
#include "core/stores/workspace/truth_state.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

QQuickItem* named(QObject& root, const char* name) {
    return root.findChild<QQuickItem*>(QString::fromLatin1(name));
}

TEST(TruthStateNoticeLayout, TheReferenceAndTheActionSitBelowTheExplanationAtEveryWidth) {
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/TruthStateNotice.qml")));
    const std::string explanation =
        "The agent run failed because the model provider returned HTTP 502. Nothing was saved. "
        "Check the provider's status page, then try the run again from here.";
    const auto notice = truthStateNoticeMap(TruthStateNotice::failed(
        "The agent run", {"agent_provider_failure", explanation, "7F3A-22C1", true}, true));
    // A long title and a reference with no place to break.
    const auto longNotice = truthStateNoticeMap(TruthStateNotice::failed(
        "The agent run of the weekly planning review for every channel of the workspace",
        {"agent_provider_failure_with_a_very_long_code_from_the_relay", explanation,
         "7F3A22C1B9D04E6F8A1B2C3D4E5F60718293A4B5C6D7E8F9", true},
        true));
    QQuickWindow window;
    window.resize(900, 400);
    for (const auto& [width, shown] :
         {std::pair{260, notice}, std::pair{420, notice}, std::pair{640, notice},
          std::pair{200, longNotice}, std::pair{420, longNotice}}) {
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{"notice", shown}, {"width", width}}));
        auto* item = qobject_cast<QQuickItem*>(view.get());
        ASSERT_NE(item, nullptr) << component.errorString().toStdString();
        item->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        auto* message = named(*view, "notice-message");
        auto* reference = named(*view, "notice-reference");
        auto* action = named(*view, "notice-action");
        ASSERT_TRUE(message && reference && action);
        ASSERT_TRUE(reference->isVisible());
        const auto bottom = [&](QQuickItem* i) {
            return i->mapToItem(item, QPointF(0, i->height())).y();
        };
        const auto top = [&](QQuickItem* i) { return i->mapToItem(item, QPointF(0, 0)).y(); };
        EXPECT_GT(message->height(), 0) << width;
        EXPECT_GE(top(reference), bottom(message)) << "reference over the explanation at " << width;
        EXPECT_GE(top(action), bottom(reference)) << "action over the reference at " << width;
        EXPECT_GE(item->height(), bottom(action)) << "card shorter than its lines at " << width;
        EXPECT_LE(reference->width(), message->width()) << width;
        view.reset();
    }
}

}  // namespace
}  // namespace velnor
