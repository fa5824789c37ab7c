#include "workspace/services/sign_in_services.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/services/auth/auth_configuration.h"
#include "core/stores/auth_store.h"
#include "workspace/services/auth_link_dispatcher.h"
#include "workspace/services/secret_service_keychain_store.h"
#include "workspace/services/single_instance.h"

namespace velnor {

bool SignInServices::forwardToRunningInstance(const QStringList& arguments) {
    return SingleInstance().forwardToRunningInstance(velnorUrlsFromArguments(arguments));
}

SignInServices::SignInServices(MainExecutor& executor, const QStringList& arguments)
    : instance_(std::make_unique<SingleInstance>()),
      links_(std::make_unique<AuthLinkDispatcher>()) {
    // Links are queued from the start, before the store exists.
    QObject::connect(
        instance_.get(), &SingleInstance::urlReceived,
        [links = links_.get()](const QString& url) { links->open(url.toStdString()); });
    instance_->listen();
    for (const QString& url : velnorUrlsFromArguments(arguments))
        links_->open(url.toStdString());

    auto keychain = std::make_shared<SecretServiceKeychainStore>();
    const AuthBuildFlavor flavor = auth_build_flavor::current();
    store_ = AuthStore::create({
        .resolveConfiguration =
            [flavor, keychain] {
                return auth_configuration_resolver::resolveForApplication(flavor, *keychain);
            },
        .keychain = keychain,
        .http = std::make_shared<CurlHttpTransport>(),
        .openURL =
            [](const std::string& url) {
                QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
            },
        .webAuth = nullptr,  // no in-app sign-in sheet on this platform: the default browser it is
        .transportOverride = nullptr,
        .executor = &executor,
        .clock = &SystemClock::shared(),
        .sleeper = &SystemSleeper::shared(),
    });
    links_->attach(store_);
}

SignInServices::~SignInServices() = default;

}  // namespace velnor
