#pragma once

// A screen reader that runs before the views are made, as one does on a desktop session: only
// then does every text item take its place in the accessible tree.

#include <QAccessible>

namespace velnor::testing_workspace {

struct ScreenReaderOn {
    ScreenReaderOn() { QAccessible::setActive(true); }
    ~ScreenReaderOn() { QAccessible::setActive(false); }
    ScreenReaderOn(const ScreenReaderOn&) = delete;
    ScreenReaderOn& operator=(const ScreenReaderOn&) = delete;
};

}  // namespace velnor::testing_workspace
