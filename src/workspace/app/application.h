#pragma once

#include <memory>

#include "core/platform/concurrency/main_executor.h"

class QGuiApplication;
class QQmlApplicationEngine;

namespace velnor {

class ApplicationDelegate;
class CompositionRoot;
class QtMainExecutor;
class QuitOnTerminationSignals;
class RootScreenReport;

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
    // Loads the main window over the composition root's current view models.
    void loadWindow();

    // Declaration order is teardown order in reverse: the engine (and every view) goes first,
    // then the view models and stores, then the executor, then the Qt application.
    std::unique_ptr<QGuiApplication> app_;
    std::unique_ptr<QtMainExecutor> mainExecutor_;
    std::unique_ptr<QuitOnTerminationSignals> termination_;
    std::unique_ptr<ApplicationDelegate> delegate_;
    std::unique_ptr<CompositionRoot> root_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    // Launch tests' view of the window; none unless asked for.
    std::unique_ptr<RootScreenReport> rootScreenReport_;
};

// Settings of Qt's scene graph that must be in place before the Qt application exists.
void configureSceneGraph();

// Takes the file selector off an engine that has not loaded anything yet. It looks every URL
// (each view, each icon) up again under "+selector" folders; ours have none, and the look-ups
// cost the first frame milliseconds.
void dropFileSelector(QQmlApplicationEngine& engine);

// Starts the desktop application and runs its event loop; returns the process exit code.
int runApplication(int argc, char* argv[]);

}  // namespace velnor
