#include "workspace/app/composition_root.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/auth/auth_session_token_provider.h"
#include "core/services/team_access/supabase_team_access_repository.h"
#include "core/services/team_access/supabase_workspace_repository.h"
#include "workspace/services/secret_service_keychain_store.h"
#include "workspace/services/sign_in_services.h"
#include "workspace/viewmodels/auth_view_model.h"
#include "workspace/viewmodels/store_bridge.h"
#include "workspace/viewmodels/tool_approval_mode_controller.h"

namespace velnor {

std::unique_ptr<CompositionRoot> CompositionRoot::forApplication(MainExecutor& executor,
                                                                 const QStringList& arguments) {
    // Links are queued from the start: the one that launched the process comes before the store.
    auto links = std::make_unique<SignInServices>(arguments);
    auto keychain = std::make_shared<SecretServiceKeychainStore>();
    const AuthBuildFlavor flavor = auth_build_flavor::current();
    auto root = std::make_unique<CompositionRoot>(Dependencies{
        .executor = executor,
        .clock = SystemClock::shared(),
        .sleeper = SystemSleeper::shared(),
        .keychain = keychain,
        .http = std::make_shared<CurlHttpTransport>(),
        .resolveConfiguration =
            [flavor, keychain] {
                return auth_configuration_resolver::resolveForApplication(flavor, *keychain);
            },
        .openURL =
            [](const std::string& url) {
                QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
            },
    });
    links->attach(root->auth_);
    root->links_ = std::move(links);
    return root;
}

CompositionRoot::CompositionRoot(Dependencies dependencies) : deps_(std::move(dependencies)) {
    auth_ = AuthStore::create({
        .resolveConfiguration = deps_.resolveConfiguration,
        .keychain = deps_.keychain,
        .http = deps_.http,
        .openURL = deps_.openURL,
        .webAuth = nullptr,  // no in-app sign-in sheet on this platform: the default browser it is
        .transportOverride = nullptr,
        .executor = &deps_.executor,
        .clock = &deps_.clock,
        .sleeper = &deps_.sleeper,
    });
    authObservation_ = observeStore(*auth_, [this](AuthStoreAspect aspect) {
        if (aspect == AuthStoreAspect::phase)
            followSignIn();
    });
    followSignIn();

    authViewModel_ = std::make_unique<AuthViewModel>(auth_);
    toolApproval_ = std::make_unique<ToolApprovalModeController>();
}

CompositionRoot::~CompositionRoot() = default;

QVariantMap CompositionRoot::rootViewProperties() const {
    return {{QStringLiteral("auth"), QVariant::fromValue(authViewModel_.get())}};
}

void CompositionRoot::followSignIn() {
    const auto& controller = auth_->sessionController();
    const auto& configuration = auth_->configuration();
    const bool backendSignedIn = auth_->phase().kind == AuthPhase::Kind::signedIn &&
                                 !auth_->isLocalDemoIdentity() && controller && configuration;
    if (!backendSignedIn) {
        backend_.reset();
        return;
    }
    if (backend_ && backend_->controller.lock() == controller)
        return;
    auto tokens = std::make_shared<AuthSessionTokenProvider>(controller);
    const BackendEndpoint endpoint = backendEndpoint(configuration->supabaseConfig());
    auto session = std::make_unique<BackendSession>();
    session->controller = controller;
    session->tokens = tokens;
    session->teamAccess = std::make_shared<SupabaseTeamAccessRepository>(
        std::make_shared<HttpTeamAccessTransport>(endpoint, deps_.http),
        AccessTokenProviders::from(tokens));
    session->workspaces = std::make_shared<SupabaseWorkspaceRepository>(
        std::make_shared<HttpWorkspaceTransport>(endpoint, deps_.http),
        AccessTokenProviders::from(tokens));
    backend_ = std::move(session);
}

}  // namespace velnor
