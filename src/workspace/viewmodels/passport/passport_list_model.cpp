/*
 * Gives QML its view of a passport row: roleNames publishes a name for each role and roleData
 * answers that role with its field, so a new field needs an entry in both.
 */
#include "workspace/viewmodels/passport/passport_list_model.h"

namespace velnor {

QHash<int, QByteArray> PassportListModel::roleNames() const {
    return {
        {IdRole, "rowId"},      {KindRole, "kind"},         {TitleRole, "title"},
        {DetailRole, "detail"}, {TrailingRole, "trailing"}, {HelpRole, "help"},
        {HintRole, "hint"},     {IconRole, "icon"},         {AccessibleNameRole, "accessibleName"},
        {ValueRole, "value"},   {EnabledRole, "enabled"},   {FormRole, "form"}};
}

QVariant PassportListModel::roleData(const PassportListRow& row, int role) const {
    switch (role) {
        case IdRole:
            return row.id;
        case KindRole:
            return row.kind;
        case TitleRole:
            return row.title;
        case DetailRole:
            return row.detail;
        case TrailingRole:
            return row.trailing;
        case HelpRole:
            return row.help;
        case HintRole:
            return row.hint;
        case IconRole:
            return row.icon;
        case AccessibleNameRole:
            return row.accessibleName;
        case ValueRole:
            return row.value;
        case EnabledRole:
            return row.enabled;
        case FormRole:
            // The enum goes out as a plain int, which QML compares with the values registered by
            // PassportRowForm; Runnable, for example, arrives as 1.
            return int(row.form);
        default:
            // A role outside the table, such as Qt::DisplayRole, gets an invalid QVariant.
            return {};
    }
}

}  // namespace velnor
