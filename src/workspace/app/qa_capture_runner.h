#pragma once

#include <QStringList>

namespace velnor {

class MainExecutor;

// Runs a design-QA capture in this process: builds its own in-memory workspace stores, renders
// each scene with the application's own views at twice the design size, writes the PNG files,
// prints "captured <file>" for each and answers the exit status (0 done, 1 a file could not be
// written). Needs a running Qt GUI application; reads and writes no user state.
namespace qa_capture_runner {
int run(const QStringList& arguments, MainExecutor& executor);
}

}  // namespace velnor
