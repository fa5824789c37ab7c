#pragma once

// The rows of the passport's lists (readiness chips, skills, recent runs, authorization
// sections): one row shape with the texts each list reads, keyed so a new list is applied by key.

#include <QtQml/qqmlregistration.h>
#include <QString>

#include "workspace/viewmodels/common/keyed_list_model.h"

namespace velnor {

struct PassportListRow {
    QString id;
    QString kind;  // what the delegate draws: a chip state, a row form, a section or a row
    QString title;
    QString detail;
    QString trailing;
    QString help;
    QString hint;
    QString icon;
    QString accessibleName;
    QString value;
    bool enabled = false;

    const QString& key() const { return id; }
    bool operator==(const PassportListRow&) const = default;
};

class PassportListModel : public KeyedListModel<PassportListRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The passport provides its lists.")

  public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        DetailRole,
        TrailingRole,
        HelpRole,
        HintRole,
        IconRole,
        AccessibleNameRole,
        ValueRole,
        EnabledRole,
    };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

  protected:
    QVariant roleData(const PassportListRow& row, int role) const override;
};

}  // namespace velnor
