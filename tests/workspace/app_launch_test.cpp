// Launches the real application, as `make run` does, in a home folder of its own, and follows it
// to the workspace canvas through its log.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <utility>

#include "tests/support/build_slowdown.h"
#include "workspace/app/qa_capture.h"

namespace velnor {
namespace {

constexpr int kLaunchTimeoutMs = 90'000 * test_timing::kSlowdown;
const QString kCanvasShown = QStringLiteral("workspace canvas shown");

struct LaunchedApplication {
    QProcess process;
    QString log;

    LaunchedApplication(const QTemporaryDir& home, const QString& flavor,
                        const QStringList& arguments = {},
                        const QList<std::pair<QString, QString>>& extraEnvironment = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString root = home.path();
        for (const char* folder : {"config", "data", "run", "cache"})
            QDir(root).mkpath(QString::fromUtf8(folder));
        QFile::setPermissions(root + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
        environment.insert("HOME", root);
        environment.insert("XDG_CONFIG_HOME", root + "/config");
        environment.insert("XDG_DATA_HOME", root + "/data");
        environment.insert("XDG_RUNTIME_DIR", root + "/run");
        environment.insert("XDG_CACHE_HOME", root + "/cache");
        // No desktop bus: no keyring and no portal, so nothing of the user's own is read.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/no-bus");
        environment.insert("VELNOR_FLAVOR", flavor);
        // A null value takes the variable away.
        for (const auto& [name, value] : extraEnvironment) {
            if (value.isNull())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { log += QString::fromUtf8(process.readAllStandardError()); });
        process.start(QCoreApplication::applicationDirPath() + "/../src/workspace/velnor",
                      arguments);
    }

    // False at once if the application ends first (a crash, a sanitizer's report): waiting out
    // the whole time limit for a line a dead process can no longer write only hides why.
    bool waitForLog(const QString& text) {
        const bool settled = QTest::qWaitFor(
            [&] { return log.contains(text) || process.state() == QProcess::NotRunning; },
            kLaunchTimeoutMs);
        log += QString::fromUtf8(process.readAllStandardError());
        return settled && log.contains(text);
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
    // Each flavour keeps its own file.
    QFile saved(home.path() + "/config/velnor/standard-internalQA.json");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("VelnorWorkspace.launch-workspace-state.v1"));
    {
        LaunchedApplication app(home, QStringLiteral("internalQA"));
        ASSERT_TRUE(app.waitForLog(kCanvasShown)) << app.log.toStdString();
        EXPECT_TRUE(app.log.contains("fixture content on, saved state restored"))
            << app.log.toStdString();
        EXPECT_EQ(app.terminate(), 0) << app.log.toStdString();
    }
}

// A settings file that cannot be read (here a link to a device) is never replaced, and every
// save at quit then fails: the failure is logged and the process still ends normally.
TEST(AppLaunch, QuitWithAnUnwritableRecordEndsNormally) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath("config/velnor"));
    ASSERT_TRUE(QFile::link("/dev/zero", home.path() + "/config/velnor/standard.json"));
    LaunchedApplication app(home, QStringLiteral("internalQA"));
    ASSERT_TRUE(app.waitForLog(kCanvasShown)) << app.log.toStdString();
    EXPECT_EQ(app.terminate(), 0) << app.log.toStdString();
    EXPECT_TRUE(QFileInfo(home.path() + "/config/velnor/standard.json").isSymLink());
}

// A crash is written to the session ledger as it happens (a trap record naming the signal); the
// next start reads nothing back from the ledger and says nothing of it: it starts as any other.
TEST(AppLaunch, TheStartAfterACrashStartsAsAnyOther) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    {
        LaunchedApplication app(home, QStringLiteral("internalQA"));
        ASSERT_TRUE(app.waitForLog(kCanvasShown)) << app.log.toStdString();
        ::kill(static_cast<pid_t>(app.process.processId()), SIGSEGV);
        ASSERT_TRUE(app.process.waitForFinished(kLaunchTimeoutMs));
        EXPECT_EQ(app.process.exitStatus(), QProcess::CrashExit);
    }
    QFile ledger(home.path() + "/data/Velnor/diagnostics/sessions.jsonl");
    ASSERT_TRUE(ledger.open(QIODevice::ReadOnly)) << ledger.fileName().toStdString();
    const QByteArray lines = ledger.readAll();
    EXPECT_TRUE(lines.contains(R"("kind":"trap")") && lines.contains(R"("signal":"SIGSEGV")"))
        << lines.toStdString();
    {
        LaunchedApplication app(home, QStringLiteral("internalQA"));
        ASSERT_TRUE(app.waitForLog(kCanvasShown)) << app.log.toStdString();
        EXPECT_FALSE(app.log.contains(QStringLiteral("ended in a crash"))) << app.log.toStdString();
        EXPECT_EQ(app.terminate(), 0) << app.log.toStdString();
    }
}

// Design-QA capture renders the reference scenes with the real views and quits on its own, with
// the renderer the application picks on this machine by itself (the software renderer where
// there is no graphics hardware) and with OpenGL.
TEST(AppLaunch, DesignQaCaptureWritesTheReferenceScenes) {
    using Environment = QList<std::pair<QString, QString>>;
    const struct {
        const char* renderer;
        Environment environment;
    } runs[] = {
        {"the application's own pick", {{"QSG_RHI_BACKEND", {}}, {"QT_QUICK_BACKEND", {}}}},
        {"OpenGL", {{"QSG_RHI_BACKEND", "opengl"}, {"QT_QUICK_BACKEND", {}}}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.renderer);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString folder = home.path() + "/screens";
        LaunchedApplication app(home, QStringLiteral("internalQA"),
                                {"--golden-scene", "--qa-capture", folder}, run.environment);
        ASSERT_TRUE(app.process.waitForFinished(kLaunchTimeoutMs)) << app.log.toStdString();
        const QString output = QString::fromUtf8(app.process.readAllStandardOutput());
        EXPECT_EQ(app.process.exitCode(), 0) << app.log.toStdString();
        // The seven reference scenes and nothing else: the reviewed pages only when asked for.
        EXPECT_EQ(output.count(QStringLiteral("captured ")), 7) << output.toStdString();
        for (const char* file :
             {"01-golden-scene-channel.png", "03-files-tab.png", "04-calendar-tab.png",
              "05-signals-tab.png", "06-search-overlay.png", "06b-search-overlay-query.png",
              "07-new-message.png"}) {
            EXPECT_TRUE(output.contains(QStringLiteral("captured %1\n").arg(file))) << file;
            const QImage image(folder + "/" + file);
            ASSERT_FALSE(image.isNull()) << file;
            EXPECT_EQ(image.size(), QSize(3036, 2072)) << file;
            // Not blank: a drawn workspace has text, avatars and a background, so many colours.
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); y += 7)
                for (int x = 0; x < image.width(); x += 7)
                    colours.insert(image.pixel(x, y));
            EXPECT_GT(colours.size(), 200) << file;
        }
    }
}

// The reviewed pages render one after another and the run ends on its own, every picture written:
// the template gallery's view, torn down, once left a freed item queued in the window the next
// picture drew with. The profile card's picture shows the card, dimming the workspace under it,
// also where the workspace lists no agent of its own.
TEST(AppLaunch, DesignQaCaptureWritesEveryReviewedPage) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.path() + "/screens";
    LaunchedApplication app(home, QStringLiteral("internalQA"),
                            {"--qa-capture", folder, "--review-scenes"});
    ASSERT_TRUE(app.process.waitForFinished(kLaunchTimeoutMs)) << app.log.toStdString();
    app.log += QString::fromUtf8(app.process.readAllStandardError());
    const QString output = QString::fromUtf8(app.process.readAllStandardOutput());
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit) << app.log.toStdString();
    EXPECT_EQ(app.process.exitCode(), 0) << app.log.toStdString();
    std::map<std::string, QImage> pictures;
    for (const auto& scene : qa_capture::reviewScenes()) {
        const QString file = QString::fromUtf8(scene.file.data(), qsizetype(scene.file.size()));
        EXPECT_TRUE(output.contains(QStringLiteral("captured %1\n").arg(file))) << scene.file;
        const QImage image(folder + "/" + file);
        ASSERT_FALSE(image.isNull()) << scene.file;
        EXPECT_EQ(image.size(), QSize(3036, 2072)) << scene.file;
        pictures[std::string(scene.file)] = image;
    }
    // The rail at the window's lower left, under the card's dimming and without it.
    const QPoint rail(20, 2000);
    EXPECT_LT(qGray(pictures.at("18-agent-profile-card.png").pixel(rail)),
              qGray(pictures.at("02-issue-board.png").pixel(rail)) - 10)
        << "no card over the workspace";
}

// A folder that cannot be made (an ordinary file holds its name) fails the run with a message.
TEST(AppLaunch, DesignQaCaptureReportsAFolderItCannotMake) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QFile blocker(home.path() + "/taken");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LaunchedApplication app(home, QStringLiteral("internalQA"),
                            {"--qa-capture", home.path() + "/taken", "--avatars-only"});
    ASSERT_TRUE(app.process.waitForFinished(kLaunchTimeoutMs));
    app.log += QString::fromUtf8(app.process.readAllStandardError());
    EXPECT_EQ(app.process.exitCode(), 1);
    EXPECT_TRUE(app.log.contains("qa-capture failed: ")) << app.log.toStdString();
}

// A warm-up list of pictures each legal for the design provider but far past what the views ask
// for (a shadow blurred over 2,000 points costs seconds): the launch passes them over, and a
// SIGTERM ends it at once, as it ends any other launch.
TEST(AppLaunch, AHeavyWarmUpListNeitherDelaysQuitNorOutlivesASigterm) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath("cache/velnor"));
    QFile list(home.path() + "/cache/velnor/first-frame-warm-up");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (int n = 0; n < 256; ++n)
        list.write(QStringLiteral("picture -1 -1 shadow/96x96/8/2000/ff0000%1\n")
                       .arg(n, 2, 16, QLatin1Char('0'))
                       .toUtf8());
    list.close();
    LaunchedApplication app(home, QStringLiteral("internalQA"));
    ASSERT_TRUE(app.waitForLog(kCanvasShown)) << app.log.toStdString();
    ::kill(static_cast<pid_t>(app.process.processId()), SIGTERM);
    EXPECT_TRUE(app.process.waitForFinished(3'000 * test_timing::kSlowdown))
        << "still running after SIGTERM";
    app.log += QString::fromUtf8(app.process.readAllStandardError());
    EXPECT_EQ(app.process.exitCode(), 0) << app.log.toStdString();
}

// Two launches with one home and one config folder, where the workspace's record is, but their
// own runtime and data folders: the second does not run beside the first (which would lose what
// the other saves) and says so; the first runs on and saves at quit.
TEST(AppLaunch, ASecondLaunchOverTheSameRecordDoesNotRunWhateverItsDataFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    LaunchedApplication first(home, QStringLiteral("internalQA"));
    ASSERT_TRUE(first.waitForLog(kCanvasShown)) << first.log.toStdString();
    const QString root = home.path();
    ASSERT_TRUE(QDir(root).mkpath("run-2"));
    QFile::setPermissions(root + "/run-2",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    LaunchedApplication second(home, QStringLiteral("internalQA"), {},
                               {{"XDG_RUNTIME_DIR", root + "/run-2"},
                                {"XDG_DATA_HOME", root + "/data-2"},
                                {"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(second.process.waitForFinished(kLaunchTimeoutMs)) << second.log.toStdString();
    second.log += QString::fromUtf8(second.process.readAllStandardError());
    EXPECT_EQ(second.process.exitCode(), 1) << second.log.toStdString();
    EXPECT_TRUE(second.log.contains("already running")) << second.log.toStdString();
    EXPECT_FALSE(second.log.contains(kCanvasShown)) << second.log.toStdString();
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_EQ(first.terminate(), 0) << first.log.toStdString();
}

// A shared data folder (1777) where another user made Velnor/ and put a backend's address in it:
// the launch has no lock there, so it does not start, and says why on stderr; it asks no backend
// and shows nothing.
TEST(LauncherLocks, ADataFolderAnotherUserMadeStopsTheLaunchSayingWhy) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString shared = home.path() + "/shared";
    ASSERT_TRUE(QDir(shared).mkpath("Velnor"));
    QFile planted(shared + "/Velnor/supabase.json");
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write(R"({"url":"https://elsewhere.example","anonKey":"sb_publishable_x"})");
    planted.close();
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared + "/Velnor").constData(), 0777), 0);
    for (const QString& path : {shared + "/Velnor", shared + "/Velnor/supabase.json"})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    for (const QString& flavor : {QStringLiteral("internalQA"), QStringLiteral("development")}) {
        SCOPED_TRACE(flavor.toStdString());
        LaunchedApplication app(home, flavor, {},
                                {{"XDG_DATA_HOME", shared}, {"QT_QPA_PLATFORM", "offscreen"}});
        ASSERT_TRUE(app.process.waitForFinished(kLaunchTimeoutMs)) << app.log.toStdString();
        app.log += QString::fromUtf8(app.process.readAllStandardError());
        EXPECT_EQ(app.process.exitCode(), 1) << app.log.toStdString();
        EXPECT_TRUE(app.log.contains("velnor: not starting: " + shared +
                                     "/Velnor belongs to another user (uid 65534)"))
            << app.log.toStdString();
        EXPECT_FALSE(app.log.contains("elsewhere.example")) << app.log.toStdString();
    }
}

// A link the running instance would not take whole ends the launch at once, before any window,
// with a non-zero code and the reason on stderr.
TEST(LauncherLinks, ALinkThatWouldNotArriveWholeIsRefusedOnStderr) {
    const QString oversized = "velnor://auth/callback?code=" + QString(100 * 1024, 'a');
    for (const QString& link : {oversized, QStringLiteral("velnor://a\nvelnor://b")}) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        LaunchedApplication app(home, QStringLiteral("internalQA"), {link},
                                {{"QT_QPA_PLATFORM", "offscreen"}});
        ASSERT_TRUE(app.process.waitForFinished(kLaunchTimeoutMs)) << app.log.toStdString();
        app.log += QString::fromUtf8(app.process.readAllStandardError());
        EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.process.exitCode(), 2) << app.log.toStdString();
        EXPECT_TRUE(app.log.contains("velnor: link refused: ")) << app.log.toStdString();
    }
}

}  // namespace
}  // namespace velnor
