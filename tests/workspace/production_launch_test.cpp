// The production road of the real executable, pointed at a loopback backend: the version check
// passes, the sign-in gate shows, and a person enters the local demo with the mouse and the
// keyboard (X events from xdotool, as a desktop session would send them).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/http/curl_http_transport.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/test_auth_store.h"
#include "workspace/app/loopback_test_backend.h"
#include "workspace/viewmodels/entry/sign_in_gate_view_model.h"

namespace velnor {
namespace {

constexpr int kTimeoutMs = 90'000;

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

// Where the gate's controls lie in a window of `size`: the same view, laid out the same way in
// this process.
struct GateLayout {
    QPointF email;
    QPointF firstName;
    QPointF nameContinue;
};

GateLayout layoutGate(const QSize& size) {
    ManualMainExecutor executor;
    // The store's released workers borrow the executor's clock: they end before it does.
    struct JoinReleasedWorkers {
        ~JoinReleasedWorkers() { joinAbandonedWorkers(); }
    } joinReleasedWorkers;
    auto auth = testing::makeTestAuthStore(executor, [] {
        return AuthConfigurationResult(
            ValidatedAuthConfiguration::development({"https://proj.example.co", "key"}));
    });
    executor.runUntil([&] { return auth->phase().kind == AuthPhase::Kind::signedOut; });
    SignInGateViewModel gate(auth);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import Velnor
        ApplicationWindow {
            required property SignInGateViewModel gate
            font.family: "Inter"
            visible: true
            SignInGateView { anchors.fill: parent; viewModel: gate }
        })",
                      QUrl());
    std::unique_ptr<QObject> window(
        component.createWithInitialProperties({{"gate", QVariant::fromValue(&gate)}}));
    auto* quick = qobject_cast<QQuickWindow*>(window.get());
    if (!quick) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    quick->resize(size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return quick->isExposed(); }, kTimeoutMs));
    const auto centre = [&](const char* name) {
        auto* item = quick->findChild<QQuickItem*>(QString::fromUtf8(name));
        if (!item) {
            ADD_FAILURE() << name;
            return QPointF();
        }
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    };
    GateLayout layout;
    layout.email = centre("email");
    gate.setEmail(QStringLiteral("Velnor"));
    gate.submitEmail();
    QCoreApplication::processEvents();
    layout.firstName = centre("first-name");
    layout.nameContinue = centre("name-continue");
    return layout;
}

TEST(ProductionLaunch, TheLoopbackBackendIsReadOnlyByTestBuildsAndOnlyOnLoopback) {
    using F = AuthBuildFlavor;
    const struct {
        F compiled;
        const char* url;
        bool accepted;
    } rows[] = {
        {F::test, "http://127.0.0.1:8080", true},
        {F::development, "http://127.0.0.1:1", true},
        {F::production, "http://127.0.0.1:8080", false},
        {F::internalQA, "http://127.0.0.1:8080", false},
        {F::test, nullptr, false},
        {F::test, "http://127.0.0.1:", false},
        {F::test, "http://127.0.0.1:80/path", false},
        {F::test, "http://127.0.0.1:8080@evil.example", false},
        {F::test, "https://127.0.0.1:8080", false},
        {F::test, "http://localhost:8080", false},
        {F::test, "http://10.0.0.1:8080", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(loopback_test_backend::loopbackAddress(row.compiled, row.url).has_value(),
                  row.accepted)
            << (row.url ? row.url : "none") << " " << static_cast<int>(row.compiled);
}

// Sends loopback requests on and records every address it is given.
class RecordingTransport final : public HttpTransport {
  public:
    std::vector<std::string> urls;

    std::unique_ptr<HttpStream> open(const HttpRequest& request, std::stop_token stop) override {
        urls.push_back(request.url);
        if (!request.url.starts_with("http://127.0.0.1:"))
            throw std::runtime_error("not sent");
        return curl_.open(request, stop);
    }

  private:
    CurlHttpTransport curl_;
};

TEST(ProductionLaunch, OnlyTheTestOriginGoesToTheLoopbackServer) {
    FixtureHttpServer server;
    server.on("GET", "/rest/v1/ping", FixtureResponse::json(200, {{"ok", true}}));
    auto next = std::make_shared<RecordingTransport>();
    auto transport = loopback_test_backend::transport(server.baseUrl(), next);
    HttpRequest ping;
    ping.url = std::string(loopback_test_backend::kOrigin) + "/rest/v1/ping";
    EXPECT_EQ(transport->open(ping, {})->status(), 200);
    EXPECT_EQ(server.requests().size(), 1u);
    // Everything else goes on unchanged.
    const std::vector<std::string> others = {
        "https://backend.velnor.test.evil.example/rest/v1/ping",
        "https://other.example/rest/v1/ping"};
    for (const auto& url : others) {
        HttpRequest request;
        request.url = url;
        EXPECT_THROW(transport->open(request, {}), std::runtime_error) << url;
    }
    EXPECT_EQ(next->urls,
              (std::vector<std::string>{server.baseUrl() + "/rest/v1/ping", others[0], others[1]}));
}

TEST(AppLaunch, TheProductionRoadEntersTheLocalDemoFromTheSignInGateByMouseAndKeyboard) {
    FixtureHttpServer backend;
    backend.on("POST", "/rest/v1/rpc/get_client_version_policy",
               FixtureResponse::json(200, Json::parse(R"({"schema_version":1,"revision":3,
                    "platform":"linux","mode":"enforce","minimum_short_version":"0.0.1",
                    "minimum_build":1,"update_url":null,"updated_at":"2026-05-01T12:30:00Z"})")));
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString root = home.path();
    for (const char* folder : {"config", "data", "run"})
        QDir(root).mkpath(QString::fromUtf8(folder));
    QFile::setPermissions(root + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root);
    environment.insert("XDG_CONFIG_HOME", root + "/config");
    environment.insert("XDG_DATA_HOME", root + "/data");
    environment.insert("XDG_RUNTIME_DIR", root + "/run");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/no-bus");
    environment.insert("VELNOR_FLAVOR", "production");
    environment.insert(loopback_test_backend::kUrlVariable,
                       QString::fromStdString(backend.baseUrl()));

    QProcess app;
    QString log;
    app.setProcessEnvironment(environment);
    QObject::connect(&app, &QProcess::readyReadStandardError,
                     [&] { log += QString::fromUtf8(app.readAllStandardError()); });
    app.start(QCoreApplication::applicationDirPath() + "/../src/workspace/velnor", {});
    const auto finish = qScopeGuard([&] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    });
    const auto waitForLog = [&](const QString& text) {
        return QTest::qWaitFor([&] { return log.contains(text); }, kTimeoutMs);
    };
    ASSERT_TRUE(waitForLog("launch screen: signIn")) << log.toStdString();
    EXPECT_GE(backend.requests().size(), 1u);

    const QString window =
        xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(app.processId())})
            .split('\n', Qt::SkipEmptyParts)
            .value(0);
    ASSERT_FALSE(window.isEmpty()) << log.toStdString();
    QSize size;
    for (const QString& line : xdotool({"getwindowgeometry", "--shell", window}).split('\n')) {
        if (line.startsWith("WIDTH="))
            size.setWidth(line.mid(6).toInt());
        if (line.startsWith("HEIGHT="))
            size.setHeight(line.mid(7).toInt());
    }
    ASSERT_TRUE(size.isValid());
    const GateLayout gate = layoutGate(size);
    const auto click = [&](QPointF at) {
        xdotool({"mousemove", "--window", window, QString::number(qRound(at.x())),
                 QString::number(qRound(at.y())), "click", "1"});
    };

    xdotool({"windowfocus", "--sync", window});
    click(gate.email);  // into the e-mail field
    xdotool({"type", "--delay", "40", "Velnor"});
    xdotool({"key", "Return"});  // the product word asks for a first name
    click(gate.firstName);       // the gate moves no focus itself
    xdotool({"type", "--delay", "40", "Ada"});
    click(gate.nameContinue);
    ASSERT_TRUE(waitForLog("workspace canvas shown")) << log.toStdString();
    EXPECT_TRUE(log.contains("launch screen: workspace")) << log.toStdString();
}

}  // namespace
}  // namespace velnor
