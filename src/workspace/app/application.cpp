#include "workspace/app/application.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

#include "core/agents/agent_org_catalog.h"
#include "core/agents/agent_secret_scanner.h"

namespace velnor {

int runApplication(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Velnor"));
    app.setOrganizationName(QStringLiteral("Velnor"));
    app.setDesktopFileName(QStringLiteral("velnor"));

    // Shipped agent data and credential patterns are checked now, so a broken build stops at
    // launch instead of at the first conversation that needs them.
    AgentOrgCatalog::roster();
    AgentSecretScanner::patterns();

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/views/MainWindow.qml")));
    return app.exec();
}

}  // namespace velnor
