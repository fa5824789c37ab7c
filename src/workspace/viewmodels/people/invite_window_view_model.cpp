/*
 * Presents one invite composer at a time to QML and follows the team access store to know when
 * there should be one. The store's presentation flag drives it: opening makes a composer and
 * attaches the composer bridge, closing detaches and drops it, and the getters read the composer
 * live, with fallback values while there is none. Sending goes through send, a confirmation if the
 * composer requires one, and startSend, whose callback may run after the window has closed or
 * reopened and so compares presentation numbers before it closes anything.
 */
#include "workspace/viewmodels/people/invite_window_view_model.h"

// The macro names the header for the include right below it, so the two lines form a pair and must
// not be sorted apart.
#define VELNOR_CORE_HEADER "core/stores/people_access_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/tenancy/invite_draft_separators.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <algorithm>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

using CA = InviteComposerAspect;

// The invite window's role titles: any role it does not name reads "Member".
QString windowRoleTitle(WorkspaceRole role) {
    switch (role) {
        case WorkspaceRole::owner:
            return QStringLiteral("Owner");
        case WorkspaceRole::admin:
            return QStringLiteral("Admin");
        case WorkspaceRole::guest:
            return QStringLiteral("Guest");
        case WorkspaceRole::member:
        case WorkspaceRole::unknown:
            break;
    }
    return QStringLiteral("Member");
}

bool isAcknowledged(const InviteComposerStore& composer) {
    return std::holds_alternative<InviteComposerStore::Acknowledged>(composer.phase());
}

}  // namespace

InviteWindowViewModel::InviteWindowViewModel(std::shared_ptr<WorkspaceTeamAccessStore> store,
                                             QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    bridge_.on(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::presentation),
               [this] { followPresentation(); });
    // The chip rows are refreshed before the signal, so a handler of formChanged that looks at the
    // list finds it up to date.
    composerBridge_.on(CA::chips, [this] {
        refreshChips();
        emit formChanged();
    });
    composerBridge_.on(CA::draft, [this] {
        emit draftChanged();
        emit formChanged();  // a typed address counts toward the batch
    });
    for (const auto aspect : {CA::role, CA::phase, CA::batchLimit, CA::capabilities})
        composerBridge_.on(aspect, this, &InviteWindowViewModel::formChanged);
    bridge_.attach(*store_);
    // The store may already be presenting the invite when this model is built. If it is not, the
    // call returns at once, because presented_ starts as false.
    followPresentation();
}

InviteWindowViewModel::~InviteWindowViewModel() = default;

void InviteWindowViewModel::followPresentation() {
    const bool presented = store_->isInvitePresented();
    // A repeated announcement of the same state must not replace the composer, or the chips and
    // the draft would be lost.
    if (presented == presented_)
        return;
    presented_ = presented;
    // The first opening makes this 1, its closing 2 and the next opening 3, so a submission begun
    // under 1 no longer matches.
    ++presentation_;
    // The bridge lets go before the composer is released, since reset may destroy it. A composer
    // that is still submitting survives through sending_.
    composerBridge_.detach();
    confirmingAdmin_ = false;
    composer_.reset();
    if (presented) {
        // A new composer for each opening, given the capabilities of this moment only.
        const auto people = store_->peopleAccess();
        // Without a people store there are no capabilities to pass on, so the denied set takes
        // their place.
        const auto capabilities =
            people ? people->capabilities() : TeamAccessCapabilities::denied();
        composer_ = store_->makeInviteComposer(capabilities);
        composer_->updateCapabilities(capabilities);
        composerBridge_.attach(*composer_);
    }
    // Needed on closing too: with no composer the refresh applies an empty list and clears the
    // model. The signals follow once all fields are settled, so handlers see one consistent state.
    refreshChips();
    emit presentationChanged();
    emit draftChanged();
    emit formChanged();
    emit confirmationChanged();
}

void InviteWindowViewModel::refreshChips() {
    std::vector<InviteChipRow> rows;
    if (composer_) {
        rows.reserve(composer_->chips().size());
        for (const auto& chip : composer_->chips()) {
            const QString text = toQString(chip.displayText());
            const auto status = chip.statusMessage();
            // The id in lowercase is both the row's key and what removeChip compares with. A chip
            // counts as a problem when it is invalid or its receipt failed; a status, if present,
            // fills the tooltip and follows the address in the accessible name.
            rows.push_back({
                .id = toQString(chip.id.lowercaseString()),
                .text = text,
                .problem = !chip.isValid() || chip.isFailedReceipt(),
                .toolTip = status ? toQString(*status) : QString(),
                .accessibleName = status ? text + QStringLiteral(", ") + toQString(*status) : text,
                .removeAccessibleName = tr("Remove %1").arg(text),
            });
        }
    }
    chips_.apply(std::move(rows));
}

QString InviteWindowViewModel::draft() const {
    return composer_ ? toQString(composer_->draft()) : QString();
}

QString InviteWindowViewModel::batchLimitLine() const {
    if (!composer_ || !composer_->batchLimitReached())
        return {};
    return tr("You can invite up to %1 people at a time.").arg(composer_->maximumBatchSize());
}

QString InviteWindowViewModel::roleTitle() const {
    return windowRoleTitle(composer_ ? composer_->role() : WorkspaceRole::member);
}

QString InviteWindowViewModel::roleSymbol() const {
    return composer_ && composer_->role() == WorkspaceRole::admin
               ? QStringLiteral("checkmark.shield")
               : QStringLiteral("person");
}

QString InviteWindowViewModel::roleAccessibleName() const {
    return tr("Invite as %1").arg(roleTitle());
}

QStringList InviteWindowViewModel::roleChoices() const {
    QStringList choices;
    if (composer_)
        for (const auto role : composer_->invitableRoles())
            choices.push_back(windowRoleTitle(role));
    return choices;
}

// The index refers to the list that roleChoices shows: with Admin, Member and Guest on offer and
// the member role chosen it is 1. No composer, or a role that is not on offer, gives -1.
int InviteWindowViewModel::checkedRole() const {
    if (!composer_)
        return -1;
    // Kept in a local so that begin and end come from the same container.
    const auto roles = composer_->invitableRoles();
    const auto it = std::find(roles.begin(), roles.end(), composer_->role());
    return it == roles.end() ? -1 : static_cast<int>(it - roles.begin());
}

QString InviteWindowViewModel::roleExplanation() const {
    return composer_ ? toQString(composer_->rolePermissionExplanation()) : QString();
}

QString InviteWindowViewModel::errorText() const {
    if (!composer_)
        return {};
    const auto error = composer_->submissionError();
    return error ? toQString(error->neutralMessage()) : QString();
}

bool InviteWindowViewModel::showsReceipts() const {
    return composer_ && isAcknowledged(*composer_);
}

QString InviteWindowViewModel::queuedLine() const {
    const auto queued = composer_ ? composer_->queuedCount() : 0;
    if (queued == 0)
        return {};
    return queued == 1 ? tr("1 invitation queued for delivery")
                       : tr("%1 invitations queued for delivery").arg(queued);
}

// A failed chip without a status message is left out, so there can be fewer lines than failed
// chips.
QStringList InviteWindowViewModel::failedLines() const {
    QStringList lines;
    if (composer_)
        for (const auto& chip : composer_->failedChips())
            if (const auto status = chip.statusMessage())
                lines.push_back(toQString(chip.displayText()) + QStringLiteral(" — ") +
                                toQString(*status));
    return lines;
}

bool InviteWindowViewModel::forbidden() const {
    return composer_ && !composer_->capabilities().canInvite;
}

bool InviteWindowViewModel::canSend() const {
    return composer_ && composer_->canSubmit();
}

bool InviteWindowViewModel::sending() const {
    return composer_ && composer_->isSubmitting();
}

// The order matters: a running submission hides the other titles, then receipts, then the count.
// No input or one gives "Send invite", three give "Send 3 invites".
QString InviteWindowViewModel::sendTitle() const {
    if (sending())
        return tr("Sending…");
    if (showsReceipts())
        return tr("Send more invites");
    const auto count = composer_ ? composer_->pendingInputs().size() : 0;
    return count < 2 ? tr("Send invite") : tr("Send %1 invites").arg(count);
}

QString InviteWindowViewModel::adminConfirmationTitle() const {
    const auto count = composer_ ? composer_->pendingInputs().size() : 0;
    return count == 1 ? tr("Invite this person as an admin?")
                      : tr("Invite %1 people as admins?").arg(count);
}

void InviteWindowViewModel::setDraft(const QString& text) {
    if (!composer_)
        return;
    // The separator check below reads the draft back from the composer, so it judges the text the
    // composer really holds.
    composer_->setDraft(text.toStdString());
    // A lone space stays (the commit finds nothing to take); the next letter makes it a chip.
    if (inviteDraftHoldsSeparator(composer_->draft()))
        composer_->commitDraft();
}

void InviteWindowViewModel::commitDraft() {
    if (composer_)
        composer_->commitDraft();
}

void InviteWindowViewModel::removeChip(const QString& chipID) {
    if (!composer_)
        return;
    const auto& chips = composer_->chips();
    const auto it = std::find_if(chips.begin(), chips.end(), [&](const InviteChip& chip) {
        return toQString(chip.id.lowercaseString()) == chipID;
    });
    // A copy is passed because the iterator points into the very list that remove changes.
    if (it != chips.end())
        composer_->remove(InviteChip(*it));
}

void InviteWindowViewModel::chooseRole(int choice) {
    if (!composer_ || choice < 0)
        return;
    // The list is asked for again and the index checked against it, as it may have become shorter
    // since the menu was filled.
    const auto roles = composer_->invitableRoles();
    if (choice < static_cast<int>(roles.size()))
        composer_->selectRole(roles[static_cast<std::size_t>(choice)]);
}

void InviteWindowViewModel::send() {
    // Checked here as well as through canSend, because a call can arrive after the button's state
    // has changed.
    if (!composer_ || !composer_->canSubmit())
        return;
    if (composer_->requiresElevatedConfirmation()) {
        confirmingAdmin_ = true;
        emit confirmationChanged();
        return;
    }
    startSend();
}

void InviteWindowViewModel::confirmAdmin() {
    if (!confirmingAdmin_)
        return;
    // Cleared before the submission starts, so a second confirmation finds nothing to do. Closing
    // the window clears it too, and a question cannot carry over to the next opening.
    confirmingAdmin_ = false;
    emit confirmationChanged();
    startSend();
}

void InviteWindowViewModel::cancelAdmin() {
    if (!confirmingAdmin_)
        return;
    confirmingAdmin_ = false;
    emit confirmationChanged();
}

void InviteWindowViewModel::startSend() {
    if (!composer_)
        return;
    // The submission keeps its composer alive and remembers the presentation it began in:
    // closing the window neither stops it nor lets it close a window opened since.
    sending_.push_back(composer_);
    // The weak lifetime pointer tells the callback whether this model still exists. The composer
    // is held weakly so that a callback stored inside it does not keep it alive, while the store
    // is held strongly so that receipts can outlive the model.
    composer_->submit(
        [this, alive = std::weak_ptr<int>(lifetime_),
         composer = std::weak_ptr<InviteComposerStore>(composer_), store = store_,
         began = presentation_](std::optional<std::vector<InvitationReceipt>> receipts) {
            // Comes before the lifetime check and uses the captured store, not the member, so
            // receipts are recorded even when this model is gone.
            if (receipts)
                store->recordInvitationReceipts(*receipts);
            if (!alive.lock())
                return;
            // The local reference keeps the composer alive through the erase, which may drop the
            // last other one.
            const auto self = composer.lock();
            std::erase(sending_, self);
            // A submission begun under presentation 1 that ends under 3 stops here and leaves the
            // newer window alone, as does one without receipts or one whose composer wants to stay
            // open.
            if (!receipts || !self || self->shouldRemainOpen() || began != presentation_)
                return;
            store_->setInvitePresented(false);
            self->reset();
        });
}

void InviteWindowViewModel::close() {
    // Closing may lead straight to followPresentation, which drops composer_; the copy keeps the
    // composer reachable for the reset.
    const auto composer = composer_;
    store_->setInvitePresented(false);
    if (composer)
        composer->reset();
}

// Unlike close, this does not reset the composer; followPresentation merely lets go of it.
void InviteWindowViewModel::dismiss() {
    store_->setInvitePresented(false);
}

}  // namespace velnor
