#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>

#include "core/platform/concurrency/manual_clock.h"
#include "workspace/services/single_instance.h"

namespace velnor {

class AuthStore;
class AuthLinkDispatcher;

// The "velnor:" links of the application, from its command line and from later processes, handed
// to the sign-in store once it is attached; links that come earlier wait.
class SignInServices final {
  public:
    // What a launch is, decided before anything else of it: the running instance (it holds every
    // instance lock), or a later launch that ends with `exitCode`. Links that would not be taken
    // whole (see SingleInstance::refusalOf) end it with 2; a running instance that takes the links
    // (or none: a plain second launch) ends it with 0, also once one that has just started listens
    // (looked for up to kAnswerWait); one that holds a lock but does not take them (stopped, hung,
    // its queue full, or it said it could not listen) ends it with 1, untouched workspace and all:
    // a second instance on the same files would lose what the first one saves. An instance that is
    // quitting is waited for (up to kQuitWait) and then replaced by this launch, or, when another
    // launch has taken its place meanwhile, that one is looked for as one that has just started. A
    // lock that cannot be had at all (its file a symbolic link or closed to us, its folder refused)
    // ends it with 1 as well: without it nothing would keep a second copy off the same files. Each
    // said on stderr.
    struct Launch {
        std::unique_ptr<SingleInstance> instance;  // when this launch is the instance
        std::optional<int> exitCode;               // otherwise
    };
    // How long a launch waits for an instance that is quitting, and how often it looks.
    static constexpr std::chrono::milliseconds kQuitWait{10'000};
    static constexpr std::chrono::milliseconds kQuitPoll{100};
    // How long a launch looks for the socket of a live instance that holds a lock and has not
    // said yet that it listens (it has just started), and how often.
    static constexpr std::chrono::milliseconds kAnswerWait{10'000};
    static constexpr std::chrono::milliseconds kAnswerPoll{50};

    // As `main` decides: this environment's socket and locks (SingleInstance::defaultLockPlaces);
    // `sleeper` waits between looks for a running instance (one starting or quitting).
    static Launch handOverToRunningInstance(const QStringList& arguments,
                                            Sleeper& sleeper = SystemSleeper::shared());
    // The same against the instance at `serverName`, waiting at most `timeoutMs` for it, with
    // the instance lock beside the socket, or at `lockPlaces`; `sleeper` waits for a quitting
    // instance; `readPeerUid` stands in for the kernel's answer about the listener in tests.
    static Launch handOverToRunningInstance(const QStringList& arguments, const QString& serverName,
                                            int timeoutMs);
    static Launch handOverToRunningInstance(
        const QStringList& arguments, const QString& serverName, int timeoutMs,
        std::vector<SingleInstance::LockPlace> lockPlaces,
        Sleeper& sleeper = SystemSleeper::shared(),
        SingleInstance::PeerUidReader readPeerUid = &SingleInstance::peerUidOf);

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
