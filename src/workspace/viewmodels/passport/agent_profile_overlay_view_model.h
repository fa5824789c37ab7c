#pragma once

// The full-window layer that shows one agent's profile card above a dimming, while the store
// presents an agent profile. A click on the dimming closes it; clicks on the card are
// the card's own. The card introduces the agent (avatar, name, caption, skills, two work figures
// with where each comes from), opens its passport and opens a direct conversation with it.
//
// Colours on the card's fixed fills (the "Agent" badge, the passport button) are fixed too, so
// their text stays readable in either appearance.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "core/stores/workspace/agent_message_action.h"
#include "core/stores/workspace/agent_statistics.h"
#include "workspace/viewmodels/common/store_bridge.h"
#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_passport_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/capability_gate_presentation.h"
#include "workspace/viewmodels/entry/entry_appearance.h"

namespace velnor {

class AgentProfileOverlayViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the agent profile overlay.")
    Q_PROPERTY(bool presented READ presented NOTIFY profileChanged)
    Q_PROPERTY(QString name READ name NOTIFY profileChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY profileChanged)
    Q_PROPERTY(bool isAgent READ isAgent NOTIFY profileChanged)
    Q_PROPERTY(QString avatarStyle READ avatarStyle NOTIFY profileChanged)
    Q_PROPERTY(QString avatarURL READ avatarURL NOTIFY profileChanged)
    Q_PROPERTY(bool showsSkillsPill READ showsSkillsPill NOTIFY profileChanged)
    Q_PROPERTY(QString skillsPillText READ skillsPillText NOTIFY profileChanged)
    Q_PROPERTY(QString effortValue READ effortValue NOTIFY profileChanged)
    Q_PROPERTY(QString effortHelp READ effortHelp NOTIFY profileChanged)
    Q_PROPERTY(QString tokensValue READ tokensValue NOTIFY profileChanged)
    Q_PROPERTY(QString tokensHelp READ tokensHelp NOTIFY profileChanged)
    Q_PROPERTY(bool optionsEnabled READ optionsEnabled CONSTANT)
    Q_PROPERTY(QString optionsHelp READ optionsHelp NOTIFY profileChanged)
    Q_PROPERTY(QString optionsHint READ optionsHint NOTIFY profileChanged)
    Q_PROPERTY(bool messageEnabled READ messageEnabled NOTIFY messageChanged)
    Q_PROPERTY(bool messageGated READ messageGated NOTIFY messageChanged)
    // The message button's capability gate (CapabilityGated): enabled, opacity, toolTip,
    // accessibleHint, announcedAsButton.
    Q_PROPERTY(QVariantMap messageGate READ messageGate NOTIFY messageChanged)
    Q_PROPERTY(QString messageHelp READ messageHelp NOTIFY messageChanged)
    Q_PROPERTY(QString messageAccessibleName READ messageAccessibleName NOTIFY profileChanged)
    Q_PROPERTY(QString messageAnnouncement READ messageAnnouncement NOTIFY messageChanged)
    Q_PROPERTY(QColor badgeText READ badgeText CONSTANT)
    Q_PROPERTY(QColor badgeFill READ badgeFill CONSTANT)
    Q_PROPERTY(QColor passportButtonText READ passportButtonText CONSTANT)
    Q_PROPERTY(QColor passportButtonFill READ passportButtonFill CONSTANT)

  public:
    explicit AgentProfileOverlayViewModel(std::shared_ptr<WorkspacePassportStore> store,
                                          QObject* parent = nullptr,
                                          std::shared_ptr<AgentStatistics> statistics = nullptr);
    ~AgentProfileOverlayViewModel() override;

    bool presented() const;
    QString name() const;
    QString caption() const;
    bool isAgent() const;
    QString avatarStyle() const;
    QString avatarURL() const;
    bool showsSkillsPill() const;
    QString skillsPillText() const;
    QString effortValue() const;
    QString effortHelp() const;
    QString tokensValue() const;
    QString tokensHelp() const;
    // "Agent options" has nothing to offer yet: it stays off and says why.
    bool optionsEnabled() const { return false; }
    QString optionsHelp() const;
    QString optionsHint() const;  // the reason's "<headline>. <next step>"
    bool messageEnabled() const;
    bool messageGated() const;
    QVariantMap messageGate() const;
    QString messageHelp() const;
    QString messageAccessibleName() const;
    QString messageAnnouncement() const;
    static QColor badgeText();
    static QColor badgeFill();
    static QColor passportButtonText();
    static QColor passportButtonFill();

    // The dimming over the window: black, darker in the dark appearance.
    Q_INVOKABLE static double dimmingOpacity(bool dark) { return dark ? 0.26 : 0.10; }

    // A click on the dimming: the overlay goes.
    Q_INVOKABLE void dismiss();
    // The badge and the passport button: the card closes and the agent's passport is presented.
    Q_INVOKABLE void openPassport();
    // The message button: one attempt at a time; a conversation that opens closes the card.
    Q_INVOKABLE void activateMessage();

    // The card's texts on fixed fills, for the contrast check.
    static std::vector<TextSurfacePair> textSurfacePairs();

  signals:
    void profileChanged();
    void messageChanged();

  private:
    CapabilityGate optionsGate() const;
    // Closed while nothing can open the conversation yet.
    FeatureAvailability messageAvailability() const;
    void adoptMember();
    const AgentStats* stats() const;

    std::shared_ptr<WorkspacePassportStore> store_;
    std::shared_ptr<AgentStatistics> statistics_;
    std::optional<WorkspaceMember> member_;
    std::shared_ptr<AgentMessageAction> message_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
};

}  // namespace velnor
