#pragma once

#include <QImage>
#include <QStringList>
#include <string_view>

#include "workspace/app/launch_mode.h"

class QQuickWindow;

namespace velnor {

class MainExecutor;

// Runs a design-QA capture in this process: builds its own in-memory workspace stores, renders
// each scene with the application's own views at twice the design size, writes the PNG files,
// prints "captured <file>" for each and answers the exit status (0 done, 1 a file could not be
// written). Needs a running Qt GUI application; reads and writes no user state.
namespace qa_capture_runner {
int run(const QStringList& arguments, MainExecutor& executor);

inline constexpr std::string_view sceneRenderFailure =
    "qa-capture could not render the workspace scene";
inline constexpr std::string_view avatarRenderFailure = "qa-capture could not render avatar grid";

// The image the renderer gave; when it gave none the run cannot go on, and the process ends on
// `fatalMessage` (on standard error) without writing a file.
QImage rendered(QImage image, std::string_view fatalMessage);

// Stops `window`'s drawing and delivers, while the window and its items live, the calls its render
// thread left queued for QML (a frame swapped): a window deleted with one still queued leaks the
// object that carries it.
void stopDrawing(QQuickWindow& window);

// The store of one scene: in memory, holding no saved state, on the reference date, with the
// process's environment policy; opened on the new-message surface when `newMessage`.
launch_mode::LaunchStore sceneStore(bool newMessage, MainExecutor& executor);
}  // namespace qa_capture_runner

}  // namespace velnor
