/*
 * Flattens truth-state notices and loading rows into maps that QML can read by key, and raises
 * accessibility alerts for them. The map functions keep no state; the announcer remembers its last
 * text, source and a running count.
 */
#include "workspace/viewmodels/conversation/truth_state_presentation.h"

#include <QAccessible>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

TruthStateTint::Value tintOf(TruthStateKind kind) {
    const auto tint = truth_state::tint(kind);
    // Any tint name other than amber or red falls back to Secondary.
    return tint == "amber" ? TruthStateTint::Value::Amber
           : tint == "red" ? TruthStateTint::Value::Red
                           : TruthStateTint::Value::Secondary;
}

}  // namespace

// Optional parts become empty strings, so each key is present in every map. A correlation ID of
// "a1" gives hasReference true and referenceText "Reference a1".
QVariantMap truthStateNoticeMap(const TruthStateNotice& notice) {
    return {{"kind", toQString(truth_state::rawValue(notice.kind))},
            {"word", toQString(truth_state::word(notice.kind))},
            {"symbol", toQString(truth_state::symbol(notice.kind))},
            {"tint", int(tintOf(notice.kind))},
            {"title", toQString(notice.title)},
            {"message", toQString(notice.message)},
            {"hasReference", notice.correlationID.has_value()},
            {"referenceText", notice.correlationID
                                  ? QStringLiteral("Reference ") + toQString(*notice.correlationID)
                                  : QString()},
            {"actionTitle", notice.actionTitle ? toQString(*notice.actionTitle) : QString()},
            {"showsAction", notice.showsAction()},
            {"accessibleText", toQString(notice.accessibilityText())}};
}

QVariantMap truthStateLoadingMap(std::string_view feature) {
    return {{"isLoading", true},
            {"text", toQString(truth_state::loadingText(feature))},
            {"accessibleText", toQString(truth_state::loadingAccessibleText(feature))}};
}

void TruthStateAnnouncer::announce(const QString& text, QObject* source) {
    if (text.isEmpty())
        return;
    last_ = text;
    source_ = source;
    // The count rises even when the same text is announced twice, which the text alone would not
    // reveal.
    ++count_;
    // Qt 6.4 has no announcement request of its own: the source item raises an alert whose name
    // is the text, which screen readers read out.
    if (source && QAccessible::isActive()) {
        QAccessibleEvent event(source, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
    // Sent also without a source or an active screen reader, since the properties have changed
    // either way.
    emit announced();
}

}  // namespace velnor
