#pragma once

// Where the process is put together: the one owner of its services, stores and view models. It
// builds each of them once, hands every store its collaborators by reference, and hands the root
// view its view models as initial properties. Nothing else creates state that outlives a view.

#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "core/platform/concurrency/observable.h"
#include "core/stores/auth_store.h"
#include "velnor/build_info.h"

class QQmlEngine;

namespace velnor {

class AccessTokenProviding;
class AppearanceController;
class AppearancePortal;
class AuthSessionController;
class AuthSessionTokenProvider;
class AuthViewModel;
class ClientVersionAdmissionStore;
class ConfigurationBlockedGateViewModel;
class LaunchGateViewModel;
class MinimumVersionGateViewModel;
class SignInGateViewModel;
class UpdateServicing;
class Clock;
class HttpTransport;
class KeychainStoring;
class MainExecutor;
class RemoteAvatarService;
class UserDefaults;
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
        // Decides whether this launch checks its version with the backend.
        AuthBuildFlavor flavor = AuthBuildFlavor::test;
        std::string shortVersion = build_info::kVersion;
        std::string build = build_info::kBuild;
        // The standard user defaults (the appearance choice lives there); in memory when absent.
        std::shared_ptr<UserDefaults> defaults;
        // The desktop's appearance settings; none outside the running application.
        std::shared_ptr<AppearancePortal> appearancePortal;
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
    // Binds the engine's `Theme` to this process's appearance and avatar loader; call before
    // loading the first view.
    void attachDesign(QQmlEngine& engine);
    AppearanceController& appearance() { return *appearance_; }

    const std::shared_ptr<AuthStore>& authStore() const { return auth_; }
    const std::shared_ptr<ClientVersionAdmissionStore>& admissionStore() const {
        return admission_;
    }
    AuthViewModel& authViewModel() { return *authViewModel_; }
    LaunchGateViewModel& launchGate() { return *launchGate_; }
    SignInGateViewModel& signInGate() { return *signInGate_; }
    MinimumVersionGateViewModel& minimumVersionGate() { return *minimumVersionGate_; }
    ConfigurationBlockedGateViewModel& configurationBlocked() { return *configurationBlocked_; }
    ToolApprovalModeController& toolApproval() { return *toolApproval_; }
    // Null while no backend session is signed in.
    const BackendSession* backendSession() const { return backend_.get(); }
    // The running application's link handling and single-instance socket; null in tests.
    SignInServices* links() const { return links_.get(); }

  private:
    // Builds the backend session for a newly signed-in controller, drops it when signed out.
    void followSignIn();

    Dependencies deps_;
    // Destroyed after every store and view model below, before the services of `deps_`: the
    // workers the stores released on their way out use those services, so they end first.
    struct JoinReleasedWorkers {
        ~JoinReleasedWorkers();
    } joinReleasedWorkers_;
    std::shared_ptr<AuthSessionTokenProvider> tokens_ =
        std::make_shared<AuthSessionTokenProvider>();
    std::shared_ptr<AuthStore> auth_;
    std::shared_ptr<ClientVersionAdmissionStore> admission_;
    // Until the shell brings the update service: a build without an update feed.
    std::unique_ptr<UpdateServicing> updates_;
    ObservationToken authObservation_;
    std::unique_ptr<BackendSession> backend_;
    std::unique_ptr<SignInServices> links_;  // the running application's only
    std::unique_ptr<AuthViewModel> authViewModel_;
    std::unique_ptr<LaunchGateViewModel> launchGate_;
    std::unique_ptr<SignInGateViewModel> signInGate_;
    std::unique_ptr<MinimumVersionGateViewModel> minimumVersionGate_;
    std::unique_ptr<ConfigurationBlockedGateViewModel> configurationBlocked_;
    std::unique_ptr<ToolApprovalModeController> toolApproval_;
    std::shared_ptr<UserDefaults> defaults_;
    std::unique_ptr<AppearanceController> appearance_;
    std::unique_ptr<RemoteAvatarService> remoteAvatars_;
};

}  // namespace velnor
