#include "workspace/viewmodels/conversation/truth_state_presentation.h"

#include <QAccessible>

namespace velnor {

namespace {
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

QVariantMap truthStateNoticeMap(const TruthStateNotice& notice) {
    return {{"kind", qs(truth_state::rawValue(notice.kind))},
            {"word", qs(truth_state::word(notice.kind))},
            {"symbol", qs(truth_state::symbol(notice.kind))},
            {"tint", qs(truth_state::tint(notice.kind))},
            {"title", qs(notice.title)},
            {"message", qs(notice.message)},
            {"hasReference", notice.correlationID.has_value()},
            {"referenceText", notice.correlationID
                                  ? QStringLiteral("Reference ") + qs(*notice.correlationID)
                                  : QString()},
            {"actionTitle", notice.actionTitle ? qs(*notice.actionTitle) : QString()},
            {"showsAction", notice.showsAction()},
            {"accessibleText", qs(notice.accessibilityText())}};
}

QVariantMap truthStateLoadingMap(std::string_view feature) {
    return {{"isLoading", true},
            {"text", qs(truth_state::loadingText(feature))},
            {"accessibleText", qs(truth_state::loadingAccessibleText(feature))}};
}

void TruthStateAnnouncer::announce(const QString& text, QObject* source) {
    if (text.isEmpty())
        return;
    last_ = text;
    ++count_;
    // Qt 6.4 has no announcement request of its own: the source item raises an alert whose name
    // is the text, which screen readers read out.
    if (source && QAccessible::isActive()) {
        QAccessibleEvent event(source, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
    emit announced();
}

}  // namespace velnor
