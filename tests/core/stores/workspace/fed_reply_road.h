#pragma once

// An agent's answer the test writes piece by piece, from the test's thread, while the store's
// worker waits for each piece.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>

#include "core/foundation/error.h"
#include "core/stores/workspace/agent_reply_road.h"

namespace velnor::testing_workspace {

class FedReplyRoad final : public AgentReplyRoad {
  public:
    bool hasModelProvider() const override { return true; }
    void respond(const AgentReplyRequest&, AgentReplyWriter& writer,
                 std::stop_token stop) override {
        while (true) {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [&] { return !pieces_.empty(); }))
                throw CancelledError();
            auto piece = std::move(pieces_.front());
            pieces_.pop_front();
            lock.unlock();
            if (piece.empty())
                return;
            writer.append(piece);
        }
    }
    // Text of the answer; an empty piece ends it.
    void feed(std::string piece) {
        {
            std::lock_guard lock(mutex_);
            pieces_.push_back(std::move(piece));
        }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::string> pieces_;
};

}  // namespace velnor::testing_workspace
