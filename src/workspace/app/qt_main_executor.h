#pragma once

#include <QObject>
#include <QThread>
#include <memory>

#include "core/platform/main_executor.h"

namespace velnor {

// The main executor of the application: jobs run on the Qt event loop of the thread that created
// it (the GUI thread). post() and postAfter() may be called from any thread, Qt-created or not.
// Jobs still queued when it is destroyed are dropped; workers waiting in run() then get
// CancelledError.
class QtMainExecutor final : public MainExecutor {
public:
    // Create it on the GUI thread, after the QGuiApplication.
    QtMainExecutor();
    ~QtMainExecutor() override;
    QtMainExecutor(const QtMainExecutor&) = delete;
    QtMainExecutor& operator=(const QtMainExecutor&) = delete;

    void post(Job job) override;
    void postAfter(std::chrono::milliseconds delay, Job job) override;
    bool isCurrent() const override;

private:
    void startTimer(std::chrono::milliseconds delay, Job job);

    // Lives on the GUI thread; queued jobs are events addressed to it, so destroying it discards
    // them.
    std::unique_ptr<QObject> context_;
    QThread* mainThread_;
};

}  // namespace velnor
