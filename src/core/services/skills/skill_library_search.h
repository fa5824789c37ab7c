#pragma once

// Narrowing the skill library: a text query over identifier, name and description; four filter
// axes derived from the entries themselves (an axis with fewer than two choices is reported
// absent, with the reason); a filter selection re-checked against the axes after each refresh;
// and what happens to the selected item when search and filters hide it. All pure values.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/services/skills/skill_library_projection.h"

namespace velnor {

enum class SkillLibrarySearchField { stableID, name, description };

namespace skill_library_search {
std::string_view rawValue(SkillLibrarySearchField field);
std::string_view spokenName(SkillLibrarySearchField field);
// "any searched field", "name", "identifier or description", "identifier, name, or description"
std::string list(const std::vector<SkillLibrarySearchField>& fields);
}  // namespace skill_library_search

struct SkillLibraryQuery {
    static constexpr std::array searchedFields{SkillLibrarySearchField::stableID,
                                               SkillLibrarySearchField::name,
                                               SkillLibrarySearchField::description};

    std::string raw;

    SkillLibraryQuery() = default;
    explicit SkillLibraryQuery(std::string typed);
    static SkillLibraryQuery none() { return {}; }

    const std::string& trimmed() const { return trimmed_; }
    bool isActive() const { return !trimmed_.empty(); }
    static std::string_view value(SkillLibrarySearchField field, const SkillLibraryEntry& entry);
    // Letter case ignored; no folding of diacritics or width.
    bool matches(const SkillLibraryEntry& entry) const;
    std::vector<SkillLibraryEntry> apply(const std::vector<SkillLibraryEntry>& entries) const;

    bool operator==(const SkillLibraryQuery& other) const { return raw == other.raw; }

  private:
    std::string trimmed_;
    std::string lowered_;  // the trimmed query in lower case, made once
    bool asciiOnly_ = true;
};

enum class SkillLibraryFilterAxisKind { category, executionMode, source, status };

namespace skill_library_filter {
std::string_view rawValue(SkillLibraryFilterAxisKind kind);
std::string_view accessibleName(SkillLibraryFilterAxisKind kind);
}  // namespace skill_library_filter

struct SkillLibraryFilterOption {
    std::string rawValue;
    std::string title;
    bool operator==(const SkillLibraryFilterOption&) const = default;
};

struct SkillLibraryAxisAbsence {
    struct SingleValue {
        std::string value;
        bool operator==(const SingleValue&) const = default;
    };
    struct FactSourceUnavailable {
        std::string fact;
        std::string reason;
        bool operator==(const FactSourceUnavailable&) const = default;
    };
    struct NoValues {
        bool operator==(const NoValues&) const = default;
    };
    std::variant<SingleValue, FactSourceUnavailable, NoValues> value;
    std::string recordedReason() const;
    bool operator==(const SkillLibraryAxisAbsence&) const = default;
};

struct SkillLibraryFilterAxis {
    SkillLibraryFilterAxisKind kind;
    std::vector<SkillLibraryFilterOption> options;
    std::optional<SkillLibraryAxisAbsence> absence;

    bool isPresent() const { return !absence.has_value(); }
    static SkillLibraryFilterAxis resolve(SkillLibraryFilterAxisKind kind,
                                          std::vector<SkillLibraryFilterOption> options);
    static SkillLibraryFilterAxis absentBecauseFactUnavailable(SkillLibraryFilterAxisKind kind,
                                                               std::string fact,
                                                               std::string reason);
    bool operator==(const SkillLibraryFilterAxis&) const = default;
};

struct SkillLibraryStatusAxisAvailability {
    struct Unavailable {
        std::string fact;
        std::string reason;
        bool operator==(const Unavailable&) const = default;
    };
    struct Available {
        std::vector<SkillLibraryFilterOption> options;
        bool operator==(const Available&) const = default;
    };
    std::variant<Unavailable, Available> value;
    static SkillLibraryStatusAxisAvailability noStatusSourceToday();
    bool operator==(const SkillLibraryStatusAxisAvailability&) const = default;
};

struct SkillLibraryFilterAxes {
    std::vector<SkillLibraryFilterAxis> axes;

    static SkillLibraryFilterAxes resolve(const std::vector<SkillLibraryEntry>& entries,
                                          const SkillLibraryStatusAxisAvailability& status);
    std::vector<SkillLibraryFilterAxis> present() const;
    std::vector<SkillLibraryFilterAxis> absent() const;
    const SkillLibraryFilterAxis* axis(SkillLibraryFilterAxisKind kind) const;
    bool operator==(const SkillLibraryFilterAxes&) const = default;
};

struct SkillLibraryFilterSelection {
    std::optional<std::string> category;
    std::optional<std::string> executionMode;
    std::optional<std::string> source;

    static SkillLibraryFilterSelection none() { return {}; }
    bool isActive() const { return category || executionMode || source; }
    bool matches(const SkillLibraryEntry& entry) const;
    std::vector<SkillLibraryEntry> apply(const std::vector<SkillLibraryEntry>& entries) const;
    // Keeps each criterion only where its axis is present and still offers that value.
    SkillLibraryFilterSelection constrained(const SkillLibraryFilterAxes& axes) const;
    bool operator==(const SkillLibraryFilterSelection&) const = default;
};

struct SkillLibrarySelectionSurvival {
    struct TemporarilyFiltered {
        ExtensionSelection selection;
        bool operator==(const TemporarilyFiltered&) const = default;
    };
    struct Unchanged {
        bool operator==(const Unchanged&) const = default;
    };
    struct NoSelection {
        bool operator==(const NoSelection&) const = default;
    };
    std::variant<TemporarilyFiltered, Unchanged, NoSelection> value;

    // A hidden selection is kept, not dropped: it returns when search and filters let it through.
    static SkillLibrarySelectionSurvival resolve(const std::optional<ExtensionSelection>& selection,
                                                 const std::vector<SkillLibraryEntry>& visible);
    bool operator==(const SkillLibrarySelectionSurvival&) const = default;
};

// "tool_bound" for every tool-bound presentation, "prompt_only" for any other.
std::string_view skillExecutionKey(const SkillLibraryEntry& entry);

}  // namespace velnor
