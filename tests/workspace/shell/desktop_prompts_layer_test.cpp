// The desktop's pickers on screen: one that cannot be made (a desktop without a file dialog of
// its own, and Qt's own implementation not installed) answers its question "no", as a cancel,
// and shows nothing in its place; the approval dialog is answered by its buttons and Escape.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/storage/user_defaults.h"
#include "tests/workspace/broken_dialog_implementations.h"
#include "workspace/viewmodels/common/picker_support.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"

namespace velnor {
namespace {

// The layer is declared last and so destroyed first, while the window it is drawn in, the engine
// that made it and the prompts it was given still exist.
struct PromptsLayer : ::testing::Test {
    DesktopPromptsViewModel prompts;
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> layer;

    // Loads the layer into the window and returns its root item, or null on failure. ASSERT macros
    // need a void function, so a load error is recorded with ADD_FAILURE and callers assert on the
    // result. The theme is attached before the component is created from the same engine.
    QQuickItem* show() {
        DesignTheme::attach(engine, appearance);
        window.resize(1200, 800);
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/shell/DesktopPromptsLayer.qml")));
        layer.reset(component.createWithInitialProperties(
            {{"prompts", QVariant::fromValue(&prompts)}}));
        auto* item = qobject_cast<QQuickItem*>(layer.get());
        if (!item) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        item->setParentItem(window.contentItem());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return nullptr;
        return item;
    }
    // The layer's popups that are on screen, by object name ("" for one without).
    std::vector<std::string> shownPopups() const {
        // Needs a successful show() first, since layer is dereferenced. Ordinary items have a
        // visible property too, so having an opened property is what marks a popup. Testing
        // visible instead of opened also counts a popup whose enter or exit transition is still
        // running.
        std::vector<std::string> shown;
        for (QObject* child : layer->findChildren<QObject*>())
            if (child->metaObject()->indexOfProperty("opened") >= 0 &&
                child->property("visible").toBool())
                shown.push_back(child->objectName().toStdString());
        return shown;
    }
};

TEST_F(PromptsLayer, APickerThatCannotBeMadeAnswersNoAndShowsNothing) {
    testing_workspace::BrokenDialogImplementations implementations;
    ASSERT_TRUE(implementations.written);
    // Set on the engine before show() builds the layer from it.
    PickerSupport::useImplementations(engine, implementations.url());
    ASSERT_NE(show(), nullptr);

    // Asking twice shows that a failed picker leaves nothing behind that would block or swallow
    // the next question.
    for (int asked = 0; asked < 2; ++asked) {
        int answers = 0;
        // Both start values are the opposite of what is expected, so the checks below fail if the
        // answer never arrives or leaves them untouched.
        bool accepted = true;
        std::vector<std::string> paths{"unchanged"};
        prompts.ask({.kind = DesktopPrompting::Kind::attachments,
                     .multipleSelection = true,
                     .answer = [&](bool yes, std::vector<std::string> chosen) {
                         ++answers;
                         accepted = yes;
                         paths = std::move(chosen);
                     }});
        // No events are processed between ask() and this check, so the refusal has to arrive
        // before ask() returns.
        EXPECT_EQ(answers, 1);
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(paths.empty());
        EXPECT_EQ(prompts.pendingCount(), 0);
        // Lets queued work run first, so a popup that would appear late is caught as well.
        QCoreApplication::processEvents();
        EXPECT_EQ(shownPopups(), std::vector<std::string>{});
    }

    // The approval that comes next is shown as ever.
    prompts.ask({.kind = DesktopPrompting::Kind::approval,
                 .message = QStringLiteral("Run the tests?"),
                 .answer = [](bool, std::vector<std::string>) {}});
    EXPECT_EQ(shownPopups(), std::vector<std::string>{"tool-approval"});
    // Answers the approval still waiting, so the test doesn't end with an open question.
    prompts.refuse();
}

// The approval dialog as the user answers it: Approve allows the tool, Cancel and Escape refuse
// it, and each answer is given once and takes the dialog away.
TEST_F(PromptsLayer, TheApprovalDialogAnswersByItsButtonsAndEscape) {
    ASSERT_NE(show(), nullptr);
    // Key presses reach the focused item of an active window, which the Escape pass depends on.
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    enum class Ending { approve, cancel, escape };
    for (const auto ending : {Ending::approve, Ending::cancel, Ending::escape}) {
        int answers = 0;
        // Starts as the wrong answer: false for approve, true for cancel and escape. The check on
        // allowed can then pass only if the callback set it.
        bool allowed = ending != Ending::approve;
        prompts.ask({.kind = DesktopPrompting::Kind::approval,
                     .message = QStringLiteral("Run the tests?"),
                     .answer = [&](bool yes, std::vector<std::string>) {
                         ++answers;
                         allowed = yes;
                     }});
        ASSERT_EQ(shownPopups(), std::vector<std::string>{"tool-approval"});
        EXPECT_EQ(prompts.title(), "Allow this agent action?");
        auto* dialog = layer->findChild<QObject*>("tool-approval");
        // Already visible is not yet opened: waiting for the transition to end keeps the button
        // from moving between measuring its centre and clicking it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
        if (ending == Ending::escape) {
            QTest::keyClick(&window, Qt::Key_Escape);
        } else {
            auto* button = layer->findChild<QQuickItem*>(ending == Ending::approve
                                                             ? "tool-approval-approve"
                                                             : "tool-approval-cancel");
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->property("text").toString(),
                      ending == Ending::approve ? "Approve" : "Cancel");
            // The centre is taken in the button's own coordinates and mapped to the scene, which
            // is what a click on the window expects. A button 80 by 32 gives the local point (40,
            // 16), shifted by wherever the dialog has placed it.
            const QPointF centre = button->mapToScene(
                QPointF(button->width() / 2, button->height() / 2));
            QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        }
        // Waits for more than zero, not exactly one, so a double answer is reported by the count
        // below instead of as a timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers > 0; }));
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(allowed, ending == Ending::approve);
        EXPECT_EQ(prompts.pendingCount(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownPopups().empty(); }));
        // Counted again after the dialog has gone, because closing it could itself be taken as a
        // refusal and answer a second time. The wait above also leaves the screen empty for the
        // next pass, which expects exactly one popup.
        EXPECT_EQ(answers, 1);
    }
}

}  // namespace
}  // namespace velnor
