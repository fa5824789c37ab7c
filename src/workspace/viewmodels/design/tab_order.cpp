/*
 * Finds a row's nearest neighbours by `index` in one pass over its parent's children, then
 * restacks that row alone.
 */
#include "tab_order.h"

#include <QQuickItem>
#include <QVariant>

namespace velnor {

void TabOrder::placeByIndex(QQuickItem* row) const {
    QQuickItem* parent = row ? row->parentItem() : nullptr;
    if (!parent)
        return;
    bool ok = false;
    const int index = row->property("index").toInt(&ok);
    if (!ok)
        return;
    QQuickItem* above = nullptr;
    QQuickItem* below = nullptr;
    int aboveIndex = 0;
    int belowIndex = 0;
    for (QQuickItem* other : parent->childItems()) {
        if (other == row)
            continue;
        const QVariant value = other->property("index");
        if (!value.isValid())
            continue;
        const int otherIndex = value.toInt(&ok);
        if (!ok)
            continue;
        // With siblings 2, 5 and 9 and a row at 6, `above` ends as 5 and `below` as 9, and the row
        // goes after 5. A sibling with an equal index counts as below.
        if (otherIndex < index) {
            if (!above || otherIndex > aboveIndex) {
                above = other;
                aboveIndex = otherIndex;
            }
        } else if (!below || otherIndex < belowIndex) {
            below = other;
            belowIndex = otherIndex;
        }
    }
    if (above)
        row->stackAfter(above);
    else if (below)
        row->stackBefore(below);
}

}  // namespace velnor
