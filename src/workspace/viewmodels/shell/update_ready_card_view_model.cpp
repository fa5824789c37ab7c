/*
 * Decides when the update card shows, by comparing the version staged in the update service with
 * the one the user last dismissed. Nothing about the staged update is cached, so the bridge's
 * signal is enough to refresh the card. Relaunching goes through the dismissal first and then asks
 * for the install.
 */
#include "workspace/viewmodels/shell/update_ready_card_view_model.h"

#include "core/design/palette.h"

namespace velnor {

UpdateReadyCardViewModel::UpdateReadyCardViewModel(UpdateServicing& updates, QObject* parent)
    : QObject(parent), updates_(updates) {
    bridge_.on(UpdateServiceAspect::stagedUpdate, this, &UpdateReadyCardViewModel::updateChanged);
    bridge_.attach(updates_);
}

UpdateReadyCardViewModel::~UpdateReadyCardViewModel() = default;

bool UpdateReadyCardViewModel::shown() const {
    const auto version = updates_.stagedUpdateVersion();
    // Dismissed for 2.4.1, the card stays away while 2.4.1 is staged and returns for 2.4.2.
    return version && !(dismissed_ && dismissedVersion_ == version);
}

QString UpdateReadyCardViewModel::title() const {
    const auto version = updates_.stagedUpdateVersion();
    if (!version)
        return tr("Update ready");
    return tr("Velnor %1 is ready").arg(QString::fromStdString(*version));
}

QColor UpdateReadyCardViewModel::relaunchDarkFill() {
    return QColor::fromRgbF(0.22f, 0.42f, 0.86f);
}

QColor UpdateReadyCardViewModel::relaunchText() {
    return QColor(Qt::white);
}

void UpdateReadyCardViewModel::dismiss() {
    dismissed_ = true;
    dismissedVersion_ = updates_.stagedUpdateVersion();
    emit dismissed();
    emit updateChanged();
}

void UpdateReadyCardViewModel::relaunch() {
    dismiss();
    // The card goes even when the service cannot install, and then nothing more happens.
    if (updates_.canInstallStagedUpdate())
        updates_.installStagedUpdate();
}

std::vector<TextSurfacePair> UpdateReadyCardViewModel::textSurfacePairs() {
    const Color& light = velnor_palette::settingsAccent.light;
    return {{QStringLiteral("relaunch button, light"), relaunchText(),
             QColor::fromRgbF(static_cast<float>(light.red), static_cast<float>(light.green),
                              static_cast<float>(light.blue))},
            {QStringLiteral("relaunch button, dark"), relaunchText(), relaunchDarkFill()}};
}

}  // namespace velnor
