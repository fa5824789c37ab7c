// Per-device file state: the attachments waiting in the composer, a connected local folder and a
// cloud drive that is only ever marked authorised (no drive provider exists). Input is held to
// the limits the stored record accepts, so one oversized choice cannot make every later save fail.

#include <set>

#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {
using K = WorkspaceStoreAspect::Kind;

std::string folderName(const std::string& url) {
    auto name = url_text::lastPathComponent(url);
    if (!name.empty())
        return name;
    return url_text::filePath(url).value_or(url);
}

std::string resetDrivePath(bool fixtures) {
    return fixtures ? "Google Drive / Product" : "Google Drive";
}
}  // namespace

std::vector<WorkspaceAttachment> WorkspaceStore::addAttachments(
    const std::vector<std::string>& urls) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    std::set<std::string> pending;
    for (const auto& attachment : state_.attachments)
        pending.insert(url_text::standardized(attachment.url));

    std::vector<WorkspaceAttachment> added;
    bool refusedNonFile = false;
    bool refusedOverLimit = false;
    for (const auto& url : urls) {
        auto standard = url_text::standardized(url);
        if (pending.contains(standard))
            continue;
        // Stamped from the same clock as the message that will carry it.
        auto attachment = WorkspaceAttachment::make(Uuid::random(), standard, std::nullopt,
                                                    std::nullopt, std::nullopt, clock_.now());
        // Only files of this device with a name can be kept in the record.
        if (!url_text::isValid(standard) || !url_text::filePath(standard) ||
            text::trimmed(attachment.name).empty() ||
            text::graphemeCount(attachment.name) > kDriveDisplayPathLimit) {
            refusedNonFile = true;
            continue;
        }
        if (state_.attachments.size() + added.size() >= kPendingAttachmentLimit) {
            refusedOverLimit = true;
            continue;
        }
        pending.insert(std::move(standard));
        added.push_back(std::move(attachment));
    }

    if (added.empty()) {
        if (refusedOverLimit)
            showFailureToast("At most 1,000 attachments can wait to be sent");
        else if (refusedNonFile)
            showFailureToast("Only files on this computer can be attached");
        return added;
    }
    state_.attachments.insert(state_.attachments.end(), added.begin(), added.end());
    rememberLocalAttachments(added);
    observable_.notify(WorkspaceStoreAspect::of(K::attachments));
    if (refusedOverLimit)
        showFailureToast("Added " + std::to_string(added.size()) +
                         " attachments; at most 1,000 can wait to be sent");
    else if (added.size() == 1)
        showToast("Added " + added.front().name);
    else
        showToast("Added " + std::to_string(added.size()) + " attachments");
    (void)persist();
    return added;
}

bool WorkspaceStore::isLocalAttachment(const WorkspaceAttachment& attachment) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return !state_.localAttachmentURLs.empty() &&
           state_.localAttachmentURLs.contains(url_text::standardized(attachment.url));
}

void WorkspaceStore::rememberLocalAttachments(const std::vector<WorkspaceAttachment>& attachments) {
    constexpr auto limit = PersistedWorkspaceStateValidator::kMaxLocalAttachmentURLs;
    auto& urls = state_.localAttachmentURLs;
    for (const auto& attachment : attachments) {
        auto url = url_text::standardized(attachment.url);
        if (!url_text::filePath(url) || urls.contains(url))
            continue;
        if (urls.size() >= limit) {
            // Full: the files no attachment refers to any more make room.
            std::set<std::string> referenced;
            for (const auto& held : workspaceAttachments())
                referenced.insert(url_text::standardized(held.url));
            std::erase_if(urls, [&](const std::string& kept) { return !referenced.contains(kept); });
            if (urls.size() >= limit)
                return;  // every one still in use: this file simply cannot be opened from here
        }
        urls.insert(std::move(url));
    }
}

void WorkspaceStore::removeAttachment(const Uuid& id) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (std::erase_if(state_.attachments, [&](const auto& a) { return a.id == id; }) > 0)
        observable_.notify(WorkspaceStoreAspect::of(K::attachments));
    (void)persist();
}

void WorkspaceStore::clearAttachments() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::attachments, std::vector<WorkspaceAttachment>(), K::attachments);
    (void)persist();
}

std::optional<std::string> WorkspaceStore::localFolderDisplayName() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!state_.connectedFolderURL)
        return std::nullopt;
    return folderName(*state_.connectedFolderURL);
}

void WorkspaceStore::connectFolder(std::string_view url) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto standard = url_text::standardized(url);
    // The record keeps only a folder of this device.
    if (!url_text::isValid(standard) || !url_text::filePath(standard)) {
        showFailureToast("Choose a folder on this computer");
        return;
    }
    const auto name = folderName(standard);
    set(&WorkspaceStoreState::connectedFolderURL, std::optional(std::move(standard)), K::files);
    showToast("Connected local folder " + name);
    touchSyncKey("drive");
    pushUserStateToSync();
}

void WorkspaceStore::authorizeDrive(std::string_view path) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!allowsFixtureContent()) {
        showToast("Google Drive isn't connected yet");
        return;
    }
    const auto trimmedPath = text::trimmed(path);
    if (trimmedPath.empty() || text::graphemeCount(path) > kDriveDisplayPathLimit) {
        showFailureToast("Enter a drive path of at most 1,024 characters");
        return;
    }
    set(&WorkspaceStoreState::isDriveAuthorized, true, K::files);
    set(&WorkspaceStoreState::driveDisplayPath, std::string(path), K::files);
    showToast("Google Drive authorized");
    touchSyncKey("drive");
    pushUserStateToSync();
}

void WorkspaceStore::disconnectFolder() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::connectedFolderURL, std::optional<std::string>(), K::files);
    set(&WorkspaceStoreState::isDriveAuthorized, false, K::files);
    set(&WorkspaceStoreState::driveDisplayPath, resetDrivePath(allowsFixtureContent()), K::files);
    showToast("Folder disconnected");
    touchSyncKey("drive");
    pushUserStateToSync();
}

void WorkspaceStore::setDriveAuthorized(bool authorized) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    set(&WorkspaceStoreState::isDriveAuthorized, authorized, K::files);
}

FeatureState<std::string> WorkspaceStore::driveConnectionState() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (state_.isDriveAuthorized) {
        if (!allowsFixtureContent())
            return FeatureState<std::string>::unavailable(AvailabilityReason::notLaunched);
        return FeatureState<std::string>::ready(
            state_.driveDisplayPath,
            Freshness{DataOrigin::fixture, dateProvider_.now(), std::nullopt});
    }
    const auto availability = capabilities_.availability(FeatureKey::googleDrive);
    switch (availability.kind) {
        case FeatureAvailability::Kind::unavailable:
            return FeatureState<std::string>::unavailable(availability.reason);
        case FeatureAvailability::Kind::denied:
            return FeatureState<std::string>::denied(availability.denial);
        case FeatureAvailability::Kind::available:
            break;
    }
    // The backend may offer the feature, but no drive provider exists here.
    return FeatureState<std::string>::unavailable(AvailabilityReason::providerNotConfigured);
}

}  // namespace velnor
