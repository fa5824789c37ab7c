#pragma once

// The Channels and Archived Channels sections of the settings page: the active channels with
// their stored member counts (direct conversations and archived channels left out), and the
// archived channels and conversations, each with "Restore". The page switches it on only while
// one of the two sections shows.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_settings_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <memory>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

struct SettingsChannelRow {
    QString id;  // the channel's ID, handed back to restore
    QString name;
    QString members;  // "12 members"
    QString symbol;   // "number", or "person" for a direct conversation

    const QString& key() const { return id; }
    bool operator==(const SettingsChannelRow&) const = default;
};

inline const RoleTable<SettingsChannelRow> kSettingsChannelRoles{
    {"channelID", &SettingsChannelRow::id},
    {"name", &SettingsChannelRow::name},
    {"members", &SettingsChannelRow::members},
    {"symbol", &SettingsChannelRow::symbol},
};

class SettingsChannelsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings page provides the channel panes.")

    Q_PROPERTY(QAbstractItemModel* channels READ channels CONSTANT)
    Q_PROPERTY(QAbstractItemModel* archived READ archived CONSTANT)
    Q_PROPERTY(bool hasArchived READ hasArchived NOTIFY archivedChanged)

  public:
    explicit SettingsChannelsViewModel(std::shared_ptr<WorkspaceSettingsStore> store,
                                       QObject* parent = nullptr);
    ~SettingsChannelsViewModel() override;

    void setActive(bool active);

    QAbstractItemModel* channels() { return &channels_; }
    QAbstractItemModel* archived() { return &archived_; }
    const std::vector<SettingsChannelRow>& channelRows() const { return channels_.rows(); }
    const std::vector<SettingsChannelRow>& archivedRows() const { return archived_.rows(); }
    bool hasArchived() const { return !archived_.rows().empty(); }

    // Back to the sidebar with its history; nothing for a channel no longer archived.
    Q_INVOKABLE void restore(const QString& channelID);

  signals:
    void archivedChanged();

  private:
    void refresh();

    std::shared_ptr<WorkspaceSettingsStore> store_;
    bool active_ = false;
    KeyedRowsModel<SettingsChannelRow> channels_{kSettingsChannelRoles};
    KeyedRowsModel<SettingsChannelRow> archived_{kSettingsChannelRoles};
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
