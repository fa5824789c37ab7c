#pragma once

// The window's notice that texts from the iMessage bridge are not received: shown while the
// inbound webhook should listen and its port is taken by another program, which may be reading
// them. The truth-state notice's fields; it goes by itself once the listener binds.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>
#include <optional>

#include "core/stores/workspace/truth_state.h"

namespace velnor {

class InboundListenerNoticeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the listener notice.")
    Q_PROPERTY(bool shown READ shown NOTIFY noticeChanged)
    // truthStateNoticeMap's fields; empty while the listener is fine.
    Q_PROPERTY(QVariantMap notice READ notice NOTIFY noticeChanged)

  public:
    explicit InboundListenerNoticeViewModel(QObject* parent = nullptr);

    bool shown() const { return notice_.has_value(); }
    QVariantMap notice() const;
    void setNotice(std::optional<TruthStateNotice> notice);

  signals:
    void noticeChanged();

  private:
    std::optional<TruthStateNotice> notice_;
};

}  // namespace velnor
