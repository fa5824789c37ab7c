#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"

#include <utility>

#include "core/foundation/enum_names.h"
#include "core/stores/workspace/workspace_account_identity.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/workspace_menu/account_menu_card_view_model.h"

namespace velnor {

SidebarAccountRowViewModel::SidebarAccountRowViewModel(std::shared_ptr<WorkspacePeopleStore> store,
                                                       UpdateServicing& updates,
                                                       std::function<void()> installAtQuit,
                                                       QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      updates_(updates),
      installAtQuit_(std::move(installAtQuit)) {
    using K = WorkspaceStoreAspect::Kind;
    for (const auto kind : {K::identity, K::settings, K::members})
        bridge_.on(WorkspaceStoreAspect::of(kind), this,
                   &SidebarAccountRowViewModel::accountChanged);
    bridge_.attach(*store_);
    updateBridge_.on(UpdateServiceAspect::stagedUpdate, [this] {
        // A newly staged version has not been asked for yet.
        updateScheduled_ = false;
        emit updateChanged();
    });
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
    if (updateScheduled_)
        return version ? tr("Velnor %1 installs when you quit").arg(toQString(*version))
                       : tr("Velnor updates when you quit");
    return version ? tr("Update to Velnor %1 when you quit").arg(toQString(*version))
                   : tr("Update Velnor when you quit");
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
    // Nothing to do without a staged install or a way to defer it; never an install right now.
    if (!showsUpdatePill() || !updates_.canInstallStagedUpdate() || !installAtQuit_ ||
        updateScheduled_)
        return;
    installAtQuit_();
    updateScheduled_ = true;
    emit updateChanged();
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
