#include "workspace/app/application.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

namespace velnor {

int runApplication(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Velnor"));
    app.setOrganizationName(QStringLiteral("Velnor"));
    app.setDesktopFileName(QStringLiteral("velnor"));

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/views/MainWindow.qml")));
    return app.exec();
}

}  // namespace velnor
