// The yardstick of the start-up benches: the smallest Qt Quick Controls application with one
// window (an application window with a label), which imports the Controls as any application
// built on them does and links nothing of Velnor's. At its first frame it prints, as the start-up
// probe does, "first_frame_ns=<CLOCK_REALTIME> peak_rss_kib=<VmHWM>" on standard output, then
// "first frame" on standard error, and quits. It draws with the renderer Qt picks, or the one
// QT_QUICK_BACKEND or QSG_RHI_BACKEND names: the benches give it the application's.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "workspace/app/first_frame_report.h"

namespace {

long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
import QtQuick.Controls
ApplicationWindow { width: 1518; height: 1036; visible: true
    Label { anchors.centerIn: parent; text: "Velnor" } })");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    // On the thread that swaps, as the frame is swapped, before the report that quits.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            static std::atomic_flag printed = ATOMIC_FLAG_INIT;
            if (printed.test_and_set())
                return;
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("first_frame_ns=%lld peak_rss_kib=%ld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                        peakResidentKiB());
            std::fflush(stdout);
        },
        Qt::DirectConnection);
    velnor::reportFirstFrameAndQuit(*window);
    return QGuiApplication::exec();
}
