#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velnor {

class AuthStore;

// Where opened "velnor:" links go. Sign-in callbacks are handed to the sign-in store; links that
// arrive before the store exists (a callback that started the application) wait in order and are
// delivered when it is attached. Connector callbacks and rejected links are only logged.
class AuthLinkDispatcher {
  public:
    void attach(std::shared_ptr<AuthStore> store);
    void open(const std::string& url);

    std::size_t queuedCount() const { return queued_.size(); }

  private:
    void deliver(const std::string& url);

    std::weak_ptr<AuthStore> store_;
    bool attached_ = false;
    std::vector<std::string> queued_;
};

}  // namespace velnor
