/*
 * Lets a test decide when and how the session's calls finish. The test installs a closure for a
 * repository call, may hold that call in a Gate, learns through awaitWaiter() that it has arrived,
 * acts on the session meanwhile, and then releases the call or lets its stop token end it. Scripts
 * and gate state are guarded by mutexes and the call counters are atomic, so calls may come from
 * other threads. The key store and the mounted-workspace fake have no lock, so access to them must
 * not overlap.
 */
#pragma once

// Fakes of the session store's collaborators: a scripted workspace repository whose calls can be
// held at a gate, a fake mounted workspace that logs what the session does to it, and a cache
// factory over in-memory keys and bytes whose secure storage can be switched off.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/foundation/error.h"
#include "core/platform/storage/user_defaults.h"
#include "core/stores/session/app_session_store.h"
#include "core/tenancy/cache/in_memory_tenant_cache_byte_store.h"
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"
#include "core/tenancy/cache/tenant_cache_key_store.h"

namespace velnor::testing {

// Holds a repository call until released; a stopped call ends with CancelledError.
class Gate {
  public:
    // Opens the gate for good: nothing closes it again, so calls that arrive later pass straight
    // through. A test that needs to hold a second call needs a second Gate.
    void release() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        // Waiting calls and awaitWaiter() sleep on the same condition variable with different
        // conditions, so all of them must be woken; notify_one could pick the wrong one.
        changed_.notify_all();
    }
    // Announces itself first and sleeps afterwards, taking the lock twice. A release() that falls
    // between the two is not lost, because the wait tests open_ before it sleeps.
    void wait(std::stop_token stop) {
        {
            std::lock_guard lock(mutex_);
            ++waiting_;
        }
        changed_.notify_all();
        std::unique_lock lock(mutex_);
        // The wait returns the value of open_, so false means that a stop was requested while the
        // gate was closed. If the gate is already open, the call goes on even when a stop has been
        // requested.
        if (!changed_.wait(lock, stop, [&] { return open_; }))
            throw CancelledError();
    }
    // Blocks (really, briefly) until a call waits here.
    bool awaitWaiter(int count = 1) {
        // Counts arrivals, not calls held right now: waiting_ never goes down, so awaitWaiter(2)
        // also holds after the first call has left. After ten seconds it returns false, which lets
        // a test fail and not hang.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ >= count; });
    }

  private:
    std::mutex mutex_;
    // The _any variant is needed because std::condition_variable has no wait that takes a stop
    // token.
    std::condition_variable_any changed_;
    bool open_ = false;
    int waiting_ = 0;
};

// Each override counts the call, copies the current script and runs the copy on the caller's
// thread, so a script may block, throw or answer as it likes.
class ScriptedWorkspaceRepository final : public WorkspaceRepository {
  public:
    using Bootstrap = std::function<WorkspaceBootstrap(std::stop_token)>;
    using Activate = std::function<ActiveWorkspaceContext(
        const TenantID<WorkspaceScope>&, std::optional<std::int64_t>, std::stop_token)>;
    using Create = std::function<ActiveWorkspaceContext(const CreateWorkspaceInput&,
                                                        const std::string&, std::stop_token)>;
    using Leave =
        std::function<void(const TenantID<WorkspaceScope>&, const std::string&, std::stop_token)>;

    // Scripts can be swapped while calls are running: a call under way keeps the copy it took, and
    // the next call gets the new one.
    void setBootstrap(Bootstrap f) { set(bootstrap_, std::move(f)); }
    void setActivate(Activate f) { set(activate_, std::move(f)); }
    void setCreate(Create f) { set(create_, std::move(f)); }
    void setLeave(Leave f) { set(leave_, std::move(f)); }

    std::atomic<int> bootstrapCalls{0};
    std::atomic<int> activateCalls{0};
    std::atomic<int> createCalls{0};
    std::atomic<int> leaveCalls{0};

    WorkspaceBootstrap bootstrap(std::stop_token stop) override {
        // Counted before the script runs, so calls that throw or are still held at a gate are
        // included.
        ++bootstrapCalls;
        return get(bootstrap_)(stop);
    }
    ActiveWorkspaceContext createWorkspace(const CreateWorkspaceInput& input,
                                           const std::string& key, std::stop_token stop) override {
        ++createCalls;
        return get(create_)(input, key, stop);
    }
    ActiveWorkspaceContext activateWorkspace(const TenantID<WorkspaceScope>& id,
                                             std::optional<std::int64_t> version,
                                             std::stop_token stop) override {
        ++activateCalls;
        return get(activate_)(id, version, stop);
    }
    void leaveWorkspace(const TenantID<WorkspaceScope>& id, const std::string& key,
                        std::stop_token stop) override {
        ++leaveCalls;
        get(leave_)(id, key, stop);
    }

  private:
    template <typename F>
    void set(F& field, F value) {
        std::lock_guard lock(mutex_);
        field = std::move(value);
    }
    // Returns a copy, so the script runs after the lock is released. If it ran under the lock, a
    // script held at a gate would block the setters and all other repository calls.
    template <typename F>
    F get(const F& field) {
        std::lock_guard lock(mutex_);
        return field;
    }
    std::mutex mutex_;
    // Until a test scripts them, bootstrap, activate and create fail as offline, while leaving
    // succeeds without doing anything.
    Bootstrap bootstrap_ = [](std::stop_token) -> WorkspaceBootstrap {
        throw WorkspaceAccessError(WorkspaceAccessError::Code::offline);
    };
    Activate activate_ = [](const auto&, auto, std::stop_token) -> ActiveWorkspaceContext {
        throw WorkspaceAccessError(WorkspaceAccessError::Code::offline);
    };
    Create create_ = [](const auto&, const auto&, std::stop_token) -> ActiveWorkspaceContext {
        throw WorkspaceAccessError(WorkspaceAccessError::Code::offline);
    };
    Leave leave_ = [](const auto&, const auto&, std::stop_token) {};
};

// Keys in memory that can become unavailable, as a locked keychain does.
class SwitchableKeyStore final : public TenantCacheKeyStore {
  public:
    // Switching this off hides the keys but does not delete them; the inner store is left as it
    // was, so its keys can be read again once this is back on.
    bool available = true;
    std::optional<SymmetricKey> masterKey(std::string_view user) override {
        return available ? inner_.masterKey(user) : std::nullopt;
    }
    void removeMasterKey(std::string_view user) override {
        // A removal asked for while unavailable is dropped silently, and the key is still there
        // afterwards.
        if (available)
            inner_.removeMasterKey(user);
    }
    std::optional<SymmetricKey> installHMACKey() override {
        return available ? inner_.installHMACKey() : std::nullopt;
    }
    std::optional<SymmetricKey> quarantineKey() override {
        return available ? inner_.quarantineKey() : std::nullopt;
    }

  private:
    InMemoryTenantCacheKeyStore inner_;
};

// Logs every call the session makes, into a log shared with the test.
class FakeMountedWorkspace final : public MountedWorkspace {
  public:
    // Several fakes can share one log, which then shows the order of calls across workspaces; the
    // name tells them apart, as in "A:flush".
    FakeMountedWorkspace(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)), log_(std::move(log)) {}

    std::optional<WorkspaceRecoveryCondition> condition;
    bool restored = false;
    // Kept so that a test can call it and play a workspace that becomes blocked after mounting.
    std::function<void(WorkspaceRecoveryCondition)> recoveryBlockHandler;
    std::optional<SignedInIdentity> identity;
    std::optional<SecondaryNavigationTenant> presentation;
    bool tenantWorkActive = true;

    std::optional<WorkspaceRecoveryCondition> recoveryCondition() const override {
        return condition;
    }
    bool didRestorePersistedState() const override { return restored; }
    void setRecoveryBlockHandler(std::function<void(WorkspaceRecoveryCondition)> h) override {
        recoveryBlockHandler = std::move(h);
    }
    void signIn(const SignedInIdentity& id) override {
        identity = id;
        log("signIn");
    }
    void mountTenantPresentation(const SecondaryNavigationTenant& tenant) override {
        presentation = tenant;
        log("mountPresentation:" + std::to_string(tenant.mountGeneration));
    }
    // Only logs: presentation keeps the last tenant mounted, so a test has to look in the log to
    // see the invalidation.
    void invalidateTenantPresentation() override { log("invalidatePresentation"); }
    void showAgentDirectory() override { log("showAgentDirectory"); }
    void flushPersistence() override { log("flush"); }
    void discardPendingPersistence() override { log("discard"); }
    void tearDownTenantWork() override {
        // Nothing in this class sets it back to true, so a fake stays torn down for the rest of
        // its life.
        tenantWorkActive = false;
        log("tearDownTenantWork");
    }
    void stopChannelSync() override { log("stopChannelSync"); }
    void stopChannelMessageSync() override { log("stopChannelMessageSync"); }
    void stopBoardSync() override { log("stopBoardSync"); }
    void stopUserStateSync() override { log("stopUserStateSync"); }
    void stopAgentUsageSync() override { log("stopAgentUsageSync"); }

    const std::string& name() const { return name_; }

  private:
    void log(const std::string& what) { log_->push_back(name_ + ":" + what); }
    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
};

}  // namespace velnor::testing
