#pragma once

// Updates on Linux: an https feed whose entry names a newer build, its download, the download's
// size and an Ed25519 signature of the download made with a key whose public half is built into
// this build. A download is staged only after its size and signature check out; the staged
// archive is unpacked into a fresh copy of the self-contained install folder (the layout
// `cmake --install` writes) when the application quits, and the old copy is kept beside it.
// A build without feed and key says so and never checks.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/foundation/bytes.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/crypto/curve25519.h"
#include "core/services/release/update_servicing.h"

namespace velnor {

class HttpTransport;
class MainExecutor;

struct UpdateFeedEntry {
    std::string version;  // display version
    std::int64_t build = 0;
    std::string url;
    std::size_t size = 0;
    Bytes signature;
    bool operator==(const UpdateFeedEntry&) const = default;

    // {"version", "build", "url", "size", "signature" (base64)}; nothing when any is missing,
    // of the wrong type, or the download is not https (loopback http only when allowed).
    static std::optional<UpdateFeedEntry> parse(std::string_view json, bool allowLoopbackHttp);
};

struct UpdateConfiguration {
    std::string feedURL;
    std::optional<Ed25519PublicKey> publicKey;
    bool allowLoopbackHttp = false;  // tests only

    bool isConfigured() const { return !feedURL.empty() && publicKey.has_value(); }
    // This build's own feed and key (set when the build is configured); unconfigured otherwise.
    static UpdateConfiguration builtIn();
};

// One check: fetch the feed, download a newer build, verify it, stage it.
struct UpdateCheckOutcome {
    enum class Kind { upToDate, staged, rejected, failed };
    Kind kind = Kind::failed;
    std::string detail;  // the staged version, or why nothing was staged
    std::filesystem::path stagedArchive;
};

UpdateCheckOutcome checkForUpdate(const UpdateConfiguration& configuration,
                                  std::int64_t currentBuild, HttpTransport& http,
                                  const std::filesystem::path& stagingFolder, std::stop_token stop);

class SignedUpdateService final : public UpdateServicing {
  public:
    static constexpr std::string_view notConfigured = UnavailableUpdateService::reason;
    // How often a started updater looks for a new build by itself.
    static constexpr std::chrono::hours automaticCheckInterval{24};

    // An empty `currentVersion` reads as "0.0".
    SignedUpdateService(UpdateConfiguration configuration, std::int64_t currentBuild,
                        std::shared_ptr<HttpTransport> http, std::filesystem::path stagingFolder,
                        MainExecutor& executor, std::string currentVersion = {});
    ~SignedUpdateService() override;

    bool isConfigured() const { return configuration_.isConfigured(); }
    // Why updates do not work in this build; empty when they do.
    std::string unavailableReason() const;
    bool isChecking() const { return checking_; }
    const std::optional<std::string>& lastRejection() const { return lastRejection_; }

    std::optional<std::string> stagedUpdateVersion() const override { return stagedVersion_; }
    bool canInstallStagedUpdate() const override { return stagedVersion_.has_value(); }
    // Asks the application to quit (which saves as any quit does); the quit installs the staged
    // build and, since this asked for it, starts it.
    void installStagedUpdate() override;
    void checkForUpdates() override;
    void start() override;
    bool hasStarted() const override { return started_; }
    UpdateServiceStatus status() const override;
    std::string currentVersion() const override { return currentVersion_; }
    std::int64_t currentBuild() const override { return currentBuild_; }
    UpdateCheckStatus checkStatus() const override { return status_; }
    bool canCheckForUpdates() const override { return isConfigured() && !checking_; }
    std::string checkUnavailableReason() const override { return unavailableReason(); }
    [[nodiscard]] ObservationToken observe(
        std::function<void(UpdateServiceAspect)> callback) override {
        return changes_.observe(std::move(callback));
    }

    // At quit: unpacks the staged archive into `installFolder`'s fresh copy and swaps it in.
    // False (and the install folder untouched) when nothing is staged or unpacking fails.
    bool installAtQuit(const std::filesystem::path& installFolder);

    // How the service asks the application to quit; without one, an install waits for the
    // user's own quit.
    void setQuitRequest(std::function<void()> requestQuit) {
        requestQuit_ = std::move(requestQuit);
    }
    // Whether the user asked to relaunch into the staged build.
    bool relaunchRequested() const { return relaunchRequested_; }
    // After the quit's install: starts `installFolder`'s executable with `arguments` once the
    // process `quitting` has ended (so the new one does not meet the old one still holding the
    // workspace), from a small detached waiter. False when the waiter could not be started.
    static bool relaunch(const std::filesystem::path& installFolder,
                         const std::vector<std::string>& arguments, std::int64_t quitting);

  private:
    void runCheck(bool userInitiated);

    UpdateConfiguration configuration_;
    std::int64_t currentBuild_;
    std::string currentVersion_;
    std::shared_ptr<HttpTransport> http_;
    std::filesystem::path stagingFolder_;
    MainExecutor& executor_;
    Observable<UpdateServiceAspect> changes_;
    std::optional<std::string> stagedVersion_;
    std::filesystem::path stagedArchive_;
    std::optional<std::string> lastRejection_;
    bool checking_ = false;
    bool userCheck_ = false;  // the running check is one the user asked for
    bool started_ = false;
    bool startRefused_ = false;  // asked to start in a build that cannot update
    bool relaunchRequested_ = false;
    std::function<void()> requestQuit_;
    UpdateCheckStatus status_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<std::function<void()>> automaticChecks_;  // the next check reschedules itself
    std::optional<Task<UpdateCheckOutcome>> task_;
};

}  // namespace velnor
