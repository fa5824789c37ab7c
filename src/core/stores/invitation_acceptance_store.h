#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"
#include "core/services/team_access/team_access_repository.h"
#include "core/tenancy/invitation_deep_link_router.h"

namespace velnor {

enum class InvitationAcceptanceAspect { phase };

// Carries one invitation from its link to joined or declined: waits for sign-in, previews,
// accepts or declines with keys reused on retry. Stale answers are dropped by a generation.
class InvitationAcceptanceStore : public Observable<InvitationAcceptanceAspect>,
                                  public std::enable_shared_from_this<InvitationAcceptanceStore> {
  public:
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

    InvitationAcceptanceStore(std::shared_ptr<TeamAccessRepository> repository,
                              MainExecutor& executor, const Clock& clock,
                              std::function<std::string()> makeIdempotencyKey);

    const Phase& phase() const { return phase_; }
    bool isPresenting() const { return !std::holds_alternative<Idle>(phase_); }
    bool hasRetainedHandoff() const { return handoff_.has_value(); }

    std::function<void(const ActiveWorkspaceContext&)> onAccepted;
    std::function<void()> onSwitchAccountRequested;

    bool handleDeepLink(std::string_view url);
    void submit(const std::string& handoffCode);
    void applyIdentity(std::optional<std::string> userID);
    void signOut();
    void clear();
    void dismiss() { clear(); }
    void retry();
    void accept();
    void decline();
    void requestAccountSwitch();

  private:
    std::optional<InvitationHandoff> liveHandoff();
    void loadPreview();
    void handle(const InviteError& error);
    void setPhase(Phase phase) { set(phase_, std::move(phase), InvitationAcceptanceAspect::phase); }

    Phase phase_ = Idle{};
    std::shared_ptr<TeamAccessRepository> repository_;
    MainExecutor& executor_;
    const Clock& clock_;
    std::function<std::string()> makeIdempotencyKey_;
    std::optional<InvitationHandoff> handoff_;
    std::optional<std::string> acceptKey_;
    std::optional<std::string> declineKey_;
    std::uint64_t generation_ = 0;
    std::optional<std::string> boundUserID_;
    bool isAuthenticated_ = false;
    Task<void> workTask_;
};

}  // namespace velnor
