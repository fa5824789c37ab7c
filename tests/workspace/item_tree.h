#pragma once

// The item tree under a view, not its object tree: what a Repeater, a Loader or a popup made is
// an item of the window without being a child object of the scene.

#include <QByteArray>
#include <QQuickItem>
#include <QString>
#include <vector>

namespace velnor::testing_render {

// `root` and every item under it, depth first.
inline std::vector<QQuickItem*> itemTree(QQuickItem* root) {
    std::vector<QQuickItem*> all;
    std::vector<QQuickItem*> pending{root};
    while (!pending.empty()) {
        QQuickItem* item = pending.back();
        pending.pop_back();
        all.push_back(item);
        const auto children = item->childItems();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(*child);
    }
    return all;
}

// The first item under `root` named `name`; with `shown`, the first one visible (with all its
// ancestors).
inline QQuickItem* itemNamed(QQuickItem* root, const QString& name, bool shown = false) {
    for (QQuickItem* item : itemTree(root))
        if (item->objectName() == name && (!shown || item->isVisible()))
            return item;
    return nullptr;
}

// Every item under `root` shown now (with all its ancestors) whose name starts with `prefix`,
// depth first.
inline std::vector<QQuickItem*> shownStartingWith(QQuickItem* root, const QString& prefix) {
    std::vector<QQuickItem*> out;
    for (QQuickItem* item : itemTree(root))
        if (item->isVisible() && item->objectName().startsWith(prefix))
            out.push_back(item);
    return out;
}

// An item's box in the coordinates of `root`.
inline QRectF boxIn(QQuickItem* root, QQuickItem* item) {
    return item->mapRectToItem(root, QRectF(0, 0, item->width(), item->height()));
}

// No `Behavior` of `item` is animating a change now: what a press or a hover set has been
// reached.
inline bool behaviorsSettled(QQuickItem* item) {
    for (QObject* child : item->children())
        if (QByteArray(child->metaObject()->className()) == "QQuickBehavior")
            if (auto* animation = child->property("animation").value<QObject*>();
                animation && animation->property("running").toBool())
                return false;
    return true;
}

}  // namespace velnor::testing_render
