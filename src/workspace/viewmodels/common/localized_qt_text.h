#pragma once

// A text of the core in the user's language, as Qt shows it.

#include <QCoreApplication>
#include <QString>

#include "core/foundation/localized_text.h"
#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

// Looked up in the application's translations under its context and comment; its argument put
// in as it is.
inline QString toQString(const LocalizedText& text) {
    const QString shown = QCoreApplication::translate(
        text.context.c_str(), text.source.c_str(),
        text.comment.empty() ? nullptr : text.comment.c_str());
    return text.argument ? shown.arg(toQString(*text.argument)) : shown;
}

}  // namespace velnor
