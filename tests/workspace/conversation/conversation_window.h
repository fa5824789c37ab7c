#pragma once

// The channel conversation view over a view model, shown in a window of its own.

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QTest>
#include <cmath>
#include <memory>

#include "workspace/viewmodels/conversation/conversation_view_model.h"

namespace velnor::testing_workspace {

// The item named `name` under `item` through the visual tree (a Repeater's items, a Loader's
// item), or none.
inline QQuickItem* childNamed(QQuickItem* item, const QString& name) {
    for (auto* child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (auto* found = childNamed(child, name))
            return found;
    }
    return nullptr;
}

// Where the last message's row of the conversation list `list` ends, in the list; -1 while the
// row is not made.
inline qreal lastRowBottom(QQuickItem* list) {
    QQuickItem* last = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last),
                              Q_ARG(int, list->property("count").toInt() - 1));
    return last ? last->mapToItem(list, QPointF(0, last->height())).y() : -1.0;
}
// Whether the list stands with its last message's row at its bottom edge, the foot below it
// (within the pixel the list may round its place to).
inline bool lastRowAtBottomEdge(QQuickItem* list) {
    return std::abs(lastRowBottom(list) - list->height()) <= 1.0;
}

struct ConversationWindow {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* root = nullptr;  // none when the view did not load

    explicit ConversationWindow(ConversationViewModel& conversation, QSize size = {1000, 760}) {
        window.resize(size);
        QQmlComponent component(
            &engine, QUrl(QStringLiteral(
                         "qrc:/qt/qml/Velnor/qml/conversation/ChannelConversationView.qml")));
        view.reset(component.createWithInitialProperties(
            {{"conversation", QVariant::fromValue(&conversation)}}));
        root = qobject_cast<QQuickItem*>(view.get());
        if (!root)
            return;
        root->setParentItem(window.contentItem());
        root->setWidth(window.width());
        root->setHeight(window.height());
        window.show();
        window.requestActivate();
    }
    // What the view left for later deletion goes while the engine still stands.
    ~ConversationWindow() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QQuickItem* find(const char* name) const {
        return root->findChild<QQuickItem*>(QString::fromUtf8(name));
    }
    // The item named `name` once the window is on screen (`focused`: and has the keyboard);
    // none when the view did not load, the window did not come or nothing has the name.
    QQuickItem* shown(const char* name) {
        return root && QTest::qWaitForWindowExposed(&window) ? find(name) : nullptr;
    }
    QQuickItem* focused(const char* name) {
        return root && QTest::qWaitForWindowActive(&window) ? find(name) : nullptr;
    }
};

}  // namespace velnor::testing_workspace
