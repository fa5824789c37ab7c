#pragma once

// Detects credential-shaped text: eight labelled patterns in a fixed order. Only labels are
// reported, never the matched text.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/text/text.h"

namespace velnor {

class AgentSecretScanner {
  public:
    struct PatternSource {
        std::string_view label;
        std::string_view pattern;
    };
    struct Entry {
        std::string label;
        text::Regex regex;
    };

    static const std::vector<PatternSource>& patternSources();
    // The compiled table, built once. Every pattern is compiled; one that does not compile stops
    // the process, so the scanner can never silently lose a kind of credential.
    static const std::vector<Entry>& patterns();
    static std::vector<Entry> compile(const std::vector<PatternSource>& sources);

    // The label of the first entry that matches anywhere; nothing for the empty text.
    static std::optional<std::string> firstMatch(std::string_view text) {
        return firstMatch(patterns(), text);
    }
    static bool containsSecret(std::string_view text) { return firstMatch(text).has_value(); }
    // Every match of every pattern replaced by "[redacted]", patterns applied in table order.
    static std::string redacted(std::string_view text) { return redacted(patterns(), text); }

    // The same over a given table. A text the engine gives up on counts as matching: it is
    // reported under that entry's label, and redacted whole.
    static std::optional<std::string> firstMatch(const std::vector<Entry>& table,
                                                 std::string_view text);
    static std::string redacted(const std::vector<Entry>& table, std::string_view text);
};

}  // namespace velnor
