#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace velnor {

// Tab walks an item's children in the order they stand among them, which for a list's rows is
// the order the list made them in: as it needs them, the newest first when a conversation opens
// at its end and older ones as the reader scrolls up. A row placed by its index keeps Tab going
// from the top down.
class TabOrder : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TabOrder)
    QML_SINGLETON

  public:
    using QObject::QObject;

    // Puts `row` right after the sibling with the nearest lower `index` property, or, when it
    // has none, right before the one with the nearest higher; siblings without one stay put.
    Q_INVOKABLE void placeByIndex(QQuickItem* row) const;
};

}  // namespace velnor
