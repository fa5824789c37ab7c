// The links and the invitation of the composition root: where opened "velnor:" links go, and the
// one invitation acceptance store, which hands an accepted invitation to the session store.
//
// Before any Qt header: the log has a function named `emit`, a Qt keyword macro.
#include "core/foundation/log.h"

#include "workspace/app/composition_root.h"

#include "core/stores/admission/client_version_admission_store.h"
#include "core/stores/invitation_acceptance_store.h"
#include "core/stores/session/app_root_state.h"
#include "core/stores/session/app_session_store.h"
#include "core/tenancy/invitation_deep_link_router.h"
#include "workspace/services/auth_link_dispatcher.h"
#include "workspace/viewmodels/connectors/connectors_section_view_model.h"
#include "workspace/viewmodels/entry/invitation_acceptance_view_model.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"

namespace velnor {

void CompositionRoot::routeLinks(AuthLinkDispatcher& links) {
    routedLinks_ = &links;
    links.attach(auth_);
    links.setRoutes({
        // Only the session mount takes workspace links and invitations: without the tenancy gate
        // (or a backend) there is no session store, and the link is dropped with a log line.
        .workspaceLink =
            [this](const std::string& url) {
                if (session_ && session_->handleDeepLink(url))
                    return true;
                log::info("links", "links: no session takes this workspace link now");
                return false;
            },
        .invitation =
            [this](const std::string& url) {
                if (!invitation_)
                    return false;
                const auto code = InvitationDeepLinkRouter::handoffCode(url);
                if (!code)
                    return false;
                invitation_->submit(*code);
                return true;
            },
        .mountedWorkspace = [this]() -> std::optional<TenantID<WorkspaceScope>> {
            if (!session_ || !session_->activeWorkspaceStore() || !session_->activeTenant())
                return std::nullopt;
            return session_->activeTenant()->workspaceID;
        },
        .connectorConnected =
            [this] {
                log::info("links", "links: connector connected");
                if (connectors_)
                    connectors_->connectorCallbackArrived();
            },
        .confirmationNeeded =
            [this, &links](const std::string& url) {
                shell_->askAboutOutsideLink(QString::fromStdString(url), [&links](bool accepted) {
                    links.answerConfirmation(accepted);
                });
            },
    });
    // Links wait while this build is not admitted; a recheck of an admitted build keeps them
    // flowing, as it keeps the window.
    const auto follow = [this, &links] { links.setAdmitted(isAdmitted()); };
    admissionLinks_ = observeStore(*admission_, [follow](ClientVersionAdmissionAspect aspect) {
        if (aspect == ClientVersionAdmissionAspect::state)
            follow();
    });
    follow();
}

void CompositionRoot::buildInvitationAcceptance() {
    invitation_ = InvitationAcceptanceStore::create({
        .repository = backend_->teamAccess,
        .executor = deps_.executor,
        .clock = deps_.clock,
    });
    // The joined workspace opens through the session, if it is still there.
    invitation_->setOnAccepted(
        [session = std::weak_ptr<AppSessionStore>(session_)](const ActiveWorkspaceContext& context) {
            if (auto store = session.lock())
                store->adoptAcceptedInvitation(context);
        });
    // Signing out lets the person sign in with the invited account. Posted: the request comes
    // from inside the store, which the sign-out clears.
    invitation_->setOnSwitchAccountRequested([this] {
        deps_.executor.post([this, alive = std::weak_ptr<int>(lifetime_)] {
            if (!alive.lock())
                return;
            if (isAdmitted() && auth_)
                auth_->signOut();
        });
    });
    invitationView_->attach(invitation_);
    // Posted: the accepted workspace is handed to the session right after the phase turns.
    invitationPhase_ = invitation_->observe({InvitationAcceptanceAspect::phase}, [this] {
        deps_.executor.post([this, alive = std::weak_ptr<int>(lifetime_)] {
            if (alive.lock())
                endAcceptedInvitation();
        });
    });
    invitationSession_ =
        session_->observe({AppSessionAspect::state}, [this] { endAcceptedInvitation(); });
}

void CompositionRoot::endAcceptedInvitation() {
    if (!invitation_ ||
        !std::holds_alternative<InvitationAcceptanceStore::Accepted>(invitation_->phase()))
        return;
    if (session_ && session_->state().kind == AppRootState::Kind::activatingWorkspace)
        return;
    invitation_->clear();
}

void CompositionRoot::followInvitationIdentity() {
    const bool admitted = isAdmitted() && auth_;
    invitationView_->setGateOpen(admitted);
    const std::optional<SignedInIdentity> identity =
        auth_ ? auth_->identity() : std::optional<SignedInIdentity>();
    invitationView_->setSignedInEmail(identity ? std::optional(identity->email) : std::nullopt);
    if (!invitation_ || !admitted)
        return;
    // The local demo is nobody the backend knows: no invitation is accepted for it.
    std::optional<std::string> user;
    if (identity && auth_->sessionController() && !auth_->isLocalDemoIdentity())
        user = identity->userID;
    if (invitationUser_ && *invitationUser_ == user)
        return;
    invitationUser_ = user;
    invitation_->applyIdentity(user);
}

}  // namespace velnor
