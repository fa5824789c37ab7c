#pragma once

// The platform's indeterminate progress indicator turns whatever the desktop asks: a view that
// shows one keeps it turning once the desktop asks for reduced motion.

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <vector>

#include "tests/workspace/item_tree.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/design/appearance_controller.h"

namespace velnor::testing_render {

// Asks for reduced motion through the desktop, then steps the animation clock and tells whether
// every spinner shown in `window` still turns (at least one must be shown).
inline ::testing::AssertionResult spinnersTurnUnderReducedMotion(QQuickWindow& window,
                                                                 AppearanceController& appearance,
                                                                 SteppedAnimationDriver& driver) {
    DesktopAppearance desktop = appearance.desktop();
    desktop.reduceMotion = true;
    appearance.setDesktop(desktop);
    if (!appearance.reduceMotion())
        return ::testing::AssertionFailure() << "the desktop's reduced motion was not taken";
    std::vector<QQuickItem*> spinners;
    for (QQuickItem* item : itemTree(window.contentItem()))
        if (item->isVisible() && item->property("degreesPerSecond").isValid())
            spinners.push_back(item);
    if (spinners.empty())
        return ::testing::AssertionFailure() << "no spinner is shown";
    std::vector<double> before;
    for (QQuickItem* spinner : spinners)
        before.push_back(spinner->property("angle").toDouble());
    driver.advanceBy(240);
    for (std::size_t i = 0; i < spinners.size(); ++i)
        if (spinners[i]->property("angle").toDouble() == before[i])
            return ::testing::AssertionFailure()
                   << "a spinner stood still at " << before[i] << " degrees";
    return ::testing::AssertionSuccess();
}

}  // namespace velnor::testing_render
