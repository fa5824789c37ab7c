#pragma once

// How many times longer a wait on another process may take in this build. A sanitizer build runs
// the application many times slower, and there its views draw with Mesa's software rasteriser
// (see the Makefile's test target), so a wait sized for the plain build would fail on time alone.
// Waits that measure the application's own pace (a polling period, an idle processor) stay as
// they are.

namespace velnor::test_timing {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kSlowdown = 20;
#else
inline constexpr int kSlowdown = 1;
#endif

}  // namespace velnor::test_timing
