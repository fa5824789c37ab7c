#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/concurrency/thread_checker.h"
#include "core/services/team_access/team_access_repository.h"
#include "core/stores/store_support.h"
#include "core/tenancy/invitation_deep_link_router.h"
#include "core/tenancy/invite_email_normalizer.h"

namespace velnor {

enum class InvitationAcceptanceAspect { phase };

// Carries one invitation from its link to joined or declined: waits for sign-in, previews,
// accepts or declines with keys reused on retry. Stale answers are dropped by a generation.
class InvitationAcceptanceStore : public std::enable_shared_from_this<InvitationAcceptanceStore> {
  public:
    struct Dependencies {
        Shared<TeamAccessRepository> repository;
        MainExecutor& executor;
        const Clock& clock;
        std::function<std::string()> makeIdempotencyKey = InviteIdempotencyKey::make;
    };
    using AcceptedHandler = std::function<void(const ActiveWorkspaceContext&)>;

    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct WaitingForAuthentication {
        bool operator==(const WaitingForAuthentication&) const = default;
    };
    struct LoadingPreview {
        bool operator==(const LoadingPreview&) const = default;
    };
    struct Review {
        InvitationPreview preview;
        bool operator==(const Review&) const = default;
    };
    struct AccountMismatch {
        std::optional<std::string> maskedEmail;
        bool operator==(const AccountMismatch&) const = default;
    };
    struct Accepting {
        bool operator==(const Accepting&) const = default;
    };
    struct Accepted {
        std::string workspaceName;
        bool operator==(const Accepted&) const = default;
    };
    struct Declining {
        bool operator==(const Declining&) const = default;
    };
    struct Declined {
        bool operator==(const Declined&) const = default;
    };
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };
    struct Failed {
        InviteError error;
        bool operator==(const Failed&) const = default;
    };
    using Phase =
        std::variant<Idle, WaitingForAuthentication, LoadingPreview, Review, AccountMismatch,
                     Accepting, Accepted, Declining, Declined, Unavailable, Failed>;

    static std::shared_ptr<InvitationAcceptanceStore> create(Dependencies dependencies);
    InvitationAcceptanceStore(const InvitationAcceptanceStore&) = delete;
    InvitationAcceptanceStore& operator=(const InvitationAcceptanceStore&) = delete;

    [[nodiscard]] ObservationToken observe(
        std::function<void(InvitationAcceptanceAspect)> callback);
    [[nodiscard]] ObservationToken observe(
        std::initializer_list<InvitationAcceptanceAspect> aspects, std::function<void()> callback);

    const Phase& phase() const;
    bool isPresenting() const;
    // The repository previews, acceptances and declines go through.
    const std::shared_ptr<TeamAccessRepository>& repository() const {
        return deps_.repository.pointer();
    }

    // Mounts the joined workspace; run right after the phase turns accepted. Empty until set.
    const AcceptedHandler& onAccepted() const;
    void setOnAccepted(AcceptedHandler handler);
    // The user asked to sign in with the invited account instead. Empty until set.
    const std::function<void()>& onSwitchAccountRequested() const;
    void setOnSwitchAccountRequested(std::function<void()> handler);

    bool hasRetainedHandoff() const;

    bool handleDeepLink(std::string_view url);
    void submit(const std::string& handoffCode);
    void applyIdentity(std::optional<std::string> userID);
    void signOut();
    void clear();
    void dismiss();
    void retry();
    void accept();
    void decline();
    void requestAccountSwitch();
    // `done` runs on the main thread once the work current now (a preview, an accept or a
    // decline) has ended: its outcome applied, or it was cancelled. At once when there is none.
    void settle(std::function<void()> done);

  private:
    explicit InvitationAcceptanceStore(Dependencies dependencies);

    std::optional<InvitationHandoff> liveHandoff();
    void loadPreview();
    void handle(const InviteError& error);
    // The current work is cancelled or replaced: whoever waited for it is released.
    void endWork();
    // Releases the waiters once the current work's outcome has been applied.
    struct WorkEnd {
        InvitationAcceptanceStore& store;
        ~WorkEnd() { store.endWork(); }
    };
    void setPhase(Phase phase) {
        changes_.set(phase_, std::move(phase), InvitationAcceptanceAspect::phase);
    }

    ThreadChecker thread_;
    Dependencies deps_;
    StoreMainHopHandle hop_;
    Observable<InvitationAcceptanceAspect> changes_;
    Phase phase_ = Idle{};
    AcceptedHandler onAccepted_;
    std::function<void()> onSwitchAccountRequested_;
    std::optional<InvitationHandoff> handoff_;
    std::optional<std::string> acceptKey_;
    std::optional<std::string> declineKey_;
    std::uint64_t generation_ = 0;
    std::optional<std::string> boundUserID_;
    bool isAuthenticated_ = false;
    Task<void> workTask_;
    std::vector<std::function<void()>> settleWaiters_;
};

}  // namespace velnor
