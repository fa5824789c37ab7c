// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "core/foundation/log.h"

#include "workspace/services/sign_in_services.h"

#include <cstdio>
#include <utility>

#include "core/stores/auth_store.h"
#include "workspace/services/auth_link_dispatcher.h"
#include "workspace/services/single_instance.h"

namespace velnor {

SignInServices::Launch SignInServices::handOverToRunningInstance(const QStringList& arguments,
                                                                 Sleeper& sleeper) {
    // The socket is in the runtime folder, the locks beside it and in every folder the launch
    // writes: launches whose environments name different folders still meet at a lock wherever
    // they would share a file.
    const QString serverName = SingleInstance::defaultServerName();
    return handOverToRunningInstance(arguments, serverName, 2000,
                                     SingleInstance::defaultLockPlaces(serverName), sleeper);
}

SignInServices::Launch SignInServices::handOverToRunningInstance(const QStringList& arguments,
                                                                 const QString& serverName,
                                                                 int timeoutMs) {
    return handOverToRunningInstance(arguments, serverName, timeoutMs,
                                     {{SingleInstance::lockPathFor(serverName), {}}});
}

SignInServices::Launch SignInServices::handOverToRunningInstance(
    const QStringList& arguments, const QString& serverName, int timeoutMs,
    std::vector<SingleInstance::LockPlace> lockPlaces, Sleeper& sleeper,
    SingleInstance::PeerUidReader readPeerUid) {
    const QStringList links = velnorUrlsFromArguments(arguments);
    if (const auto refusal = SingleInstance::refusalOf(links)) {
        std::fprintf(stderr, "velnor: link refused: %s\n", refusal->toUtf8().constData());
        return {nullptr, 2};
    }
    auto instance =
        std::make_unique<SingleInstance>(serverName, std::move(lockPlaces), std::move(readPeerUid));
    auto lock = instance->claim();
    if (lock == InstanceLock::State::taken)
        return {std::move(instance), std::nullopt};
    // One loop for both waits, as a holder may go from one to the other: one that quits ends,
    // and the launch that takes its locks next has not begun to listen yet. Each kind of wait is
    // bounded as it is alone, so the whole is too.
    //
    // An instance that is quitting no longer answers; it is waited for (kQuitWait) and then
    // replaced. One that answers takes the links. An instance takes its locks before it listens
    // (in a Debug build some 150 ms before): a launch in between finds nobody at the socket. While
    // the holder lives, is not quitting and has not said that it listens, it is looked for again
    // (kAnswerWait). One that says it listens and cannot be reached listens elsewhere (another
    // runtime folder), one that said it could not listen never will, and a listener that is there
    // and does not answer (stopped, its queue full) would not answer sooner: none is waited for.
    auto quitWaited = std::chrono::milliseconds(0);
    auto answerWaited = std::chrono::milliseconds(0);
    bool saidQuitting = false;
    bool saidStarting = false;
    while (lock == InstanceLock::State::heldElsewhere) {
        if (instance->holdersAreQuitting()) {
            if (!saidQuitting)
                std::fprintf(stderr,
                             "velnor: the running instance is quitting; waiting for it to end\n");
            saidQuitting = true;
            if (quitWaited >= kQuitWait) {
                std::fprintf(stderr,
                             "velnor: Velnor is still quitting; start it again once it has "
                             "ended%s\n",
                             links.isEmpty() ? "." : " (the link was not handed over).");
                return {nullptr, 1};
            }
            sleeper.sleep(kQuitPoll, std::stop_token());
            quitWaited += kQuitPoll;
            lock = instance->claim();
            continue;
        }
        // As the claim before this try found it: one that began to listen just after the try is
        // tried once more, at once.
        const bool wasStarting = instance->holdersAreStarting();
        const auto handOver = instance->handOver(links, timeoutMs);
        if (handOver == SingleInstance::HandOver::taken) {
            std::fprintf(
                stderr, "velnor: already running; %s\n",
                links.isEmpty() ? "its window was brought forward" : "the link was handed to it");
            return {nullptr, 0};
        }
        // It may have begun to quit, or ended, meanwhile: its locks say so.
        lock = instance->claim();
        if (lock != InstanceLock::State::heldElsewhere || instance->holdersAreQuitting())
            continue;
        if (handOver != SingleInstance::HandOver::nobodyListens)
            break;
        if (!instance->holdersAreStarting()) {
            if (wasStarting)
                continue;  // it listens now
            break;
        }
        if (answerWaited >= kAnswerWait)
            break;
        if (!saidStarting)
            std::fprintf(stderr,
                         "velnor: Velnor has just started and does not listen yet; waiting up to "
                         "%lld s for it\n",
                         static_cast<long long>(kAnswerWait.count() / 1000));
        saidStarting = true;
        sleeper.sleep(kAnswerPoll, std::stop_token());
        answerWaited += kAnswerPoll;
    }
    if (lock == InstanceLock::State::taken)
        return {std::move(instance), std::nullopt};
    if (lock == InstanceLock::State::heldElsewhere && instance->holdersAreDeaf()) {
        // Its own log says why it could not listen; looking for it again would not help.
        std::fprintf(stderr,
                     "velnor: Velnor is running but could not listen for links (see its log); "
                     "%s\n",
                     links.isEmpty() ? "not starting a second one on the same workspace."
                                     : "the link was not handed over.");
        return {nullptr, 1};
    }
    if (lock == InstanceLock::State::heldElsewhere) {
        std::fprintf(stderr,
                     "velnor: Velnor is already running for this user but does not answer (it "
                     "may be stopped or busy, or listen in another runtime folder); not starting a "
                     "second one on the same workspace%s\n",
                     links.isEmpty() ? "." : ", and the link was not handed over.");
        return {nullptr, 1};
    }
    // No lock to be had: nothing would keep a second copy off the same files.
    log::error("app", "single instance: no instance lock: {}",
               instance->lockProblem().toStdString());
    std::fprintf(stderr,
                 "velnor: not starting: %s. Without that lock nothing keeps a second Velnor off "
                 "the same workspace, and two would lose each other's changes.\n",
                 instance->lockProblem().toUtf8().constData());
    return {nullptr, 1};
}

SignInServices::SignInServices(const QStringList& arguments,
                               std::unique_ptr<SingleInstance> instance)
    : instance_(instance ? std::move(instance) : std::make_unique<SingleInstance>()),
      links_(std::make_unique<AuthLinkDispatcher>()) {
    QObject::connect(
        instance_.get(), &SingleInstance::urlReceived,
        [links = links_.get()](const QString& url) { links->open(url.toStdString()); });
    instance_->listen();
    for (const QString& url : velnorUrlsFromArguments(arguments))
        launchLinks_.push_back(url.toStdString());
}

void SignInServices::openLaunchLinks() {
    for (const auto& url : std::exchange(launchLinks_, {}))
        links_->open(url);
}

SignInServices::~SignInServices() = default;

void SignInServices::attach(std::shared_ptr<AuthStore> store) {
    links_->attach(std::move(store));
}

}  // namespace velnor
