#include "workspace/viewmodels/settings/settings_view_model.h"

#define VELNOR_CORE_HEADER "core/design/background_theme.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/platform/concurrency/task.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/platform/text/date_time_format.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/settings/settings_panes.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/services/team_access/invite_service.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/people_access_store.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_account_identity.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QLocale>

#include "workspace/viewmodels/common/capability_gate_presentation.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"
#include "workspace/viewmodels/design/appearance_controller.h"

namespace velnor {

namespace {

using K = WorkspaceStoreAspect::Kind;

constexpr std::string_view kConnectorsOpener = "settings:connectors:browse";

const std::array<std::pair<MotionEasing, const char*>, 3> kEasings{{
    {MotionEasing::smooth, "Smooth"},
    {MotionEasing::gentle, "Gentle"},
    {MotionEasing::snappy, "Snappy"},
}};

SettingsViewModel::Pane toPane(settings::Pane pane) {
    return static_cast<SettingsViewModel::Pane>(static_cast<int>(pane));
}

}  // namespace

static_assert(static_cast<int>(settings::Pane::codingTasks) ==
              static_cast<int>(SettingsViewModel::Pane::CodingTasks));

SettingsViewModel::SettingsViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      store_(std::move(dependencies.store)),
      launchArguments_(std::move(dependencies.launchArguments)),
      requestSignOut_(std::move(dependencies.requestSignOut)),
      probeSessionStorage_(std::move(dependencies.sessionStorage)),
      outboxFile_(std::move(dependencies.outboxFile)),
      timeZone_(std::move(dependencies.timeZone)),
      locale_(std::move(dependencies.locale)),
      hop_(dependencies.executor),
      formatTime_(dependencies.formatTime ? std::move(dependencies.formatTime)
                                          : std::function<std::string(Timestamp)>([](Timestamp at) {
                                                return text::shortDateTime(at);
                                            })),
      clock_(dependencies.clock),
      members_(store_),
      channels_(store_),
      localCoding_(formatTime_),
      // The page lists no coding tasks yet; their actions have nothing to act on.
      codingTasks_([](const std::string&) {}, [](const std::string&) {}),
      syncHealth_(std::move(dependencies.syncHealth)) {
    if (syncHealth_)
        syncToken_ = syncHealth_->observe([this](SyncLoop) {
            if (presented_ && settings::paneFor(section_) == settings::Pane::advanced)
                refreshSyncRows();
        });
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), [this] { followPresentation(); });
    bridge_.on(WorkspaceStoreAspect::of(K::settings), [this] {
        refreshSwatches();
        refreshEasings();
        emit settingsChanged();
        emit accountChanged();
    });
    bridge_.on(WorkspaceStoreAspect::of(K::identity), this, &SettingsViewModel::accountChanged);
    bridge_.on(WorkspaceStoreAspect::of(K::members), this, &SettingsViewModel::accountChanged);
    bridge_.on(WorkspaceStoreAspect::of(K::capabilities), [this] {
        emit capabilitiesChanged();
        emit driveChanged();
    });
    bridge_.on(WorkspaceStoreAspect::of(K::files), this, &SettingsViewModel::driveChanged);
    bridge_.on(WorkspaceStoreAspect::of(K::indicators), [this] {
        if (presented_ && settings::paneFor(section_) == settings::Pane::advanced)
            refreshSyncRows();
    });
    for (const auto kind : {K::channels, K::members, K::attachments, K::usage})
        bridge_.on(WorkspaceStoreAspect::of(kind), [this] { usageMayHaveChanged(); });
    // A message added or removed anywhere; a streamed answer's text changes no count.
    bridge_.onEach(
        [](const WorkspaceStoreAspect& aspect) {
            return aspect.kind == K::messages && !aspect.messageID;
        },
        [this](const WorkspaceStoreAspect&) { usageMayHaveChanged(); });
    bridge_.attach(*store_);
    refreshNavigation();
    refreshSwatches();
    refreshEasings();
    if (store_->isOverlayPresented(WorkspaceOverlay::settings))
        followPresentation();
}

// A late outbox read or keychain answer finds the hop closed and `alive_` gone; no worker is
// waited for.
SettingsViewModel::~SettingsViewModel() = default;

// ---- opening and closing -------------------------------------------------------------------

void SettingsViewModel::followPresentation() {
    const bool shown = store_->isOverlayPresented(WorkspaceOverlay::settings);
    if (shown != presented_) {
        if (shown)
            open();
        else
            close();
        return;
    }
    if (!shown)
        return;
    // A request made while the page shows is applied now, not at the next opening.
    if (const auto& requested = store_->secondaryPresentation().settingsRequestedSection) {
        auto key = *requested;
        store_->setSettingsRequestedSection(std::nullopt);
        applySection(std::move(key));
    }
    // The Connectors pane acts on the navigation state it was last built on.
    if (section_ == "Connectors") {
        const auto& presentation = store_->tenantPresentation();
        connectorsFence_ =
            presentation ? std::optional(presentation->navigation().currentFence()) : std::nullopt;
    }
}

void SettingsViewModel::open() {
    presented_ = true;
    std::string key = settings::startSection(launchArguments_);
    if (const auto& requested = store_->secondaryPresentation().settingsRequestedSection) {
        key = *requested;
        store_->setSettingsRequestedSection(std::nullopt);
    }
    username_ = store_->resolvedAccountUsername();
    displayName_ = account_identity::displayName(store_->people());
    saveError_.reset();
    nickname_ = toQString(store_->state().personalizationNickname);
    customInstructions_ = toQString(store_->state().personalizationInstructions);
    signOutRefusal_.clear();
    section_ = std::move(key);
    // A new broker controller for every opening: nothing of the last one's state survives.
    codingController_ = std::make_unique<LocalBrokerController>(clock_);
    localCoding_.attach(codingController_.get());
    refreshNavigation();
    enteredSection();
    emit sectionChanged();
    emit accountFormChanged();
    emit personalizationFormChanged();
    emit signOutChanged();
    emit presentedChanged();
}

void SettingsViewModel::close() {
    presented_ = false;
    // Every opening starts afresh: what was typed and not saved is dropped with the page.
    username_.clear();
    displayName_.clear();
    saveError_.reset();
    nickname_.clear();
    customInstructions_.clear();
    connectorsFence_.reset();
    ++outboxGeneration_;
    addresses_.apply({});
    activatePanes();
    localCoding_.attach(nullptr);
    codingController_.reset();
    emit accountFormChanged();
    emit personalizationFormChanged();
    emit outboxChanged();
    emit presentedChanged();
}

void SettingsViewModel::applySection(std::string key) {
    if (key == section_)
        return;
    section_ = std::move(key);
    refreshNavigation();
    enteredSection();
    emit sectionChanged();
}

void SettingsViewModel::activatePanes() {
    const auto pane = presented_ ? std::optional(settings::paneFor(section_)) : std::nullopt;
    members_.setActive(pane == settings::Pane::members);
    channels_.setActive(pane == settings::Pane::channels ||
                        pane == settings::Pane::archivedChannels);
}

void SettingsViewModel::refreshSyncRows() {
    std::vector<SettingsSyncRow> rows;
    SyncReport userState = syncHealth_ ? syncHealth_->report(SyncLoop::userState) : SyncReport{};
    // The store knows better why its user-state sync fails (a conflict, a failed save).
    if (const auto failure = store_->state().userStateSyncFailure)
        userState.failure = std::string(settings::userStateFailureText(*failure));
    const SyncReport channels =
        syncHealth_ ? syncHealth_->report(SyncLoop::channels) : SyncReport{};
    for (auto& row : settings::syncRows(userState, channels, formatTime_))
        rows.push_back(
            {toQString(row.id), toQString(row.title), toQString(row.value), row.failing});
    const bool had = hasSyncRows();
    syncRows_.apply(std::move(rows));
    if (had != hasSyncRows())
        emit syncChanged();
}

void SettingsViewModel::enteredSection() {
    activatePanes();
    switch (settings::paneFor(section_)) {
        case settings::Pane::members:
            if (section_ == settings::kMembersSection) {
                if (const auto& people = store_->peopleAccess()) {
                    ++rosterRefreshes_;
                    people->refresh();
                }
            }
            break;
        case settings::Pane::invites:
            readOutbox();
            break;
        case settings::Pane::security:
            readSessionStorage();
            break;
        case settings::Pane::advanced:
            refreshSyncRows();
            break;
        case settings::Pane::connectors: {
            const auto& presentation = store_->tenantPresentation();
            connectorsFence_ = presentation
                                   ? std::optional(presentation->navigation().currentFence())
                                   : std::nullopt;
            break;
        }
        default:
            break;
    }
}

void SettingsViewModel::readOutbox() {
    // Read once per visit, on a worker: the UI thread never waits on the disk.
    const auto generation = ++outboxGeneration_;
    Task<void>([hop = hop_.get(), alive = std::weak_ptr<int>(alive_), file = outboxFile_,
                generation, this](std::stop_token) {
        auto addresses = InviteService::legacyOutboxAddresses(file);
        hop->post([alive, generation, addresses = std::move(addresses), this]() mutable {
            if (!alive.lock() || generation != outboxGeneration_)
                return;
            std::vector<SettingsAddressRow> rows;
            rows.reserve(addresses.size());
            for (std::size_t i = 0; i < addresses.size(); ++i)
                rows.push_back({QString::number(i), toQString(addresses[i])});
            addresses_.apply(std::move(rows));
            emit outboxChanged();
        });
    });
}

void SettingsViewModel::readSessionStorage() {
    if (!probeSessionStorage_)
        return;
    const auto generation = ++securityGeneration_;
    Task<void>([hop = hop_.get(), alive = std::weak_ptr<int>(alive_), probe = probeSessionStorage_,
                generation, this](std::stop_token stop) {
        auto answer = probe(stop);
        hop->post([alive, generation, answer = std::move(answer), this]() mutable {
            if (!alive.lock() || generation != securityGeneration_)
                return;
            sessionStorage_ = std::move(answer);
            emit securityChanged();
        });
    });
}

// ---- the page ------------------------------------------------------------------------------

void SettingsViewModel::refreshNavigation() {
    std::vector<SettingsNavigationRow> rows;
    bool firstGroup = true;
    for (const auto& group : settings::navigationGroups()) {
        bool first = true;
        for (const auto& row : group.rows) {
            rows.push_back({toQString(row.title), toQString(row.symbol), toQString(group.header),
                            first, firstGroup, row.title == section_});
            first = false;
        }
        firstGroup = false;
    }
    navigation_.apply(std::move(rows));
}

int SettingsViewModel::themeIndex() const {
    return static_cast<int>(store_->state().backgroundSwatchIndex);
}

QString SettingsViewModel::selectedSection() const {
    return toQString(section_);
}

QString SettingsViewModel::paneTitle() const {
    return toQString(settings::paneHeader(section_).title);
}

QString SettingsViewModel::paneSubtitle() const {
    return toQString(settings::paneHeader(section_).subtitle);
}

SettingsViewModel::Pane SettingsViewModel::pane() const {
    return toPane(settings::paneFor(section_));
}

QString SettingsViewModel::accountName() const {
    return toQString(account_identity::displayName(store_->people()));
}

QString SettingsViewModel::avatarName() const {
    return toQString(account_identity::avatar(store_->people()).member.name);
}

QString SettingsViewModel::avatarStyle() const {
    return toQString(enumName(account_identity::avatar(store_->people()).member.avatarStyle));
}

QString SettingsViewModel::avatarURL() const {
    return toQString(account_identity::avatar(store_->people()).member.avatarURL.value_or(""));
}

void SettingsViewModel::selectSection(const QString& key) {
    if (presented_)
        applySection(key.toStdString());
}

void SettingsViewModel::back() {
    store_->setOverlayPresented(WorkspaceOverlay::settings, false);
}

void SettingsViewModel::goHome() {
    // Every page and overlay closes, the searches and the sidebar filter are cleared, and the
    // active space's home channel opens (the delivery pod when the space has none).
    for (auto overlay : {WorkspaceOverlay::settings, WorkspaceOverlay::people,
                         WorkspaceOverlay::invite, WorkspaceOverlay::marketplace,
                         WorkspaceOverlay::agentDirectory, WorkspaceOverlay::avatarGallery})
        store_->setOverlayPresented(overlay, false);
    store_->setOnboardingPresented(false);
    store_->setPresentedAgentProfile(std::nullopt);
    store_->setSearchPresented(false);
    store_->setSearchText({});
    store_->setGlobalSearchText({});
    store_->setSidebarFilter(SidebarFilter::all);
    store_->openChannel(store_->homeChannelID(store_->state().activeSpaceID)
                            .value_or(WorkspaceChannel::productDeliveryPodID()));
}

// ---- account pane --------------------------------------------------------------------------

settings::AccountProfileForm SettingsViewModel::form() const {
    return {username_, displayName_, saveError_, store_->resolvedAccountUsername(),
            account_identity::displayName(store_->people())};
}

QString SettingsViewModel::accountUsername() const {
    return toQString(username_);
}

QString SettingsViewModel::accountDisplayName() const {
    return toQString(displayName_);
}

void SettingsViewModel::setAccountUsername(const QString& value) {
    auto next = value.toStdString();
    if (next == username_ && !saveError_)
        return;
    username_ = std::move(next);
    saveError_.reset();
    emit accountFormChanged();
}

void SettingsViewModel::setAccountDisplayName(const QString& value) {
    auto next = value.toStdString();
    if (next == displayName_ && !saveError_)
        return;
    displayName_ = std::move(next);
    saveError_.reset();
    emit accountFormChanged();
}

QString SettingsViewModel::usernameCaption() const {
    return toQString(form().usernameCaption());
}

bool SettingsViewModel::usernameIsError() const {
    return form().usernameIsError();
}

QString SettingsViewModel::displayNameCaption() const {
    return toQString(form().displayNameCaption());
}

bool SettingsViewModel::displayNameIsError() const {
    return form().displayNameIsError();
}

bool SettingsViewModel::accountCanSave() const {
    return form().canSave();
}

void SettingsViewModel::saveAccount() {
    if (const auto error = store_->saveAccountProfile(username_, displayName_)) {
        saveError_ = std::string(AccountProfileRules::message(*error));
    } else {
        username_ = store_->resolvedAccountUsername();
        displayName_ = account_identity::displayName(store_->people());
        saveError_.reset();
    }
    emit accountFormChanged();
}

// ---- personalization and memory ------------------------------------------------------------

void SettingsViewModel::refreshSwatches() {
    std::vector<SettingsSwatchRow> rows;
    const auto chosen = store_->state().backgroundSwatchIndex;
    for (const int index : WorkspaceBackgroundTheme::selectableIndices()) {
        const auto& theme = WorkspaceBackgroundTheme::theme(index);
        rows.push_back({QString::number(index), index, toQColor(theme.previewTop),
                        toQColor(theme.previewBottom), chosen == index});
    }
    swatches_.apply(std::move(rows));
}

void SettingsViewModel::refreshEasings() {
    std::vector<SettingsChoiceRow> rows;
    for (const auto& [easing, title] : kEasings)
        rows.push_back({toQString(enumName(easing)), QString::fromUtf8(title),
                        store_->state().motionEasing == easing});
    easings_.apply(std::move(rows));
}

bool SettingsViewModel::motionEffectsEnabled() const {
    return store_->state().motionEffectsEnabled;
}

bool SettingsViewModel::memoryEnabled() const {
    return store_->state().memoryEnabled;
}

void SettingsViewModel::setNickname(const QString& value) {
    if (value == nickname_)
        return;
    nickname_ = value;
    emit personalizationFormChanged();
}

void SettingsViewModel::setCustomInstructions(const QString& value) {
    if (value == customInstructions_)
        return;
    customInstructions_ = value;
    emit personalizationFormChanged();
}

QVariantMap SettingsViewModel::memoryGate() const {
    return capabilityGateMap("Memory", store_->availability(FeatureKey::memory));
}

void SettingsViewModel::chooseSwatch(int themeIndex) {
    store_->setBackgroundSwatch(themeIndex);
}

void SettingsViewModel::setMotionEffects(bool enabled) {
    store_->setMotionEffectsEnabled(enabled);
}

void SettingsViewModel::chooseEasing(const QString& id) {
    // The chips do nothing while motion effects are off.
    if (!store_->state().motionEffectsEnabled)
        return;
    for (const auto& [easing, title] : kEasings)
        if (id == toQString(enumName(easing)))
            store_->setMotionEasing(easing);
}

void SettingsViewModel::savePersonalization() {
    store_->savePersonalization(nickname_.toStdString(), customInstructions_.toStdString());
}

void SettingsViewModel::setMemory(bool enabled) {
    store_->setMemoryEnabled(enabled);
    emit settingsChanged();  // a refused request leaves the switch showing what is stored
}

// ---- notices -------------------------------------------------------------------------------

QVariantMap SettingsViewModel::closedNotice(FeatureKey key, std::string_view label) const {
    if (const auto reason = store_->closedReason(key))
        return truthStateNoticeMap(settings::closedNotice(label, *reason));
    return {};
}

QVariantMap SettingsViewModel::memoryNotice() const {
    return closedNotice(FeatureKey::memory, "Memory");
}

QVariantMap SettingsViewModel::devicesNotice() const {
    return closedNotice(FeatureKey::deviceSessions, "Device list");
}

QVariantMap SettingsViewModel::tokensNotice() const {
    if (const auto reason = store_->closedReason(FeatureKey::apiTokens))
        return truthStateNoticeMap(settings::closedNotice("Workspace tokens", *reason));
    return truthStateNoticeMap(
        settings::emptyNotice("No tokens", "Tokens you create for the workspace API appear here."));
}

QVariantMap SettingsViewModel::vaultNotice() const {
    return closedNotice(FeatureKey::credentialVault, "Credential vault");
}

QVariantMap SettingsViewModel::rememberedNotice() const {
    return truthStateNoticeMap(settings::emptyNotice(
        "Nothing remembered yet", "Memories appear here once Velnor records one."));
}

QVariantMap SettingsViewModel::clearMemoryNotice() const {
    return truthStateNoticeMap(settings::emptyNotice(
        "Nothing to clear",
        "Clearing memory becomes available once Velnor has recorded something."));
}

QVariantMap SettingsViewModel::planNotice() const {
    return closedNotice(FeatureKey::billingPlan, "Plan");
}

QVariantMap SettingsViewModel::syncNotice() const {
    return closedNotice(FeatureKey::syncHealth, "Sync status");
}

// ---- security, devices, general ------------------------------------------------------------

QString SettingsViewModel::sessionStorage() const {
    return toQString(sessionStorage_);
}

QString SettingsViewModel::deviceName() const {
    return toQString(settings::copy::thisDevice);
}

QString SettingsViewModel::deviceDetail() const {
    return toQString(settings::copy::thisSession);
}

QString SettingsViewModel::signOutTitle() const {
    return tr("Sign out of this computer");
}

QString SettingsViewModel::signOutCaption() const {
    return tr("Ends this session immediately. Your channels and messages stay saved on this "
              "computer.");
}

QString SettingsViewModel::timeZone() const {
    return timeZone_ ? toQString(timeZone_()) : QString();
}

void SettingsViewModel::signOut() {
    const auto refusal = requestSignOut_
                             ? requestSignOut_()
                             : std::optional<std::string>("Signing out isn't available.");
    signOutRefusal_ = refusal ? toQString(*refusal) : QString();
    emit signOutChanged();
    // The page closes only once the application really signs out; a refused request stays here
    // and says why.
    if (!refusal)
        store_->setOverlayPresented(WorkspaceOverlay::settings, false);
}

// ---- invites -------------------------------------------------------------------------------

QString SettingsViewModel::noLeftoverText() const {
    return tr("No leftover local drafts on this computer.");
}

void SettingsViewModel::invitePeople() {
    store_->setOverlayPresented(WorkspaceOverlay::settings, false);
    store_->setOverlayPresented(WorkspaceOverlay::people, true);
    store_->setOverlayPresented(WorkspaceOverlay::invite, true);
}

// ---- usage -------------------------------------------------------------------------------

void SettingsViewModel::usageMayHaveChanged() {
    figures_.reset();
    credits_.reset();
    emit usageChanged();
}

const SettingsViewModel::UsageFigures& SettingsViewModel::figures() const {
    if (!figures_) {
        ++usageCountings_;
        UsageFigures f;
        f.channels = store_->channels().size();
        f.members = store_->members().size();
        for (const auto& channel : store_->channels())
            f.messages += store_->messages(channel.id).size();
        f.files = store_->workspaceAttachments().size();
        figures_ = f;
    }
    return *figures_;
}

const settings::CreditsCard& SettingsViewModel::credits() const {
    if (!credits_) {
        const std::string locale = locale_ ? locale_() : QLocale::system().name().toStdString();
        credits_ = settings::CreditsCard::make(store_->creditAccount(), store_->agentUsageLedger(),
                                               locale);
    }
    return *credits_;
}

QString SettingsViewModel::creditsOfGranted() const {
    //: Beside the large remaining figure; %1 is the granted amount, written as the figure is.
    return tr("of %1 credits left").arg(toQStringOf(credits().granted));
}

QString SettingsViewModel::creditsGrantSentence() const {
    //: %1 is the free grant, %2 the tokens one credit covers, both in plain digits.
    return tr("Every Velnor account includes %1 credits, free. One credit covers %2 tokens of "
              "agent work.")
        .arg(credits().freeGrant)
        .arg(credits().tokensPerCredit);
}

QVariantMap SettingsViewModel::usageNotice() const {
    return closedNotice(FeatureKey::usageMetering, "Usage");
}

// ---- vault, Drive and connectors -----------------------------------------------------------

settings::DriveRow SettingsViewModel::driveRow() const {
    const auto& s = store_->state();
    return settings::driveRow(s.isDriveAuthorized, s.driveDisplayPath,
                              store_->disabledReason(FeatureKey::googleDrive));
}

QString SettingsViewModel::driveDetail() const {
    return toQString(driveRow().detail);
}

QString SettingsViewModel::driveStatus() const {
    return toQString(driveRow().status);
}

bool SettingsViewModel::driveConnected() const {
    return store_->state().isDriveAuthorized;
}

void SettingsViewModel::browseConnectorsSection() {
    selectSection(QStringLiteral("Connectors"));
}

void SettingsViewModel::openConnectorsPage() {
    if (!connectorsFence_)
        return;
    const auto fence = *connectorsFence_;
    const auto& presentation = store_->tenantPresentation();
    if (!store_->isTenantWorkActive() || !presentation || !presentation->isMounted() ||
        !presentation->navigation().isMounted || presentation->navigation().currentFence() != fence)
        return;
    const auto reduction = store_->openConnectorsFromPrimary(
        *SecondaryFocusControlID::parse(kConnectorsOpener), fence);
    if (!reduction)
        return;
    const auto& outcome = reduction->outcome;
    const auto* noChange = outcome.noChange();
    if (outcome.isApplied() ||
        (noChange && *noChange == SecondaryNavigationNoChange::duplicateDestination))
        store_->setOverlayPresented(WorkspaceOverlay::settings, false);
}

}  // namespace velnor
