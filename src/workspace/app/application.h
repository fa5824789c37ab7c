#pragma once

#include <memory>

#include "core/platform/concurrency/main_executor.h"

class QGuiApplication;
class QQmlApplicationEngine;

namespace velnor {

class ApplicationDelegate;
class CompositionRoot;
class FirstFrameWarmUp;
class QtMainExecutor;
class QuitOnTerminationSignals;
class RootScreenReport;
class WindowEngine;

// The desktop application: owns the Qt application object, the main executor every store and
// view model is given, the composition root and the QML engine. One per process, created on the
// main thread.
class Application {
  public:
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Loads the main window and runs the event loop; returns the process exit code.
    int exec();

    MainExecutor& mainExecutor();

  private:
    // Loads the main window over the composition root's current view models, on the engine
    // made for it (a new one when there is none).
    void loadWindow();

    // Declaration order is teardown order in reverse: the engine (and every view) goes first,
    // then the view models and stores, then the executor, then the Qt application.
    std::unique_ptr<QGuiApplication> app_;
    std::unique_ptr<QtMainExecutor> mainExecutor_;
    std::unique_ptr<QuitOnTerminationSignals> termination_;
    std::unique_ptr<ApplicationDelegate> delegate_;
    std::unique_ptr<CompositionRoot> root_;
    std::unique_ptr<WindowEngine> engine_;
    // The fonts and pictures the last launch's first frame asked for, made ahead of this one's.
    std::unique_ptr<FirstFrameWarmUp> warmUp_;
    // Launch tests' view of the window; none unless asked for.
    std::unique_ptr<RootScreenReport> rootScreenReport_;
};

// Settings of Qt's scene graph that must be in place before the Qt application exists.
void configureSceneGraph();

// Starts, on a worker of Qt's pool, what the first frame waits on inside Qt and needs nothing
// of ours: the session bus connection (Qt's accessibility bridge asks for it while the window is
// made, and without a running bus the desktop starts one) and the image format plugins (loaded
// when the window's first picture file is read). Each is made once per process and shared; the
// main thread takes what the worker has made, or waits with it for what is on its way, instead
// of making it alone later. Called once the Qt application exists.
void warmUpSharedQtServices();

// Takes the file selector off an engine that has not loaded anything yet. It looks every URL
// (each view, each icon) up again under "+selector" folders; ours have none, and the look-ups
// cost the first frame milliseconds.
void dropFileSelector(QQmlApplicationEngine& engine);

// Starts the desktop application and runs its event loop; returns the process exit code.
int runApplication(int argc, char* argv[]);

}  // namespace velnor
