// Before any Qt header: the log has a function named `emit`, a Qt keyword macro.
#include "core/foundation/log.h"

#include "workspace/services/auth_link_dispatcher.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

#include "core/services/auth/auth_callback_router.h"
#include "core/stores/auth_store.h"
#include "core/tenancy/invitation_deep_link_router.h"
#include "core/tenancy/workspace_deep_link_router.h"

namespace velnor {

namespace {

bool isWorkspaceLink(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme().toLower() == QLatin1String("velnor") &&
           parsed.host().toLower() == QLatin1String("workspace") &&
           parsed.path() == QLatin1String("/open");
}

// Gives a state only when the query names exactly one that is not empty; "state=a&state=b" gives
// nothing, so a repeated parameter cannot match a request that expects "a".
std::optional<std::string> queryState(const std::string& url) {
    const QUrlQuery query(QUrl(QString::fromStdString(url)));
    const QStringList values = query.allQueryItemValues(QStringLiteral("state"));
    if (values.size() != 1 || values.front().isEmpty())
        return std::nullopt;
    return values.front().toStdString();
}

}  // namespace

AuthLinkDispatcher::Kind AuthLinkDispatcher::classify(const std::string& url) {
    if (isWorkspaceLink(url))
        return Kind::workspace;
    if (InvitationDeepLinkRouter::handoffCode(url))
        return Kind::invitation;
    const auto route = auth_callback_router::route(url);
    if (std::holds_alternative<AuthCallbackPayload>(route))
        return Kind::signIn;
    if (std::holds_alternative<ComposioCallback>(route))
        return Kind::connector;
    return Kind::other;
}

// The store is held weakly, so attaching does not keep it alive. Passing the current admission on
// to `setAdmitted` delivers the waiting links if the gate is now open; a null store closes it.
// Routes should be set before that, since a workspace or invitation link delivered without its
// route is only logged and dropped.
void AuthLinkDispatcher::attach(std::shared_ptr<AuthStore> store) {
    store_ = store;
    attached_ = store != nullptr;
    setAdmitted(admitted_);
}

void AuthLinkDispatcher::setAdmitted(bool admitted) {
    admitted_ = admitted;
    if (!isOpen())
        return;
    // The queue is emptied before delivery because a route may call back into `open`, which could
    // otherwise change the list while it is being walked.
    auto queued = std::move(queued_);
    queued_.clear();
    for (const auto& [kind, url] : queued)
        deliver(url);
}

void AuthLinkDispatcher::open(const std::string& url) {
    if (!isOpen()) {
        const Kind kind = classify(url);
        // Removing and appending puts the newer link at its own place in arrival order: sign-in A,
        // workspace B, sign-in C leaves B, then C.
        std::erase_if(queued_, [&](const auto& entry) { return entry.first == kind; });
        queued_.emplace_back(kind, url);
        return;
    }
    deliver(url);
}

void AuthLinkDispatcher::beginConnectorRequest(std::optional<std::string> state) {
    // The outer optional is set even when `state` is empty, so a request without a state is still
    // pending, unlike no request at all. A new request replaces the one before it.
    connectorRequest_ = std::move(state);
}

void AuthLinkDispatcher::cancelConnectorRequest() {
    connectorRequest_.reset();
}

void AuthLinkDispatcher::answerConfirmation(bool accepted) {
    auto url = std::move(pendingConfirmation_);
    // Moving from an optional leaves it engaged, so the reset is needed. It comes before the route
    // runs, so a second answer finds nothing to open and a confirmation asked for meanwhile is
    // kept.
    pendingConfirmation_.reset();
    if (accepted && url && routes_.workspaceLink)
        routes_.workspaceLink(*url);
}

void AuthLinkDispatcher::deliverWorkspaceLink(const std::string& url) {
    if (!routes_.workspaceLink) {
        log::info("links", "links: no session takes workspace links");
        return;
    }
    // Switching away from a mounted workspace cancels its replies in flight: the user decides. A
    // link to the mounted workspace itself switches nothing.
    const auto mounted = routes_.mountedWorkspace ? routes_.mountedWorkspace()
                                                  : std::optional<TenantID<WorkspaceScope>>();
    const auto route = WorkspaceDeepLinkRouter::route(url);
    // With A mounted, a link to A gives false and a link to B true; a link the router cannot read
    // also counts as leaving. With nothing mounted it is false.
    const bool leavesMounted = mounted && !(route && route->workspaceID == *mounted);
    if (leavesMounted && routes_.confirmationNeeded) {
        // Stored before the callback, which may read the pending link or answer it straight away.
        // A later link replaces one still waiting.
        pendingConfirmation_ = url;
        routes_.confirmationNeeded(url);
        return;
    }
    routes_.workspaceLink(url);
}

void AuthLinkDispatcher::deliver(const std::string& url) {
    // The link is classified afresh here; the kind kept in the queue only decides which entry a
    // newer link replaces.
    switch (classify(url)) {
        case Kind::workspace:
            deliverWorkspaceLink(url);
            return;
        case Kind::invitation:
            if (!routes_.invitation || !routes_.invitation(url))
                log::info("links", "links: no session takes invitation links");
            return;
        case Kind::signIn:
            if (auto store = store_.lock())
                store->handleCallback(url);
            return;
        case Kind::connector: {
            const auto state = queryState(url);
            // A request without a state takes any connector callback; one with state "abc" takes
            // only a callback whose single state is "abc"; with no request nothing matches.
            const bool matches = connectorRequest_ &&
                                 (!*connectorRequest_ || (state && *state == **connectorRequest_));
            if (!matches) {
                log::info("links", "links: ignored a connector callback no request waits for");
                return;
            }
            // Each return while the request waits asks for another check; the connector pages
            // end the request once a check finds the connection or they give it up.
            if (routes_.connectorConnected)
                routes_.connectorConnected();
            return;
        }
        case Kind::other:
            log::info(
                "links", "links: ignored a link ({})",
                enumName(std::get<AuthCallbackRejectionReason>(auth_callback_router::route(url))));
            return;
    }
}

}  // namespace velnor
