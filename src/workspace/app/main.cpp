#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>

#include "workspace/app/application.h"

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

int main(int argc, char* argv[]) {
    // Qt Quick packs small textures into one atlas, 2048 x 2048 by default: 16 MB, most of it
    // made resident as icons land all over it. The views' icons and shadows fit a quarter of it;
    // a picture too large for the atlas gets a texture of its own.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") &&
        !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "1024");
        qputenv("QSG_ATLAS_HEIGHT", "1024");
    }
    return velnor::runApplication(argc, argv);
}
