#pragma once

// Animations advance only when the test says so, frame by frame with the events posted since the
// last frame handled in between, as a window's event loop does: an animation started while no
// other runs reaches the clock through posted events, and no test waits on the wall clock.

#include <QAnimationDriver>
#include <QCoreApplication>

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
    // Frames until `done` holds, for at most two seconds of animation time.
    template <typename Done>
    bool advanceUntil(Done done) {
        for (int frame = 0; frame < 125 && !done(); ++frame)
            advanceBy(16);
        return done();
    }
    qint64 elapsed() const override { return elapsed_; }

  private:
    qint64 elapsed_ = 0;
};

// Installed for its lifetime.
struct SteppedAnimations {
    SteppedAnimationDriver driver;
    SteppedAnimations() { driver.install(); }
    ~SteppedAnimations() { driver.uninstall(); }
};

}  // namespace velnor::testing_render
