/*
 * Feeds an agent's profile card from the store's presented profile and turns the card's buttons
 * into store changes. Store notices arrive through `bridge_`: a presentation change goes through
 * `adoptMember`, which replaces the message action when another member is shown, while the other
 * subscriptions just emit a signal. The text and figure getters keep no copies; they read the
 * store or the statistics again when called. The message getters depend on `message_`, which
 * exists only while a member is presented. Closing the card means clearing the store's presented
 * profile.
 */
#include "workspace/viewmodels/passport/agent_profile_overlay_view_model.h"

#include "core/foundation/enum_names.h"
#include "core/platform/text/plural_text.h"
#include "workspace/viewmodels/common/capability_gate_presentation.h"
#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

// Stands in for a figure whose provenance is `unavailable`, so that it can't be mistaken for a
// measured zero.
const QString kDash = QStringLiteral("\u2014");

QString provenanceHelp(AgentStatProvenance provenance, const QString& name) {
    switch (provenance) {
        case AgentStatProvenance::measured:
            return QStringLiteral("Totalled from ") + name + QStringLiteral("'s recorded runs.");
        case AgentStatProvenance::authoredContent:
            return QStringLiteral(
                "From this workspace's authored history, not a measurement of your usage.");
        case AgentStatProvenance::unavailable:
            return QStringLiteral("Nothing has measured this yet, so there is no figure to show.");
    }
    // Reached only by a value outside the listed cases, since each case returns.
    return {};
}

}  // namespace

// `store_` is declared before `statistics_`, so it is already set when `makeStatistics` is called
// on it; the `store` parameter has been moved from by then. Passing a statistics object lets the
// card share one with its caller, and a null one makes the store supply it.
AgentProfileOverlayViewModel::AgentProfileOverlayViewModel(
    std::shared_ptr<WorkspacePassportStore> store, QObject* parent,
    std::shared_ptr<AgentStatistics> statistics)
    : QObject(parent),
      store_(std::move(store)),
      statistics_(statistics ? std::move(statistics) : store_->makeStatistics()) {
    using K = WorkspaceStoreAspect::Kind;
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), [this] { adoptMember(); });
    bridge_.on(WorkspaceStoreAspect::of(K::usage), this,
               &AgentProfileOverlayViewModel::profileChanged);
    bridge_.on(WorkspaceStoreAspect::of(K::capabilities), this,
               &AgentProfileOverlayViewModel::profileChanged);
    // The seam attaching (or going) reaches an open card without making it anew.
    bridge_.on(WorkspaceStoreAspect::of(K::agentConversations), this,
               &AgentProfileOverlayViewModel::messageChanged);
    bridge_.attach(*store_);
    // Picks up a profile that was presented before this object existed, for which no later change
    // need arrive.
    adoptMember();
}

// Compares the whole member but replaces the message action only when the id differs. If "a" is
// shown and "a" returns with a new name, the action and any attempt in it stay; if "b" follows, a
// new action is made; if nothing follows, the old one goes and none takes its place.
void AgentProfileOverlayViewModel::adoptMember() {
    const auto& presented = store_->presentedAgentProfile();
    if (presented != member_) {
        const bool another = !member_ || !presented || member_->id != presented->id;
        member_ = presented;
        if (another) {
            // A card shown anew starts with no message attempt; a late answer for the last one
            // is dropped with its action.
            message_.reset();
            if (member_)
                message_ = store_->messageAction(
                    member_->id, [this] { dismiss(); }, [this] { emit messageChanged(); });
        }
        // Sent for a mere change of details too, because the message help and gate texts contain
        // the member's name.
        emit messageChanged();
    }
    // Sent even when the member compares equal, so every presentation notice makes the bindings
    // read again.
    emit profileChanged();
}

// Null while no profile is presented, so callers test it first. The pointer refers to what
// `statistics_` returned and is used within the getter, not stored.
const AgentStats* AgentProfileOverlayViewModel::stats() const {
    const auto& member = store_->presentedAgentProfile();
    return member ? &statistics_->stats(*member) : nullptr;
}

// Goes by whether a skill figure exists, not by its size: a count of 0 that has a figure still
// shows the pill.
bool AgentProfileOverlayViewModel::showsSkillsPill() const {
    const auto* s = stats();
    return s && s->skillStat().has_value();
}

QString AgentProfileOverlayViewModel::skillsPillText() const {
    const auto* s = stats();
    if (!s || !s->skillStat())
        return {};
    return toQString(countedNoun(static_cast<std::int64_t>(s->skillCount()), "Skill", "Skills"));
}

// Only `unavailable` gives the dash; a measured or authored figure shows its label, whatever its
// value.
QString AgentProfileOverlayViewModel::effortValue() const {
    const auto* s = stats();
    if (!s || s->effortProvenance == AgentStatProvenance::unavailable)
        return kDash;
    return toQString(s->effortHoursLabel());
}

QString AgentProfileOverlayViewModel::effortHelp() const {
    const auto* s = stats();
    return s ? provenanceHelp(s->effortProvenance, name()) : QString();
}

QString AgentProfileOverlayViewModel::tokensValue() const {
    const auto* s = stats();
    if (!s || s->tokenProvenance == AgentStatProvenance::unavailable)
        return kDash;
    return toQString(s->tokensLabel());
}

QString AgentProfileOverlayViewModel::tokensHelp() const {
    const auto* s = stats();
    return s ? provenanceHelp(s->tokenProvenance, name()) : QString();
}

// The gate is unavailable in both cases: the store's reason for the closed catalog is used if
// there is one, otherwise `notLaunched`. This agrees with `optionsEnabled`, which is constantly
// false.
CapabilityGate AgentProfileOverlayViewModel::optionsGate() const {
    const auto reason =
        store_->closedReason(FeatureKey::agentCatalog).value_or(AvailabilityReason::notLaunched);
    return CapabilityGate::of(tr("Agent options").toStdString(),
                              FeatureAvailability::unavailable(reason));
}

QString AgentProfileOverlayViewModel::optionsHelp() const {
    return capabilityGateToolTip(optionsGate());
}

QString AgentProfileOverlayViewModel::optionsHint() const {
    return capabilityGateHint(optionsGate());
}

bool AgentProfileOverlayViewModel::messageEnabled() const {
    return message_ && message_->isEnabled();
}

// Without an action the answer is `notLaunched`, so the button then reads as gated and not
// enabled.
FeatureAvailability AgentProfileOverlayViewModel::messageAvailability() const {
    return message_ ? message_->gate()
                    : FeatureAvailability::unavailable(AvailabilityReason::notLaunched);
}

bool AgentProfileOverlayViewModel::messageGated() const {
    return !messageAvailability().isAvailable();
}

QVariantMap AgentProfileOverlayViewModel::messageGate() const {
    return capabilityGateMap(messageAccessibleName().toStdString(), messageAvailability());
}

QString AgentProfileOverlayViewModel::messageHelp() const {
    // Closed: the gate's words, as every gated control says them.
    const auto gate =
        CapabilityGate::of(messageAccessibleName().toStdString(), messageAvailability());
    return gate.enabled ? tr("Chat with %1").arg(name()) : capabilityGateToolTip(gate);
}

QString AgentProfileOverlayViewModel::messageAccessibleName() const {
    return tr("Message %1").arg(name());
}

QString AgentProfileOverlayViewModel::messageAnnouncement() const {
    return message_ ? toQString(message_->announcement()) : QString();
}

void AgentProfileOverlayViewModel::activateMessage() {
    if (message_)
        message_->activate();
}

// `bridge_` is the last member declared and so the first destroyed, before the action and the
// store pointer its handlers use.
AgentProfileOverlayViewModel::~AgentProfileOverlayViewModel() = default;

// Asks the store, not `member_`, so the answer holds even before `adoptMember` has run for a
// change.
bool AgentProfileOverlayViewModel::presented() const {
    return store_->presentedAgentProfile().has_value();
}

QString AgentProfileOverlayViewModel::name() const {
    const auto& member = store_->presentedAgentProfile();
    return member ? toQString(member->name) : QString();
}

QString AgentProfileOverlayViewModel::caption() const {
    const auto* s = stats();
    return s ? toQString(s->caption) : QString();
}

bool AgentProfileOverlayViewModel::isAgent() const {
    const auto& member = store_->presentedAgentProfile();
    return member && member->isAgent;
}

QString AgentProfileOverlayViewModel::avatarStyle() const {
    const auto& member = store_->presentedAgentProfile();
    return member ? toQString(enumName(member->avatarStyle)) : QStringLiteral("neutral");
}

QString AgentProfileOverlayViewModel::avatarURL() const {
    const auto& member = store_->presentedAgentProfile();
    return member ? toQString(member->avatarURL.value_or("")) : QString();
}

QColor AgentProfileOverlayViewModel::badgeText() {
    // The same blue as the passport header's badge on the same pale fill.
    return QColor::fromRgbF(0.24f, 0.44f, 0.90f);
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

// Does nothing when no profile is presented, so a repeated dismissal doesn't write to the store
// again.
void AgentProfileOverlayViewModel::dismiss() {
    if (presented())
        store_->setPresentedAgentProfile(std::nullopt);
}

void AgentProfileOverlayViewModel::openPassport() {
    // A copy, not a reference as in the getters: the next store call clears the presented profile,
    // and a reference to it could then be empty when the passport is opened.
    const auto member = store_->presentedAgentProfile();
    if (!member)
        return;
    store_->setPresentedAgentProfile(std::nullopt);
    store_->setPresentedPassportAgent(member);
}

// Built from the same functions the card's colour properties read, so a changed colour reaches the
// check without a second edit.
std::vector<TextSurfacePair> AgentProfileOverlayViewModel::textSurfacePairs() {
    return {{QStringLiteral("agent badge"), badgeText(), badgeFill()},
            {QStringLiteral("passport button"), passportButtonText(), passportButtonFill()}};
}

}  // namespace velnor
