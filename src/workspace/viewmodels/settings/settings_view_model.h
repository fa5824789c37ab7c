#pragma once

// The settings page: the navigation column, the header and pane of the selected section, and the
// state the panes share for as long as the page is open (the selected section, the account and
// personalization drafts, the last refused account save). The page opens each time the store
// presents it: on the section the launch asked for, or the one requested with the opening; drafts
// are seeded from the store then and dropped when the page closes. A section requested while the
// page is open is applied at once.

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_settings_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#define VELNOR_CORE_HEADER "core/stores/settings/settings_sections.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/settings/account_profile_form.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/settings/credits_card.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/settings/settings_notices.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/stores/store_support.h"
#include "workspace/viewmodels/common/core_header_access.h"
#define VELNOR_CORE_HEADER "core/platform/concurrency/clock.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workspace/viewmodels/common/keyed_list_model.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/settings/local_coding_view_model.h"
#include "workspace/viewmodels/settings/settings_channels_view_model.h"
#include "workspace/viewmodels/settings/settings_members_view_model.h"

namespace velnor {

struct SettingsNavigationRow {
    QString title;  // also the section key
    QString symbol;
    QString groupHeader;
    bool startsGroup = false;  // the group's header is drawn above this row
    bool firstGroup = false;
    bool selected = false;

    const QString& key() const { return title; }
    bool operator==(const SettingsNavigationRow&) const = default;
};

inline const RoleTable<SettingsNavigationRow> kSettingsNavigationRoles{
    {"title", &SettingsNavigationRow::title},
    {"symbol", &SettingsNavigationRow::symbol},
    {"groupHeader", &SettingsNavigationRow::groupHeader},
    {"startsGroup", &SettingsNavigationRow::startsGroup},
    {"firstGroup", &SettingsNavigationRow::firstGroup},
    {"selected", &SettingsNavigationRow::selected},
};

struct SettingsSwatchRow {
    QString id;  // the theme's index in the list of all themes
    int themeIndex = 0;
    QColor top;
    QColor bottom;
    bool selected = false;

    const QString& key() const { return id; }
    bool operator==(const SettingsSwatchRow&) const = default;
};

inline const RoleTable<SettingsSwatchRow> kSettingsSwatchRoles{
    {"themeIndex", &SettingsSwatchRow::themeIndex},
    {"topColor", &SettingsSwatchRow::top},
    {"bottomColor", &SettingsSwatchRow::bottom},
    {"selected", &SettingsSwatchRow::selected},
};

struct SettingsChoiceRow {
    QString id;
    QString title;
    bool selected = false;

    const QString& key() const { return id; }
    bool operator==(const SettingsChoiceRow&) const = default;
};

inline const RoleTable<SettingsChoiceRow> kSettingsChoiceRoles{
    {"choiceID", &SettingsChoiceRow::id},
    {"title", &SettingsChoiceRow::title},
    {"selected", &SettingsChoiceRow::selected},
};

// One line of the leftover outbox; the same address may stand twice, so the key is its place.
struct SettingsAddressRow {
    QString id;
    QString address;

    const QString& key() const { return id; }
    bool operator==(const SettingsAddressRow&) const = default;
};

inline const RoleTable<SettingsAddressRow> kSettingsAddressRoles{
    {"address", &SettingsAddressRow::address},
};

// One sync loop's last report on the Advanced pane.
struct SettingsSyncRow {
    QString id;
    QString title;
    QString value;
    bool failing = false;

    const QString& key() const { return id; }
    bool operator==(const SettingsSyncRow&) const = default;
};

inline const RoleTable<SettingsSyncRow> kSettingsSyncRoles{
    {"title", &SettingsSyncRow::title},
    {"value", &SettingsSyncRow::value},
    {"failing", &SettingsSyncRow::failing},
};

class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the settings page.")

    // ---- the page
    Q_PROPERTY(bool presented READ presented NOTIFY presentedChanged)
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY settingsChanged)
    // How long a swatch choice takes to reach the ring and the backdrop, eased in and out.
    Q_PROPERTY(int swatchChangeMs READ swatchChangeMs CONSTANT)
    Q_PROPERTY(QAbstractItemModel* navigation READ navigation CONSTANT)
    Q_PROPERTY(QString selectedSection READ selectedSection NOTIFY sectionChanged)
    Q_PROPERTY(QString paneTitle READ paneTitle NOTIFY sectionChanged)
    Q_PROPERTY(QString paneSubtitle READ paneSubtitle NOTIFY sectionChanged)
    Q_PROPERTY(Pane pane READ pane NOTIFY sectionChanged)
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountChanged)
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY accountChanged)
    Q_PROPERTY(QString avatarStyle READ avatarStyle NOTIFY accountChanged)
    Q_PROPERTY(QString avatarURL READ avatarURL NOTIFY accountChanged)

    // ---- account pane
    Q_PROPERTY(QString accountUsername READ accountUsername WRITE setAccountUsername NOTIFY
                   accountFormChanged)
    Q_PROPERTY(QString accountDisplayName READ accountDisplayName WRITE setAccountDisplayName NOTIFY
                   accountFormChanged)
    Q_PROPERTY(QString usernameCaption READ usernameCaption NOTIFY accountFormChanged)
    Q_PROPERTY(bool usernameIsError READ usernameIsError NOTIFY accountFormChanged)
    Q_PROPERTY(QString displayNameCaption READ displayNameCaption NOTIFY accountFormChanged)
    Q_PROPERTY(bool displayNameIsError READ displayNameIsError NOTIFY accountFormChanged)
    Q_PROPERTY(bool accountCanSave READ accountCanSave NOTIFY accountFormChanged)

    // ---- personalization and memory panes
    Q_PROPERTY(QAbstractItemModel* swatches READ swatches CONSTANT)
    Q_PROPERTY(QAbstractItemModel* easings READ easings CONSTANT)
    Q_PROPERTY(bool motionEffectsEnabled READ motionEffectsEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool memoryEnabled READ memoryEnabled NOTIFY settingsChanged)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY personalizationFormChanged)
    Q_PROPERTY(QString customInstructions READ customInstructions WRITE setCustomInstructions NOTIFY
                   personalizationFormChanged)
    // enabled, opacity, toolTip, accessibleHint, announcedAsButton
    Q_PROPERTY(QVariantMap memoryGate READ memoryGate NOTIFY capabilitiesChanged)

    // ---- notices of closed features (truthStateNoticeMap; empty while the feature is open)
    Q_PROPERTY(QVariantMap memoryNotice READ memoryNotice NOTIFY capabilitiesChanged)
    Q_PROPERTY(QVariantMap devicesNotice READ devicesNotice NOTIFY capabilitiesChanged)
    Q_PROPERTY(QVariantMap tokensNotice READ tokensNotice NOTIFY capabilitiesChanged)
    Q_PROPERTY(QVariantMap vaultNotice READ vaultNotice NOTIFY capabilitiesChanged)
    Q_PROPERTY(QVariantMap rememberedNotice READ rememberedNotice CONSTANT)
    Q_PROPERTY(QVariantMap clearMemoryNotice READ clearMemoryNotice CONSTANT)
    Q_PROPERTY(QVariantMap planNotice READ planNotice NOTIFY capabilitiesChanged)
    Q_PROPERTY(QVariantMap syncNotice READ syncNotice NOTIFY capabilitiesChanged)

    // ---- security, devices, general
    // Where the session is kept, as the keychain answers; empty until it has.
    Q_PROPERTY(QString sessionStorage READ sessionStorage NOTIFY securityChanged)
    Q_PROPERTY(QString deviceName READ deviceName CONSTANT)
    Q_PROPERTY(QString deviceDetail READ deviceDetail CONSTANT)
    Q_PROPERTY(QString signOutTitle READ signOutTitle CONSTANT)
    Q_PROPERTY(QString signOutCaption READ signOutCaption CONSTANT)
    // Why the last sign-out was refused; empty when none was.
    Q_PROPERTY(QString signOutRefusal READ signOutRefusal NOTIFY signOutChanged)
    Q_PROPERTY(QString timeZone READ timeZone NOTIFY sectionChanged)

    // ---- invites
    Q_PROPERTY(QAbstractItemModel* leftoverAddresses READ leftoverAddresses CONSTANT)
    Q_PROPERTY(bool hasLeftoverAddresses READ hasLeftoverAddresses NOTIFY outboxChanged)
    Q_PROPERTY(QString noLeftoverText READ noLeftoverText CONSTANT)

    // ---- usage pane: the credits card and the activity figures (plain digits)
    Q_PROPERTY(QString creditsRemaining READ creditsRemaining NOTIFY usageChanged)
    Q_PROPERTY(QString creditsOfGranted READ creditsOfGranted NOTIFY usageChanged)
    Q_PROPERTY(double creditsFractionUsed READ creditsFractionUsed NOTIFY usageChanged)
    Q_PROPERTY(bool creditsExhausted READ creditsExhausted NOTIFY usageChanged)
    Q_PROPERTY(QString creditsGrantSentence READ creditsGrantSentence NOTIFY usageChanged)
    Q_PROPERTY(bool ledgerEmpty READ ledgerEmpty NOTIFY usageChanged)
    Q_PROPERTY(QString creditsUsed READ creditsUsed NOTIFY usageChanged)
    Q_PROPERTY(QString agentRuns READ agentRuns NOTIFY usageChanged)
    Q_PROPERTY(QString tokensMeasured READ tokensMeasured NOTIFY usageChanged)
    Q_PROPERTY(QVariantMap usageNotice READ usageNotice NOTIFY capabilitiesChanged)
    Q_PROPERTY(QString channelCount READ channelCount NOTIFY usageChanged)
    Q_PROPERTY(QString memberCount READ memberCount NOTIFY usageChanged)
    Q_PROPERTY(QString messageCount READ messageCount NOTIFY usageChanged)
    Q_PROPERTY(QString fileCount READ fileCount NOTIFY usageChanged)

    // ---- advanced pane: one row per sync loop that has reported
    Q_PROPERTY(QAbstractItemModel* syncRows READ syncRows CONSTANT)
    Q_PROPERTY(bool hasSyncRows READ hasSyncRows NOTIFY syncChanged)

    // ---- the panes with view models of their own
    Q_PROPERTY(SettingsMembersViewModel* membersPane READ membersPane CONSTANT)
    Q_PROPERTY(SettingsChannelsViewModel* channelsPane READ channelsPane CONSTANT)
    Q_PROPERTY(LocalCodingViewModel* localCoding READ localCoding CONSTANT)
    Q_PROPERTY(LocalCodingActivityViewModel* codingTasks READ codingTasks CONSTANT)

    // ---- Google Drive row
    Q_PROPERTY(QString driveDetail READ driveDetail NOTIFY driveChanged)
    Q_PROPERTY(QString driveStatus READ driveStatus NOTIFY driveChanged)
    Q_PROPERTY(bool driveConnected READ driveConnected NOTIFY driveChanged)

  public:
    enum class Pane {
        Account,
        Language,
        Personalization,
        Security,
        Devices,
        Invites,
        Tokens,
        Vault,
        Connectors,
        General,
        Memory,
        Usage,
        Subscriptions,
        Members,
        Channels,
        ArchivedChannels,
        Advanced,
        LocalCoding,
        CodingTasks,
    };
    Q_ENUM(Pane)

    // What the application answered a sign-out request: none when it signs out, else why not.
    using SignOutRequest = std::function<std::optional<std::string>()>;

    struct Dependencies {
        std::shared_ptr<WorkspaceSettingsStore> store;
        MainExecutor& executor;
        // The launch's arguments, for "--settings-section".
        std::vector<std::string> launchArguments;
        SignOutRequest requestSignOut;
        // Where the session is kept, as the keychain answers (it may wait on the desktop's
        // keyring: called on a worker each time the Security pane is shown).
        std::function<std::string(std::stop_token)> sessionStorage;
        // The invite outbox of earlier versions; read only.
        std::filesystem::path outboxFile;
        // The host's time zone identifier, read each time the General pane is shown.
        std::function<std::string()> timeZone;
        // The ICU name of the locale credit amounts are written in; the system's when none.
        std::function<std::string()> locale;
        // Times of the Advanced and Local coding panes (the heartbeat, the last sync), in the
        // locale's numeric date and short time; ICU's default locale and zone when none.
        std::function<std::string(Timestamp)> formatTime;
        // The clock of the page's local coding controller.
        const Clock& clock = SystemClock::shared();
        // What the sync loops last reported; none where nothing syncs.
        std::shared_ptr<SyncHealth> syncHealth;
    };

    explicit SettingsViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~SettingsViewModel() override;

    bool presented() const { return presented_; }
    int themeIndex() const;
    static int swatchChangeMs() { return 450; }
    QAbstractItemModel* navigation() { return &navigation_; }
    const std::vector<SettingsNavigationRow>& navigationRows() const { return navigation_.rows(); }
    QString selectedSection() const;
    QString paneTitle() const;
    QString paneSubtitle() const;
    Pane pane() const;
    QString accountName() const;
    QString avatarName() const;
    QString avatarStyle() const;
    QString avatarURL() const;

    QString accountUsername() const;
    QString accountDisplayName() const;
    // Editing either draft clears the last save's error.
    void setAccountUsername(const QString& value);
    void setAccountDisplayName(const QString& value);
    QString usernameCaption() const;
    bool usernameIsError() const;
    QString displayNameCaption() const;
    bool displayNameIsError() const;
    bool accountCanSave() const;

    QAbstractItemModel* swatches() { return &swatches_; }
    const std::vector<SettingsSwatchRow>& swatchRows() const { return swatches_.rows(); }
    QAbstractItemModel* easings() { return &easings_; }
    const std::vector<SettingsChoiceRow>& easingRows() const { return easings_.rows(); }
    bool motionEffectsEnabled() const;
    bool memoryEnabled() const;
    QString nickname() const { return nickname_; }
    QString customInstructions() const { return customInstructions_; }
    void setNickname(const QString& value);
    void setCustomInstructions(const QString& value);
    QVariantMap memoryGate() const;

    QVariantMap memoryNotice() const;
    QVariantMap devicesNotice() const;
    QVariantMap tokensNotice() const;
    QVariantMap vaultNotice() const;
    QVariantMap rememberedNotice() const;
    QVariantMap clearMemoryNotice() const;
    QVariantMap planNotice() const;
    QVariantMap syncNotice() const;

    QString sessionStorage() const;
    QString deviceName() const;
    QString deviceDetail() const;
    QString signOutTitle() const;
    QString signOutCaption() const;
    QString signOutRefusal() const { return signOutRefusal_; }
    QString timeZone() const;

    QAbstractItemModel* leftoverAddresses() { return &addresses_; }
    const std::vector<SettingsAddressRow>& addressRows() const { return addresses_.rows(); }
    bool hasLeftoverAddresses() const { return !addresses_.rows().empty(); }
    QString noLeftoverText() const;

    QString creditsRemaining() const { return toQStringOf(credits().remaining); }
    QString creditsOfGranted() const;
    double creditsFractionUsed() const { return credits().fractionUsed; }
    bool creditsExhausted() const { return credits().exhausted; }
    QString creditsGrantSentence() const;
    bool ledgerEmpty() const { return credits().ledgerEmpty; }
    QString creditsUsed() const { return toQStringOf(credits().used); }
    QString agentRuns() const { return toQStringOf(credits().runs); }
    QString tokensMeasured() const { return toQStringOf(credits().tokens); }
    QVariantMap usageNotice() const;
    QString channelCount() const { return QString::number(figures().channels); }
    QString memberCount() const { return QString::number(figures().members); }
    QString messageCount() const { return QString::number(figures().messages); }
    QString fileCount() const { return QString::number(figures().files); }
    // How many times the figures were counted: once per change of what they count.
    int usageCountings() const { return usageCountings_; }

    QAbstractItemModel* syncRows() { return &syncRows_; }
    const std::vector<SettingsSyncRow>& syncRowList() const { return syncRows_.rows(); }
    bool hasSyncRows() const { return !syncRows_.rows().empty(); }

    SettingsMembersViewModel* membersPane() { return &members_; }
    SettingsChannelsViewModel* channelsPane() { return &channels_; }
    LocalCodingViewModel* localCoding() { return &localCoding_; }
    LocalCodingActivityViewModel* codingTasks() { return &codingTasks_; }
    // The page's one broker controller while it is open; none while it is closed.
    LocalBrokerController* codingController() { return codingController_.get(); }

    QString driveDetail() const;
    QString driveStatus() const;
    bool driveConnected() const;

    // ---- commands
    Q_INVOKABLE void selectSection(const QString& key);
    // "Back to app": the page closes and the workspace is as it was.
    Q_INVOKABLE void back();
    // The product mark: home.
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void saveAccount();
    Q_INVOKABLE void chooseSwatch(int themeIndex);
    Q_INVOKABLE void setMotionEffects(bool enabled);
    Q_INVOKABLE void chooseEasing(const QString& id);
    Q_INVOKABLE void savePersonalization();
    Q_INVOKABLE void setMemory(bool enabled);
    // Closes the page only when the application accepted to sign out.
    Q_INVOKABLE void signOut();
    // "Invite people": the people page with its invite window, in place of settings.
    Q_INVOKABLE void invitePeople();
    // The vault's "Browse": the Connectors section of this page.
    Q_INVOKABLE void browseConnectorsSection();
    // "Browse Connectors": the Connectors page of the main window, when the navigation state the
    // pane was built on is still the current one; settings closes only when it opened.
    Q_INVOKABLE void openConnectorsPage();

    // The roster refreshes this page asked for (one each time "Members" is entered).
    int rosterRefreshCount() const { return rosterRefreshes_; }

  signals:
    void presentedChanged();
    void settingsChanged();
    void sectionChanged();
    void accountChanged();
    void accountFormChanged();
    void personalizationFormChanged();
    void capabilitiesChanged();
    void signOutChanged();
    void outboxChanged();
    void securityChanged();
    void usageChanged();
    void syncChanged();
    void driveChanged();

  private:
    void followPresentation();
    void open();
    void close();
    void applySection(std::string key);
    void enteredSection();
    // Only the pane that shows follows its store.
    void activatePanes();
    void refreshSyncRows();
    void readOutbox();
    void readSessionStorage();
    void refreshNavigation();
    void refreshSwatches();
    void refreshEasings();
    settings::AccountProfileForm form() const;
    QVariantMap closedNotice(FeatureKey key, std::string_view label) const;
    settings::DriveRow driveRow() const;
    struct UsageFigures {
        std::size_t channels = 0;
        std::size_t members = 0;
        std::size_t messages = 0;
        std::size_t files = 0;
    };
    // Counted again only after a change of what they count, never per read.
    const UsageFigures& figures() const;
    const settings::CreditsCard& credits() const;
    void usageMayHaveChanged();
    static QString toQStringOf(const std::string& text) { return QString::fromStdString(text); }

    std::shared_ptr<WorkspaceSettingsStore> store_;
    std::vector<std::string> launchArguments_;
    SignOutRequest requestSignOut_;
    std::function<std::string(std::stop_token)> probeSessionStorage_;
    std::string sessionStorage_;
    std::uint64_t securityGeneration_ = 0;
    std::filesystem::path outboxFile_;
    std::function<std::string()> timeZone_;
    std::function<std::string()> locale_;
    mutable std::optional<UsageFigures> figures_;
    mutable std::optional<settings::CreditsCard> credits_;
    mutable int usageCountings_ = 0;
    StoreMainHopHandle hop_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    bool presented_ = false;
    std::string section_ = std::string(settings::kDefaultSection);
    std::string username_;
    std::string displayName_;
    std::optional<std::string> saveError_;
    QString nickname_;
    QString customInstructions_;
    QString signOutRefusal_;
    std::uint64_t outboxGeneration_ = 0;
    int rosterRefreshes_ = 0;
    // The navigation state the Connectors pane was built on; none without a presentation.
    std::optional<SecondaryNavigationFence> connectorsFence_;

    KeyedRowsModel<SettingsNavigationRow> navigation_{kSettingsNavigationRoles};
    KeyedRowsModel<SettingsSwatchRow> swatches_{kSettingsSwatchRoles};
    KeyedRowsModel<SettingsChoiceRow> easings_{kSettingsChoiceRoles};
    KeyedRowsModel<SettingsAddressRow> addresses_{kSettingsAddressRoles};
    KeyedRowsModel<SettingsSyncRow> syncRows_{kSettingsSyncRoles};
    std::function<std::string(Timestamp)> formatTime_;
    const Clock& clock_;
    SettingsMembersViewModel members_;
    SettingsChannelsViewModel channels_;
    std::unique_ptr<LocalBrokerController> codingController_;
    LocalCodingViewModel localCoding_;
    LocalCodingActivityViewModel codingTasks_;
    std::shared_ptr<SyncHealth> syncHealth_;
    ObservationToken syncToken_;
    StoreBridge<WorkspaceStoreAspect> bridge_;  // last: released first
};

}  // namespace velnor
