#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>

#include "workspace/app/application.h"

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

int main(int argc, char* argv[]) {
    return velnor::runApplication(argc, argv);
}
