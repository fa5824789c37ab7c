// The composer typed into in a real window: every keystroke lands at the caret the editor shows,
// so the draft reads as typed, and Return sends it.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/composer_view_model.h"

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
    QQmlComponent component(&engine,
                            QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/views/ComposerView.qml")));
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

}  // namespace
}  // namespace velnor::testing_workspace
