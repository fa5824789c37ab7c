#pragma once

// Where the process is put together: the one owner of its services, stores and view models. It
// builds each of them once, hands every store its collaborators by reference, and hands the root
// view its view models as initial properties. Nothing else creates state that outlives a view.

#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "core/platform/concurrency/observable.h"
#include "core/stores/auth_store.h"

namespace velnor {

class AccessTokenProviding;
class AuthSessionController;
class AuthViewModel;
class Clock;
class HttpTransport;
class KeychainStoring;
class MainExecutor;
class SignInServices;
class Sleeper;
class TeamAccessRepository;
class ToolApprovalModeController;
class WorkspaceRepository;

// The backend repositories of one signed-in session, all drawing their tokens from it. Exists
// while a backend identity is signed in; gone when signed out or in the local demo.
struct BackendSession {
    std::weak_ptr<AuthSessionController> controller;
    std::shared_ptr<AccessTokenProviding> tokens;
    std::shared_ptr<TeamAccessRepository> teamAccess;
    std::shared_ptr<WorkspaceRepository> workspaces;
};

class CompositionRoot {
  public:
    struct Dependencies {
        MainExecutor& executor;
        const Clock& clock;
        Sleeper& sleeper;
        std::shared_ptr<KeychainStoring> keychain;
        std::shared_ptr<HttpTransport> http;
        AuthStore::ConfigurationResolver resolveConfiguration;
        AuthStore::UrlOpener openURL;
    };

    // The running application's: the configuration of this build, the Secret Service keychain,
    // libcurl, the default browser, and the "velnor:" links of `arguments` and of later launches.
    static std::unique_ptr<CompositionRoot> forApplication(MainExecutor& executor,
                                                           const QStringList& arguments);

    explicit CompositionRoot(Dependencies dependencies);
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    // The main window's initial properties: one entry per `required property` it declares.
    QVariantMap rootViewProperties() const;

    const std::shared_ptr<AuthStore>& authStore() const { return auth_; }
    AuthViewModel& authViewModel() { return *authViewModel_; }
    ToolApprovalModeController& toolApproval() { return *toolApproval_; }
    // Null while no backend session is signed in.
    const BackendSession* backendSession() const { return backend_.get(); }

  private:
    // Builds the backend session for a newly signed-in controller, drops it when signed out.
    void followSignIn();

    Dependencies deps_;
    std::shared_ptr<AuthStore> auth_;
    ObservationToken authObservation_;
    std::unique_ptr<BackendSession> backend_;
    std::unique_ptr<SignInServices> links_;  // the running application's only
    std::unique_ptr<AuthViewModel> authViewModel_;
    std::unique_ptr<ToolApprovalModeController> toolApproval_;
};

}  // namespace velnor
