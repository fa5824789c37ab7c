#include "workspace/app/application.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QImageReader>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQmlFileSelector>
#include <QQuickWindow>
#include <QThreadPool>
#include <QUrl>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/agents/agent_org_catalog.h"
#include "core/agents/agent_secret_scanner.h"
#include "core/diagnostics/session_ledger.h"
#include "core/platform/memory/freed_heap.h"
#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/resource_bundle.h"
#include "velnor/build_info.h"
#include "workspace/app/application_delegate.h"
#include "workspace/app/application_quit.h"
#include "workspace/app/composition_root.h"
#include "workspace/app/first_frame_report.h"
#include "workspace/app/launch_mode.h"
#include "workspace/app/qa_capture.h"
#include "workspace/app/qa_capture_runner.h"
#include "workspace/app/qt_main_executor.h"
#include "workspace/app/quit_on_termination_signals.h"
#include "workspace/app/root_screen_report.h"
#include "workspace/app/scene_graph_backend.h"
#include "workspace/app/thread_sanitizer_support.h"
#include "workspace/app/window_engine.h"
#include "workspace/app/workspace_key_commands.h"
#include "workspace/services/accessible_item_states.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/services/first_frame_warm_up.h"
#include "workspace/services/sign_in_services.h"
#include "workspace/services/signed_update_service.h"
#include "workspace/services/single_instance.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
#include "workspace/viewmodels/entry/workspace_entry_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"

namespace velnor {

Application::Application(int& argc, char** argv)
    : app_(std::make_unique<QGuiApplication>(argc, argv)),
      mainExecutor_(std::make_unique<QtMainExecutor>()) {
    QGuiApplication::setApplicationName(QStringLiteral("Velnor"));
    QGuiApplication::setOrganizationName(QStringLiteral("Velnor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velnor"));
    installAccessibleItemStates();
}

Application::~Application() = default;

MainExecutor& Application::mainExecutor() {
    return *mainExecutor_;
}

int Application::exec() {
    // Design-QA capture owns the process: it renders, writes and ends, before anything else of a
    // launch happens. Production builds do not offer it.
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments())
        arguments.push_back(argument.toStdString());
    if (launch_mode::effectiveFlavor(auth_build_flavor::current(), std::getenv("VELNOR_FLAVOR")) !=
            AuthBuildFlavor::production &&
        qa_capture::isRequested(arguments)) {
        AgentOrgCatalog::roster();
        AgentSecretScanner::patterns();
        AppearanceFonts::load();
        return qa_capture_runner::run(QCoreApplication::arguments(), *mainExecutor_);
    }

    // A second launch (`velnor <url>` from the browser, or a plain `velnor`) hands its link to the
    // running instance, whose window comes forward, and ends; nothing of the workspace is opened
    // before this is decided.
    auto launch = SignInServices::handOverToRunningInstance(QCoreApplication::arguments());
    if (launch.exitCode)
        return *launch.exitCode;
    warmUpSharedQtServices();
    if (const auto warmUpFile = FirstFrameWarmUp::defaultFile(); !warmUpFile.empty())
        warmUp_ = std::make_unique<FirstFrameWarmUp>(warmUpFile);
    // The compiled roster is indexed now, off the first conversation's road; the credential
    // patterns are checked now, so a broken build stops at launch instead of at the first
    // conversation that needs them. Both while the window's QML compiles.
    engine_ = std::make_unique<WindowEngine>();
    engine_->prepareWindow();
    AppearanceFonts::load();
    termination_ = std::make_unique<QuitOnTerminationSignals>();
    // The diagnostics session begins once the stored appearance is applied, before the
    // workspace is made.
    const auto beginDiagnostics = [this] {
        ApplicationDelegate::Launch launch{
            .flavor = launch_mode::effectiveFlavor(auth_build_flavor::current(),
                                                   std::getenv("VELNOR_FLAVOR")),
            .version = build_info::kVersion,
            .build = build_info::kBuild,
            .applicationSupport = std::nullopt,
            // Production builds record crashes only where the bundle turns diagnostics on.
            .diagnosticsEnabled = ApplicationDelegate::diagnosticsEnabled(
                ResourceBundle::application().infoDictionary()),
        };
        try {
            launch.applicationSupport = AppPaths::fromEnvironment().applicationSupportFolder();
        } catch (const std::exception&) {
            // No home folder: no ledger, the rest of the launch is unaffected.
        }
        delegate_ = std::make_unique<ApplicationDelegate>(std::move(launch));
        delegate_->launched();
        QObject::connect(app_.get(), &QGuiApplication::lastWindowClosed, app_.get(),
                         [delegate = delegate_.get()] {
                             if (applicationQuitRequested())
                                 delegate->quitRequested();
                             delegate->lastWindowClosed();
                         });
    };
    root_ = CompositionRoot::forApplication(*mainExecutor_, QCoreApplication::arguments(),
                                            std::move(launch.instance), beginDiagnostics);
    if (RootScreenReport::isRequested(auth_build_flavor::current(),
                                      std::getenv(RootScreenReport::kVariable)))
        rootScreenReport_ = std::make_unique<RootScreenReport>(
            RootScreenReport::Screens{
                .root = [root = root_.get()] { return root->launchGate().screenName(); },
                .entry = [root = root_.get()] { return root->workspaceEntry().screenName(); },
            },
            [](const QString& line) {
                std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
                std::fflush(stderr);
            });
    // Whatever was changed last reaches the disk before the process ends, so the next launch
    // opens on it.
    QObject::connect(
        app_.get(), &QCoreApplication::aboutToQuit, app_.get(),
        [root = root_.get(), delegate = delegate_.get()] {
            // From here on the event loop has stopped: a later launch must not hand its link to
            // this process, and waits for it to end instead.
            if (auto* links = root->links())
                links->instance().stopAnswering();
            // A save that fails now is logged by the store and its repository; the process
            // still ends normally, with whatever did reach the disk.
            try {
                root->saveWorkspaceAtQuit();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "velnor: the workspace was not saved at quit: %s\n",
                             error.what());
            }
            // A verified update staged during the session goes into the install
            // folder this executable runs from (its bin/ folder's parent).
            if (auto* updates = root->signedUpdates(); updates && updates->stagedUpdateVersion()) {
                const std::filesystem::path prefix =
                    std::filesystem::path(QCoreApplication::applicationDirPath().toStdString())
                        .parent_path();
                // The ledger heard of the update when it was staged.
                updates->installAtQuit(prefix);
                // "Relaunch" asked for this quit: what is installed now starts in its place (the
                // previous build when the install failed, so the user is not left without it).
                if (updates->relaunchRequested()) {
                    std::vector<std::string> arguments;
                    const QStringList given = QCoreApplication::arguments();
                    for (qsizetype i = 1; i < given.size(); ++i)
                        arguments.push_back(given[i].toStdString());
                    SignedUpdateService::relaunch(prefix, arguments,
                                                  QCoreApplication::applicationPid());
                }
            }
            delegate->terminating();
        });

    // The workspace menu's shortcuts hold wherever keyboard focus is, on every screen.
    app_->installEventFilter(new WorkspaceKeyCommands(
        [root = root_.get()]() -> ShellViewModel& { return root->shell(); }, app_.get()));

    // While the window's views finish compiling: the fonts, once the application's own and their
    // substitutions are in place.
    if (warmUp_)
        warmUp_->loadFonts();
    loadWindow();
    if (warmUp_)
        for (QObject* object : engine_->rootObjects())
            if (auto* window = qobject_cast<QQuickWindow*>(object))
                warmUp_->finishAtFirstFrame(*window);
    // Another workspace mounted: a new window over the new view models takes the place of the
    // old one, which goes before the old view models do. There is always a window, so the
    // application never sees its last window close.
    root_->setViewReplacement([this] {
        auto previous = std::move(engine_);
        // The new window is placed by the screen, as every window is.
        loadWindow();
    });
    // The start-up bench's stop watch: the first frame on screen ends the process. A development
    // override, so only development and test builds read it.
    const AuthBuildFlavor compiled = auth_build_flavor::current();
    if (std::getenv("VELNOR_EXIT_AFTER_FIRST_FRAME") &&
        (compiled == AuthBuildFlavor::development || compiled == AuthBuildFlavor::test)) {
        for (QObject* object : engine_->rootObjects())
            if (auto* window = qobject_cast<QQuickWindow*>(object)) {
                reportFirstFrameAndQuit(*window);
                break;
            }
    }
    QObject::connect(&root_->links()->instance(), &SingleInstance::activationRequested, app_.get(),
                     [this] {
                         if (!engine_)
                             return;
                         for (QObject* root : engine_->rootObjects())
                             if (auto* window = qobject_cast<QWindow*>(root))
                                 bringWindowForward(*window);
                     });
    return QGuiApplication::exec();
}

void Application::loadWindow() {
    if (!engine_)
        engine_ = std::make_unique<WindowEngine>();
    root_->attachDesign(*engine_);
    root_->appearance().applyToApplication();
    engine_->setInitialProperties(root_->rootViewProperties());
    QObject::connect(
        engine_.get(), &QQmlApplicationEngine::objectCreationFailed, app_.get(),
        [] {
            std::fprintf(stderr, "velnor: the main window could not be made\n");
            QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
    engine_->load(QUrl(QString::fromLatin1(WindowEngine::windowUrl())));
    if (rootScreenReport_)
        for (QObject* object : engine_->rootObjects())
            if (auto* window = qobject_cast<QQuickWindow*>(object))
                rootScreenReport_->follow(*window, root_->shownStore() != root_->workspaceStore());
}

void dropFileSelector(QQmlApplicationEngine& engine) {
    // The application engine installs its selector when it first loads; asked for it, it
    // installs it now, so that it can be taken off before that load. Qt 6.4 has no other way to
    // ask (the call is kept for compatibility).
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QQmlFileSelector::get(&engine);
    QT_WARNING_POP
    for (QQmlAbstractUrlInterceptor* interceptor : engine.urlInterceptors())
        engine.removeUrlInterceptor(interceptor);
}

void warmUpSharedQtServices() {
    QThreadPool::globalInstance()->start([] {
        QDBusConnection::sessionBus();
        QImageReader::supportedImageFormats();
    });
}

void configureSceneGraph() {
    if (scene_graph_backend::choose(scene_graph_backend::thisMachine()) ==
        scene_graph_backend::Renderer::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The scene graph sizes its texture atlas to the window (2048 by 2048 pixels, 16 MiB, at our
    // window size) and allocates it whole for the first small image. The icons, shadows, logo
    // and avatars of a first frame take about 50,000 pixels: 512 by 512 (1 MiB) holds five times
    // that, and a picture that does not fit gets a texture of its own. A size the user sets
    // wins.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") &&
        !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    // OpenGL smooths text in grey, as the software renderer does. Smoothed per subpixel, text is
    // drawn wrong into the transparent parts of an offscreen layer (the canvas's panels draw
    // their pages into one), and small light text came out paler than its colour. A mode the
    // user sets wins.
    if (!qEnvironmentVariableIsSet("QSG_DISTANCEFIELD_ANTIALIASING"))
        qputenv("QSG_DISTANCEFIELD_ANTIALIASING", "gray");
}

int runApplication(int argc, char* argv[]) {
    // Nothing escapes main: an error that reaches here is said on stderr and ends the process
    // with a failure code instead of an abort.
    try {
        configureStartupHeap();
        configureSceneGraph();
        prepareQtThreadsForThreadSanitizer();
        Application application(argc, argv);
        return application.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velnor: stopped: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "velnor: stopped by an unknown error\n");
    }
    return 1;
}

}  // namespace velnor
