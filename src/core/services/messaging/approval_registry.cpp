/*
 * Issues codes for approvals, lets a run block until its code is answered, and hashes a tool call
 * into a plan hash. A code stays in pending_ from registerApproval until it is answered, expires
 * or is withdrawn; a blocked wait is found through waiters_, and an answer that comes before its
 * wait goes to keptAnswers_. The maps are used under mutex_. Methods gather the waiters to wake in
 * a local list under the lock and call wakeAll after releasing it, because request_stop runs stop
 * callbacks on the calling thread.
 */
#include "core/services/messaging/approval_registry.h"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/foundation/error.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/secure_random.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/text/text.h"
#include "core/services/messaging/sender_address_normalizer.h"

namespace velnor {

namespace {

constexpr std::string_view kLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::string_view kDigits = "23456789";

// Uniform in [0, bound), by rejection so no value is favoured.
std::uint32_t uniformBelow(std::uint32_t bound) {
    const std::uint64_t range = std::uint64_t{1} << 32;
    // The largest multiple of bound within the range; bound must not be zero. For 24 the remainder
    // is 16, so the top 16 values are drawn again. For 8 there is no remainder and every draw
    // counts.
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        const auto bytes = secureRandomArray<4>();
        const std::uint64_t value = (std::uint64_t{bytes[0]} << 24) |
                                    (std::uint64_t{bytes[1]} << 16) |
                                    (std::uint64_t{bytes[2]} << 8) | std::uint64_t{bytes[3]};
        if (value < limit)
            return static_cast<std::uint32_t>(value % bound);
    }
}

}  // namespace

// Parsing and dumping removes white space between tokens and sorts object keys, so {"b":1, "a":2}
// and {"a":2,"b":1} give the same text. Single values and text that does not parse are only
// trimmed.
std::string ApprovalPlanHash::canonicalize(std::string_view argumentsJSON) {
    try {
        const auto parsed = nlohmann::json::parse(argumentsJSON);
        if (parsed.is_object() || parsed.is_array())
            return parsed.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const nlohmann::json::exception&) {
    }
    return text::trimmed(argumentsJSON);
}

std::string ApprovalPlanHash::compute(std::string_view toolName, std::string_view argumentsJSON) {
    std::string plan(toolName);
    // Marks where the name ends, so that name "ab" with arguments "c" and name "a" with arguments
    // "bc" do not run together into one plan.
    plan += '\x1F';
    plan += canonicalize(argumentsJSON);
    return hexEncode(sha256(asBytes(plan)));
}

ApprovalRegistry::ApprovalRegistry(Dependencies dependencies)
    : clock_(dependencies.clock),
      sleeper_(dependencies.sleeper),
      makeCode_(dependencies.makeCode ? std::move(dependencies.makeCode) : randomCode) {}

// Four letters and two digits, which fits the form ApprovalCommand::parse accepts: six characters
// with at least one number.
std::string ApprovalRegistry::randomCode() {
    std::string code;
    for (int i = 0; i < 4; ++i)
        code += kLetters[uniformBelow(kLetters.size())];
    for (int i = 0; i < 2; ++i)
        code += kDigits[uniformBelow(kDigits.size())];
    // Shuffles from the end, swapping each place with a random one at or before it, so the digits
    // can land anywhere. The bound i + 1 lets a character stay where it is.
    for (std::size_t i = code.size() - 1; i > 0; --i)
        std::swap(code[i], code[uniformBelow(static_cast<std::uint32_t>(i + 1))]);
    return code;
}

PendingApproval ApprovalRegistry::registerApproval(std::string planHash, std::string chatId,
                                                   std::string senderAddress, std::string toolName,
                                                   std::chrono::seconds lifetime) {
    std::vector<std::shared_ptr<Waiter>> wake;
    PendingApproval approval;
    {
        std::lock_guard lock(mutex_);
        // Done before drawing, so the codes of expired approvals are free again.
        purgeExpired(wake);
        std::string code;
        // Two live approvals never share a code: draw again while it is taken.
        for (int attempt = 0;; ++attempt) {
            // Runs under the lock. resolve looks codes up in upper case, so a supplied makeCode
            // must return upper-case codes.
            code = makeCode_();
            if (!pending_.contains(code) && !keptAnswers_.contains(code))
                break;
            if (attempt == 1000)
                throw Error("approvalCodesExhausted", "No free approval code could be drawn.");
        }
        approval = PendingApproval{code,
                                   std::move(planHash),
                                   std::move(chatId),
                                   std::move(senderAddress),
                                   clock_.now() + lifetime,
                                   std::move(toolName)};
        pending_[code] = approval;
    }
    wakeAll(wake);
    return approval;
}

// Returns true only for an approval. Rejection, expiry, withdrawal, a stop request and replacement
// by a later wait all give false.
bool ApprovalRegistry::wait(const PendingApproval& approval, std::stop_token stop) {
    auto waiter = std::make_shared<Waiter>();
    std::vector<std::shared_ptr<Waiter>> wake;
    std::chrono::milliseconds remaining{};
    bool waiting = false;
    {
        std::lock_guard lock(mutex_);
        if (const auto kept = keptAnswers_.find(approval.code); kept != keptAnswers_.end()) {
            const bool approved = kept->second.approved;
            // A kept answer serves one wait; a second wait on the code finds nothing pending and
            // returns false.
            keptAnswers_.erase(kept);
            return approved;
        }
        // The cast cuts off fractions, so less than one millisecond left becomes zero and counts
        // as expired.
        remaining = std::chrono::duration_cast<std::chrono::milliseconds>(approval.expiresAt -
                                                                          clock_.now());
        if (remaining <= std::chrono::milliseconds::zero() || !pending_.contains(approval.code) ||
            stop.stop_requested()) {
            end(approval.code, false, wake);
        } else {
            // A second wait on one code ends the first.
            if (const auto previous = waiters_.find(approval.code); previous != waiters_.end()) {
                // Set before the wake-up, because the earlier waiter reads its answer as soon as
                // it runs again. Its place in the map is overwritten below.
                previous->second->answer = false;
                wake.push_back(previous->second);
            }
            waiters_[approval.code] = waiter;
            waiting = true;
        }
    }
    wakeAll(wake);
    if (!waiting)
        return false;
    {
        // Passes a stop of the run on to the waiter's own token, which is the one slept on. If the
        // stop came after the check above, the callback runs at once, so it is not missed. It is
        // unregistered at the end of this block, before the lock is taken again.
        const std::stop_callback onStop(stop, [&waiter] { waiter->wake.request_stop(); });
        try {
            sleeper_.sleep(remaining, waiter->wake.get_token());
        } catch (const CancelledError&) {
            // Answered, or the run was stopped: the answer below tells which.
        }
    }
    // The list is used again below, and the waiters already woken must not stay in it.
    wake.clear();
    {
        std::lock_guard lock(mutex_);
        // Read under the lock and before anything else, so an answer that arrives just as the time
        // runs out still counts. Without one, the code is ended only if this waiter still holds
        // its place.
        if (waiter->answer)
            return *waiter->answer;
        // Expired, or the run no longer waits: the approval ends here either way.
        if (const auto it = waiters_.find(approval.code);
            it != waiters_.end() && it->second == waiter)
            end(approval.code, false, wake);
    }
    wakeAll(wake);
    return false;
}

// Returns the approval only when the code is live and the sender matches. An answer from another
// address gives nothing and leaves the approval pending.
std::optional<PendingApproval> ApprovalRegistry::resolve(std::string_view code,
                                                         std::string_view from, bool approved) {
    std::vector<std::shared_ptr<Waiter>> wake;
    std::optional<PendingApproval> resolved;
    {
        std::lock_guard lock(mutex_);
        purgeExpired(wake);
        // Lets the code be typed in lower case.
        const std::string key = text::uppercased(code);
        const auto it = pending_.find(key);
        if (it != pending_.end() && SenderAddressNormalizer::normalize(it->second.senderAddress) ==
                                        SenderAddressNormalizer::normalize(from)) {
            // Copied first, since both branches below erase the entry.
            resolved = it->second;
            if (waiters_.contains(key))
                end(key, approved, wake);
            else {
                // The answer came before the wait began: it is kept for that wait.
                keptAnswers_[key] = KeptAnswer{approved, it->second.expiresAt};
                pending_.erase(it);
            }
        }
    }
    wakeAll(wake);
    return resolved;
}

// Ends a wait in progress with false and also drops an answer kept for later, so the code can be
// drawn again. The code must be spelled as it was issued; an unknown one changes nothing.
void ApprovalRegistry::withdraw(std::string_view code) {
    std::vector<std::shared_ptr<Waiter>> wake;
    {
        std::lock_guard lock(mutex_);
        const std::string key(code);
        end(key, false, wake);
        keptAnswers_.erase(key);
    }
    wakeAll(wake);
}

// An approval already answered but not yet waited for has left pending_ and does not count.
bool ApprovalRegistry::hasPending(std::string_view senderAddress) {
    std::vector<std::shared_ptr<Waiter>> wake;
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        purgeExpired(wake);
        const std::string address = SenderAddressNormalizer::normalize(senderAddress);
        for (const auto& [code, approval] : pending_)
            if (SenderAddressNormalizer::normalize(approval.senderAddress) == address) {
                found = true;
                break;
            }
    }
    wakeAll(wake);
    return found;
}

void ApprovalRegistry::purgeExpired(std::vector<std::shared_ptr<Waiter>>& wake) {
    const Timestamp now = clock_.now();
    // The codes are copied out first, because end erases from pending_ and must not do so while
    // the loop above walks it.
    std::vector<std::string> expired;
    for (const auto& [code, approval] : pending_)
        if (approval.expiresAt <= now)
            expired.push_back(code);
    for (const auto& code : expired)
        end(code, false, wake);
    std::erase_if(keptAnswers_, [now](const auto& entry) { return entry.second.expiresAt <= now; });
}

// The caller holds the lock and wakes the listed waiters after releasing it. The code must not
// refer to the key stored in pending_, since the first line destroys that key and the next still
// needs the text. A code without a waiter is just removed.
void ApprovalRegistry::end(const std::string& code, bool answer,
                           std::vector<std::shared_ptr<Waiter>>& wake) {
    pending_.erase(code);
    if (const auto it = waiters_.find(code); it != waiters_.end()) {
        it->second->answer = answer;
        wake.push_back(it->second);
        waiters_.erase(it);
    }
}

// Each waiter must have its answer set by now, as a woken thread takes the lock and reads it.
void ApprovalRegistry::wakeAll(const std::vector<std::shared_ptr<Waiter>>& waiters) {
    for (const auto& waiter : waiters)
        waiter->wake.request_stop();
}

}  // namespace velnor
