#pragma once

// The full-window layer that shows one agent's profile card above a dimming, while the store
// presents an agent profile. A click on the dimming (or Escape) closes it; clicks on the card are
// the card's own. The card introduces the agent (avatar, name, role) and opens its passport.
//
// Colours on the card's fixed fills (the "Agent" badge, the passport button) are fixed too, so
// their text stays readable in either appearance.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/common/workspace_store_access.h"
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
    Q_PROPERTY(QString cardAccessibleName READ cardAccessibleName NOTIFY profileChanged)
    Q_PROPERTY(QColor badgeText READ badgeText CONSTANT)
    Q_PROPERTY(QColor badgeFill READ badgeFill CONSTANT)
    Q_PROPERTY(QColor passportButtonText READ passportButtonText CONSTANT)
    Q_PROPERTY(QColor passportButtonFill READ passportButtonFill CONSTANT)

  public:
    explicit AgentProfileOverlayViewModel(std::shared_ptr<WorkspaceStore> store,
                                          QObject* parent = nullptr);
    ~AgentProfileOverlayViewModel() override;

    bool presented() const;
    QString name() const;
    QString caption() const;
    bool isAgent() const;
    QString avatarStyle() const;
    QString avatarURL() const;
    QString cardAccessibleName() const;
    static QColor badgeText();
    static QColor badgeFill();
    static QColor passportButtonText();
    static QColor passportButtonFill();

    // The dimming over the window: black, darker in the dark appearance.
    Q_INVOKABLE static double dimmingOpacity(bool dark) { return dark ? 0.26 : 0.10; }

    // A click on the dimming, or Escape: the overlay goes.
    Q_INVOKABLE void dismiss();
    // The badge and the passport button: the card closes and the agent's passport is presented.
    Q_INVOKABLE void openPassport();

    // The card's texts on fixed fills, for the contrast check.
    static std::vector<TextSurfacePair> textSurfacePairs();

  signals:
    void profileChanged();

  private:
    std::shared_ptr<WorkspaceStore> store_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
};

}  // namespace velnor
