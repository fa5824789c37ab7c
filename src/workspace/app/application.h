#pragma once

namespace velnor {

// Starts the desktop application and runs its event loop; returns the process exit code.
int runApplication(int argc, char* argv[]);

}  // namespace velnor
