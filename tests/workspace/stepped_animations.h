#pragma once

// Animations advance only when the test says so, frame by frame with the events posted since the
// last frame handled in between, as a window's event loop does: an animation started while no
// other runs reaches the clock through posted events, and no test waits on the wall clock.

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantAnimation>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

namespace velnor::testing_render {

class SteppedAnimationDriver final : public QAnimationDriver {
  public:
    void advanceBy(qint64 ms) {
        for (qint64 step = 0; step < ms; step += 16) {
            QCoreApplication::processEvents();
            elapsed_ += 16;
            advance();
        }
    }
    // Frames until `done` holds, for at most `ms` (two seconds) of animation time.
    template <typename Done>
    bool advanceUntil(Done done, qint64 ms = 2000) {
        for (qint64 at = 0; at < ms && !done(); at += 16)
            advanceBy(16);
        return done();
    }
    qint64 elapsed() const override { return elapsed_; }

  private:
    qint64 elapsed_ = 0;
};

// Installed for its lifetime. Made before the process's first window: OpenGL's threaded render
// loop, made with that window, installs a driver of its own unless one is installed already, and
// from then on keeps every animation to its clock.
//
// A pulse that never ends runs beside the test's own animations: with no animation at all running,
// the animation clock stops counting the frames, and the first frame of the next animation to
// start would carry every frame since, ending it at once.
struct SteppedAnimations {
    SteppedAnimationDriver driver;
    QVariantAnimation pulse;
    SteppedAnimations() {
        driver.install();
        pulse.setStartValue(0.0);
        pulse.setEndValue(1.0);
        pulse.setDuration(1000);
        pulse.setLoopCount(-1);
        pulse.start();
    }
    ~SteppedAnimations() {
        pulse.stop();
        driver.uninstall();
    }
};

// A fixture base named before the base that makes the window (`struct F : SteppedFromTheFirst,
// Other {}`): its animations step only when the test steps them, from the process's first window
// on, even where that window is a member of the other fixture.
struct SteppedFromTheFirst {
    SteppedAnimations animations;
};

// Whether `item`'s middle stays at one place in the scene for `still` frames in a row within
// `frames` frames of animation time. Each frame waits until the window has laid out what the
// frame moved, however slowly the renderer draws: the frames are counted, never the wall clock.
inline ::testing::AssertionResult standsStill(QQuickItem& item, SteppedAnimationDriver& driver,
                                              int still = 20, int frames = 300) {
    QPointF last(-1, -1);
    int run = 0;
    for (int frame = 0; frame < frames; ++frame) {
        driver.advanceBy(16);
        if (item.window() && !QQuickTest::qWaitForPolish(item.window()))
            return ::testing::AssertionFailure() << "the window did not lay out";
        const QPointF at = item.mapToScene({item.width() / 2, item.height() / 2});
        run = at == last ? run + 1 : 0;
        last = at;
        if (run >= still)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << item.objectName().toStdString() << " kept moving";
}

// Holds a press on the middle of `button` for half a second of animation time, frame by frame,
// and tells whether it kept its own size and opacity all the while; then lets go (a click).
// Given no driver it installs one of its own once the window is up; under OpenGL that late
// driver can upset the animations of later tests in the process, so a test may instead pass the
// one it made before its window.
inline ::testing::AssertionResult keepsItsLookWhileHeld(QQuickWindow& window, QQuickItem& button,
                                                        SteppedAnimationDriver& driver) {
    const QPoint middle =
        button.mapToScene(QPointF(button.width() / 2, button.height() / 2)).toPoint();
    QTest::mousePress(&window, Qt::LeftButton, {}, middle);
    auto result = ::testing::AssertionSuccess();
    if (!button.property("pressed").toBool())
        result = ::testing::AssertionFailure() << "the press did not reach the button";
    for (int frame = 0; frame < 32 && result; ++frame) {
        driver.advanceBy(16);
        if (button.scale() != 1 || button.opacity() != 1)
            result = ::testing::AssertionFailure() << "held down it is drawn at scale "
                                                   << button.scale() << ", opacity "
                                                   << button.opacity();
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, middle);
    return result;
}
inline ::testing::AssertionResult keepsItsLookWhileHeld(QQuickWindow& window, QQuickItem& button) {
    SteppedAnimations animations;
    return keepsItsLookWhileHeld(window, button, animations.driver);
}

// Moves the pointer onto the middle of `button` and tells whether, hovered, it kept its own size
// and opacity for half a second of animation time, frame by frame. The pointer stays there.
inline ::testing::AssertionResult keepsItsLookWhileHovered(QQuickWindow& window, QQuickItem& button,
                                                           SteppedAnimationDriver& driver) {
    QTest::mouseMove(&window,
                     button.mapToScene(QPointF(button.width() / 2, button.height() / 2)).toPoint());
    if (!QTest::qWaitFor([&] { return button.property("hovered").toBool(); }))
        return ::testing::AssertionFailure() << "the pointer did not reach the button";
    for (int frame = 0; frame < 32; ++frame) {
        driver.advanceBy(16);
        if (button.scale() != 1 || button.opacity() != 1)
            return ::testing::AssertionFailure() << "hovered it is drawn at scale "
                                                 << button.scale() << ", opacity "
                                                 << button.opacity();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace velnor::testing_render
