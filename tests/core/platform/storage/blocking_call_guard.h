#pragma once

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace velnor::testing {

// Keeps a test that opens a FIFO from ever hanging: should the calling thread still be inside a
// blocking call after a generous deadline (a reader that lost its non-blocking open), it is
// signalled until the call fails with EINTR, and the test fails. In a passing run the guard is
// released long before the deadline and no signal is sent.
class BlockingCallGuard {
  public:
    BlockingCallGuard() : target_(::pthread_self()) {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: the interrupted call returns EINTR
        ::sigaction(SIGUSR2, &action, &previous_);
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (released_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; }))
                return;
            fired_ = true;
            while (!done_) {
                ::pthread_kill(target_, SIGUSR2);
                released_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
            }
        });
    }
    ~BlockingCallGuard() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        released_.notify_all();
        watchdog_.join();
        ::sigaction(SIGUSR2, &previous_, nullptr);
        EXPECT_FALSE(fired_) << "a read blocked until it was interrupted";
    }
    BlockingCallGuard(const BlockingCallGuard&) = delete;
    BlockingCallGuard& operator=(const BlockingCallGuard&) = delete;

  private:
    pthread_t target_;
    struct sigaction previous_ {};
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
    bool fired_ = false;
    std::thread watchdog_;
};

}  // namespace velnor::testing
