#pragma once

// The invitation screen laid over the window while an invitation is carried from its link to
// joined or declined: one screen per phase of the acceptance store, each button one store
// operation. The screen holds nothing of its own; the store ignores calls that do not fit its
// phase, so no button is ever disabled here.
//
// The overlay shows only while the window is past the version gate (`setGateOpen`) and the store
// has something to present. The store arrives later than the window (with the first session), so
// it is attached; until then nothing is presented.

#include <QtQml/qqmlregistration.h>
#include <QLocale>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "core/stores/invitation_acceptance_store.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/entry/entry_appearance.h"

namespace velnor {

namespace InvitationScreenLayout {
Q_NAMESPACE
QML_ELEMENT
// None: idle, the logo alone. Progress: a spinner over `message`. Message: symbol, title,
// message, an optional `note` and up to two buttons. Review: the invitation card and its two
// buttons.
enum class Kind { None, Progress, Message, Review };
Q_ENUM_NS(Kind)
}  // namespace InvitationScreenLayout

// What one phase shows.
struct InvitationScreen {
    using Layout = InvitationScreenLayout::Kind;
    Layout layout = Layout::None;
    QString identifier;
    QString symbol;
    QString title;
    QString message;
    QString note;
    QString primaryTitle;
    QString primaryIdentifier;
    QString secondaryTitle;
    QString secondaryIdentifier;
    // The review card's lines; an empty line is not shown.
    QString workspaceName;
    QString inviterLine;
    QString roleLine;
    QString expiryLine;
    QString accessibleName;

    bool operator==(const InvitationScreen&) const = default;

    static InvitationScreen forPhase(const InvitationAcceptanceStore::Phase& phase,
                                     const std::optional<std::string>& signedInEmail,
                                     const QLocale& locale = QLocale::system());
};

class InvitationAcceptanceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the invitation overlay.")
    Q_PROPERTY(bool presenting READ isPresenting NOTIFY presentingChanged)
    Q_PROPERTY(EntryAppearance* appearance READ appearance CONSTANT)
    Q_PROPERTY(InvitationScreenLayout::Kind layout READ layout NOTIFY screenChanged)
    Q_PROPERTY(QString identifier READ identifier NOTIFY screenChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY screenChanged)
    Q_PROPERTY(QString title READ title NOTIFY screenChanged)
    Q_PROPERTY(QString message READ message NOTIFY screenChanged)
    Q_PROPERTY(QString note READ note NOTIFY screenChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY screenChanged)
    Q_PROPERTY(QString primaryIdentifier READ primaryIdentifier NOTIFY screenChanged)
    Q_PROPERTY(QString secondaryTitle READ secondaryTitle NOTIFY screenChanged)
    Q_PROPERTY(QString secondaryIdentifier READ secondaryIdentifier NOTIFY screenChanged)
    Q_PROPERTY(QString workspaceName READ workspaceName NOTIFY screenChanged)
    Q_PROPERTY(QString inviterLine READ inviterLine NOTIFY screenChanged)
    Q_PROPERTY(QString roleLine READ roleLine NOTIFY screenChanged)
    Q_PROPERTY(QString expiryLine READ expiryLine NOTIFY screenChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY screenChanged)

  public:
    explicit InvitationAcceptanceViewModel(QObject* parent = nullptr);
    ~InvitationAcceptanceViewModel() override;

    // The one acceptance store of the process; attached once.
    void attach(std::shared_ptr<InvitationAcceptanceStore> store);
    // Whether the window is past the version gate (this build is admitted).
    void setGateOpen(bool open);
    // The signed-in account's address, shown when the invitation is for another one.
    void setSignedInEmail(std::optional<std::string> email);

    bool isPresenting() const;
    const InvitationScreen& screen() const { return screen_; }
    EntryAppearance* appearance() { return &appearance_; }
    InvitationScreenLayout::Kind layout() const { return screen_.layout; }
    QString identifier() const { return screen_.identifier; }
    QString symbol() const { return screen_.symbol; }
    QString title() const { return screen_.title; }
    QString message() const { return screen_.message; }
    QString note() const { return screen_.note; }
    QString primaryTitle() const { return screen_.primaryTitle; }
    QString primaryIdentifier() const { return screen_.primaryIdentifier; }
    QString secondaryTitle() const { return screen_.secondaryTitle; }
    QString secondaryIdentifier() const { return screen_.secondaryIdentifier; }
    QString workspaceName() const { return screen_.workspaceName; }
    QString inviterLine() const { return screen_.inviterLine; }
    QString roleLine() const { return screen_.roleLine; }
    QString expiryLine() const { return screen_.expiryLine; }
    QString accessibleName() const { return screen_.accessibleName; }

    // The screen's two buttons: what each does depends on the phase shown.
    Q_INVOKABLE void triggerPrimary();
    Q_INVOKABLE void triggerSecondary();

  signals:
    void presentingChanged();
    void screenChanged();

  private:
    void update();
    void close();

    std::shared_ptr<InvitationAcceptanceStore> store_;
    StoreBridge<InvitationAcceptanceAspect> bridge_;
    EntryAppearance appearance_;
    bool gateOpen_ = false;
    bool presenting_ = false;
    std::optional<std::string> signedInEmail_;
    InvitationScreen screen_;
};

}  // namespace velnor
