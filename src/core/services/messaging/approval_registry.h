#pragma once

// The approvals a texting turn is waiting on: a consequential tool call of an agent run answering
// an outside sender waits until that sender texts back the approval's code, or until it expires.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"
#include "core/platform/concurrency/clock.h"

namespace velnor {

struct PendingApproval {
    std::string code;  // six characters, upper case
    std::string planHash;
    std::string chatId;
    std::string senderAddress;  // who must answer
    Timestamp expiresAt{};
    std::string toolName;
    bool operator==(const PendingApproval&) const = default;
};

// A fingerprint of exactly what was asked: SHA-256 (lower-case hex) of the tool name, U+001F and
// the arguments as canonical JSON.
struct ApprovalPlanHash {
    static std::string compute(std::string_view toolName, std::string_view argumentsJSON);
    // A JSON object or array written compactly with sorted keys; any other text trimmed.
    static std::string canonicalize(std::string_view argumentsJSON);
};

// Thread-safe: every operation runs under one lock, and a wait holds no lock while it waits.
class ApprovalRegistry {
  public:
    static constexpr std::chrono::seconds defaultLifetime{600};
    using CodeMaker = std::function<std::string()>;

    struct Dependencies {
        const Clock& clock;
        // What a wait blocks on, so tests wait in virtual time.
        Sleeper& sleeper;
        CodeMaker makeCode = randomCode;
    };

    explicit ApprovalRegistry(Dependencies dependencies);

    // Four letters out of A-Z without I and O and two digits out of 2-9, in a uniformly shuffled
    // order, all drawn from the secure random generator.
    static std::string randomCode();

    // A new pending approval; its code is shared with no other live approval or kept answer.
    PendingApproval registerApproval(std::string planHash, std::string chatId,
                                     std::string senderAddress, std::string toolName,
                                     std::chrono::seconds lifetime = defaultLifetime);

    // True when the sender approved; false when rejected, expired, withdrawn, unknown or when
    // `stop` was requested. An answer that came before the wait began is kept for it.
    bool wait(const PendingApproval& approval, std::stop_token stop);

    // The live approval of that code (any letter case) when `from` is its sender (compared as
    // normalised addresses); it then ends with `approved`. Nothing otherwise, and nothing changes.
    std::optional<PendingApproval> resolve(std::string_view code, std::string_view from,
                                           bool approved);

    // Ends the approval with a refusal, e.g. when its question could not be texted.
    void withdraw(std::string_view code);

    bool hasPending(std::string_view senderAddress);

  private:
    struct Waiter {
        std::stop_source wake;
        std::optional<bool> answer;
    };
    struct KeptAnswer {
        bool approved = false;
        Timestamp expiresAt{};
    };

    // Each takes the lock as held and returns the waiters to wake once it is released.
    void purgeExpired(std::vector<std::shared_ptr<Waiter>>& wake);
    void end(const std::string& code, bool answer, std::vector<std::shared_ptr<Waiter>>& wake);
    static void wakeAll(const std::vector<std::shared_ptr<Waiter>>& waiters);

    const Clock& clock_;
    Sleeper& sleeper_;
    CodeMaker makeCode_;
    std::mutex mutex_;
    std::map<std::string, PendingApproval, std::less<>> pending_;
    std::map<std::string, std::shared_ptr<Waiter>, std::less<>> waiters_;
    std::map<std::string, KeptAnswer, std::less<>> keptAnswers_;
};

}  // namespace velnor
