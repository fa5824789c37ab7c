#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/models/tenant_id.h"

namespace velnor {

class AuthStore;

// Where opened "velnor:" links go: sign-in callbacks to the sign-in store, invitation hand-offs and
// workspace links to the session when it takes them, connector callbacks to the connector pages.
//
// Links wait until the gate opens (the sign-in store is attached and this build is admitted): the
// latest link of each kind is kept and delivered then, in the order they arrived. The browser's
// sign-in callback always arrives this way on this desktop, often before the store exists.
//
// Links come from outside (any web page can open one), so two kinds are checked first:
// - a workspace link that would switch away from a mounted workspace waits for the user to confirm
//   (one to the mounted workspace itself leaves it mounted, so nothing is asked);
// - a connector callback is taken only while a connector request is pending, with the same state
//   when the request's sign-in page carried one.
class AuthLinkDispatcher {
  public:
    enum class Kind { signIn, connector, invitation, workspace, other };
    static Kind classify(const std::string& url);

    struct Routes {
        // The session's handling of a workspace link or an invitation hand-off; false: not taken.
        std::function<bool(const std::string&)> workspaceLink;
        std::function<bool(const std::string&)> invitation;
        // The workspace mounted now, if any: a link to another one would switch away from it.
        std::function<std::optional<TenantID<WorkspaceScope>>()> mountedWorkspace;
        // A connector callback matched the pending request.
        std::function<void()> connectorConnected;
        // A workspace link waits for the user's answer (answerConfirmation).
        std::function<void(const std::string& url)> confirmationNeeded;
    };

    void attach(std::shared_ptr<AuthStore> store);
    void setRoutes(Routes routes) { routes_ = std::move(routes); }
    // Whether this build is admitted; links wait while it is not.
    void setAdmitted(bool admitted);
    void open(const std::string& url);

    // The connector pages started an authorization with `state`; only a callback carrying it
    // counts, each time, until the pages cancel the request. Without a state (the proxy's page
    // names none) any callback counts while the request waits.
    void beginConnectorRequest(std::optional<std::string> state);
    void cancelConnectorRequest();
    bool isConnectorRequestPending() const { return connectorRequest_.has_value(); }

    const std::optional<std::string>& pendingConfirmation() const { return pendingConfirmation_; }
    // The user's answer about the pending workspace link: go there, or stay.
    void answerConfirmation(bool accepted);

    std::size_t queuedCount() const { return queued_.size(); }
    bool isOpen() const { return attached_ && admitted_; }

  private:
    void deliver(const std::string& url);
    void deliverWorkspaceLink(const std::string& url);

    std::weak_ptr<AuthStore> store_;
    Routes routes_;
    bool attached_ = false;
    bool admitted_ = true;
    // In arrival order, at most one per kind (a newer one replaces the older).
    std::vector<std::pair<Kind, std::string>> queued_;
    // The pending connector request and the state its callback must carry, if any.
    std::optional<std::optional<std::string>> connectorRequest_;
    std::optional<std::string> pendingConfirmation_;
};

}  // namespace velnor
