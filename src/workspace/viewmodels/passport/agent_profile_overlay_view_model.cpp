#include "workspace/viewmodels/passport/agent_profile_overlay_view_model.h"

#include "core/foundation/enum_names.h"

namespace velnor {

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

AgentProfileOverlayViewModel::AgentProfileOverlayViewModel(std::shared_ptr<WorkspaceStore> store,
                                                           QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    bridge_.on(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::presentation), this,
               &AgentProfileOverlayViewModel::profileChanged);
    bridge_.attach(*store_);
}

AgentProfileOverlayViewModel::~AgentProfileOverlayViewModel() = default;

bool AgentProfileOverlayViewModel::presented() const {
    return store_->presentedAgentProfile().has_value();
}

QString AgentProfileOverlayViewModel::name() const {
    const auto& member = store_->presentedAgentProfile();
    return member ? q(member->name) : QString();
}

QString AgentProfileOverlayViewModel::caption() const {
    const auto& member = store_->presentedAgentProfile();
    return member ? q(member->role) : QString();
}

bool AgentProfileOverlayViewModel::isAgent() const {
    const auto& member = store_->presentedAgentProfile();
    return member && member->isAgent;
}

QString AgentProfileOverlayViewModel::avatarStyle() const {
    const auto& member = store_->presentedAgentProfile();
    return member ? q(std::string(enumName(member->avatarStyle))) : QStringLiteral("neutral");
}

QString AgentProfileOverlayViewModel::avatarURL() const {
    const auto& member = store_->presentedAgentProfile();
    return member ? q(member->avatarURL.value_or("")) : QString();
}

QString AgentProfileOverlayViewModel::cardAccessibleName() const {
    return presented() ? name() + QStringLiteral(", agent profile") : QString();
}

QColor AgentProfileOverlayViewModel::badgeText() {
    // A shade darker than the design's blue, which reads at under 4.5:1 on the badge's fill.
    return QColor::fromRgbF(0.18f, 0.36f, 0.80f);
}

QColor AgentProfileOverlayViewModel::badgeFill() {
    return QColor::fromRgbF(0.90f, 0.94f, 1.0f);
}

QColor AgentProfileOverlayViewModel::passportButtonText() {
    return QColor::fromRgbF(0.11f, 0.11f, 0.12f);
}

QColor AgentProfileOverlayViewModel::passportButtonFill() {
    return QColor::fromRgbF(0.945f, 0.945f, 0.95f);
}

void AgentProfileOverlayViewModel::dismiss() {
    if (presented())
        store_->setPresentedAgentProfile(std::nullopt);
}

void AgentProfileOverlayViewModel::openPassport() {
    const auto member = store_->presentedAgentProfile();
    if (!member)
        return;
    store_->setPresentedAgentProfile(std::nullopt);
    store_->setPresentedPassportAgent(member);
}

std::vector<TextSurfacePair> AgentProfileOverlayViewModel::textSurfacePairs() {
    return {{QStringLiteral("agent badge"), badgeText(), badgeFill()},
            {QStringLiteral("passport button"), passportButtonText(), passportButtonFill()}};
}

}  // namespace velnor
