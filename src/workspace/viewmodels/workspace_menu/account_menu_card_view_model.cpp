#include "workspace/viewmodels/workspace_menu/account_menu_card_view_model.h"

#include <QLocale>
#include <QUrl>

#include "core/models/credit_account.h"
#include "core/services/release/feature_state.h"
#include "core/stores/workspace/workspace_account_identity.h"
#include "workspace/viewmodels/common/qt_text.h"

#define VELNOR_CORE_HEADER "core/stores/settings/credits_card.h"
#include "workspace/viewmodels/common/core_header_access.h"

namespace velnor {

namespace {

using K = WorkspaceStoreAspect::Kind;

// Shown under the name where fixture content is allowed and no e-mail is known.
constexpr std::string_view kDemoEmail = "teku@demo.velnor.app";

const QString kLinkNotLive =
    QStringLiteral("This link isn't live yet — Velnor has no reviewed public page for it.");

struct RowSpec {
    const char* id;
    const char* title;
    const char* symbol;
    bool external;
    QString unavailable;
};

}  // namespace

AccountMenuCardViewModel::AccountMenuCardViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      store_(std::move(dependencies.store)),
      updates_(dependencies.updates),
      openURL_(std::move(dependencies.openURL)),
      signOut_(std::move(dependencies.signOut)),
      pricingURL_(std::move(dependencies.pricingURL)),
      locale_(std::move(dependencies.locale)) {
    for (const auto kind : {K::identity, K::settings, K::usage, K::members})
        bridge_.on(WorkspaceStoreAspect::of(kind), [this] {
            refreshRows();  // the credits row's value
            emit accountChanged();
        });
    bridge_.attach(*store_);
    updateBridge_.on(UpdateServiceAspect::stagedUpdate, this,
                     &AccountMenuCardViewModel::updateChanged);
    updateBridge_.on(UpdateServiceAspect::checkStatus, this,
                     &AccountMenuCardViewModel::updateChanged);
    // A check the updater runs by itself disables "Check for Updates" while it runs.
    updateBridge_.on(UpdateServiceAspect::status, this, &AccountMenuCardViewModel::updateChanged);
    updateBridge_.attach(updates_);
    refreshRows();
    fillPreferences();
}

AccountMenuCardViewModel::~AccountMenuCardViewModel() = default;

QString AccountMenuCardViewModel::name() const {
    return toQString(account_identity::displayName(*store_));
}

QString AccountMenuCardViewModel::email() const {
    if (const auto& email = store_->signedInEmail())
        return toQString(*email);
    return store_->environmentPolicy().allowsFixtureContent() ? toQString(kDemoEmail) : QString();
}

QString AccountMenuCardViewModel::creditsValue() const {
    if (store_->agentUsageLedger().isEmpty() && !store_->remoteCreditBalance())
        return QStringLiteral("—");
    // Written in the user's locale, as the settings page writes every amount.
    const std::string locale = locale_ ? locale_() : QLocale::system().name().toStdString();
    return toQString(settings::creditLabel(store_->creditAccount().remainingCredits(), locale));
}

QString AccountMenuCardViewModel::accessibleName(const QString& title, const QString& unavailable) {
    return unavailable.isEmpty() ? title : title + QStringLiteral(", unavailable. ") + unavailable;
}

void AccountMenuCardViewModel::refreshRows() {
    const RowSpec rows[] = {
        {"profile", "Profile", "person", false, {}},
        {"settings", "Account Settings", "gearshape", false, {}},
        {"pricing", "Pricing", "dollarsign.circle", true, {}},
        {"documentation", "Documentation", "book", true, kLinkNotLive},
        {"community", "Community Forum", "person.2", true, kLinkNotLive},
        {"feedback", "Feedback", "questionmark.circle", false,
         QStringLiteral(
             "Feedback has no destination yet — nothing you write here would reach us.")},
        {"refer", "Refer", "gift", false,
         QStringLiteral("Referrals aren't part of Velnor yet, so there is no code to share.")},
        {"credits", "Credits", "circlebadge.2", false, {}},
    };
    std::vector<AccountMenuRow> list;
    for (const auto& row : rows) {
        const QString title = QString::fromUtf8(row.title);
        const QString id = QString::fromUtf8(row.id);
        list.push_back({
            .id = id,
            .title = title,
            .symbol = QString::fromUtf8(row.symbol),
            .external = row.external,
            .trailingValue = id == QLatin1String("credits") ? creditsValue() : QString(),
            .unavailable = row.unavailable,
            .toolTip = row.unavailable.isEmpty() ? title : row.unavailable,
            .accessibleName = accessibleName(title, row.unavailable),
        });
    }
    rows_.apply(std::move(list));
}

QString AccountMenuCardViewModel::updateTitle() const {
    if (const auto version = updates_.stagedUpdateVersion())
        return QStringLiteral("Relaunch to update to ") + toQString(*version);
    return QStringLiteral("Check for Updates");
}

QString AccountMenuCardViewModel::updateSymbol() const {
    return updates_.stagedUpdateVersion() ? QStringLiteral("arrow.down.circle.fill")
                                          : QStringLiteral("arrow.triangle.2.circlepath");
}

void AccountMenuCardViewModel::fillPreferences() {
    const auto chip = [](const char* title, const char* value, const QString& unavailable) {
        const QString v = QString::fromUtf8(value);
        return FixedPreferenceChip{QString::fromUtf8(title), v, unavailable,
                                   accessibleName(v, unavailable)};
    };
    preferences_.apply(
        {chip("Language", "English", QStringLiteral("Velnor is English-only for now.")),
         chip("Chat Position", "Left",
              QStringLiteral("The chat sits on the left; moving it would change "
                             "the approved workspace layout."))});
}

QString AccountMenuCardViewModel::themeSegmentToolTip(const QString& label, bool selected) {
    return selected ? tr("Theme, %1, selected").arg(label) : tr("Theme, %1").arg(label);
}

QString AccountMenuCardViewModel::themeSegmentName(const QString& label) {
    return tr("Theme, %1").arg(label);
}

void AccountMenuCardViewModel::openSettings(std::optional<std::string> section) {
    if (section)
        store_->setSettingsRequestedSection(std::move(section));
    store_->setOverlayPresented(WorkspaceOverlay::settings, true);
}

void AccountMenuCardViewModel::activate(const QString& id) {
    if (id == QLatin1String("profile")) {
        emit dismissRequested();
        openSettings("Account");
    } else if (id == QLatin1String("settings")) {
        emit dismissRequested();
        openSettings(std::nullopt);
    } else if (id == QLatin1String("credits")) {
        emit dismissRequested();
        openSettings("Usage");
    } else if (id == QLatin1String("pricing")) {
        emit dismissRequested();
        if (openURL_)
            openURL_(pricingURL_);
    } else if (id == QLatin1String("signOut")) {
        emit dismissRequested();
        if (signOut_)
            signOut_();
    } else if (id == QLatin1String("update")) {
        emit dismissRequested();
        if (!updates_.stagedUpdateVersion())
            updates_.checkForUpdates();
        else if (updates_.canInstallStagedUpdate())
            updates_.installStagedUpdate();
    }
}

}  // namespace velnor
