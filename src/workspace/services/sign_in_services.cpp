#include "workspace/services/sign_in_services.h"

#include <cstdio>

#include "core/stores/auth_store.h"
#include "workspace/services/auth_link_dispatcher.h"
#include "workspace/services/single_instance.h"

namespace velnor {

std::optional<int> SignInServices::handOverToRunningInstance(const QStringList& arguments) {
    const QStringList links = velnorUrlsFromArguments(arguments);
    if (const auto refusal = SingleInstance::refusalOf(links)) {
        std::fprintf(stderr, "velnor: link refused: %s\n", refusal->toUtf8().constData());
        return 2;
    }
    if (!SingleInstance().forwardToRunningInstance(links))
        return std::nullopt;
    std::fprintf(stderr, "velnor: already running; %s\n",
                 links.isEmpty() ? "its window was brought forward" : "the link was handed to it");
    return 0;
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
