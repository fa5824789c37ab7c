// The composer typed into in a real window: every keystroke lands at the caret the editor shows,
// so the draft reads as typed, and Return sends it.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/composer/composer_view_model.h"

namespace velnor::testing_workspace {
namespace {

struct ComposerTyping : WorkspaceStoreFixture {};

// Types `text` key by key, as a person would.
void type(QWindow& window, const char* text) {
    for (const char* c = text; *c; ++c)
        QTest::keyClick(&window, *c);
}

TEST_F(ComposerTyping, KeystrokesLandAtTheCaretAndReturnSends) {
    auto store = makeStore();  // the fixture workspace, a channel selected
    ComposerViewModel composer(store);

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(640, 200);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/composer/ComposerView.qml")));
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"composer", QVariant::fromValue(&composer)}}));
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    item->setWidth(window.width());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    auto* editor = item->findChild<QQuickItem*>(QStringLiteral("composer-editor"));
    ASSERT_NE(editor, nullptr);
    editor->forceActiveFocus();
    type(window, "Soline, what is next?");
    EXPECT_EQ(composer.draft(), QStringLiteral("Soline, what is next?"));
    EXPECT_EQ(editor->property("text").toString(), composer.draft());
    EXPECT_EQ(composer.caretPosition(), composer.draft().size());

    // A caret moved by hand: the next keystroke goes there.
    editor->setProperty("cursorPosition", 6);
    type(window, "!");
    EXPECT_EQ(composer.draft(), QStringLiteral("Soline!, what is next?"));

    const auto before = store->messages(*store->selectedChannelID()).size();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(store->messages(*store->selectedChannelID()).size(), before + 1);
    EXPECT_EQ(store->messages(*store->selectedChannelID()).back().text, "Soline!, what is next?");
    EXPECT_TRUE(composer.draft().isEmpty());
    EXPECT_TRUE(editor->property("text").toString().isEmpty());
}

// A chosen mention is drawn as a chip under its token in the editor, and goes with the token once
// an edit makes it part of a longer word.
TEST_F(ComposerTyping, AChosenMentionShowsAsAChipUnderItsTokenUntilItIsNoLongerAWord) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(640, 200);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/composer/ComposerView.qml")));
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"composer", QVariant::fromValue(&composer)}}));
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    item->setWidth(window.width());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* editor = item->findChild<QQuickItem*>(QStringLiteral("composer-editor"));
    ASSERT_NE(editor, nullptr);
    editor->forceActiveFocus();
    const auto chips = [&] {
        QList<QQuickItem*> shown;
        // Drawn by a repeater: children of the editor in the item tree.
        for (auto* chip : editor->childItems())
            if (chip->objectName() == QStringLiteral("composer-mention-chip") && chip->isVisible())
                shown << chip;
        return shown;
    };

    type(window, "hi <b> @");
    ASSERT_TRUE(composer.showsSuggestions());
    composer.commitSuggestion(0);
    const QString draft = composer.draft();
    ASSERT_EQ(composer.mentionChipRows().rows().size(), 1u);
    const auto range = composer.mentionChipRows().at(0);
    EXPECT_EQ(range.start, 7);
    EXPECT_EQ(draft.mid(range.end), QStringLiteral(" "));
    EXPECT_EQ(editor->property("text").toString(), draft) << "the editor holds plain text";
    ASSERT_TRUE(QTest::qWaitFor([&] { return chips().size() == 1; }));
    QRectF tokenStart;
    QMetaObject::invokeMethod(editor, "positionToRectangle", Q_RETURN_ARG(QRectF, tokenStart),
                              Q_ARG(int, 7));
    EXPECT_NEAR(chips().front()->x(), tokenStart.x() - 3, 0.5);
    EXPECT_GT(chips().front()->width(), 20);

    // Typing a letter right after the token makes it a longer word: no mention, no chip.
    editor->setProperty("cursorPosition", range.end);
    type(window, "x");
    EXPECT_TRUE(composer.pendingMentions().empty());
    EXPECT_EQ(composer.mentionChipRows().rowCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chips().isEmpty(); }));

    // The delegates the view let go of (chips, suggestion rows) go while their window exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The composer's view in `window`, active, its editor focused (null when it did not load).
void showComposer(QQmlEngine& engine, QQuickWindow& window, ComposerViewModel& composer,
                  std::unique_ptr<QObject>& view, QQuickItem*& editor) {
    window.resize(640, 200);
    QQmlComponent component(&engine,
                            QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/composer/ComposerView.qml")));
    view.reset(
        component.createWithInitialProperties({{"composer", QVariant::fromValue(&composer)}}));
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    item->setWidth(window.width());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor = item->findChild<QQuickItem*>(QStringLiteral("composer-editor"));
    ASSERT_NE(editor, nullptr);
    editor->forceActiveFocus();
}

// Warnings Qt writes while a test edits, kept for the test to read.
std::vector<QString>* capturedWarnings = nullptr;
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (capturedWarnings && type == QtWarningMsg)
        capturedWarnings->push_back(message);
}

// Erasing a chosen mention key by key: the chips are laid out against the text the editor holds,
// never against a position the erased text no longer has.
TEST_F(ComposerTyping, ErasingAMentionNeverAsksTheEditorForAPositionPastItsText) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);

    std::vector<QString> warnings;
    capturedWarnings = &warnings;
    const auto previous = qInstallMessageHandler(captureWarning);
    type(window, "@Sol");
    ASSERT_TRUE(composer.showsSuggestions());
    composer.commitSuggestion(0);
    ASSERT_EQ(composer.mentionChips()->rowCount(), 1);
    while (!composer.draft().isEmpty())
        QTest::keyClick(&window, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    for (const auto& warning : warnings)
        EXPECT_FALSE(warning.contains(QStringLiteral("out of range"))) << warning.toStdString();
    EXPECT_EQ(composer.mentionChips()->rowCount(), 0);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Tab is not typed: with no suggestion open it takes the focus to the composer's buttons and
// Shift+Tab brings it back, the draft untouched; the card rings while the keyboard focuses the
// editor. With suggestions open, Tab still chooses one.
TEST_F(ComposerTyping, TabMovesTheFocusInsteadOfTypingAndChoosesASuggestionWhenOneIsOpen) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* ring = view->findChild<QQuickItem*>(QStringLiteral("composer-focus-ring"));
    ASSERT_NE(ring, nullptr);

    type(window, "hello");
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(composer.draft(), QStringLiteral("hello"));
    EXPECT_FALSE(editor->hasActiveFocus());
    ASSERT_NE(window.activeFocusItem(), nullptr);
    EXPECT_NE(window.activeFocusItem(), window.contentItem()) << "a button took the focus";
    EXPECT_FALSE(ring->isVisible());

    QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(editor->hasActiveFocus());
    EXPECT_TRUE(ring->isVisible()) << "the keyboard brought the focus back";
    EXPECT_EQ(composer.draft(), QStringLiteral("hello"));

    type(window, " @Sol");
    ASSERT_TRUE(composer.showsSuggestions());
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_TRUE(editor->hasActiveFocus());
    EXPECT_EQ(composer.mentionChipRows().rowCount(), 1);
    EXPECT_FALSE(composer.draft().contains(QLatin1Char('\t')));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace velnor::testing_workspace
