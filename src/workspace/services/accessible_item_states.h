#pragma once

#include <QString>

class QQuickItem;

namespace velnor {

// Qt Quick's accessible items (Qt 6.4) report a disabled control as enabled and keep everything
// that a modal layer covers in the accessibility tree as showing. Once installed, every item's
// interface also says:
//   - disabled, when the item is not enabled (itself or through an ancestor);
//   - invisible, with no children, when the item or an ancestor carries the QML property
//     `accessibleCovered` set to true (the content under a modal layer);
//   - the role in the item's QML property `accessibleRole`, where it has one: a Qt Quick control
//     puts its built-in role back over the one its file sets once accessibility is on;
//   - checkable, and checked as the item's QML property `accessibleChecked` says, where it has
//     one: a Qt Quick button puts its own (unchecked, not checkable) back the same way;
//   - invisible and off screen, when an ancestor that clips (a scrolled row or list) keeps the
//     whole item out of sight.
// Install once, after the application object exists and before the first window is shown.
void installAccessibleItemStates();

// The name of the property a view sets on the content a modal layer covers.
inline constexpr const char* kAccessibleCoveredProperty = "accessibleCovered";
inline constexpr const char* kAccessibleRoleProperty = "accessibleRole";
inline constexpr const char* kAccessibleCheckedProperty = "accessibleChecked";

// Whether the item or one of its ancestors is covered.
bool isAccessiblyCovered(const QQuickItem* item);
// Whether an ancestor that clips its children keeps the whole item out of sight.
bool isClippedAway(const QQuickItem* item);

}  // namespace velnor
