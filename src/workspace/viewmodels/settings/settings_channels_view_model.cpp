/*
 * Sorts the store's channels into a current list and an archived one for the settings page. Both
 * are rebuilt together by refresh, which runs on activation and on the store's channel notices
 * while active. Notices that arrive while inactive are skipped, and the next activation catches
 * up.
 */
#include "workspace/viewmodels/settings/settings_channels_view_model.h"

#define VELNOR_CORE_HEADER "core/stores/settings/settings_panes.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

// The id is written as text that restore parses back into a Uuid.
SettingsChannelRow rowOf(const WorkspaceChannel& channel) {
    return {toQString(channel.id.lowercaseString()), toQString(channel.name),
            //: A channel's stored member count in plain digits, whatever the count.
            SettingsChannelsViewModel::tr("%1 members").arg(channel.memberCount),
            channel.kind == WorkspaceChannel::Kind::directMessage ? QStringLiteral("person")
                                                                  : QStringLiteral("number")};
}

}  // namespace

SettingsChannelsViewModel::SettingsChannelsViewModel(std::shared_ptr<WorkspaceSettingsStore> store,
                                                     QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    // The channel list, archive and pin sets.
    bridge_.on(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channels), [this] {
        if (active_)
            refresh();
    });
    bridge_.attach(*store_);
}

SettingsChannelsViewModel::~SettingsChannelsViewModel() = default;

void SettingsChannelsViewModel::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    if (active_)
        refresh();
}

void SettingsChannelsViewModel::refresh() {
    // Taken before the lists are replaced, so the comparison below sees the old state.
    const bool hadArchived = hasArchived();
    std::vector<SettingsChannelRow> channels;
    std::vector<SettingsChannelRow> archived;
    for (const auto& channel : store_->channels()) {
        // Archived is tested first, whatever the kind: an archived direct message is listed as
        // archived, while one that is not archived appears in neither list.
        if (store_->isArchived(channel.id))
            archived.push_back(rowOf(channel));
        else if (channel.kind == WorkspaceChannel::Kind::channel)
            channels.push_back(rowOf(channel));
    }
    channels_.apply(std::move(channels));
    archived_.apply(std::move(archived));
    if (hadArchived != hasArchived())
        emit archivedChanged();
}

// An id that does not parse is ignored. The row is not removed here; that takes a later refresh.
void SettingsChannelsViewModel::restore(const QString& channelID) {
    if (const auto id = Uuid::parse(channelID.toStdString()))
        store_->unarchiveChannel(*id);
}

}  // namespace velnor
