// Before any Qt header: the log has a function named `emit`, a Qt keyword macro.
#include "core/foundation/log.h"

#include "workspace/app/application_delegate.h"

#include <QDBusConnection>
#include <chrono>
#include <exception>
#include <typeinfo>

#include "core/diagnostics/session_ledger.h"
#include "core/platform/concurrency/thread_priority.h"
#include "core/platform/crypto/uuid.h"
#include "workspace/services/crash_report_harvester.h"
#include "workspace/services/crash_signals.h"

namespace velnor {

namespace {

std::terminate_handler gPreviousTerminate = nullptr;

// An exception nobody caught: recorded (its type and message) before the process aborts as usual.
[[noreturn]] void recordUncaughtException() {
    if (auto ledger = SessionLedger::shared()) {
        if (auto current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& error) {
                ledger->recordException(typeid(error).name(), std::string_view(error.what()));
            } catch (...) {
                ledger->recordException("unknown", std::nullopt);
            }
        }
    }
    if (gPreviousTerminate)
        gPreviousTerminate();
    std::abort();
}

}  // namespace

bool ApplicationDelegate::diagnosticsEnabled(const PropertyListDict& info) {
    return info.boolean(kDiagnosticsEnabledKey).value_or(false);
}

std::string_view ApplicationDelegate::flavorText(AuthBuildFlavor flavor) {
    switch (flavor) {
        case AuthBuildFlavor::production:
            return "production";
        case AuthBuildFlavor::internalQA:
            return "internal-qa";
        case AuthBuildFlavor::development:
            return "development";
        case AuthBuildFlavor::test:
            return "test";
    }
    return "test";
}

ApplicationDelegate::ApplicationDelegate(Launch launch, QObject* parent)
    : QObject(parent), launch_(std::move(launch)) {}

ApplicationDelegate::~ApplicationDelegate() {
    terminating();
}

void ApplicationDelegate::launched() {
    if (launch_.flavor == AuthBuildFlavor::test || !launch_.applicationSupport)
        return;
    const auto diagnostics = SessionLedger::defaultDirectory(*launch_.applicationSupport);
    auto ledger = std::make_shared<SessionLedger>(diagnostics, [] {
        return Timestamp(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch()));
    });
    // Kept whether it opened or not: a ledger that could not open its file records nothing, and
    // crash signals need its file.
    (void)ledger->begin(Uuid::random(), launch_.version.empty() ? "0" : launch_.version,
                        launch_.build.empty() ? "0" : launch_.build, flavorText(launch_.flavor));
    ledger_ = ledger;
    SessionLedger::setShared(ledger);

    if (launch_.diagnosticsEnabled || launch_.flavor != AuthBuildFlavor::production) {
        const auto reports = CrashReportHarvester::defaultReportsDirectory(diagnostics);
        CrashSignals::install(*ledger, reports, launch_.build);
        SessionLedger::setWillCloseDescriptor([] { CrashSignals::detach(); });
        gPreviousTerminate = std::set_terminate(recordUncaughtException);
        // Kept, not detached: the quit waits for it, so it never writes while statics go away.
        harvest_ = std::jthread([reports, diagnostics] {
            // Old reports can wait; the launch the user is watching cannot.
            lowerCurrentThreadToUtilityPriority();
            const double now =
                std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                    .count();
            const auto staged = CrashReportHarvester(reports, diagnostics).harvest(now);
            if (!staged.empty())
                log::info("diagnostics", "staged {} crash report(s)", staged.size());
        });
    }

    // The system's own power-off announcement; without a system bus nothing is heard.
    QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForShutdown"),
        this, SLOT(prepareForShutdown(bool)));
}

void ApplicationDelegate::prepareForShutdown(bool active) {
    if (active)
        powerOffInProgress_ = true;
}

void ApplicationDelegate::terminating() {
    if (terminated_)
        return;
    terminated_ = true;
    if (harvest_.joinable())
        harvest_.join();
    if (!ledger_)
        return;
    using Exit = SessionLedger::ExitKind;
    Exit kind = Exit::cleanQuit;
    if (powerOffInProgress_)
        kind = Exit::osShutdown;
    else if (lastWindowClosed_)
        kind = Exit::lastWindowClosed;
    else if (ledger_->hasStagedUpdateThisSession())
        kind = Exit::updateStaged;
    ledger_->recordExit(kind);
    ledger_->close();
}

}  // namespace velnor
