/*
 * Feeds two settings panes: one drives a broker controller it is lent, the other lists coding
 * tasks handed to it. The first keeps no copy of the broker's state: its getters ask the attached
 * controller at each read, and brokerChanged tells the view to read again. With no controller
 * attached, the getters fall back to fixed answers and the actions do nothing. The task pane turns
 * items into rows in setItems and passes cancel and stop, by task id, to the callbacks given at
 * construction.
 */
#include "workspace/viewmodels/settings/local_coding_view_model.h"

#define VELNOR_CORE_HEADER "core/stores/settings/settings_sections.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/capability_gate_presentation.h"
#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

}  // namespace

LocalCodingViewModel::LocalCodingViewModel(TimeFormat formatTime, QObject* parent)
    : QObject(parent), formatTime_(std::move(formatTime)) {
    std::vector<LocalCodingAdapterRow> rows;
    // The adapter rows are built once here and not applied again, which fits the CONSTANT property
    // that exposes them.
    for (const auto& adapter : settings::uncheckedAdapters()) {
        const auto name = toQString(adapter.name);
        const auto status = toQString(adapter.status);
        rows.push_back({name, name + kDot + status, name + QLatin1Char(' ') + status});
    }
    adapters_.apply(std::move(rows));
}

LocalCodingViewModel::~LocalCodingViewModel() = default;

void LocalCodingViewModel::attach(LocalBrokerController* controller) {
    if (controller == controller_)
        return;
    // The old observation is dropped before the pointer changes, so the former controller no
    // longer signals through this object. A null controller leaves the token empty.
    token_ = {};
    controller_ = controller;
    if (controller_)
        token_ =
            controller_->observe([this](LocalBrokerController::Aspect) { emit brokerChanged(); });
    // Sent on detaching too, so the view falls back to off and "stopped".
    emit brokerChanged();
}

QString LocalCodingViewModel::notice() const {
    return tr("Local coding runs only while this app is open. There is no background helper.");
}

QString LocalCodingViewModel::deviceLabel() const {
    return toQString(settings::copy::thisDevice);
}

bool LocalCodingViewModel::enabled() const {
    return controller_ && controller_->isEnabled();
}

QString LocalCodingViewModel::status() const {
    return controller_ ? toQString(controller_->safeStatus()) : QStringLiteral("stopped");
}

QString LocalCodingViewModel::heartbeat() const {
    return toQString(settings::heartbeatText(
        controller_ ? controller_->lastHeartbeat() : std::nullopt, formatTime_));
}

QString LocalCodingViewModel::killSwitch() const {
    return toQString(settings::killSwitchWord(controller_ && controller_->killSwitch()));
}

QVariantMap LocalCodingViewModel::rotateGate() const {
    // Nothing rotates the device's keys yet; the control says so instead of reading as done.
    return capabilityGateMap("Rotate keys",
                             FeatureAvailability::unavailable(AvailabilityReason::notLaunched));
}

void LocalCodingViewModel::setEnabled(bool enabled) {
    if (!controller_)
        return;
    controller_->setEnabled(enabled);
    // A refused start changes nothing the switch shows; it is told to read the controller again.
    emit brokerChanged();
}

// Emits nothing itself: the view learns of the stop through the observer set in attach.
void LocalCodingViewModel::stopNow() {
    if (controller_)
        controller_->stop(BrokerHalt::disabled);
}

void LocalCodingViewModel::rotateKeys() {}

void LocalCodingViewModel::revokeDevice() {
    if (controller_)
        controller_->handleDeviceRevoked();
}

// ---- activity ----------------------------------------------------------------------------------

LocalCodingActivityViewModel::LocalCodingActivityViewModel(TaskAction onCancel, TaskAction onStop,
                                                           QObject* parent)
    : QObject(parent), onCancel_(std::move(onCancel)), onStop_(std::move(onStop)) {}

void LocalCodingActivityViewModel::setItems(
    const std::vector<settings::LocalCodingActivityItem>& items) {
    // Read before apply, because empty() looks at the rows that apply replaces. tasksChanged
    // announces only a flip of that answer: going from 0 to 2 tasks emits it, from 2 to 3 does
    // not.
    const bool wasEmpty = empty();
    std::vector<LocalCodingActivityRow> rows;
    rows.reserve(items.size());
    for (const auto& item : items) {
        const auto id = toQString(item.id);
        const auto state = toQString(item.state);
        rows.push_back({id, state, toQString(settings::activityDetail(item)), item.needsInput,
                        item.isTerminal, QStringLiteral("Task ") + id + QLatin1Char(' ') + state});
    }
    tasks_.apply(std::move(rows));
    if (wasEmpty != empty())
        emit tasksChanged();
}

QString LocalCodingActivityViewModel::notice() const {
    return tr(
        "States come from durable coding events. This page does not invent a percentage or ETA.");
}

// Leaves the rows as they are; a new state shows once the owner calls setItems again. The check
// matters because calling an empty std::function throws.
void LocalCodingActivityViewModel::cancel(const QString& taskID) {
    if (onCancel_)
        onCancel_(taskID.toStdString());
}

void LocalCodingActivityViewModel::stop(const QString& taskID) {
    if (onStop_)
        onStop_(taskID.toStdString());
}

}  // namespace velnor
