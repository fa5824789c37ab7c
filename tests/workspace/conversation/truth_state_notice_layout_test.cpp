// The failure notice laid out at the widths the conversation gives it: each line below the one
// before it, however far the explanation wraps.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QColor>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "core/platform/storage/user_defaults.h"
#include "core/stores/workspace/truth_state.h"
#include "tests/workspace/render_capture.h"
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
        // The title is never cut: a long one wraps above the explanation.
        auto* title = named(*view, "notice-title");
        ASSERT_NE(title, nullptr);
        EXPECT_FALSE(title->property("truncated").toBool()) << width;
        EXPECT_GE(top(message), bottom(title)) << "explanation over the title at " << width;
        if (shown == longNotice) {
            EXPECT_GT(title->property("lineCount").toInt(), 1) << width;
        }
        view.reset();
    }
}

// The notice's component in an engine with the app's theme, and a window to show it in.
struct NoticeScene : ::testing::Test {
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQmlComponent component{&engine};
    QQuickWindow window;

    void SetUp() override {
        DesignTheme::attach(engine, appearance);
        component.loadUrl(
            QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/TruthStateNotice.qml")));
        window.resize(600, 300);
    }
    // `notice` shown `width` wide in the window; none when it did not load.
    std::unique_ptr<QObject> show(const QVariantMap& notice, int width) {
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{"notice", notice}, {"width", width}}));
        if (auto* item = qobject_cast<QQuickItem*>(view.get())) {
            item->setParentItem(window.contentItem());
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                view.reset();
        } else {
            ADD_FAILURE() << component.errorString().toStdString();
            view.reset();
        }
        return view;
    }
};

// The notice's button has the press feedback only: the pointer over it changes neither its white
// fill nor its size.
TEST_F(NoticeScene, TheActionButtonDoesNotAnswerTheHover) {
    const auto notice = truthStateNoticeMap(TruthStateNotice::failed(
        "The agent run", {"agent_provider_failure", "It failed.", "7F3A-22C1", true}, true));
    const auto view = show(notice, 420);
    ASSERT_NE(view, nullptr);
    auto* action = named(*view, "notice-action");
    ASSERT_NE(action, nullptr);
    auto* background = action->property("background").value<QQuickItem*>();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->property("color").value<QColor>(), QColor(Qt::white));
    QTest::mouseMove(&window,
                     action->mapToScene(QPointF(action->width() / 2, action->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return action->property("hovered").toBool(); }));
    EXPECT_EQ(background->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(action->scale(), 1.0);
}

// The notice says itself each time it comes on screen, with what it shows then, and only then: a
// text changed while it stays shown is not said again.
TEST_F(NoticeScene, TheNoticeIsSaidEachTimeItComesOnScreen) {
    const auto first = truthStateNoticeMap(TruthStateNotice{
        TruthStateKind::offline, "Sync", "No network.", std::nullopt, std::nullopt, false});
    const auto second = truthStateNoticeMap(TruthStateNotice{
        TruthStateKind::offline, "Sync", "Still no network.", std::nullopt, std::nullopt, false});
    auto* announcer = engine.singletonInstance<TruthStateAnnouncer*>(
        qmlTypeId("Velnor", 1, 0, "TruthStateAnnouncer"));
    ASSERT_NE(announcer, nullptr);
    const auto view = show(first, 420);
    ASSERT_NE(view, nullptr);
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return announcer->announcementCount() == 1; }));
    EXPECT_EQ(announcer->lastAnnouncement(), QStringLiteral("Offline. Sync. No network."));

    item->setProperty("notice", second);
    QCoreApplication::processEvents();
    EXPECT_EQ(announcer->announcementCount(), 1) << "said again while it stayed on screen";

    // Switched out of view and back: said again, with what it shows now.
    item->setVisible(false);
    QCoreApplication::processEvents();
    item->setVisible(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return announcer->announcementCount() == 2; }));
    EXPECT_EQ(announcer->lastAnnouncement(), QStringLiteral("Offline. Sync. Still no network."));
}

// The action's white capsule keeps its white in the dark appearance; its label reads on it in
// both appearances: the colour it is drawn in, and the drawn glyphs against the drawn white.
TEST(NoticeRenders, TheActionLabelReadsOnItsWhiteCapsuleInBothAppearances) {
    const auto notice = truthStateNoticeMap(TruthStateNotice::failed(
        "The agent run", {"agent_provider_failure", "It failed.", "7F3A-22C1", true}, true));
    for (const bool dark : {false, true}) {
        const char* appearance = dark ? "dark" : "light";
        bool checked = false;
        const auto readable = testing_render::expectReadable(
            {QStringLiteral("Try again")}, QString::fromLatin1(appearance), 4.5);
        const QImage image = testing_render::capture(
            dark, QStringLiteral("qml/conversation/TruthStateNotice.qml"),
            {{"notice", notice}}, {480, 160}, {}, [&](QQuickWindow& window, QQuickItem& root) {
                auto* action = named(root, "notice-action");
                ASSERT_NE(action, nullptr);
                auto* fill = action->property("background").value<QQuickItem*>();
                ASSERT_NE(fill, nullptr);
                const QColor white = fill->property("color").value<QColor>();
                EXPECT_EQ(white, QColor(Qt::white)) << appearance;
                for (const QQuickItem* label : action->findChildren<QQuickItem*>()) {
                    if (!label->inherits("QQuickText") ||
                        label->property("text").toString() != QStringLiteral("Try again"))
                        continue;
                    const QColor ink = label->property("color").value<QColor>();
                    EXPECT_GE(testing_render::luminance(white.rgb()) + 0.05,
                              4.5 * (testing_render::luminance(ink.rgb()) + 0.05))
                        << appearance << ": " << ink.name().toStdString() << " on white";
                    checked = true;
                }
                readable(window, root);
            });
        testing_render::save(image, QStringLiteral("truth-state-notice-action-") +
                                        QString::fromLatin1(appearance));
        EXPECT_TRUE(checked) << appearance << ": no drawn label \"Try again\"";
    }
}

}  // namespace
}  // namespace velnor
