#include "workspace/app/window_engine.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QUrl>
#include <future>

#include "core/agents/agent_org_catalog.h"
#include "core/agents/agent_secret_scanner.h"
#include "workspace/app/application.h"

namespace velnor {

namespace {

// The modules the window's views import, whose plugins are set up while the window compiles so
// that the screens' views then compile without the main thread. (The prompts' dialogs module is
// loaded with the prompts.)
constexpr const char* kViewModules =
    "import QtQuick\n"
    "import QtQuick.Controls\n"
    "import QtQuick.Layouts\n"
    "import QtQuick.Shapes\n"
    "import Qt.labs.qmlmodels\n"
    "import Velnor\n"
    "QtObject {}\n";

// The gates first: each is small, so one shown at launch is compiled long before the workspace's
// views are.
constexpr const char* kScreenViews[] = {
    "qrc:/qt/qml/Velnor/qml/entry/MinimumVersionGateView.qml",
    "qrc:/qt/qml/Velnor/qml/entry/WorkspaceBootstrapProgressView.qml",
    "qrc:/qt/qml/Velnor/qml/entry/ConfigurationBlockedView.qml",
    "qrc:/qt/qml/Velnor/qml/entry/SignInGateView.qml",
    "qrc:/qt/qml/Velnor/qml/shell/WorkspaceScreen.qml",
};

}  // namespace

WindowEngine::WindowEngine() {
    dropFileSelector(*this);
}

WindowEngine::~WindowEngine() {
    // A component asked for again at once waits until its compile is done.
    for (const auto& component : prepared_)
        if (component->isLoading())
            QQmlComponent(this, component->url());
    prepared_.clear();
}

void WindowEngine::prepareWindow() {
    auto worker = std::async(std::launch::async, [] {
        AgentOrgCatalog::roster();
        AgentSecretScanner::patterns();
        QFontDatabase::families();
    });
    {
        QQmlComponent modules(this);
        modules.setData(kViewModules, QUrl());
    }
    prepared_.push_back(
        std::make_unique<QQmlComponent>(this, QUrl(QString::fromLatin1(windowUrl()))));
    for (const char* view : kScreenViews)
        prepared_.push_back(std::make_unique<QQmlComponent>(this, QUrl(QString::fromLatin1(view)),
                                                            QQmlComponent::Asynchronous));
    worker.get();
}

const char* WindowEngine::windowUrl() {
    return "qrc:/qt/qml/Velnor/qml/shell/MainWindow.qml";
}

std::span<const char* const> WindowEngine::screenViewUrls() {
    return kScreenViews;
}

}  // namespace velnor
