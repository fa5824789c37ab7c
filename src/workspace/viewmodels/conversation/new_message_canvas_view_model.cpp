#include "workspace/viewmodels/conversation/new_message_canvas_view_model.h"

#include <utility>

#include "core/foundation/enum_names.h"
#include "core/services/release/feature_state.h"
#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

// The help text of a control that is not launched: its label, the reason and the next step.
QString notLaunchedHelp(const QString& label) {
    return label + QStringLiteral(": ") + toQString(headline(AvailabilityReason::notLaunched)) +
           QStringLiteral(". ") + toQString(nextStep(AvailabilityReason::notLaunched));
}

}  // namespace

NewMessageCanvasViewModel::NewMessageCanvasViewModel(
    std::shared_ptr<WorkspacePresentationStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    using K = WorkspaceStoreAspect::Kind;
    bridge_.on(WorkspaceStoreAspect::of(K::selection), [this] {
        const bool active = isActive();
        if (active == wasActive_)
            return;
        wasActive_ = active;
        // The count is the store's, and it follows the surface.
        emit participantsChanged();
        // The composer starts over, unfocused, each time the canvas is shown anew.
        if (active) {
            draft_.clear();
            emit draftChanged();
        }
        emit activeChanged();
    });
    bridge_.on(WorkspaceStoreAspect::of(K::members), this,
               &NewMessageCanvasViewModel::participantsChanged);
    bridge_.attach(*store_);
    wasActive_ = isActive();
}

NewMessageCanvasViewModel::~NewMessageCanvasViewModel() = default;

bool NewMessageCanvasViewModel::isActive() const {
    return store_->isNewMessageActive();
}

QString NewMessageCanvasViewModel::title() const {
    return tr("new-message");
}

QStringList NewMessageCanvasViewModel::tabs() const {
    return {QStringLiteral("Channel"), QStringLiteral("Files"), QStringLiteral("Calendar"),
            QStringLiteral("Signals")};
}

QString NewMessageCanvasViewModel::participantCountText() const {
    // The store's count as it stands; the header never makes its own.
    const auto count = store_->newMessageParticipantCount();
    // Through the translation table too: a language may write the number its own way.
    return count ? tr("%1", "participant count").arg(*count) : QString();
}

QString NewMessageCanvasViewModel::participantHelp() const {
    const auto count = store_->newMessageParticipantCount();
    return count ? tr("%1 people").arg(*count) : tr("Participants");
}

QString NewMessageCanvasViewModel::participantAccessibleName() const {
    const auto count = store_->newMessageParticipantCount();
    return count ? tr("%1 people in this new message").arg(*count) : tr("Participants");
}

void NewMessageCanvasViewModel::setDraft(const QString& draft) {
    if (draft == draft_)
        return;
    draft_ = draft;
    emit draftChanged();
}

QString NewMessageCanvasViewModel::placeholder() const {
    return tr("What would you like to accomplish today?");
}

bool NewMessageCanvasViewModel::canSend() const {
    return !draft_.trimmed().isEmpty();
}

QString NewMessageCanvasViewModel::sendLabel() const {
    return tr("Send message");
}

QString NewMessageCanvasViewModel::addFilesLabel() const {
    return tr("Add files");
}

QString NewMessageCanvasViewModel::addFromDeviceLabel() const {
    return tr("Add from device");
}

QString NewMessageCanvasViewModel::voiceLabel() const {
    return tr("Voice input");
}

QString NewMessageCanvasViewModel::addFilesHelp() const {
    return notLaunchedHelp(addFilesLabel());
}

QString NewMessageCanvasViewModel::addFromDeviceHelp() const {
    return notLaunchedHelp(addFromDeviceLabel());
}

QString NewMessageCanvasViewModel::voiceHelp() const {
    return notLaunchedHelp(voiceLabel());
}

QString NewMessageCanvasViewModel::unavailableHint() const {
    if (toolsAvailable())
        return {};
    return toQString(headline(AvailabilityReason::notLaunched)) + QStringLiteral(". ") +
           toQString(nextStep(AvailabilityReason::notLaunched));
}

void NewMessageCanvasViewModel::selectTab(const QString& title) {
    const auto tab = enumFromName<WorkspaceTab>(title.toLower().toStdString());
    if (!tab)
        return;
    store_->selectTab(*tab);
}

bool NewMessageCanvasViewModel::send() {
    if (!canSend())
        return false;
    // Nothing is posted: there is no destination yet. The draft stays for when there is one.
    store_->showToast(WorkspacePresentationStore::kChooseChannelToast);
    emit focusFieldRequested();
    return true;
}

}  // namespace velnor
