// Toasts and their lifetime, feature availability, the acting identity and the store's clock.

#include <utility>

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

void WorkspaceStore::showToast(std::string message, ToastTone tone) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_)
        return;
    // A newer toast supersedes the pending dismissal of the older one and gets its full time.
    const auto ticket = ++toastTicket_;
    // The tone first: whoever hears of the new message reads it with its own tone.
    const bool toneChanged = std::exchange(toastTone_, tone) != tone;
    // Setting the message notifies only when the text differs. The same text shown again in
    // another tone would therefore go unheard, so that case alone is notified by hand, and one
    // call never announces twice.
    if (!observable_.set(toastMessage_, std::optional(std::move(message)),
                         WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::toasts)) &&
        toneChanged)
        observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::toasts));
    // The timer holds the store weakly, so a pending dismissal does not keep it alive.
    executor_.postAfter(toastDuration_, [weak = weak_from_this(), ticket] {
        auto self = weak.lock();
        // With two quick toasts holding tickets 1 and 2, the first timer finds 2 here and leaves
        // the second message up for its own timer to clear.
        if (!self || self->toastTicket_ != ticket)
            return;
        self->observable_.set(self->toastMessage_, std::optional<std::string>(),
                              WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::toasts));
    });
}

// Dismissal clears only the message, so this keeps returning the last toast's tone afterwards.
ToastTone WorkspaceStore::toastTone() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return toastTone_;
}

FeatureAvailability WorkspaceStore::availability(FeatureKey key) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.availability(key);
}

bool WorkspaceStore::isAvailable(FeatureKey key) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.isAvailable(key);
}

// Replaces the whole snapshot. Availability is looked up at each call, so the next query or
// scheduled reply sees the new one, while a reply already streaming is not stopped here.
void WorkspaceStore::setCapabilities(CapabilitySnapshot snapshot) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    observable_.set(capabilities_, std::move(snapshot),
                    WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::capabilities));
}

// Needs both the workspace's own setting and the capability; either one alone leaves memory off.
bool WorkspaceStore::isMemoryActive() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return state_.memoryEnabled && capabilities_.isAvailable(FeatureKey::memory);
}

// The signed-in member wins; the seeded user stands in only where fixture content is allowed.
WorkspaceMember WorkspaceStore::effectiveIdentity() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (signedInMember_)
        return *signedInMember_;
    return allowsFixtureContent() ? WorkspaceSeed::currentUser() : unidentifiedAuthor();
}

void WorkspaceStore::setSignedInMember(std::optional<WorkspaceMember> member,
                                       std::optional<std::string> email) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto identity = WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::identity);
    const bool a = observable_.set(signedInMember_, std::move(member), identity);
    if (signedInEmail_ != email) {
        signedInEmail_ = std::move(email);
        if (!a)
            observable_.notify(identity);
    }
}

// Board moves are stamped from this date provider, whereas messages take their timestamps from
// `clock_`.
Timestamp WorkspaceStore::currentDate() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return dateProvider_.now();
}

}  // namespace velnor
