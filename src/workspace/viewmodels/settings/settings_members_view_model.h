#pragma once

// The Members section of the settings page, read-only: the people-access roster when the store
// has one attached (loading, failed, empty or its rows, remote avatars with a generated
// placeholder), the store's own people where fixture content is allowed, else "no roster". The
// page switches it on only while the section shows, so a hidden pane follows nothing.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_settings_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#define VELNOR_CORE_HEADER "core/stores/settings/settings_panes.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/people_access_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

struct SettingsMemberRow {
    QString id;  // the membership, or the local member's ID
    QString name;
    QString detail;  // the role word (roster) or the stored role text (local)
    QString pill;    // the access label (roster) or the presence word (local)
    QString avatarURL;
    QString avatarStyle;  // neutral for roster members: their picture or a generated one
    bool isAgent = false;
    QString accessibleName;  // roster rows: "name, role, access"; local rows: none of their own

    const QString& key() const { return id; }
    bool operator==(const SettingsMemberRow&) const = default;
};

inline const RoleTable<SettingsMemberRow> kSettingsMemberRoles{
    {"name", &SettingsMemberRow::name},
    {"detail", &SettingsMemberRow::detail},
    {"pill", &SettingsMemberRow::pill},
    {"avatarURL", &SettingsMemberRow::avatarURL},
    {"avatarStyle", &SettingsMemberRow::avatarStyle},
    {"isAgent", &SettingsMemberRow::isAgent},
    {"accessibleName", &SettingsMemberRow::accessibleName},
};

class SettingsMembersViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings page provides the members pane.")

    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    // The notice of the loading-free states without rows (failed, empty, no roster); else empty.
    Q_PROPERTY(QVariantMap notice READ notice NOTIFY contentChanged)
    Q_PROPERTY(QString loadingText READ loadingText CONSTANT)
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)

  public:
    enum class Content { Loading, Failed, Empty, Roster, NoRoster, Local };
    Q_ENUM(Content)

    explicit SettingsMembersViewModel(std::shared_ptr<WorkspaceSettingsStore> store,
                                      QObject* parent = nullptr);
    ~SettingsMembersViewModel() override;

    // While inactive nothing is followed or counted; becoming active reads everything afresh.
    void setActive(bool active);
    bool isActive() const { return active_; }

    Content content() const { return content_; }
    QVariantMap notice() const;
    QString loadingText() const;
    QAbstractItemModel* rows() { return &rows_; }
    const std::vector<SettingsMemberRow>& memberRows() const { return rows_.rows(); }

  signals:
    void contentChanged();

  private:
    void followRoster();
    void refresh();

    std::shared_ptr<WorkspaceSettingsStore> store_;
    bool active_ = false;
    Content content_ = Content::NoRoster;
    std::shared_ptr<PeopleAccessStore> roster_;  // the one whose aspects are followed
    KeyedRowsModel<SettingsMemberRow> rows_{kSettingsMemberRoles};
    ObservationToken rosterToken_;
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
