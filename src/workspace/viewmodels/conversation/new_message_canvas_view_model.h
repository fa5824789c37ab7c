#pragma once

// The new-message surface: the header (title, the workspace tabs, the participant chip) and the
// empty canvas with its floating composer. No destination is chosen here, so the composer never
// creates a message: Send asks the user to choose a channel and keeps the draft.
//
// "Add files", "Add from device" and voice input have nothing to act on yet: they are shown as
// unavailable (not launched) with the reason, never as a success that drops what was picked.
//
// Keyboard: nothing is focused when the canvas appears; Return in the field sends (when there is
// text) and leaves the focus there; Tab reaches the tabs and the composer's buttons.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "workspace/viewmodels/common/store_bridge.h"

#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_presentation_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

namespace velnor {

class NewMessageCanvasViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the new-message canvas.")
    Q_PROPERTY(bool isActive READ isActive NOTIFY activeChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString participantCountText READ participantCountText NOTIFY participantsChanged)
    Q_PROPERTY(QString participantHelp READ participantHelp NOTIFY participantsChanged)
    Q_PROPERTY(
        QString participantAccessibleName READ participantAccessibleName NOTIFY participantsChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(bool canSend READ canSend NOTIFY draftChanged)
    Q_PROPERTY(QString sendLabel READ sendLabel CONSTANT)
    Q_PROPERTY(QString addFilesLabel READ addFilesLabel CONSTANT)
    Q_PROPERTY(QString addFromDeviceLabel READ addFromDeviceLabel CONSTANT)
    Q_PROPERTY(QString voiceLabel READ voiceLabel CONSTANT)
    // The three tools are not launched: disabled, with this help text and hint.
    Q_PROPERTY(bool toolsAvailable READ toolsAvailable CONSTANT)
    Q_PROPERTY(QString addFilesHelp READ addFilesHelp CONSTANT)
    Q_PROPERTY(QString addFromDeviceHelp READ addFromDeviceHelp CONSTANT)
    Q_PROPERTY(QString voiceHelp READ voiceHelp CONSTANT)
    Q_PROPERTY(QString unavailableHint READ unavailableHint CONSTANT)

  public:
    explicit NewMessageCanvasViewModel(std::shared_ptr<WorkspacePresentationStore> store,
                                       QObject* parent = nullptr);
    ~NewMessageCanvasViewModel() override;

    bool isActive() const;
    QString title() const;
    QStringList tabs() const;
    QString participantCountText() const;
    QString participantHelp() const;
    QString participantAccessibleName() const;
    QString draft() const { return draft_; }
    void setDraft(const QString& draft);
    QString placeholder() const;
    bool canSend() const;
    QString sendLabel() const;
    QString addFilesLabel() const;
    QString addFromDeviceLabel() const;
    QString voiceLabel() const;
    bool toolsAvailable() const { return false; }
    QString addFilesHelp() const;
    QString addFromDeviceHelp() const;
    QString voiceHelp() const;
    QString unavailableHint() const;

    // Tabs by title: leaves the new-message surface for that tab.
    Q_INVOKABLE void selectTab(const QString& title);
    // Returns whether the field should take the focus again.
    Q_INVOKABLE bool send();

  signals:
    void activeChanged();
    void participantsChanged();
    void draftChanged();
    void focusFieldRequested();

  private:
    std::shared_ptr<WorkspacePresentationStore> store_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
    QString draft_;
    bool wasActive_ = false;
};

}  // namespace velnor
