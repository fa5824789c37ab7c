#pragma once

#include <QQmlApplicationEngine>
#include <memory>
#include <span>
#include <vector>

class QQmlComponent;

namespace velnor {

// The engine of a main window. It has no file selector (it would look every view and icon up
// again under "+selector" folders; ours have none, and the look-ups cost the first frame
// milliseconds). It can compile the window's QML ahead of the window; what it compiles in the
// background is let finish before it goes: a teardown that meets Qt's loader thread in the
// middle of a compile can hang or crash the process.
class WindowEngine : public QQmlApplicationEngine {
  public:
    WindowEngine();
    ~WindowEngine() override;
    WindowEngine(const WindowEngine&) = delete;
    WindowEngine& operator=(const WindowEngine&) = delete;

    // What the main window needs that the composition root does not, done before the root is
    // made so that the two overlap: the agent catalogs are indexed (the credential patterns
    // checked) and the system's fonts listed on a worker thread while the window's QML compiles
    // here, the modules its views import and the window itself at once (Qt sets a module's
    // plugin up on the main thread, which the compiling thread would otherwise wait for behind
    // the root). Each screen's view goes on compiling in the background, so that whichever
    // screen the window shows is made from compiled types. Returns once the worker is done;
    // rethrows what it threw, so that a broken catalog stops the launch here.
    void prepareWindow();

    // The main window's file, and each screen's view as the window loads it.
    static const char* windowUrl();
    static std::span<const char* const> screenViewUrls();

  private:
    // The compiled window and screens stay in the engine's type cache while these live.
    std::vector<std::unique_ptr<QQmlComponent>> prepared_;
};

}  // namespace velnor
