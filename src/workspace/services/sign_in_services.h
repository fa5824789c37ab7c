#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>

#include "workspace/services/single_instance.h"

namespace velnor {

class AuthStore;
class AuthLinkDispatcher;

// The "velnor:" links of the application, from its command line and from later processes, handed
// to the sign-in store once it is attached; links that come earlier wait.
class SignInServices final {
  public:
    // What a launch is, decided before anything else of it: the running instance (it holds the
    // instance lock), or a later launch that ends with `exitCode`. Links that would not be taken
    // whole (see SingleInstance::refusalOf) end it with 2; a running instance that takes the
    // links (or none: a plain second launch) ends it with 0; one that holds the lock but does
    // not take them (stopped, hung, its queue full) ends it with 1, untouched workspace and all:
    // a second instance on the same files would lose what the first one saves. Each said on
    // stderr.
    struct Launch {
        std::unique_ptr<SingleInstance> instance;  // when this launch is the instance
        std::optional<int> exitCode;               // otherwise
    };
    static Launch handOverToRunningInstance(const QStringList& arguments);
    // The same against the instance at `serverName`, waiting at most `timeoutMs` for it, with
    // the instance lock at `lockPath` (by default beside the socket).
    static Launch handOverToRunningInstance(const QStringList& arguments, const QString& serverName,
                                            int timeoutMs);
    static Launch handOverToRunningInstance(const QStringList& arguments, const QString& serverName,
                                            int timeoutMs, const QString& lockPath);

    // Becomes the running instance through `instance` (one of its own when none is given) and
    // keeps the links of `arguments` for openLaunchLinks.
    explicit SignInServices(const QStringList& arguments,
                            std::unique_ptr<SingleInstance> instance = nullptr);
    ~SignInServices();

    void attach(std::shared_ptr<AuthStore> store);
    // Opens the links this launch was started with, once the window routes links: as any later
    // link, each waits until the gate opens.
    void openLaunchLinks();
    // The socket later launches reach this process through.
    SingleInstance& instance() const { return *instance_; }
    AuthLinkDispatcher& links() const { return *links_; }

  private:
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<AuthLinkDispatcher> links_;
    std::vector<std::string> launchLinks_;
};

}  // namespace velnor
