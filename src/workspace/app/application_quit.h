#pragma once

namespace velnor {

// Ends the run as a quit (a termination signal, an update's "Relaunch"), never as the last
// window's close: Qt closes every window on its way out of quit(), and the exit record must not
// take that for the user closing the window.
void quitApplication();

// Whether quitApplication() has been called in this process.
bool applicationQuitRequested();

}  // namespace velnor
