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
    return version && !(dismissed_ && dismissedVersion_ == version);
}

QString UpdateReadyCardViewModel::title() const {
    const auto version = updates_.stagedUpdateVersion();
    if (!version)
        return tr("Update ready");
    return tr("Velnor %1 is ready").arg(QString::fromStdString(*version));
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
    if (updates_.canInstallStagedUpdate())
        updates_.installStagedUpdate();
}

std::vector<TextSurfacePair> UpdateReadyCardViewModel::textSurfacePairs() {
    const auto accent = [](const Color& c) {
        return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                                static_cast<float>(c.blue));
    };
    return {{QStringLiteral("relaunch button, light"), relaunchText(),
             accent(velnor_palette::settingsAccent.light)},
            {QStringLiteral("relaunch button, dark"), relaunchText(),
             accent(velnor_palette::settingsAccent.dark)}};
}

}  // namespace velnor
