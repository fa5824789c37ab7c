#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/tenancy/create_workspace_input.h"
#include "core/tenancy/workspace_repository.h"

namespace velnor {

// One attempt of the create-workspace form. Creating is not idempotent on its own; the attempt
// hands out the request together with an idempotency key, sends the same key with every retry,
// and issues a new key only for a new attempt or a changed name, so a request whose outcome was
// never confirmed can be repeated without creating a second workspace.
//
// A plain value kept by the form on the main thread. Every refused operation leaves it unchanged.
class WorkspaceCreateAttempt {
  public:
    enum class TerminalOutcome { succeeded, failed, ambiguous };

    class Phase {
      public:
        enum class Kind { terminal, ready, pending, cancelledBeforeSubmission };

        static Phase terminal(TerminalOutcome outcome) { return Phase(Kind::terminal, outcome); }
        static Phase ready() { return Phase(Kind::ready, std::nullopt); }
        static Phase pending() { return Phase(Kind::pending, std::nullopt); }
        static Phase cancelledBeforeSubmission() {
            return Phase(Kind::cancelledBeforeSubmission, std::nullopt);
        }

        Kind kind() const { return kind_; }
        // Present exactly for `terminal`.
        std::optional<TerminalOutcome> outcome() const { return outcome_; }

        bool operator==(const Phase&) const = default;

      private:
        Phase(Kind kind, std::optional<TerminalOutcome> outcome) : kind_(kind), outcome_(outcome) {}
        Kind kind_;
        std::optional<TerminalOutcome> outcome_;
    };

    struct Submission {
        CreateWorkspaceInput input;  // the name, no appearance
        std::string idempotencyKey;

        bool operator==(const Submission&) const = default;
    };

    using KeyFunction = std::function<std::string()>;

    explicit WorkspaceCreateAttempt(std::string_view name);

    const std::string& normalizedName() const { return normalizedName_; }
    const Phase& phase() const { return phase_; }
    const std::optional<Submission>& submission() const { return submission_; }
    CreateWorkspaceInput input() const { return CreateWorkspaceInput{normalizedName_, {}}; }
    bool isPending() const { return phase_.kind() == Phase::Kind::pending; }

    // Stores a name whose trimmed form differs and starts over with a new key, in every phase.
    // A request in flight is dropped with its submission: its late answer no longer matches, so
    // `resolve` refuses it. False when the trimmed name is unchanged.
    bool editName(std::string_view name);

    // The request to send, or nothing when the name is out of range, a request is in flight,
    // the attempt was cancelled or has succeeded, or the key function gives a blank key.
    std::optional<Submission> beginSubmission(
        const KeyFunction& makeKey = WorkspaceIdempotencyKey::make);

    // Ends the in-flight request with `outcome` when `idempotencyKey` is its key; a late answer
    // for an older key cannot end the current request.
    bool resolve(TerminalOutcome outcome, std::string_view idempotencyKey);

    // Only before any request has been handed out.
    bool cancelBeforeSubmission();

    // Starts afresh, with `name` or else the current name; the next submission gets a new key.
    void beginNewAttempt(std::optional<std::string_view> name = std::nullopt);

    bool operator==(const WorkspaceCreateAttempt&) const = default;

  private:
    std::string normalizedName_;
    Phase phase_ = Phase::ready();
    std::optional<Submission> submission_;
};

}  // namespace velnor
