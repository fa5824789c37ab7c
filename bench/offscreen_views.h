#pragma once

// What the benchmarks that draw views share: one Qt application on the offscreen platform with
// Qt Quick's software renderer, and a workspace record that is never read or written.

// The core header first, before Qt defines its keywords.
#include "core/persistence/workspace_state_repository.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace velnor::bench_views {

inline QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "velnor_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

class MemoryRepository final : public WorkspaceStateRepository {
  public:
    std::optional<Bytes> loadState() override { return std::nullopt; }
    WorkspaceStateLoadOutcome loadStateWithRecovery() override {
        return WorkspaceStateLoadOutcome::empty();
    }
    void saveState(ByteView) override {}
    void removeState() override {}
};

}  // namespace velnor::bench_views
