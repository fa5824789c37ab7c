#include <gtest/gtest.h>

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>

namespace {

QStringList gMessages;

void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) gMessages << message;
}

QStringList projectQmlFiles() {
    QStringList files;
    QDirIterator it(QStringLiteral(":/qt/qml/Velnor"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    return files;
}

}  // namespace

// Every view of the project loads and instantiates without a single QML warning or error, so a
// broken view can never land.
TEST(QmlLoad, EveryProjectQmlFileLoadsWithoutWarnings) {
    const QStringList files = projectQmlFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        gMessages.clear();
        auto previous = qInstallMessageHandler(captureMessages);
        {
            QQmlEngine engine;
            QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
                for (const auto& e : errors) gMessages << e.toString();
            });
            QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + file));
            if (component.isError()) {
                for (const auto& e : component.errors()) gMessages << e.toString();
            } else {
                std::unique_ptr<QObject> object(component.create());
                if (!object) gMessages << QStringLiteral("could not instantiate");
            }
        }
        qInstallMessageHandler(previous);
        EXPECT_TRUE(gMessages.isEmpty())
            << file.toStdString() << ":\n" << gMessages.join('\n').toStdString();
    }
}
