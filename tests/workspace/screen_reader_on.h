#pragma once

// A screen reader that runs before the views are made, as one does on a desktop session: only
// then does every text item take its place in the accessible tree.

#include <QAccessible>
#include <functional>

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

}  // namespace velnor::testing_workspace
