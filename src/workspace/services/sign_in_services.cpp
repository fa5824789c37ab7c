#include "workspace/services/sign_in_services.h"

#include <cstdio>
#include <utility>

#include "core/stores/auth_store.h"
#include "workspace/services/auth_link_dispatcher.h"
#include "workspace/services/single_instance.h"

namespace velnor {

SignInServices::Launch SignInServices::handOverToRunningInstance(const QStringList& arguments) {
    // The lock lives with the workspace's files, the socket in the runtime folder: launches whose
    // environments name different runtime folders still meet at the one lock of their workspace.
    return handOverToRunningInstance(arguments, SingleInstance::defaultServerName(), 2000,
                                     SingleInstance::defaultLockPath());
}

SignInServices::Launch SignInServices::handOverToRunningInstance(const QStringList& arguments,
                                                                 const QString& serverName,
                                                                 int timeoutMs) {
    return handOverToRunningInstance(arguments, serverName, timeoutMs,
                                     SingleInstance::lockPathFor(serverName));
}

SignInServices::Launch SignInServices::handOverToRunningInstance(const QStringList& arguments,
                                                                 const QString& serverName,
                                                                 int timeoutMs,
                                                                 const QString& lockPath) {
    const QStringList links = velnorUrlsFromArguments(arguments);
    if (const auto refusal = SingleInstance::refusalOf(links)) {
        std::fprintf(stderr, "velnor: link refused: %s\n", refusal->toUtf8().constData());
        return {nullptr, 2};
    }
    auto instance =
        std::make_unique<SingleInstance>(serverName, lockPath, &SingleInstance::peerUidOf);
    const auto lock = instance->claim();
    if (lock == InstanceLock::State::taken)
        return {std::move(instance), std::nullopt};
    if (instance->forwardToRunningInstance(links, timeoutMs)) {
        std::fprintf(
            stderr, "velnor: already running; %s\n",
            links.isEmpty() ? "its window was brought forward" : "the link was handed to it");
        return {nullptr, 0};
    }
    if (lock == InstanceLock::State::heldElsewhere) {
        std::fprintf(stderr,
                     "velnor: Velnor is already running for this user but does not answer (it "
                     "may be stopped or busy); not starting a second one on the same workspace%s\n",
                     links.isEmpty() ? "." : ", and the link was not handed over.");
        return {nullptr, 1};
    }
    // No lock to be had: the socket alone decides, as it did before there was one.
    return {std::move(instance), std::nullopt};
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
