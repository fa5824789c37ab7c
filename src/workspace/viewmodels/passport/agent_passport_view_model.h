#pragma once

// The agent passport page of the mounted passport agent: who the agent is, whether it works now,
// whether its runtime, connectors, skill tools and direct messages are ready, what it has done,
// which of its skills can run, the user's authorizations and the agent's memory. Every text and
// decision of the page is here; the view lays them out. A figure nothing measured reads as a
// dash, and an answer nothing gives says so.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/services/agents/skill_run_gate.h"
#include "core/services/usage/agent_stats.h"
#include "core/stores/workspace/agent_message_action.h"
#include "core/stores/workspace/agent_statistics.h"
#include "workspace/viewmodels/common/store_bridge.h"
#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_passport_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/passport/passport_list_model.h"

namespace velnor {

struct AgentAuthorizationPresentation;

// The authorizations tab as one keyed list: per section its notice row, its connector rows and,
// when the section was checked, the "Checked" line.
std::vector<PassportListRow> authorizationRows(const AgentAuthorizationPresentation& panel);
// The Skills tab's rows, one per skill row in order, a repeated skill included.
std::vector<PassportListRow> skillListRows(const std::vector<PassportSkillRow>& skills);

class AgentPassportViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the agent passport.")
    Q_PROPERTY(bool presented READ presented NOTIFY agentChanged)
    // How long the page fades in as it opens (0: at once); kept while it stays open.
    Q_PROPERTY(int fadeInMs READ fadeInMs NOTIFY fadeInChanged)
    Q_PROPERTY(QString name READ name NOTIFY agentChanged)
    Q_PROPERTY(QString avatarStyle READ avatarStyle NOTIFY agentChanged)
    Q_PROPERTY(QString avatarURL READ avatarURL NOTIFY agentChanged)
    Q_PROPERTY(QColor tint READ tint NOTIFY agentChanged)
    Q_PROPERTY(QString description READ description NOTIFY statsChanged)
    Q_PROPERTY(QString departmentLine READ departmentLine NOTIFY agentChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(bool showsGlow READ showsGlow NOTIFY runningChanged)
    Q_PROPERTY(QString skillsPillText READ skillsPillText NOTIFY statsChanged)
    Q_PROPERTY(QString effortValue READ effortValue NOTIFY statsChanged)
    Q_PROPERTY(QString tokensValue READ tokensValue NOTIFY statsChanged)
    Q_PROPERTY(QString tokensTitle READ tokensTitle NOTIFY statsChanged)
    Q_PROPERTY(QString sessionsValue READ sessionsValue NOTIFY statsChanged)
    // The heatmap's days, rows of values in [0, 1], oldest first: the agent's grid, or 6 rows of
    // 17 zero days while it has none.
    Q_PROPERTY(QVariantList heatmapGrid READ heatmapGrid NOTIFY statsChanged)
    Q_PROPERTY(QString heatmapLabel READ heatmapLabel NOTIFY statsChanged)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(TabPage tabPage READ tabPage NOTIFY tabChanged)
    Q_PROPERTY(PassportListModel* chips READ chips CONSTANT)
    Q_PROPERTY(PassportListModel* skills READ skills CONSTANT)
    Q_PROPERTY(PassportListModel* activity READ activity CONSTANT)
    Q_PROPERTY(PassportListModel* authorizations READ authorizations CONSTANT)
    Q_PROPERTY(QString activityNoticeTitle READ activityNoticeTitle NOTIFY activityChanged)
    Q_PROPERTY(QString activityNoticeMessage READ activityNoticeMessage NOTIFY activityChanged)
    Q_PROPERTY(bool activityEmpty READ activityEmpty NOTIFY activityChanged)
    // The truth-state notice of a feed that cannot be listed (truthStateNoticeMap); empty
    // otherwise.
    Q_PROPERTY(QVariantMap activityNotice READ activityNotice NOTIFY activityChanged)
    Q_PROPERTY(QString authorizationsHeading READ authorizationsHeading CONSTANT)
    Q_PROPERTY(QString authorizationsExplanation READ authorizationsExplanation CONSTANT)
    Q_PROPERTY(QStringList memoryLines READ memoryLines NOTIFY memoryChanged)
    Q_PROPERTY(QString memoryNoticeTitle READ memoryNoticeTitle NOTIFY memoryChanged)
    Q_PROPERTY(QString memoryNoticeMessage READ memoryNoticeMessage NOTIFY memoryChanged)
    // The truth-state notice of an agent that remembers nothing here; empty otherwise.
    Q_PROPERTY(QVariantMap memoryNotice READ memoryNotice NOTIFY memoryChanged)
    Q_PROPERTY(bool messageEnabled READ messageEnabled NOTIFY messageChanged)
    Q_PROPERTY(bool messageGated READ messageGated NOTIFY messageChanged)
    // The message button's capability gate (CapabilityGated): enabled, opacity, toolTip,
    // accessibleHint, announcedAsButton.
    Q_PROPERTY(QVariantMap messageGate READ messageGate NOTIFY messageChanged)
    Q_PROPERTY(QString messageHelp READ messageHelp NOTIFY messageChanged)
    Q_PROPERTY(QString messageAccessibleName READ messageAccessibleName NOTIFY agentChanged)
    Q_PROPERTY(QString messageAnnouncement READ messageAnnouncement NOTIFY messageChanged)
    // Fixed surfaces (the page, the selected tab, the pills) with their fixed text colours.
    Q_PROPERTY(QColor surfaceFill READ surfaceFill CONSTANT)
    Q_PROPERTY(QColor surfaceText READ surfaceText CONSTANT)
    Q_PROPERTY(QColor surfaceSecondaryText READ surfaceSecondaryText CONSTANT)
    Q_PROPERTY(QColor surfaceTertiaryText READ surfaceTertiaryText CONSTANT)

  public:
    // The tab shown, in the order of the tab bar.
    enum class TabPage { Overview, Skills, Auths, Memory };
    Q_ENUM(TabPage)

    struct Dependencies {
        std::shared_ptr<WorkspacePassportStore> store;
        std::shared_ptr<AgentStatistics> statistics;
        // The tab a passport opens on, as the launch asked ("Overview", "Skills", "Auths" or
        // "Memory"); anything else opens the overview.
        QString initialTab;
        // Whether a connector for agent tool calls is configured for the mounted workspace.
        std::function<bool()> connectorMounted;
        std::function<bool()> reduceMotion;
    };

    explicit AgentPassportViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~AgentPassportViewModel() override;

    static QString initialTabFor(const QString& requested);

    bool presented() const { return agent_.has_value(); }
    int fadeInMs() const { return fadeInMs_; }
    // The next passport to open fades in over `ms` instead of showing at once.
    void fadeInNextOpening(int ms) { nextFadeInMs_ = ms; }
    QString name() const;
    QString avatarStyle() const;
    QString avatarURL() const;
    QColor tint() const;
    QString description() const;
    QString departmentLine() const;
    bool isRunning() const;
    bool showsGlow() const;
    QString skillsPillText() const;
    QString effortValue() const;
    QString tokensValue() const;
    QString tokensTitle() const;
    QString sessionsValue() const;
    QVariantList heatmapGrid() const;
    QString heatmapLabel() const;
    QStringList tabs() const;
    QString tab() const { return tab_; }
    TabPage tabPage() const;
    PassportListModel* chips() const { return chips_; }
    PassportListModel* skills() const { return skills_; }
    PassportListModel* activity() const { return activity_; }
    PassportListModel* authorizations() const { return authorizations_; }
    QString activityNoticeTitle() const;
    QString activityNoticeMessage() const;
    bool activityEmpty() const;
    QVariantMap activityNotice() const;
    QString authorizationsHeading() const;
    QString authorizationsExplanation() const;
    QStringList memoryLines() const;
    // What the Memory tab lists of `lines`: nothing while the workspace closes memory, so the
    // closed notice shows whatever lines exist.
    static QStringList shownMemoryLines(const std::vector<std::string>& lines, bool memoryClosed);
    QString memoryNoticeTitle() const;
    QString memoryNoticeMessage() const;
    QVariantMap memoryNotice() const;
    bool messageEnabled() const;
    bool messageGated() const;
    QVariantMap messageGate() const;
    QString messageHelp() const;
    QString messageAccessibleName() const;
    QString messageAnnouncement() const;
    static QColor surfaceFill();
    static QColor surfaceText();
    static QColor surfaceSecondaryText();
    static QColor surfaceTertiaryText();

    // What the heatmap's day at `index` (row by row) says.
    Q_INVOKABLE QString cellLabel(int index) const;

    // The truth-state notice of an authorization section that is not a list: its kind, its own
    // title, its message and the reference to quote, if any.
    Q_INVOKABLE static QVariantMap sectionNotice(const QString& kind, const QString& title,
                                                 const QString& message, const QString& reference);
    // The loading row of a section still being checked, for its heading.
    Q_INVOKABLE static QVariantMap sectionLoading(const QString& feature);
    Q_INVOKABLE void selectTab(const QString& tab);
    Q_INVOKABLE void close();
    Q_INVOKABLE void activateMessage();
    // A runnable skill goes to the composer and the passport closes; any other does nothing.
    Q_INVOKABLE void attachSkill(const QString& skillID);

    // What the Skills tab and the skill-tools chip read: computed once per change.
    const std::vector<PassportSkillRow>& skillRows() const { return skillRows_; }
    const std::optional<AgentUsageAccessibleSummary::DensitySummary>& densitySummary() const {
        return summary_;
    }

  signals:
    void agentChanged();
    void fadeInChanged();
    void statsChanged();
    void runningChanged();
    void tabChanged();
    void activityChanged();
    void memoryChanged();
    void messageChanged();

  private:
    // Closed while nothing can open the conversation yet.
    FeatureAvailability messageAvailability() const;
    void adoptAgent();
    void refreshStats();
    void refreshSkillsAndChips();
    void refreshActivity();
    const AgentStats& stats() const;

    Dependencies deps_;
    std::optional<WorkspaceMember> agent_;
    int fadeInMs_ = 0;
    int nextFadeInMs_ = 0;
    QString tab_;
    std::shared_ptr<AgentMessageAction> message_;
    std::vector<PassportSkillRow> skillRows_;
    std::optional<AgentUsageAccessibleSummary::DensitySummary> summary_;
    std::vector<std::vector<double>> grid_;
    AgentActivityFeed feed_;
    PassportListModel* chips_;
    PassportListModel* skills_;
    PassportListModel* activity_;
    PassportListModel* authorizations_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
    // Runs are announced per channel; the working indicator follows them in every channel.
    ObservationToken runsToken_;
};

}  // namespace velnor
