#pragma once

// The signals tab: one card per workspace signal in the store's order, or, with none, the notice
// that the feature is closed (and why) or that nothing has arrived yet. The cards' relative times
// are kept current by one tick for the whole list (the view's one timer calls tick()); a tick
// relabels only the cards whose text changed.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_signals_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

namespace velnor {

struct SignalCardRow {
    QString id;
    QString title;
    QString detail;
    QString symbol;
    QString tint;  // a Theme.systemTint name: "green", "blue", "orange" or "red"
    QString timeText;
    QString accessibleText;

    const QString& key() const { return id; }
    bool operator==(const SignalCardRow&) const = default;
};

inline const RoleTable<SignalCardRow> kSignalCardRoles{
    {"title", &SignalCardRow::title},       {"detail", &SignalCardRow::detail},
    {"symbol", &SignalCardRow::symbol},     {"tint", &SignalCardRow::tint},
    {"timeText", &SignalCardRow::timeText}, {"accessibleText", &SignalCardRow::accessibleText},
};

class SignalsTabViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the signals tab.")
    Q_PROPERTY(QAbstractItemModel* cards READ cards CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY listingChanged)
    Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY listingChanged)
    // truthStateNoticeMap's fields; empty while cards show.
    Q_PROPERTY(QVariantMap notice READ notice NOTIFY listingChanged)
    // How often the view's one timer should call tick(), in milliseconds.
    Q_PROPERTY(int tickInterval READ tickInterval CONSTANT)

  public:
    explicit SignalsTabViewModel(std::shared_ptr<WorkspaceSignalsStore> store,
                                 QObject* parent = nullptr);
    ~SignalsTabViewModel() override;

    QAbstractItemModel* cards() { return &cards_; }
    const std::vector<SignalCardRow>& cardRows() const { return cards_.rows(); }
    QString subtitle() const;
    bool showsNotice() const { return cards_.rowCount() == 0; }
    QVariantMap notice() const;
    QString noticeTitle() const;
    QString noticeMessage() const;
    bool noticeIsUnavailable() const;
    int tickInterval() const { return 1000; }

    // Relabels the relative times against the store's present instant.
    Q_INVOKABLE void tick();

  signals:
    void listingChanged();

  private:
    void refresh();
    std::vector<SignalCardRow> rowsAt(Timestamp now) const;

    std::shared_ptr<WorkspaceSignalsStore> store_;
    KeyedRowsModel<SignalCardRow> cards_{kSignalCardRoles};
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
