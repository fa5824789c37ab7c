#pragma once

// The truth-state notice as its QML view reads it, and the announcer that speaks a notice to
// assistive technology when it comes on screen.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "core/stores/workspace/truth_state.h"

namespace velnor {

// The ink a notice's word and symbol take: the `tint` of a notice map, compared in QML as
// `notice.tint === TruthStateTint.Amber`.
class TruthStateTint : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A notice's tint is a value.")

  public:
    enum class Value { Secondary, Amber, Red };
    Q_ENUM(Value)
};

// kind, word, symbol, tint (a TruthStateTint::Value), title, message, hasReference, referenceText
// ("Reference <id>"), actionTitle, showsAction, accessibleText. Empty for no notice.
QVariantMap truthStateNoticeMap(const TruthStateNotice& notice);
// isLoading, text, accessibleText of the loading row of `feature`.
QVariantMap truthStateLoadingMap(std::string_view feature);

class TruthStateAnnouncer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString lastAnnouncement READ lastAnnouncement NOTIFY announced)
    Q_PROPERTY(int announcementCount READ announcementCount NOTIFY announced)
    // The item the last announcement was raised on: what a screen reader reads is its name.
    Q_PROPERTY(QObject* lastSource READ lastSource NOTIFY announced)

  public:
    using QObject::QObject;
    // Asks assistive technology to read `text` out on behalf of `source` (the notice's item). An
    // empty text does nothing.
    Q_INVOKABLE void announce(const QString& text, QObject* source = nullptr);
    QString lastAnnouncement() const { return last_; }
    int announcementCount() const { return count_; }
    QObject* lastSource() const { return source_; }

  signals:
    void announced();

  private:
    QString last_;
    int count_ = 0;
    QPointer<QObject> source_;
};

}  // namespace velnor
