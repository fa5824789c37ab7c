/*
 * Declares the state behind an invite sheet and the interface for reading and editing it. Chips,
 * draft, role, phase, capabilities and attempt key are stored; what would be sent, which chips
 * failed and whether the sheet stays open are computed from them on each call. Changes are
 * announced by InviteComposerAspect, so an observer can follow just the parts it shows. The
 * store's public instance methods assert that they run on its thread.
 */
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/concurrency/thread_checker.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/team_access/team_access_repository.h"
#include "core/stores/store_support.h"
#include "core/tenancy/invite_email_normalizer.h"

namespace velnor {

// One typed address of the invite sheet, validated on its own.
struct InviteChip {
    // Tells chips apart in remove. operator== compares it too, so two chips with the same text but
    // different ids are not equal.
    Uuid id;
    std::string raw;
    std::optional<std::string> normalized;
    std::optional<InviteEmailNormalizer::Failure> validationFailure;
    // Empty until applyReceipts matches a receipt to this chip's address.
    std::optional<InvitationReceipt::State> receiptState;

    InviteChip(std::string raw, Uuid id);

    bool isValid() const { return normalized.has_value(); }
    // The reference points into the chip and is valid no longer than the chip is.
    const std::string& displayText() const { return normalized ? *normalized : raw; }
    // Only a duplicate counts as failed; alreadyPending does not.
    bool isFailedReceipt() const { return receiptState == InvitationReceipt::State::duplicate; }
    std::optional<std::string> statusMessage() const;

    bool operator==(const InviteChip&) const = default;
};

// The attempt key has no aspect here, so observers aren't told when it changes.
enum class InviteComposerAspect { chips, draft, role, phase, batchLimit, capabilities };

// The invite sheet: chips, one role for the batch, one idempotency key that survives retries of
// the same batch and is dropped as soon as the batch changes.
class InviteComposerStore : public std::enable_shared_from_this<InviteComposerStore> {
  public:
    // tenantValidity has no default, so create throws unless the caller sets it.
    struct Dependencies {
        TenantID<WorkspaceScope> workspaceID;
        Shared<TeamAccessRepository> repository;
        // Held by reference and not owned, so it must outlive the store.
        MainExecutor& executor;
        // The starting value only: updateCapabilities replaces the store's own copy and leaves
        // this one as it was.
        TeamAccessCapabilities capabilities;
        // False once the workspace is no longer the mounted one: nothing more is sent or shown.
        std::function<bool()> tenantValidity;
        std::function<std::string()> makeIdempotencyKey = InviteIdempotencyKey::make;
    };

    // The phases without data still define equality, because a std::variant can be compared only
    // if each of its alternatives can.
    struct Editing {
        bool operator==(const Editing&) const = default;
    };
    struct Submitting {
        bool operator==(const Submitting&) const = default;
    };
    // Keeps the receipts of the answered batch, from which queuedCount and shouldRemainOpen are
    // computed. They are gone once an edit returns the phase to editing.
    struct Acknowledged {
        std::vector<InvitationReceipt> receipts;
        bool operator==(const Acknowledged&) const = default;
    };
    struct Failed {
        InviteError error;
        bool operator==(const Failed&) const = default;
    };
    using Phase = std::variant<Editing, Submitting, Acknowledged, Failed>;
    using SubmitCompletion = std::function<void(std::optional<std::vector<InvitationReceipt>>)>;

    static std::shared_ptr<InviteComposerStore> create(Dependencies dependencies);
    InviteComposerStore(const InviteComposerStore&) = delete;
    InviteComposerStore& operator=(const InviteComposerStore&) = delete;

    [[nodiscard]] ObservationToken observe(std::function<void(InviteComposerAspect)> callback);
    [[nodiscard]] ObservationToken observe(std::initializer_list<InviteComposerAspect> aspects,
                                           std::function<void()> callback);

    // Refers to the live list, so copy it if the old chips are still needed after an edit.
    const std::vector<InviteChip>& chips() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return chips_;
    }
    const std::string& draft() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return draft_;
    }
    WorkspaceRole role() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return role_;
    }
    const Phase& phase() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return phase_;
    }
    bool batchLimitReached() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return batchLimitReached_;
    }
    const TeamAccessCapabilities& capabilities() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return capabilities_;
    }
    // Empty while no attempt is open; after a failed call it holds the key that a retry of the
    // unchanged batch will send.
    const std::optional<std::string>& currentAttemptKey() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return attemptKey_;
    }

    std::size_t maximumBatchSize() const;
    std::vector<InviteChip> validChips() const;
    std::vector<WorkspaceRole> invitableRoles() const;
    std::string_view rolePermissionExplanation() const;
    bool requiresElevatedConfirmation() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return role_ == WorkspaceRole::admin;
    }
    std::vector<InvitationInput> pendingInputs() const;
    bool canSubmit() const;
    bool shouldRemainOpen() const;
    std::size_t queuedCount() const;
    std::vector<InviteChip> failedChips() const;
    std::vector<InvitationReceipt> acknowledgedReceipts() const;
    std::optional<InviteError> submissionError() const;
    bool isSubmitting() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return std::holds_alternative<Submitting>(phase_);
    }

    void setDraft(std::string draft);
    void updateCapabilities(TeamAccessCapabilities capabilities);
    void selectRole(WorkspaceRole role);
    bool commitDraft();
    bool add(std::string_view text);
    void remove(const InviteChip& chip);
    void reset();
    // Sends the batch; `done` gets the receipts, or nothing when nothing was sent, the call failed
    // or its answer was dropped.
    void submit(SubmitCompletion done = {});

  private:
    // Private, so that create is the way in: for a store outside a shared_ptr, weak_from_this
    // would give submit an empty pointer.
    explicit InviteComposerStore(Dependencies dependencies);

    static WorkspaceRole defaultRole(const TeamAccessCapabilities& capabilities);
    void invalidateAttempt();
    void applyReceipts(const std::vector<InvitationReceipt>& receipts,
                       const std::vector<InvitationInput>& inputs);

    ThreadChecker thread_;
    Dependencies deps_;
    StoreMainHopHandle hop_;
    Observable<InviteComposerAspect> changes_;
    std::vector<InviteChip> chips_;
    std::string draft_;
    // The constructor overrides this default with defaultRole, which looks at the capabilities.
    WorkspaceRole role_ = WorkspaceRole::member;
    Phase phase_ = Editing{};
    // Set when add drops an address for lack of room, or when the list is still full after a
    // removal.
    bool batchLimitReached_ = false;
    TeamAccessCapabilities capabilities_;
    // Set by submit and cleared by receipts, by a change to the batch or by reset. A failed call
    // leaves it in place.
    std::optional<std::string> attemptKey_;
    // Declared last, so it is destroyed before the members above.
    Task<void> submitTask_;
};

}  // namespace velnor
