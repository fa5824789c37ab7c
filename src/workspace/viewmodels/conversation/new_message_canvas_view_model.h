#pragma once

// The new-message surface: the header (title, the workspace tabs, the participant chip) and the
// empty canvas with its floating composer. No destination is chosen here, so the composer never
// creates a message: Send asks the user to choose a channel and keeps the draft.
//
// "Add files" keeps the picked files (they enable Send; no message is made from them here),
// "Add from device" says the device sources are ready, and voice input is a mode the button
// shows and a toast names: no audio is captured and no permission is asked.
//
// Keyboard: nothing is focused when the canvas appears; Return in the field sends (when there is
// text) and leaves the focus there; Tab reaches the tabs and the composer's buttons.

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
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
    Q_PROPERTY(bool isVoiceReady READ isVoiceReady NOTIFY voiceChanged)
    Q_PROPERTY(QString voiceSymbol READ voiceSymbol NOTIFY voiceChanged)
    Q_PROPERTY(int localAttachmentCount READ localAttachmentCount NOTIFY draftChanged)

  public:
    explicit NewMessageCanvasViewModel(std::shared_ptr<WorkspacePresentationStore> store,
                                       QObject* parent = nullptr);
    ~NewMessageCanvasViewModel() override;

    // People (not agents) among `members`, at most 2; 2 where fixtures are allowed and there is
    // none, else nothing.
    static std::optional<int> participantCount(const std::vector<WorkspaceMember>& members,
                                               bool allowsFixtureContent);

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
    bool isVoiceReady() const { return isVoiceReady_; }
    QString voiceSymbol() const;
    int localAttachmentCount() const { return static_cast<int>(localAttachments_.size()); }
    const QList<QUrl>& localAttachments() const { return localAttachments_; }

    // Tabs by title: leaves the new-message surface for that tab.
    Q_INVOKABLE void selectTab(const QString& title);
    // Returns whether the field should take the focus again.
    Q_INVOKABLE bool send();
    // The file panel's answer: an empty list (cancelled) changes nothing; otherwise the picked
    // files replace the earlier ones.
    Q_INVOKABLE void addFiles(const QList<QUrl>& urls);
    // The file panel could not be made: why, as a toast.
    Q_INVOKABLE void pickerFailed(const QString& problem);
    Q_INVOKABLE void addFromDevice();
    Q_INVOKABLE void toggleVoice();

  signals:
    void activeChanged();
    void participantsChanged();
    void draftChanged();
    void focusFieldRequested();
    void voiceChanged();

  private:
    std::shared_ptr<WorkspacePresentationStore> store_;
    StoreBridge<WorkspaceStoreAspect> bridge_;
    QString draft_;
    QList<QUrl> localAttachments_;
    bool isVoiceReady_ = false;
    bool wasActive_ = false;
};

}  // namespace velnor
