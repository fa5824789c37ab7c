#pragma once

#include <cassert>
#include <thread>

namespace velnor {

// Remembers the thread that created it, so objects confined to one thread (stores, observables)
// can assert that every call arrives there. The check costs one id comparison; the assertion is
// compiled only into debug builds.
class ThreadChecker {
  public:
    ThreadChecker() = default;

    bool isCurrent() const { return owner_ == std::this_thread::get_id(); }

  private:
    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace velnor

// Asserts (debug builds only) that the calling thread is the one `checker` belongs to.
#define VELNOR_ASSERT_ON_THREAD(checker) \
    assert((checker).isCurrent() && "called off the thread this object is confined to")
