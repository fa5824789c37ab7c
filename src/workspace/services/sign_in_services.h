#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QStringList>

namespace velnor {

class AuthStore;
class AuthLinkDispatcher;
class SingleInstance;

// The "velnor:" links of the application, from its command line and from later processes, handed
// to the sign-in store once it is attached; links that come earlier wait.
class SignInServices final {
  public:
    // Before anything else of a launch. Links that would not be taken whole (see
    // SingleInstance::refusalOf) end it with 2, said on stderr; a running instance that takes
    // `arguments`' links (or none: a plain second launch) ends it with 0, said too. Nothing: this
    // launch becomes the instance.
    static std::optional<int> handOverToRunningInstance(const QStringList& arguments);

    // Becomes the running instance and queues the links of `arguments`.
    explicit SignInServices(const QStringList& arguments);
    ~SignInServices();

    void attach(std::shared_ptr<AuthStore> store);
    // The socket later launches reach this process through.
    SingleInstance& instance() const { return *instance_; }
    AuthLinkDispatcher& links() const { return *links_; }

  private:
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<AuthLinkDispatcher> links_;
};

}  // namespace velnor
