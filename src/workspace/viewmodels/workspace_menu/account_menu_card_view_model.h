#pragma once

// The account menu that opens from the account row at the foot of the sidebar: who is signed in,
// the account destinations (those that do not exist yet shown disabled with the reason), the
// preferences (theme; language and chat position are fixed), "Sign Out" and the update command.
// Every live action first asks the menu to close, then takes effect.
//
// The update command never installs under the running process: a staged update is asked to
// install, which this build does when the application quits.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/services/release/update_servicing.h"
#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_people_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

namespace velnor {

// A destination row of the menu.
struct AccountMenuRow {
    QString id;  // "profile", "settings", "pricing", ..., "credits"
    QString title;
    QString symbol;
    bool external = false;  // a trailing value takes the place of the external glyph
    QString trailingValue;
    QString unavailable;  // why the row cannot be used; empty when it can
    QString toolTip;
    QString accessibleName;

    const QString& key() const { return id; }
    bool operator==(const AccountMenuRow&) const = default;
};

inline const RoleTable<AccountMenuRow> kAccountMenuRowRoles{
    {"id", &AccountMenuRow::id},
    {"title", &AccountMenuRow::title},
    {"symbol", &AccountMenuRow::symbol},
    {"external", &AccountMenuRow::external},
    {"trailingValue", &AccountMenuRow::trailingValue},
    {"unavailable", &AccountMenuRow::unavailable},
    {"toolTip", &AccountMenuRow::toolTip},
    {"accessibleName", &AccountMenuRow::accessibleName},
};

// A preference the menu shows but cannot change, with the reason.
struct FixedPreferenceChip {
    QString title;
    QString value;
    QString unavailable;
    QString accessibleName;

    const QString& key() const { return title; }
    bool operator==(const FixedPreferenceChip&) const = default;
};

inline const RoleTable<FixedPreferenceChip> kFixedPreferenceRoles{
    {"title", &FixedPreferenceChip::title},
    {"value", &FixedPreferenceChip::value},
    {"unavailable", &FixedPreferenceChip::unavailable},
    {"accessibleName", &FixedPreferenceChip::accessibleName},
};

class AccountMenuCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The canvas provides the account menu.")
    Q_PROPERTY(QString name READ name NOTIFY accountChanged)
    // Empty: the e-mail line is left out.
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)
    // The eight destination rows, in order.
    Q_PROPERTY(QAbstractItemModel* primaryRows READ primaryRows CONSTANT)
    Q_PROPERTY(QString creditsValue READ creditsValue NOTIFY accountChanged)
    // The last row: "Relaunch to update to <version>" while an update is staged, else "Check for
    // Updates".
    Q_PROPERTY(QString updateTitle READ updateTitle NOTIFY updateChanged)
    Q_PROPERTY(QString updateSymbol READ updateSymbol NOTIFY updateChanged)
    // Why the update row cannot be used (a build without an update feed); empty while it can.
    // The fixed preferences, each a value chip with the reason it cannot be changed.
    Q_PROPERTY(QAbstractItemModel* fixedPreferences READ fixedPreferences CONSTANT)

  public:
    struct Dependencies {
        std::shared_ptr<WorkspacePeopleStore> store;
        UpdateServicing& updates;
        std::function<void(const std::string&)> openURL;
        std::function<void()> signOut;
        // The pricing page, a build setting.
        std::string pricingURL;
        // The ICU name of the locale credit amounts are written in; the system's when none.
        std::function<std::string()> locale;
    };

    explicit AccountMenuCardViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~AccountMenuCardViewModel() override;

    QString name() const;
    QString email() const;
    QAbstractItemModel* primaryRows() { return &rows_; }
    const KeyedRowsModel<AccountMenuRow>& rows() const { return rows_; }
    QString creditsValue() const;
    QString updateTitle() const;
    QString updateSymbol() const;
    QAbstractItemModel* fixedPreferences() { return &preferences_; }
    const KeyedRowsModel<FixedPreferenceChip>& preferences() const { return preferences_; }

    // A row chosen by its id ("profile", "settings", "pricing", "credits", "signOut", "update");
    // rows that are not live, and unknown ids, do nothing.
    Q_INVOKABLE void activate(const QString& id);

    // `url` when it is an absolute https address with a host, nothing otherwise.

    // A chip's or row's accessible name: the title, and why it cannot be used when it cannot.
    static QString accessibleName(const QString& title, const QString& unavailable);
    // The theme segment's tooltip and accessible name.
    Q_INVOKABLE static QString themeSegmentToolTip(const QString& label, bool selected);
    Q_INVOKABLE static QString themeSegmentName(const QString& label);

  signals:
    void accountChanged();
    void updateChanged();
    // Close the menu: emitted before every live action takes effect.
    void dismissRequested();

  private:
    void openSettings(std::optional<std::string> section);
    void refreshRows();
    void fillPreferences();

    std::shared_ptr<WorkspacePeopleStore> store_;
    UpdateServicing& updates_;
    std::function<void(const std::string&)> openURL_;
    std::function<void()> signOut_;
    std::string pricingURL_;
    std::function<std::string()> locale_;
    KeyedRowsModel<AccountMenuRow> rows_{kAccountMenuRowRoles, this};
    KeyedRowsModel<FixedPreferenceChip> preferences_{kFixedPreferenceRoles, this};
    StoreBridge<WorkspaceStoreAspect> bridge_;
    StoreBridge<UpdateServiceAspect> updateBridge_;
};

}  // namespace velnor
