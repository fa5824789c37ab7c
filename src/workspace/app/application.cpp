#include "workspace/app/application.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QWindow>

#include "core/agents/agent_org_catalog.h"
#include "core/agents/agent_secret_scanner.h"
#include "workspace/app/composition_root.h"
#include "workspace/app/qt_main_executor.h"
#include "workspace/app/quit_on_termination_signals.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/services/sign_in_services.h"
#include "workspace/services/single_instance.h"
#include "workspace/viewmodels/appearance_controller.h"

namespace velnor {

Application::Application(int& argc, char** argv)
    : app_(std::make_unique<QGuiApplication>(argc, argv)),
      mainExecutor_(std::make_unique<QtMainExecutor>()) {
    QGuiApplication::setApplicationName(QStringLiteral("Velnor"));
    QGuiApplication::setOrganizationName(QStringLiteral("Velnor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velnor"));
}

Application::~Application() = default;

MainExecutor& Application::mainExecutor() {
    return *mainExecutor_;
}

int Application::exec() {
    // Shipped agent data and credential patterns are checked now, so a broken build stops at
    // launch instead of at the first conversation that needs them.
    AgentOrgCatalog::roster();
    AgentSecretScanner::patterns();

    // A second launch (`velnor <url>` from the browser, or a plain `velnor`) hands its link to the
    // running instance, whose window comes forward, and ends.
    if (SignInServices::forwardToRunningInstance(QCoreApplication::arguments()))
        return 0;
    AppearanceFonts::load();
    termination_ = std::make_unique<QuitOnTerminationSignals>();
    root_ = CompositionRoot::forApplication(*mainExecutor_, QCoreApplication::arguments());
    // Whatever was changed last reaches the disk before the process ends, so the next launch
    // opens on it.
    QObject::connect(app_.get(), &QCoreApplication::aboutToQuit, app_.get(),
                     [root = root_.get()] { root->saveWorkspaceAtQuit(); });

    engine_ = std::make_unique<QQmlApplicationEngine>();
    root_->attachDesign(*engine_);
    root_->appearance().applyToApplication();
    engine_->setInitialProperties(root_->rootViewProperties());
    QObject::connect(
        engine_.get(), &QQmlApplicationEngine::objectCreationFailed, app_.get(),
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine_->load(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/views/MainWindow.qml")));
    QObject::connect(&root_->links()->instance(), &SingleInstance::activationRequested,
                     engine_.get(), [engine = engine_.get()] {
                         for (QObject* root : engine->rootObjects())
                             if (auto* window = qobject_cast<QWindow*>(root))
                                 bringWindowForward(*window);
                     });
    return QGuiApplication::exec();
}

int runApplication(int argc, char* argv[]) {
    Application application(argc, argv);
    return application.exec();
}

}  // namespace velnor
