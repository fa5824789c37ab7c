#pragma once

#include <memory>

#include <QObject>
#include <QStringList>

namespace velnor {

class AuthStore;
class AuthLinkDispatcher;
class MainExecutor;
class SingleInstance;

// The application's sign-in: the auth store over the configuration of this build, the Secret
// Service keychain and the default browser, fed with "velnor:" links from the command line and
// from later processes.
class SignInServices final {
  public:
    // Hands `arguments`' links (or none: a plain second launch) to a running instance; true when
    // one took them (exit then).
    static bool forwardToRunningInstance(const QStringList& arguments);

    SignInServices(MainExecutor& executor, const QStringList& arguments);
    ~SignInServices();

    const std::shared_ptr<AuthStore>& store() const { return store_; }
    // The socket later launches reach this process through.
    SingleInstance& instance() const { return *instance_; }

  private:
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<AuthLinkDispatcher> links_;
    std::shared_ptr<AuthStore> store_;
};

}  // namespace velnor
