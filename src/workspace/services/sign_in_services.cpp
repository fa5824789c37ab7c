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
    const QStringList urls = velnorUrlsFromArguments(arguments);
    return !urls.isEmpty() && SingleInstance().forwardToRunningInstance(urls);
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
        // No in-app sign-in sheet on this platform: the default browser it is.
        .webAuth = AuthStore::defaultBrowser([](const std::string& url) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
        }),
        .sessionTokens = *tokens_,
        .executor = executor,
        .clock = SystemClock::shared(),
        .sleeper = SystemSleeper::shared(),
    });
    links_->attach(store_);
}

// Process exit: the store goes first, then its workers are waited for, since they use the
// executor and the system clock the caller is about to tear down.
SignInServices::~SignInServices() {
    store_.reset();
    joinAbandonedWorkers();
}

}  // namespace velnor
