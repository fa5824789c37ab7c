#pragma once

// The rows of the passport's lists (readiness chips, skills, recent runs, authorization
// sections): one row shape with the texts each list reads, keyed so a new list is applied by key.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "workspace/viewmodels/common/keyed_list_model.h"

namespace velnor {

// How a row of the skills and authorizations lists is drawn, as QML tells them apart.
class PassportRowForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A passport row's form is a value.")

  public:
    enum class Form {
        Plain,         // a readiness chip or a recent run
        Runnable,      // a skill that runs: a button
        Dimmed,        // a skill that cannot run now
        Listed,        // a skill known by name only, or a section that lists its connectors
        Loading,       // a section still asking
        Notice,        // a section that says why it lists nothing
        ConnectorRow,  // one connector of a section
        Checked,       // when a section was last checked
    };
    Q_ENUM(Form)
};

struct PassportListRow {
    QString id;
    QString kind;  // the chip's state, the run's status, the skill's or section's standing
    QString title;
    QString detail;
    QString trailing;
    QString help;
    QString hint;
    QString icon;
    QString accessibleName;
    QString value;
    bool enabled = false;
    PassportRowForm::Form form = PassportRowForm::Form::Plain;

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
        FormRole,
    };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

  protected:
    QVariant roleData(const PassportListRow& row, int role) const override;
};

}  // namespace velnor
