#pragma once

// The round refresh control of the workspace header: starts the store's refresh by hand and shows
// a spinner that never turns backwards while it runs. Where motion is not allowed (the desktop's
// reduce-motion setting, or the workspace's own motion switch off) the icon stays still and takes
// the accent colour instead. While the spinner rests the view does no per-frame work.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/design/motion.h"
#include "core/foundation/timestamp.h"
#include "core/platform/concurrency/clock.h"
#include "workspace/viewmodels/common/store_bridge.h"

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_presentation_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

namespace velnor {

// The spinner's rule, apart from the view: each change of the refreshing flag either starts the
// spin (a refresh began and motion is allowed) or settles it (any other change). Motion is judged
// only at those changes, so switching motion on in the middle of a refresh starts nothing.
struct RefreshSpinner {
    MonotonicSpin spin{.degreesPerSecond = 400};

    void refreshingChanged(bool refreshing, bool motionAllowed, Timestamp at) {
        if (refreshing && motionAllowed)
            spin.begin(at);
        else
            spin.settle(at);
    }
};

class WorkspaceRefreshButtonViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the refresh button.")
    // The desktop's reduce-motion setting; the view binds it.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY stateChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY stateChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY stateChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName CONSTANT)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY stateChanged)
    // The accent colour marks a refresh the spinner may not show by turning.
    Q_PROPERTY(bool usesAccentColor READ usesAccentColor NOTIFY stateChanged)
    Q_PROPERTY(bool spinning READ spinning NOTIFY spinChanged)
    // Degrees; read again at each frame tick while spinning.
    Q_PROPERTY(double angle READ angle NOTIFY angleChanged)
    // At most 30 redraws a second.
    Q_PROPERTY(int frameIntervalMs READ frameIntervalMs CONSTANT)

  public:
    WorkspaceRefreshButtonViewModel(std::shared_ptr<WorkspacePresentationStore> store,
                                    const Clock& clock, QObject* parent = nullptr);
    ~WorkspaceRefreshButtonViewModel() override;

    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);
    bool isRefreshing() const;
    bool enabled() const { return !isRefreshing(); }
    QString toolTip() const;
    QString accessibleName() const;
    QString accessibleValue() const;
    bool usesAccentColor() const;
    bool spinning() const { return !spinner_.spin.isResting(); }
    double angle() const;
    int frameIntervalMs() const { return 34; }
    const MonotonicSpin& spin() const { return spinner_.spin; }

    // Starts the store's refresh; its outcome is the store's to report (a toast).
    Q_INVOKABLE void refresh();
    // A frame of the spinner's timeline: the angle is read again.
    Q_INVOKABLE void tick();

  signals:
    void stateChanged();
    void spinChanged();
    void angleChanged();

  private:
    void followStore();
    bool motionAllowed() const;

    std::shared_ptr<WorkspacePresentationStore> store_;
    const Clock& clock_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
    RefreshSpinner spinner_;
    bool reduceMotion_ = false;
    bool lastRefreshing_ = false;
};

}  // namespace velnor
