/*
 * Scripts a message channel for tests: send() notes the address and body, picks the next scripted
 * function under the mutex and runs it after unlocking. fail() and succeed() wrap their argument
 * in such a function and queue it through answer(). With nothing queued, a send succeeds with no
 * provider message id, the channel's own id and a default timestamp.
 */
#pragma once

// A channel for tests: records every send and answers from a script (a receipt, or an error to
// throw), in order; the last answer repeats.

#include <exception>
#include <functional>
#include <mutex>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/services/messaging/messaging_channel.h"

namespace velnor {

// Has to stay in this namespace: GoogleTest finds PrintTo by argument-dependent lookup on the
// error type.
inline void PrintTo(const MessagingSendError& error, std::ostream* out) {
    *out << error.code() << " (" << error.description() << ")";
}

}  // namespace velnor

namespace velnor::testing {

class RecordingMessagingChannel final : public MessagingChannel {
  public:
    struct Sent {
        std::string to;
        std::string body;
        bool operator==(const Sent&) const = default;
    };
    using Answer = std::function<MessagingReceipt(const Sent&)>;

    explicit RecordingMessagingChannel(std::string id = "imessage",
                                       std::string displayName = "iMessage")
        : id_(std::move(id)), displayName_(std::move(displayName)) {}

    std::string_view id() const override { return id_; }
    std::string_view displayName() const override { return displayName_; }
    // Reports only what setUnavailable() stored; send() does not consult it and still records and
    // answers.
    std::optional<AvailabilityReason> unavailableReason() const override {
        std::lock_guard guard(mutex_);
        return unavailable_;
    }

    MessagingReceipt send(const std::string& to, const std::string& body,
                          std::stop_token) override {
        Answer answer;
        Sent sent{to, body};
        {
            std::lock_guard guard(mutex_);
            // Recorded before the answer runs, so a send that ends in a throw still shows up in
            // sent().
            sent_.push_back(sent);
            if (!answers_.empty()) {
                answer = answers_.front();
                // The last answer is kept for repeats: with A and B queued, three sends get A, B,
                // B.
                if (answers_.size() > 1)
                    answers_.erase(answers_.begin());
                else
                    lastUsed_ = true;
            }
        }
        // Runs outside the lock, so an answer may itself call sent() or answer() without
        // deadlocking.
        if (answer)
            return answer(sent);
        return MessagingReceipt{std::nullopt, id_, Timestamp{}};
    }

    void setUnavailable(std::optional<AvailabilityReason> reason) {
        std::lock_guard guard(mutex_);
        unavailable_ = reason;
    }
    void answer(Answer answer) {
        std::lock_guard guard(mutex_);
        // A last answer that has been used gives way to the new one.
        if (lastUsed_)
            answers_.clear();
        lastUsed_ = false;
        answers_.push_back(std::move(answer));
    }
    template <typename E>
    void fail(E error) {
        answer([error](const Sent&) -> MessagingReceipt { throw error; });
    }
    void succeed(MessagingReceipt receipt) {
        answer([receipt](const Sent&) { return receipt; });
    }

    std::vector<Sent> sent() const {
        std::lock_guard guard(mutex_);
        return sent_;
    }

  private:
    std::string id_;
    std::string displayName_;
    mutable std::mutex mutex_;
    std::optional<AvailabilityReason> unavailable_;
    std::vector<Answer> answers_;
    bool lastUsed_ = false;
    std::vector<Sent> sent_;
};

}  // namespace velnor::testing
