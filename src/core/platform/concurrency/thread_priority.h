#pragma once

namespace velnor {

// Niceness of work the user waits for only loosely (research, indexing): below interactive
// threads, above idle chores.
inline constexpr int kUtilityNiceness = 10;

// Lowers the calling thread to utility priority. Never raises it: a thread already nicer stays
// as it is. Only this thread changes; Linux keeps niceness per thread.
void lowerCurrentThreadToUtilityPriority();

// The calling thread's niceness (-20 to 19).
int currentThreadNiceness();

}  // namespace velnor
