#pragma once

// A text the user reads in their own language, kept as what a translation is looked up by: the
// English source (with "%1" where an argument goes), the catalogue context, a note for the
// translator (the entry's comment, which the lookup gives too) and the locale it was made for.
// The core builds these; the view looks them up in the application's translations when it shows
// them, and puts the argument in as it is.

#include <functional>
#include <optional>
#include <string>

// Writes a text where it is made, so the translation tool finds it with its translator's note:
// lupdate reads it as Qt's QT_TRANSLATE_NOOP3 (`-tr-function-alias
// QT_TRANSLATE_NOOP3+=VELNOR_TRANSLATE_NOOP3`, as the `velnor_lupdate` target runs it), the note
// as the catalogue entry's comment. The three must be string literals.
#define VELNOR_TRANSLATE_NOOP3(context, source, comment) \
    (::velnor::LocalizedText{(context), (source), (comment)})

namespace velnor {

struct LocalizedText {
    std::string context;
    std::string source;
    std::string comment;
    std::optional<std::string> argument;
    std::string locale;

    // The source with its argument, untranslated.
    std::string english() const {
        if (!argument)
            return source;
        std::string text = source;
        if (const auto at = text.find("%1"); at != std::string::npos)
            text.replace(at, 2, *argument);
        return text;
    }
    bool operator==(const LocalizedText&) const = default;
};

// Renders a text in the user's language (the view's translations).
using LocalizedTextRenderer = std::function<std::string(const LocalizedText&)>;

}  // namespace velnor
