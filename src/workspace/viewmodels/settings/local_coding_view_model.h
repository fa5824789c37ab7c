#pragma once

// The Local coding section of the settings page, over the page's one broker controller: the
// switch (a refused start falls back to off), the device, status, last heartbeat and kill
// switch, the coding adapters (each "not checked" until probed), and Rotate keys (unavailable
// until keys can be rotated), Revoke device and Stop now. The page hands it a new controller
// each time it opens.

#define VELNOR_CORE_HEADER "core/stores/settings/settings_panes.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "local_execution/broker/local_broker_controller.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "workspace/viewmodels/common/keyed_list_model.h"

namespace velnor {

struct LocalCodingAdapterRow {
    QString name;
    QString line;            // "<name> · <status>"
    QString accessibleName;  // "<name> <status>"

    const QString& key() const { return name; }
    bool operator==(const LocalCodingAdapterRow&) const = default;
};

inline const RoleTable<LocalCodingAdapterRow> kLocalCodingAdapterRoles{
    {"name", &LocalCodingAdapterRow::name},
    {"line", &LocalCodingAdapterRow::line},
    {"accessibleName", &LocalCodingAdapterRow::accessibleName},
};

class LocalCodingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings page provides the local coding pane.")

    Q_PROPERTY(QString notice READ notice CONSTANT)
    Q_PROPERTY(QString deviceLabel READ deviceLabel CONSTANT)
    Q_PROPERTY(bool enabled READ enabled NOTIFY brokerChanged)
    Q_PROPERTY(QString status READ status NOTIFY brokerChanged)
    Q_PROPERTY(QString heartbeat READ heartbeat NOTIFY brokerChanged)
    Q_PROPERTY(QString killSwitch READ killSwitch NOTIFY brokerChanged)
    Q_PROPERTY(QAbstractItemModel* adapters READ adapters CONSTANT)
    // enabled, opacity, toolTip, accessibleHint, announcedAsButton
    Q_PROPERTY(QVariantMap rotateGate READ rotateGate CONSTANT)

  public:
    // Writes a heartbeat in the locale's numeric date and short time.
    using TimeFormat = std::function<std::string(Timestamp)>;

    explicit LocalCodingViewModel(TimeFormat formatTime, QObject* parent = nullptr);
    ~LocalCodingViewModel() override;

    // The controller shown and driven from now on; none while the page is closed.
    void attach(LocalBrokerController* controller);

    QString notice() const;
    QString deviceLabel() const;
    bool enabled() const;
    QString status() const;
    QString heartbeat() const;
    QString killSwitch() const;
    QAbstractItemModel* adapters() { return &adapters_; }
    const std::vector<LocalCodingAdapterRow>& adapterRows() const { return adapters_.rows(); }
    QVariantMap rotateGate() const;

    // The switch: a refused start leaves the controller off, and the switch shows it.
    Q_INVOKABLE void setEnabled(bool enabled);
    Q_INVOKABLE void stopNow();
    // Nothing while keys cannot be rotated: the control is unavailable and says so.
    Q_INVOKABLE void rotateKeys();
    Q_INVOKABLE void revokeDevice();

  signals:
    void brokerChanged();

  private:
    TimeFormat formatTime_;
    LocalBrokerController* controller_ = nullptr;
    KeyedRowsModel<LocalCodingAdapterRow> adapters_{kLocalCodingAdapterRoles};
    ObservationToken token_;  // last: released first
};

struct LocalCodingActivityRow {
    QString id;
    QString state;
    QString detail;  // "<adapter> · <resource> · <phase>"
    bool needsInput = false;
    bool isTerminal = false;
    QString accessibleName;  // "Task <id> <state>"

    const QString& key() const { return id; }
    bool operator==(const LocalCodingActivityRow&) const = default;
};

inline const RoleTable<LocalCodingActivityRow> kLocalCodingActivityRoles{
    {"taskID", &LocalCodingActivityRow::id},
    {"taskState", &LocalCodingActivityRow::state},
    {"detail", &LocalCodingActivityRow::detail},
    {"needsInput", &LocalCodingActivityRow::needsInput},
    {"isTerminal", &LocalCodingActivityRow::isTerminal},
    {"accessibleName", &LocalCodingActivityRow::accessibleName},
};

// The Coding tasks section: the tasks its owner hands it, in the owner's order, with Cancel and
// Stop on every task that has not finished. It derives no progress or time of its own.
class LocalCodingActivityViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings page provides the coding tasks pane.")

    Q_PROPERTY(QString notice READ notice CONSTANT)
    Q_PROPERTY(QAbstractItemModel* tasks READ tasks CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY tasksChanged)

  public:
    using TaskAction = std::function<void(const std::string& taskID)>;

    LocalCodingActivityViewModel(TaskAction onCancel, TaskAction onStop, QObject* parent = nullptr);

    void setItems(const std::vector<settings::LocalCodingActivityItem>& items);

    QString notice() const;
    QAbstractItemModel* tasks() { return &tasks_; }
    const std::vector<LocalCodingActivityRow>& taskRows() const { return tasks_.rows(); }
    bool empty() const { return tasks_.rows().empty(); }

    Q_INVOKABLE void cancel(const QString& taskID);
    Q_INVOKABLE void stop(const QString& taskID);

  signals:
    void tasksChanged();

  private:
    TaskAction onCancel_;
    TaskAction onStop_;
    KeyedRowsModel<LocalCodingActivityRow> tasks_{kLocalCodingActivityRoles};
};

}  // namespace velnor
