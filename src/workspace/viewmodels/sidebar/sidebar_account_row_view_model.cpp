#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"

#include <utility>

#include "core/foundation/enum_names.h"
#include "core/stores/workspace/workspace_account_identity.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/workspace_menu/account_menu_card_view_model.h"

namespace velnor {

SidebarAccountRowViewModel::SidebarAccountRowViewModel(std::shared_ptr<WorkspacePeopleStore> store,
                                                       UpdateServicing& updates, QObject* parent)
    : QObject(parent), store_(std::move(store)), updates_(updates) {
    using K = WorkspaceStoreAspect::Kind;
    for (const auto kind : {K::identity, K::settings, K::members})
        bridge_.on(WorkspaceStoreAspect::of(kind), this,
                   &SidebarAccountRowViewModel::accountChanged);
    bridge_.attach(*store_);
    updateBridge_.on(UpdateServiceAspect::stagedUpdate, this,
                     &SidebarAccountRowViewModel::updateChanged);
    updateBridge_.attach(updates_);
}

SidebarAccountRowViewModel::~SidebarAccountRowViewModel() = default;

QString SidebarAccountRowViewModel::displayName() const {
    return toQString(account_identity::displayName(*store_));
}

QString SidebarAccountRowViewModel::avatarKind() const {
    switch (account_identity::avatar(*store_).kind) {
        case account_identity::Avatar::Kind::signedInMember:
            return QStringLiteral("signedInMember");
        case account_identity::Avatar::Kind::persona:
            return QStringLiteral("persona");
        case account_identity::Avatar::Kind::placeholder:
            return QStringLiteral("placeholder");
    }
    return {};
}

int SidebarAccountRowViewModel::avatarThemeIndex() const {
    return static_cast<int>(store_->state().backgroundSwatchIndex);
}

QString SidebarAccountRowViewModel::avatarName() const {
    return toQString(account_identity::avatar(*store_).member.name);
}

QString SidebarAccountRowViewModel::avatarStyle() const {
    return toQString(enumName(account_identity::avatar(*store_).member.avatarStyle));
}

QString SidebarAccountRowViewModel::avatarURL() const {
    return toQString(account_identity::avatar(*store_).member.avatarURL.value_or(""));
}

bool SidebarAccountRowViewModel::showsUpdatePill() const {
    return updates_.stagedUpdateVersion().has_value();
}

QString SidebarAccountRowViewModel::updateTitle() const {
    return QStringLiteral("Update");
}

QString SidebarAccountRowViewModel::updateHelpText() const {
    const auto version = updates_.stagedUpdateVersion();
    return version ? tr("Update to Velnor %1 and relaunch").arg(toQString(*version))
                   : tr("Update Velnor and relaunch");
}

void SidebarAccountRowViewModel::openMenu() {
    if (menuPresented_)
        return;
    menuPresented_ = true;
    emit menuChanged();
}

void SidebarAccountRowViewModel::dismissMenu() {
    if (!menuPresented_)
        return;
    menuPresented_ = false;
    emit menuChanged();
}

void SidebarAccountRowViewModel::update() {
    // The service puts the staged files in place and starts Velnor again; a staged update without
    // an install action does nothing.
    if (!showsUpdatePill() || !updates_.canInstallStagedUpdate())
        return;
    updates_.installStagedUpdate();
}

void SidebarAccountRowViewModel::setMenuCard(AccountMenuCardViewModel* card) {
    if (card == menuCard_)
        return;
    if (menuCard_)
        disconnect(menuCard_, nullptr, this, nullptr);
    menuCard_ = card;
    // The card closes the menu before each of its actions takes effect.
    if (menuCard_)
        connect(menuCard_, &AccountMenuCardViewModel::dismissRequested, this,
                &SidebarAccountRowViewModel::dismissMenu);
    emit menuCardChanged();
}

}  // namespace velnor
