// The real executable signs in against a loopback backend the way a person does: the Google
// button opens the browser (a stand-in `xdg-open` that notes the address), the browser's callback
// starts a second `velnor` that hands the link to the running one, and the session mounts the
// one workspace the backend offers. The window is followed from outside through the lines a
// development build writes when asked (VELNOR_REPORT_ROOT_SCREEN): it must show the mounted
// workspace's canvas, poll the backend at the session's own pace without spinning, go back to
// the sign-in gate when the person signs out from the account menu, and quit cleanly.

// Before any Qt header: the workspace tabs have a case named `signals`, a Qt keyword macro.
#include "core/models/remote_user_state.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/build_slowdown.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/one_workspace_backend.h"
#include "workspace/app/loopback_test_backend.h"
#include "workspace/app/root_screen_report.h"
#include "workspace/viewmodels/onboarding/onboarding_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"

namespace velnor {
namespace {

constexpr int kTimeoutMs = 60'000 * test_timing::kSlowdown;
// The session's polling period (BackendTenantServices).
constexpr int kPollPeriodMs = 5'000;

constexpr const char* kChannelID = "3b0e6a52-58c4-4d0e-9f5c-2a7d1e8b9c40";

// The backend of one signed-in person with one active workspace, whose state names one channel.
// Anything else is a 404, which the application must live with.
void playBackend(FixtureHttpServer& server) {
    one_workspace_backend::play(server);
    // The person's state on the backend names one channel and selects it, so the message sync
    // has a channel to poll.
    const Uuid channel = Uuid::fromLiteral(kChannelID);
    RemoteUserState state;
    const Timestamp stamp = timestampFromMillis(1'765'000'000'000);
    state.customChannels = RemoteUserState::Entry<SharedVector<WorkspaceChannel>>{
        {WorkspaceChannel(channel, "general", WorkspaceChannel::Kind::channel, stamp, stamp, 0, 1,
                          false, true)},
        stamp};
    state.selectedChannelID = RemoteUserState::Entry<std::optional<Uuid>>{channel, stamp};
    server.on("POST", "/rest/v1/rpc/get_user_workspace_state",
              FixtureResponse::json(200, {{"found", true},
                                          {"revision", 1},
                                          {"state", Json::parse(encodeRemoteUserState(state))}}));
    // The store pushes its state back as soon as it has merged it.
    server.on(
        "POST", "/rest/v1/rpc/compare_and_swap_user_workspace_state",
        [](const RecordedRequest& request) {
            const auto expected = request.json()["p_expected_revision"].get<std::int64_t>();
            return FixtureResponse::json(200, {{"outcome", "applied"}, {"revision", expected + 1}});
        });
    server.on("POST", "/rest/v1/rpc/create_channel",
              FixtureResponse::json(200, {{"channel",
                                           {{"id", kChannelID},
                                            {"name", "general"},
                                            {"visibility", "public"},
                                            {"last_sequence", 0}}},
                                          {"created", true}}));
}

// Requests per path from `first` on.
std::map<std::string, int> hitsSince(const FixtureHttpServer& server, std::size_t first) {
    std::map<std::string, int> hits;
    const auto requests = server.requests();
    for (std::size_t i = first; i < requests.size(); ++i)
        ++hits[requests[i].method + " " + requests[i].path];
    return hits;
}

std::string describe(const std::map<std::string, int>& hits) {
    std::string text;
    for (const auto& [path, count] : hits)
        text += path + " x" + std::to_string(count) + "\n";
    return text;
}

// The process's processor time so far, user and system, in milliseconds.
long cpuMilliseconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(stat.readAll());
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QStringList fields = text.mid(text.lastIndexOf(')') + 2).split(' ', Qt::SkipEmptyParts);
    // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
    const long ticks = fields.value(11).toLong() + fields.value(12).toLong();
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// A private session bus with its own keyring, created unlocked in the test's home: the signed-in
// session's tokens and the workspace cache's key go there, never into the user's keyring.
class PrivateSecretService {
  public:
    explicit PrivateSecretService(const QString& home) {
        const QString runtime = home + "/keyring-run";
        QDir().mkpath(runtime);
        QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile config(home + "/bus.conf");
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                    "<auth>EXTERNAL</auth><policy context=\"default\">"
                                    "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                    "</busconfig>")
                         .arg(runtime)
                         .toUtf8());
        config.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_DATA_HOME", home + "/keyring-data");
        environment.insert("XDG_RUNTIME_DIR", runtime);
        bus_.setProcessEnvironment(environment);
        bus_.start("dbus-daemon",
                   {"--nofork", "--print-address=1", "--config-file=" + config.fileName()});
        if (!bus_.waitForReadyRead(kTimeoutMs))
            return;
        address_ = QString::fromUtf8(bus_.readLine().trimmed());
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        keyring_.setProcessEnvironment(environment);
        keyring_.start("gnome-keyring-daemon",
                       {"--foreground", "--unlock", "--components=secrets"});
        keyring_.write("velnor-test");  // the new login keyring's password
        keyring_.closeWriteChannel();
    }
    ~PrivateSecretService() {
        QDBusConnection::disconnectFromBus(QStringLiteral("velnor-test-keyring"));
        for (QProcess* process : {&keyring_, &bus_}) {
            process->kill();
            process->waitForFinished(kTimeoutMs);
        }
    }

    const QString& address() const { return address_; }

    // Whether the keyring answers on the bus.
    bool waitUntilReady() {
        if (address_.isEmpty())
            return false;
        QDBusConnection bus =
            QDBusConnection::connectToBus(address_, QStringLiteral("velnor-test-keyring"));
        return QTest::qWaitFor(
            [&] {
                return bus.isConnected() && bus.interface()->isServiceRegistered(
                                                QStringLiteral("org.freedesktop.secrets"));
            },
            kTimeoutMs);
    }

  private:
    QProcess bus_;
    QProcess keyring_;
    QString address_;
};

// Runs xdotool to its end; its standard output.
QString xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(kTimeoutMs) || tool.exitCode() != 0) {
        ADD_FAILURE() << "xdotool " << arguments.join(' ').toStdString() << ": "
                      << tool.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QString executable() {
    return QCoreApplication::applicationDirPath() + "/../src/workspace/velnor";
}

// The middle of the gallery's "Start this space" pill in `picture`: the widest run of the
// pill's near-black fill (the gallery's texts are far narrower strokes); none if no run is as
// wide as a pill.
std::optional<QPoint> startPillIn(const QImage& picture) {
    const QColor fill = OnboardingViewModel::startFill();
    const auto isFill = [&](QRgb pixel) {
        return std::abs(qRed(pixel) - fill.red()) <= 3 &&
               std::abs(qGreen(pixel) - fill.green()) <= 3 &&
               std::abs(qBlue(pixel) - fill.blue()) <= 3;
    };
    constexpr int kNarrowestPill = 80;
    std::optional<QPoint> middle;
    int widest = kNarrowestPill - 1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width();) {
            int end = x;
            while (end < picture.width() && isFill(line[end]))
                ++end;
            if (end - x > widest) {
                widest = end - x;
                middle = QPoint((x + end) / 2, y);
            }
            x = std::max(end, x + 1);
        }
    }
    return middle;
}

TEST(RootScreenReport, IsReadByDevelopmentAndTestBuildsOnly) {
    using F = AuthBuildFlavor;
    EXPECT_TRUE(RootScreenReport::isRequested(F::development, "1"));
    EXPECT_TRUE(RootScreenReport::isRequested(F::test, "1"));
    EXPECT_FALSE(RootScreenReport::isRequested(F::test, ""));
    EXPECT_FALSE(RootScreenReport::isRequested(F::test, nullptr));
    EXPECT_FALSE(RootScreenReport::isRequested(F::production, "1"));
    EXPECT_FALSE(RootScreenReport::isRequested(F::internalQA, "1"));
}

TEST(AppLaunch, SignsInThroughTheBrowserShowsTheMountedWorkspaceAndSignsOutToTheGate) {
    FixtureHttpServer backend;
    playBackend(backend);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString root = home.path();
    for (const char* folder : {"config", "data", "run", "bin"})
        QDir(root).mkpath(QString::fromUtf8(folder));
    QFile::setPermissions(root + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    PrivateSecretService keyring(root);
    ASSERT_TRUE(keyring.waitUntilReady()) << "no keyring on the private bus";

    // The browser: notes the address it is asked to open.
    const QString opened = root + "/opened";
    {
        QFile browser(root + "/bin/xdg-open");
        ASSERT_TRUE(browser.open(QIODevice::WriteOnly));
        browser.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(opened).toUtf8());
        browser.close();
        browser.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner);
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root);
    environment.insert("XDG_CONFIG_HOME", root + "/config");
    environment.insert("XDG_DATA_HOME", root + "/data");
    environment.insert("XDG_RUNTIME_DIR", root + "/run");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", keyring.address());
    environment.insert("PATH", root + "/bin:" + environment.value("PATH"));
    environment.insert("VELNOR_FLAVOR", "development");
    environment.insert("VELNOR_WORKSPACE_TENANCY", "1");
    environment.insert("VELNOR_DEVELOPER_ID", "ada");
    environment.insert(RootScreenReport::kVariable, "1");
    // One rasterizer thread: software rendering would otherwise spread every frame over all the
    // machine's cores, and the processor time measured below is the application's own work.
    environment.insert("LP_NUM_THREADS", "1");
    environment.insert(loopback_test_backend::kUrlVariable,
                       QString::fromStdString(backend.baseUrl()));

    QProcess app;
    QString log;
    app.setProcessEnvironment(environment);
    QObject::connect(&app, &QProcess::readyReadStandardError,
                     [&] { log += QString::fromUtf8(app.readAllStandardError()); });
    app.start(executable(), {});
    const auto finish = qScopeGuard([&] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    });
    // The screens the window has shown, in order.
    const auto screens = [&] {
        QStringList shown;
        static const QRegularExpression line(QStringLiteral("^root screen: (.*)$"),
                                             QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(log); it.hasNext();)
            shown.push_back(it.next().captured(1));
        return shown;
    };
    const auto waitForScreen = [&](const QString& screen, qsizetype after) {
        // Ends early if the application does: a dead process shows no further screen.
        return QTest::qWaitFor(
                   [&] {
                       return screens().indexOf(screen, after) >= 0 ||
                              app.state() == QProcess::NotRunning;
                   },
                   kTimeoutMs) &&
               screens().indexOf(screen, after) >= 0;
    };
    const QString gate = QStringLiteral("signIn");
    const QString mounted = QStringLiteral("workspace canvas, mounted workspace");

    ASSERT_TRUE(waitForScreen(gate, 0)) << log.toStdString();
    const QString window =
        xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(app.processId())})
            .split('\n', Qt::SkipEmptyParts)
            .value(0);
    ASSERT_FALSE(window.isEmpty()) << log.toStdString();
    xdotool({"windowfocus", "--sync", window});

    // The gate moves no focus itself: the first Tab reaches the Google button.
    xdotool({"key", "--delay", "100", "Tab", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opened); }, kTimeoutMs))
        << log.toStdString();
    QFile openedFile(opened);
    ASSERT_TRUE(openedFile.open(QIODevice::ReadOnly));
    const QUrl authorize(QString::fromUtf8(openedFile.readLine().trimmed()));
    EXPECT_EQ(authorize.host(), QUrl(QString::fromUtf8(loopback_test_backend::kOrigin.data(),
                                                       loopback_test_backend::kOrigin.size()))
                                    .host());
    EXPECT_EQ(authorize.path(), QStringLiteral("/auth/v1/authorize"));
    const QString callback =
        QUrlQuery(authorize).queryItemValue("redirect_to", QUrl::FullyDecoded) + "&code=the-code";
    ASSERT_TRUE(callback.startsWith("velnor://auth/callback")) << callback.toStdString();

    // The browser's callback: a second launch hands the link over and ends.
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(executable(), {callback});
    ASSERT_TRUE(second.waitForFinished(kTimeoutMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    const qsizetype beforeCallback = screens().size();
    ASSERT_TRUE(waitForScreen(mounted, beforeCallback)) << log.toStdString();
    // Reloaded over the mounted workspace without drawing the launch's own canvas on the way.
    EXPECT_FALSE(screens().mid(beforeCallback).contains("workspace canvas, launch workspace"))
        << log.toStdString();
    auto signIn = hitsSince(backend, 0);
    EXPECT_EQ(signIn["POST /auth/v1/token"], 1) << describe(signIn);
    EXPECT_EQ(signIn["GET /functions/v1/workspace-bootstrap"], 1) << describe(signIn);

    // Mounted: the message sync polls the selected channel at the session's pace, and the
    // process idles between polls. Watched from one poll to the next, once the window has settled.
    const auto polls = [&] { return hitsSince(backend, 0)["GET /rest/v1/messages"]; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return polls() >= 1; }, kTimeoutMs))
        << describe(hitsSince(backend, 0)) << log.toStdString();
    const std::size_t watchedFrom = backend.requests().size();
    const int pollsBefore = polls();
    const long cpuBefore = cpuMilliseconds(app.processId());
    QElapsedTimer watched;
    watched.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return polls() > pollsBefore; }, kTimeoutMs))
        << describe(hitsSince(backend, watchedFrom)) << log.toStdString();
    const qint64 elapsed = watched.elapsed();
    const double cpuShare =
        static_cast<double>(cpuMilliseconds(app.processId()) - cpuBefore) / elapsed;
    const auto polled = hitsSince(backend, watchedFrom);
    EXPECT_GE(elapsed, kPollPeriodMs / 2) << "polled again right away\n" << describe(polled);
    for (const auto& [path, count] : polled)
        EXPECT_LE(count, 2) << path << " within one polling period\n" << describe(polled);
    EXPECT_LT(cpuShare, 0.5) << "the mounted workspace keeps the processor busy";

    // Signing out from the account menu brings the gate back. A new person's workspace opens on
    // the template gallery, over the sidebar, so they first start the space in front with its
    // "Start this space" pill. Then a click on the account row at the sidebar's foot opens the
    // account menu's card, which gives its first usable row the keyboard; Shift+Tab goes round
    // the card (a popup keeps Tab within itself) to its last row, the update command, and once
    // more to Sign Out, which Return presses. Each step waits for what the window shows: the
    // card is made at its first opening and keys that come before it has the keyboard reach the
    // canvas instead (a slowed build lost them). More of the window must change than a blinking
    // caret would change. The window is grabbed itself (the window loaded over the launch's is a
    // new one): a copy of the screen leaves out a window whose depth differs from the screen's.
    const qsizetype mountedShownAt = screens().size();
    const auto pictures = [&] {
        std::vector<QImage> shown;
        for (const QString& id :
             xdotool({"search", "--onlyvisible", "--pid", QString::number(app.processId())})
                 .split('\n', Qt::SkipEmptyParts))
            shown.push_back(QGuiApplication::primaryScreen()
                                ->grabWindow(id.toULongLong())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32));
        return shown;
    };
    constexpr int kCaretPixels = 1000;
    const auto differ = [](const std::vector<QImage>& now, const std::vector<QImage>& before) {
        if (now.size() != before.size())
            return true;
        int changed = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i].size() != before[i].size())
                return true;
            for (int y = 0; y < now[i].height(); ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(now[i].constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(before[i].constScanLine(y));
                for (int x = 0; x < now[i].width(); ++x)
                    changed += a[x] != b[x] ? 1 : 0;
            }
        }
        return changed > kCaretPixels;
    };
    // True once the window has changed from `before` (unless no change is due) and then shown the
    // same picture on three looks in a row: an opening menu has finished.
    const auto settled = [&](const std::vector<QImage>& before, bool changeDue) {
        std::vector<QImage> last = pictures();
        int quiet = 0;
        bool moved = !changeDue || differ(last, before);
        return QTest::qWaitFor(
            [&] {
                std::vector<QImage> now = pictures();
                const bool changedSinceLast = differ(now, last);
                moved = moved || differ(now, before);
                quiet = changedSinceLast ? 0 : quiet + 1;
                last = std::move(now);
                return moved && quiet >= 3;
            },
            kTimeoutMs);
    };
    // The mounted workspace's window (the one loaded over the launch's) and its size.
    const QString workspaceWindow =
        xdotool({"search", "--onlyvisible", "--pid", QString::number(app.processId())})
            .split('\n', Qt::SkipEmptyParts)
            .value(0);
    ASSERT_FALSE(workspaceWindow.isEmpty()) << log.toStdString();
    QSize size;
    for (const QString& line :
         xdotool({"getwindowgeometry", "--shell", workspaceWindow}).split('\n')) {
        if (line.startsWith("WIDTH="))
            size.setWidth(line.mid(6).toInt());
        if (line.startsWith("HEIGHT="))
            size.setHeight(line.mid(7).toInt());
    }
    ASSERT_TRUE(size.isValid());
    const auto click = [&](QPointF at) {
        xdotool({"mousemove", "--window", workspaceWindow, QString::number(qRound(at.x())),
                 QString::number(qRound(at.y())), "click", "1"});
    };
    xdotool({"windowfocus", "--sync", workspaceWindow});

    std::vector<QImage> shown = pictures();
    const std::optional<QPoint> startPill =
        startPillIn(QGuiApplication::primaryScreen()
                        ->grabWindow(workspaceWindow.toULongLong())
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32));
    ASSERT_TRUE(startPill.has_value()) << "the gallery shows no start pill\n" << log.toStdString();
    click(*startPill);
    ASSERT_TRUE(settled(shown, true)) << "the gallery stayed\n" << log.toStdString();

    // The account row lies at the foot of the sidebar, right of the rail, in the frame laid out
    // at the design size and scaled into the window: 52 high, 4 above the frame's foot; the
    // point is on the account's name, clear of the avatar and of an update pill.
    const FrameScaling frame = FrameScaling::forViewport(size.width(), size.height());
    ASSERT_GT(frame.scale, 0);
    shown = pictures();
    click({(MainFrameViewModel::railDesignWidth + 80) * frame.scale,
           (frame.layoutHeight - 4 - 26) * frame.scale});
    ASSERT_TRUE(settled(shown, true)) << "the account menu did not open\n" << log.toStdString();
    xdotool({"key", "--delay", "100", "shift+Tab", "shift+Tab", "Return"});
    ASSERT_TRUE(waitForScreen(gate, mountedShownAt)) << log.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hitsSince(backend, 0)["POST /auth/v1/logout"] == 1; },
                                kTimeoutMs));

    // Nothing of the workspace reaches the backend once signed out: watched over a polling period
    // and a half. (The window loaded over the launch's store checks the version, as every new
    // window does.)
    const std::size_t signedOut = backend.requests().size();
    const auto tenantRequests = [&] {
        auto hits = hitsSince(backend, signedOut);
        hits.erase("POST /rest/v1/rpc/get_client_version_policy");
        return hits;
    };
    EXPECT_FALSE(QTest::qWaitFor([&] { return !tenantRequests().empty(); }, kPollPeriodMs * 3 / 2))
        << describe(tenantRequests());

    // Quits as at the end of a desktop session: in order, with exit code 0.
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(kTimeoutMs));
    log += QString::fromUtf8(app.readAllStandardError());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
}

}  // namespace
}  // namespace velnor
