// The yardsticks of the start-up bench: the smallest Qt Quick application with one window, which
// reports its first frame on standard error and quits; with the argument "controls", the smallest
// Qt Quick Controls one (an application window with a label), which imports the Controls as any
// application built on them does.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstring>

#include "workspace/app/first_frame_report.h"

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (argc > 1 && std::strcmp(argv[1], "controls") == 0)
        engine.loadData(R"(import QtQuick
import QtQuick.Controls
ApplicationWindow { width: 1518; height: 1036; visible: true
    Label { anchors.centerIn: parent; text: "Velnor" } })");
    else
        engine.loadData(R"(import QtQuick
Window { width: 1518; height: 1036; visible: true; color: "#f6f6f7"
    Text { anchors.centerIn: parent; text: "Velnor" } })");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    velnor::reportFirstFrameAndQuit(*window);
    return QGuiApplication::exec();
}
