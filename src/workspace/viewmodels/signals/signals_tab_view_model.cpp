#include "workspace/viewmodels/signals/signals_tab_view_model.h"

#define VELNOR_CORE_HEADER "core/platform/text/relative_date_format.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"

// The store's state names a member `signals`, which Qt's keyword macro would rewrite.
#undef signals

namespace velnor {

namespace {

struct LevelLook {
    const char* symbol;
    const char* tint;
    const char* word;  // spoken before the title
};

LevelLook look(WorkspaceSignal::Level level) {
    using L = WorkspaceSignal::Level;
    switch (level) {
        case L::positive:
            return {"checkmark.circle.fill", "green", "Positive"};
        case L::informational:
            return {"info.circle.fill", "blue", "Information"};
        case L::warning:
            return {"exclamationmark.triangle.fill", "orange", "Warning"};
        case L::critical:
            return {"xmark.octagon.fill", "red", "Critical"};
    }
    return {"info.circle.fill", "blue", "Information"};
}

}  // namespace

SignalsTabViewModel::SignalsTabViewModel(std::shared_ptr<WorkspaceSignalsStore> store,
                                         QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    using K = WorkspaceStoreAspect::Kind;
    for (const auto kind : {K::signals, K::capabilities})
        bridge_.on(WorkspaceStoreAspect::of(kind), [this] { refresh(); });
    bridge_.attach(*store_);
    refresh();
}

SignalsTabViewModel::~SignalsTabViewModel() = default;

std::vector<SignalCardRow> SignalsTabViewModel::rowsAt(Timestamp now) const {
    const auto& format = RelativeDateFormat::current();
    std::vector<SignalCardRow> rows;
    rows.reserve(store_->state().signals.size());
    for (const auto& signal : store_->state().signals) {
        const auto level = look(signal.level);
        SignalCardRow row{.id = toQString(signal.id.uuidString()),
                          .title = toQString(signal.title),
                          .detail = toQString(signal.detail),
                          .symbol = QString::fromLatin1(level.symbol),
                          .tint = QString::fromLatin1(level.tint),
                          .timeText = toQString(format.format(signal.timestamp, now))};
        row.accessibleText = tr(level.word) + QStringLiteral(". ") + row.title +
                             QStringLiteral(". ") + row.detail + QStringLiteral(". ") +
                             row.timeText;
        rows.push_back(std::move(row));
    }
    return rows;
}

void SignalsTabViewModel::refresh() {
    cards_.apply(rowsAt(store_->currentDate()));
    emit listingChanged();
}

void SignalsTabViewModel::tick() {
    if (cards_.rowCount() == 0)
        return;
    // Rows whose text is unchanged compare equal and are left alone by the model.
    cards_.apply(rowsAt(store_->currentDate()));
}

QString SignalsTabViewModel::subtitle() const {
    return store_->state().signals.empty() ? tr("Delivery health across the workspace.")
                                           : tr("Live delivery health across the workspace.");
}

bool SignalsTabViewModel::noticeIsUnavailable() const {
    return showsNotice() && store_->closedReason(FeatureKey::signals).has_value();
}

QString SignalsTabViewModel::noticeTitle() const {
    if (!showsNotice())
        return {};
    if (const auto reason = store_->closedReason(FeatureKey::signals))
        return tr("Signals") + QStringLiteral(" \u2014 ") + toQString(headline(*reason));
    return tr("No signals yet");
}

QString SignalsTabViewModel::noticeMessage() const {
    if (!showsNotice())
        return {};
    if (const auto reason = store_->closedReason(FeatureKey::signals))
        return toQString(nextStep(*reason));
    return tr("Delivery signals appear here as Velnor observes the workspace.");
}

QVariantMap SignalsTabViewModel::notice() const {
    if (!showsNotice())
        return {};
    return truthStateNoticeMap(
        {.kind = noticeIsUnavailable() ? TruthStateKind::unavailable : TruthStateKind::empty,
         .title = noticeTitle().toStdString(),
         .message = noticeMessage().toStdString()});
}

}  // namespace velnor
