// Before any Qt header: the log has a function named `emit`, a Qt keyword macro.
#include "core/foundation/log.h"

#include "workspace/services/signed_update_service.h"

#include <QProcess>
#include <limits>

#include "core/diagnostics/session_ledger.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/json/json_support.h"
#include "core/platform/storage/atomic_file.h"

#ifndef VELNOR_UPDATE_FEED_URL
#define VELNOR_UPDATE_FEED_URL ""
#endif
#ifndef VELNOR_UPDATE_PUBLIC_KEY
#define VELNOR_UPDATE_PUBLIC_KEY ""
#endif

namespace velnor {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxFeedBytes = 64 * 1024;
constexpr std::size_t kMaxDownloadBytes = 1024ull * 1024 * 1024;

bool isAcceptableURL(std::string_view url, bool allowLoopbackHttp) {
    if (url.starts_with("https://") && url.size() > 8)
        return true;
    return allowLoopbackHttp &&
           (url.starts_with("http://127.0.0.1:") || url.starts_with("http://127.0.0.1/"));
}

}  // namespace

std::optional<UpdateFeedEntry> UpdateFeedEntry::parse(std::string_view json,
                                                      bool allowLoopbackHttp) {
    Json feed;
    try {
        feed = Json::parse(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!feed.is_object())
        return std::nullopt;
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto found = feed.find(key);
        if (found == feed.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    };
    const auto number = [&](const char* key) -> std::optional<std::int64_t> {
        const auto found = feed.find(key);
        if (found == feed.end() || !found->is_number_integer())
            return std::nullopt;
        return found->get<std::int64_t>();
    };
    const auto version = text("version");
    const auto build = number("build");
    const auto url = text("url");
    const auto size = number("size");
    const auto signature = text("signature");
    if (!version || version->empty() || !build || !url || !size || *size <= 0 ||
        static_cast<std::uint64_t>(*size) > kMaxDownloadBytes || !signature ||
        !isAcceptableURL(*url, allowLoopbackHttp))
        return std::nullopt;
    auto decoded = base64Decode(*signature);
    if (!decoded || decoded->size() != 64)
        return std::nullopt;
    return UpdateFeedEntry{*version, *build, *url, static_cast<std::size_t>(*size),
                           std::move(*decoded)};
}

UpdateConfiguration UpdateConfiguration::builtIn() {
    UpdateConfiguration configuration;
    const std::string_view feed = VELNOR_UPDATE_FEED_URL;
    const auto key = base64Decode(VELNOR_UPDATE_PUBLIC_KEY);
    if (feed.starts_with("https://") && key && key->size() == 32) {
        configuration.feedURL = std::string(feed);
        configuration.publicKey = Ed25519PublicKey::fromRaw(*key);
    }
    return configuration;
}

UpdateCheckOutcome checkForUpdate(const UpdateConfiguration& configuration,
                                  std::int64_t currentBuild, HttpTransport& http,
                                  const fs::path& stagingFolder, std::stop_token stop) {
    using K = UpdateCheckOutcome::Kind;
    if (!configuration.isConfigured())
        return {K::failed, std::string(UnavailableUpdateService::reason), {}};
    if (!isAcceptableURL(configuration.feedURL, configuration.allowLoopbackHttp))
        return {K::failed, "the update feed is not https", {}};
    HttpResponse feed;
    try {
        HttpRequest request;
        request.url = configuration.feedURL;
        request.maxResponseBytes = kMaxFeedBytes;
        feed = http.send(request, stop);
    } catch (const std::exception&) {
        return {K::failed, "the update feed could not be reached", {}};
    }
    if (feed.status != 200)
        return {K::failed, "the update feed answered " + std::to_string(feed.status), {}};
    const auto entry = UpdateFeedEntry::parse(feed.body, configuration.allowLoopbackHttp);
    if (!entry)
        return {K::rejected, "the update feed is not readable", {}};
    if (entry->build <= currentBuild)
        return {K::upToDate, {}, {}};

    HttpResponse download;
    try {
        HttpRequest request;
        request.url = entry->url;
        request.maxResponseBytes = entry->size;
        download = http.send(request, stop);
    } catch (const std::exception&) {
        return {K::failed, "the update could not be downloaded", {}};
    }
    if (download.status != 200)
        return {K::failed, "the update download answered " + std::to_string(download.status), {}};
    const ByteView bytes(reinterpret_cast<const std::uint8_t*>(download.body.data()),
                         download.body.size());
    if (bytes.size() != entry->size)
        return {K::rejected, "the update download is incomplete", {}};
    if (!configuration.publicKey->isValidSignature(entry->signature, bytes))
        return {K::rejected, "the update's signature does not verify", {}};

    const fs::path archive = stagingFolder / ("velnor-" + std::to_string(entry->build) + ".tar");
    // What is staged is unpacked into the install folder at quit: it waits in a folder only this
    // user can change, so the verified archive is the one installed.
    try {
        createPrivateDirectories(stagingFolder);
        writeFileAtomically(archive, bytes, 0600);
    } catch (const FileError& e) {
        log::error("updates", "the update was not staged: {}", e.detail());
        return {K::failed, "the update could not be staged", {}};
    }
    return {K::staged, entry->version, archive};
}

SignedUpdateService::SignedUpdateService(UpdateConfiguration configuration,
                                         std::int64_t currentBuild,
                                         std::shared_ptr<HttpTransport> http,
                                         fs::path stagingFolder, MainExecutor& executor,
                                         std::string currentVersion)
    : configuration_(std::move(configuration)),
      currentBuild_(currentBuild),
      currentVersion_(currentVersion.empty() ? std::string("0.0") : std::move(currentVersion)),
      http_(std::move(http)),
      stagingFolder_(std::move(stagingFolder)),
      executor_(executor) {}

SignedUpdateService::~SignedUpdateService() {
    *alive_ = false;
    if (task_)
        task_->cancel();
}

std::string SignedUpdateService::unavailableReason() const {
    return isConfigured() ? std::string() : std::string(notConfigured);
}

UpdateServiceStatus SignedUpdateService::status() const {
    using K = UpdateServiceStatus::Kind;
    if (startRefused_)
        return {K::unavailable, std::string(notConfigured)};
    return {started_ && canCheckForUpdates() ? K::ready : K::idle, {}};
}

void SignedUpdateService::start() {
    // A build without feed and key never starts: it says why, and stays unstarted.
    if (!isConfigured()) {
        if (!startRefused_) {
            startRefused_ = true;
            changes_.notify(UpdateServiceAspect::status);
        }
        return;
    }
    if (started_)
        return;
    started_ = true;
    changes_.notify(UpdateServiceAspect::status);
    // The first automatic check runs now and each next one a day after the last began; each
    // downloads and stages what it finds, as a check the user asks for does.
    const auto scheduleNext = std::make_shared<std::function<void()>>();
    // The service owns the schedule: once it is gone, a check still queued finds nothing.
    *scheduleNext = [this, weakNext = std::weak_ptr(scheduleNext)] {
        const auto next = weakNext.lock();
        if (!next)
            return;
        runCheck(false);
        executor_.postAfter(automaticCheckInterval, *next);
    };
    automaticChecks_ = scheduleNext;
    (*scheduleNext)();
}

void SignedUpdateService::checkForUpdates() {
    using K = UpdateCheckStatus::Kind;
    start();
    if (!isConfigured()) {
        log::info("updates", "{}", notConfigured);
        status_ = {K::unavailable, std::string(notConfigured)};
        changes_.notify(UpdateServiceAspect::checkStatus);
        return;
    }
    if (checking_) {
        // An automatic check already runs: its answer is the one the user asked for.
        if (!userCheck_) {
            userCheck_ = true;
            status_ = {K::checking, {}};
            changes_.notify(UpdateServiceAspect::checkStatus);
        }
        return;
    }
    runCheck(true);
}

void SignedUpdateService::runCheck(bool userInitiated) {
    using K = UpdateCheckStatus::Kind;
    if (checking_)
        return;
    checking_ = true;
    userCheck_ = userInitiated;
    if (userInitiated) {
        status_ = {K::checking, {}};
        changes_.notify(UpdateServiceAspect::checkStatus);
    }
    changes_.notify(UpdateServiceAspect::status);
    task_.emplace([configuration = configuration_, build = currentBuild_, http = http_,
                   folder = stagingFolder_, alive = alive_, &executor = executor_,
                   this](std::stop_token stop) {
        auto outcome = checkForUpdate(configuration, build, *http, folder, stop);
        executor.post([alive, this, outcome] {
            if (!*alive)
                return;
            checking_ = false;
            using O = UpdateCheckOutcome::Kind;
            using K = UpdateCheckStatus::Kind;
            if (outcome.kind == O::staged) {
                stagedArchive_ = outcome.stagedArchive;
                // Observers hear of the staged version only when it changes: a daily check
                // staging the same build again tells nobody anything new.
                const bool changed = stagedVersion_ != outcome.detail;
                stagedVersion_ = outcome.detail;
                lastRejection_.reset();
                // Recorded now, not at quit: a session that ends any other way still shows that
                // an update was waiting, and its end record reads "update_staged".
                if (const auto ledger = SessionLedger::shared())
                    ledger->recordStagedUpdate(outcome.detail);
                if (changed)
                    changes_.notify(UpdateServiceAspect::stagedUpdate);
            } else if (outcome.kind != O::upToDate) {
                lastRejection_ = outcome.detail;
                log::info("updates", "nothing staged: {}", outcome.detail);
            }
            // An automatic check that found nothing leaves the last answer the user saw.
            if (userCheck_ || outcome.kind == O::staged) {
                status_ = {outcome.kind == O::staged     ? K::staged
                           : outcome.kind == O::upToDate ? K::upToDate
                                                         : K::failed,
                           outcome.detail};
                changes_.notify(UpdateServiceAspect::checkStatus);
            }
            userCheck_ = false;
            changes_.notify(UpdateServiceAspect::status);
        });
        return outcome;
    });
}

void SignedUpdateService::installStagedUpdate() {
    // The running files cannot be replaced under the process: the update goes in at the quit
    // this asks for, and the quit starts it.
    if (!stagedVersion_)
        return;
    relaunchRequested_ = true;
    if (requestQuit_)
        requestQuit_();
    else
        log::info("updates", "the staged update installs when Velnor quits");
}

bool SignedUpdateService::relaunch(const fs::path& installFolder,
                                   const std::vector<std::string>& arguments,
                                   std::int64_t quitting) {
    // The program and its arguments reach the waiter as its own arguments, never as shell text.
    const QString program = QString::fromStdString((installFolder / "bin" / "velnor").string());
    QStringList list{QStringLiteral("-c"),
                     QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done; "
                                    "shift; exec \"$@\""),
                     QStringLiteral("velnor-relaunch"), QString::number(quitting), program};
    for (const auto& argument : arguments)
        list << QString::fromStdString(argument);
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), list)) {
        log::error("updates", "Velnor could not be started again from {}", program.toStdString());
        return false;
    }
    return true;
}

bool SignedUpdateService::installAtQuit(const fs::path& installFolder) {
    if (!stagedVersion_ || stagedArchive_.empty() || !fs::exists(stagedArchive_))
        return false;
    try {
        openOwnFile(stagedArchive_, std::numeric_limits<std::size_t>::max());
    } catch (const RegularFileError& e) {
        log::error("updates", "the staged update was not installed: {}", e.detail());
        return false;
    }
    std::error_code error;
    const fs::path next = installFolder.string() + ".next";
    const fs::path previous = installFolder.string() + ".previous";
    fs::remove_all(next, error);
    fs::create_directories(next, error);
    // A verified archive of our own, unpacked by the system's tar with no shell in between;
    // members that would land outside the folder are refused by tar itself.
    const int status = QProcess::execute(
        QStringLiteral("tar"), {QStringLiteral("--no-same-owner"), QStringLiteral("-xf"),
                                QString::fromStdString(stagedArchive_.string()),
                                QStringLiteral("-C"), QString::fromStdString(next.string())});
    if (status != 0) {
        fs::remove_all(next, error);
        return false;
    }
    fs::remove_all(previous, error);
    if (fs::exists(installFolder))
        fs::rename(installFolder, previous, error);
    if (error)
        return false;
    fs::rename(next, installFolder, error);
    if (error) {
        fs::rename(previous, installFolder, error);
        return false;
    }
    fs::remove(stagedArchive_, error);
    return true;
}

}  // namespace velnor
