#pragma once

// A text the user reads in their own language, kept as what a translation is looked up by: the
// English source (with "%1" where an argument goes), the catalogue context, a note for the
// translator and the locale it was made for. The core builds these; the view looks them up in
// the application's translations when it shows them, and puts the argument in as it is.

#include <optional>
#include <string>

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

}  // namespace velnor
