#pragma once

// A screen reader that runs before the views are made, as one does on a desktop session: only
// then does every text item take its place in the accessible tree.

#include <QAccessible>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace velnor::testing_workspace {

struct ScreenReaderOn {
    ScreenReaderOn() { QAccessible::setActive(true); }
    ~ScreenReaderOn() { QAccessible::setActive(false); }
    ScreenReaderOn(const ScreenReaderOn&) = delete;
    ScreenReaderOn& operator=(const ScreenReaderOn&) = delete;
};

// `visit` on `node` and every element under it in the accessible tree, depth first.
inline void eachAccessible(QAccessibleInterface* node,
                           const std::function<void(QAccessibleInterface&)>& visit) {
    if (!node)
        return;
    visit(*node);
    for (int i = 0; i < node->childCount(); ++i)
        eachAccessible(node->child(i), visit);
}

// Every element under `node` as a screen reader hears it: its role and its name, depth first.
inline QList<std::pair<QAccessible::Role, QString>> heardUnder(QAccessibleInterface* node) {
    QList<std::pair<QAccessible::Role, QString>> heard;
    eachAccessible(node, [&](QAccessibleInterface& element) {
        heard.append({element.role(), element.text(QAccessible::Name)});
    });
    return heard;
}

// Whether `container` is heard as one grouping element that holds `button` as a button element of
// its own.
inline bool groupsItsOwnButton(QObject* container, QObject* button) {
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(container);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(button);
    return group && element && group->role() == QAccessible::Grouping &&
           element->role() == QAccessible::Button && element->parent() &&
           element->parent()->object() == container && group->indexOfChild(element) >= 0;
}

// How many elements under `node` have the role.
inline qsizetype countRole(QAccessibleInterface* node, QAccessible::Role role) {
    qsizetype count = 0;
    eachAccessible(node, [&](QAccessibleInterface& element) { count += element.role() == role; });
    return count;
}

}  // namespace velnor::testing_workspace
