#include "workspace/services/sign_in_services.h"

#include "core/stores/auth_store.h"
#include "workspace/services/auth_link_dispatcher.h"
#include "workspace/services/single_instance.h"

namespace velnor {

bool SignInServices::forwardToRunningInstance(const QStringList& arguments) {
    return SingleInstance().forwardToRunningInstance(velnorUrlsFromArguments(arguments));
}

SignInServices::SignInServices(const QStringList& arguments)
    : instance_(std::make_unique<SingleInstance>()),
      links_(std::make_unique<AuthLinkDispatcher>()) {
    // Links are queued from the start, before the store exists.
    QObject::connect(
        instance_.get(), &SingleInstance::urlReceived,
        [links = links_.get()](const QString& url) { links->open(url.toStdString()); });
    instance_->listen();
    for (const QString& url : velnorUrlsFromArguments(arguments))
        links_->open(url.toStdString());
}

SignInServices::~SignInServices() = default;

void SignInServices::attach(std::shared_ptr<AuthStore> store) {
    links_->attach(std::move(store));
}

}  // namespace velnor
