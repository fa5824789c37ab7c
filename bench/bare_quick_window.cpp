// The yardstick of the start-up bench: the smallest Qt Quick application with one window, which
// reports its first frame on standard error and quits.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include "workspace/app/first_frame_report.h"

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
Window { width: 1518; height: 1036; visible: true; color: "#f6f6f7"
    Text { anchors.centerIn: parent; text: "Velnor" } })");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    velnor::reportFirstFrameAndQuit(*window);
    return QGuiApplication::exec();
}
