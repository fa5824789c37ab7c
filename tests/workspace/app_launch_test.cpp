// Launches the real application, as `make run` does, in a home folder of its own, and follows it
// to the workspace canvas through its log.

#include <signal.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace velnor {
namespace {

constexpr int kLaunchTimeoutMs = 90'000;
const QString kCanvasShown = QStringLiteral("workspace canvas shown");

struct LaunchedApplication {
    QProcess process;
    QString log;

    LaunchedApplication(const QTemporaryDir& home, const QString& flavor) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString root = home.path();
        for (const char* folder : {"config", "data", "run"})
            QDir(root).mkpath(QString::fromUtf8(folder));
        QFile::setPermissions(root + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
        environment.insert("HOME", root);
        environment.insert("XDG_CONFIG_HOME", root + "/config");
        environment.insert("XDG_DATA_HOME", root + "/data");
        environment.insert("XDG_RUNTIME_DIR", root + "/run");
        // No desktop bus: no keyring and no portal, so nothing of the user's own is read.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/no-bus");
        environment.insert("VELNOR_FLAVOR", flavor);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { log += QString::fromUtf8(process.readAllStandardError()); });
        process.start(QCoreApplication::applicationDirPath() + "/../src/workspace/velnor", {});
    }

    bool waitForLog(const QString& text) {
        return QTest::qWaitFor([&] { return log.contains(text); }, kLaunchTimeoutMs);
    }

    // Quits the way the desktop session does at logout; the application saves on its way out.
    int terminate() {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(kLaunchTimeoutMs))
            return -1;
        log += QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    ~LaunchedApplication() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// A fresh machine: the internal-QA road opens the fixture workspace without any backend, and a
// restart opens the workspace saved at quit.
TEST(AppLaunch, TheInternalQaRoadOpensTheFixtureWorkspaceAndARestartKeepsIt) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    {
        LaunchedApplication app(home, QStringLiteral("internalQA"));
        ASSERT_TRUE(app.waitForLog(kCanvasShown)) << app.log.toStdString();
        EXPECT_TRUE(app.log.contains("fixture content on, saved state none"))
            << app.log.toStdString();
        EXPECT_EQ(app.terminate(), 0) << app.log.toStdString();
    }
    QFile saved(home.path() + "/config/velnor/standard.json");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("VelnorWorkspace.persisted-state.v1"));
    {
        LaunchedApplication app(home, QStringLiteral("internalQA"));
        ASSERT_TRUE(app.waitForLog(kCanvasShown)) << app.log.toStdString();
        EXPECT_TRUE(app.log.contains("fixture content on, saved state restored"))
            << app.log.toStdString();
        EXPECT_EQ(app.terminate(), 0) << app.log.toStdString();
    }
}

}  // namespace
}  // namespace velnor
