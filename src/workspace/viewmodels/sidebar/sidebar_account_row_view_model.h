#pragma once

// The foot of the sidebar: who is signed in, as one button (avatar and name) that opens the
// account menu, and, while a downloaded update is staged, an "Update" pill.
//
// The pill installs the staged update and relaunches at once, as the account menu's "Relaunch to
// update" does; a staged update without an install action leaves it inert.
//
// Keyboard: Tab reaches the account button and the pill; Return and Space press them; Escape
// closes the account menu.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>

#include "core/services/release/update_servicing.h"
#include "workspace/viewmodels/common/store_bridge.h"

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_people_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/workspace_menu/account_menu_card_view_model.h"

namespace velnor {

class SidebarAccountRowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the account row.")
    Q_PROPERTY(QString displayName READ displayName NOTIFY accountChanged)
    // "signedInMember", "persona" or "placeholder".
    Q_PROPERTY(QString avatarKind READ avatarKind NOTIFY accountChanged)
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY accountChanged)
    Q_PROPERTY(QString avatarStyle READ avatarStyle NOTIFY accountChanged)
    Q_PROPERTY(QString avatarURL READ avatarURL NOTIFY accountChanged)
    // The workspace background theme a signed-in member's monogram is drawn on.
    Q_PROPERTY(int avatarThemeIndex READ avatarThemeIndex NOTIFY accountChanged)
    Q_PROPERTY(bool isMenuPresented READ isMenuPresented NOTIFY menuChanged)
    Q_PROPERTY(bool showsUpdatePill READ showsUpdatePill NOTIFY updateChanged)
    Q_PROPERTY(QString updateTitle READ updateTitle CONSTANT)
    Q_PROPERTY(QString updateHelpText READ updateHelpText NOTIFY updateChanged)
    // The account menu's card; none: the menu shows the name alone.
    Q_PROPERTY(AccountMenuCardViewModel* menuCard READ menuCard NOTIFY menuCardChanged)

  public:
    SidebarAccountRowViewModel(std::shared_ptr<WorkspacePeopleStore> store,
                               UpdateServicing& updates, QObject* parent = nullptr);
    ~SidebarAccountRowViewModel() override;

    QString displayName() const;
    QString avatarKind() const;
    int avatarThemeIndex() const;
    QString avatarName() const;
    QString avatarStyle() const;
    QString avatarURL() const;
    bool isMenuPresented() const { return menuPresented_; }
    bool showsUpdatePill() const;
    QString updateTitle() const;
    QString updateHelpText() const;
    AccountMenuCardViewModel* menuCard() const { return menuCard_; }
    void setMenuCard(AccountMenuCardViewModel* card);

    Q_INVOKABLE void openMenu();
    Q_INVOKABLE void dismissMenu();
    Q_INVOKABLE void update();

  signals:
    void accountChanged();
    void menuChanged();
    void updateChanged();
    void menuCardChanged();

  private:
    std::shared_ptr<WorkspacePeopleStore> store_;
    UpdateServicing& updates_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
    StoreBridge<UpdateServiceAspect> updateBridge_;
    bool menuPresented_ = false;
    AccountMenuCardViewModel* menuCard_ = nullptr;
};

}  // namespace velnor
