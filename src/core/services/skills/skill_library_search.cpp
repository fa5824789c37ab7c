/*
 * Narrows a skill list by typed text or by chosen filter values, and decides what becomes of a
 * selection when the list shrinks. Filter axes are worked out from the entries: an axis offers
 * options only when there are at least two, and otherwise records why it is absent. A filter
 * selection stores the options' raw strings, so the keys offered while resolving axes must be the
 * ones compared while matching. When the axes change, constrained() drops choices that are no
 * longer on offer.
 */
#include "core/services/skills/skill_library_search.h"

#include <algorithm>
#include <set>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

// The cast is needed where char is signed: a byte such as 0xC3 would be negative there and pass
// the test as smaller than 0x80. Empty text counts as ASCII.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Works on the fixed range A to Z, so the result does not depend on the locale, and other bytes
// pass through unchanged.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `haystack` contains the lower-case `needle`, ignoring ASCII letter case; no allocation.
bool containsAsciiIgnoringCase(std::string_view haystack, std::string_view needle) {
    if (needle.size() > haystack.size())
        return false;
    // Only the haystack's characters are lowered. A needle with a capital would find nothing:
    // "Pdf" fails even against "Pdf", because 'p' is compared with 'P'.
    const auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                                [](char a, char b) { return asciiLower(a) == b; });
    return it != haystack.end();
}

}  // namespace

namespace skill_library_search {

std::string_view rawValue(SkillLibrarySearchField field) {
    switch (field) {
        case SkillLibrarySearchField::stableID:
            return "stableID";
        case SkillLibrarySearchField::name:
            return "name";
        case SkillLibrarySearchField::description:
            break;
    }
    return "description";
}

// Only the stable id has a spoken form that differs from its raw value; the raw value itself must
// not be changed to suit the wording.
std::string_view spokenName(SkillLibrarySearchField field) {
    return field == SkillLibrarySearchField::stableID ? "identifier" : rawValue(field);
}

// Builds the phrase by count: one field gives "name", two give "name or description", and three
// give "identifier, name, or description", with a comma before the "or".
std::string list(const std::vector<SkillLibrarySearchField>& fields) {
    if (fields.empty())
        return "any searched field";
    if (fields.size() == 1)
        return std::string(spokenName(fields[0]));
    if (fields.size() == 2)
        return std::string(spokenName(fields[0])) + " or " + std::string(spokenName(fields[1]));
    std::string sentence;
    // Stops before the last field, which is added after the loop behind ", or ". Writing the bound
    // as i + 1 avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        if (i > 0)
            sentence += ", ";
        sentence += spokenName(fields[i]);
    }
    return sentence + ", or " + std::string(spokenName(fields.back()));
}

}  // namespace skill_library_search

// `typed` is moved from first, so the trimmed text is taken from `raw`. Members are initialised in
// the order of their declaration, which means `raw` must be declared before `trimmed_`.
SkillLibraryQuery::SkillLibraryQuery(std::string typed)
    : raw(std::move(typed)), trimmed_(text::trimmed(raw)) {
    asciiOnly_ = isAscii(trimmed_);
    // Lowering happens once here so that matching many entries does not repeat it. Plain ASCII
    // skips the full case mapping and is lowered in place by the next step.
    lowered_ = asciiOnly_ ? trimmed_ : text::lowercased(trimmed_);
    if (asciiOnly_)
        std::transform(lowered_.begin(), lowered_.end(), lowered_.begin(), asciiLower);
}

// The view points into the entry's own strings, so it must not outlive the entry.
std::string_view SkillLibraryQuery::value(SkillLibrarySearchField field,
                                          const SkillLibraryEntry& entry) {
    switch (field) {
        case SkillLibrarySearchField::stableID:
            return entry.id();
        case SkillLibrarySearchField::name:
            return entry.displayName;
        case SkillLibrarySearchField::description:
            break;
    }
    return entry.blurb;
}

// One matching field is enough, but the whole query must occur within that field. Typing "PDF" is
// stored as "pdf" and finds "Export PDF"; words spread over name and description do not match
// together.
bool SkillLibraryQuery::matches(const SkillLibraryEntry& entry) const {
    if (!isActive())
        return true;
    for (const auto field : searchedFields) {
        const auto text = value(field, entry);
        // An ASCII query can only occur, ignoring case, where the text's ASCII letters are; the
        // full case mapping is needed only when either side holds other characters.
        if (asciiOnly_ && isAscii(text)) {
            if (containsAsciiIgnoringCase(text, lowered_))
                return true;
        } else if (text::lowercased(text).find(lowered_) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Returns copies in the input's order; an inactive query returns the complete list.
std::vector<SkillLibraryEntry> SkillLibraryQuery::apply(
    const std::vector<SkillLibraryEntry>& entries) const {
    if (!isActive())
        return entries;
    std::vector<SkillLibraryEntry> result;
    for (const auto& entry : entries)
        if (matches(entry))
            result.push_back(entry);
    return result;
}

namespace skill_library_filter {

// Indexed by the enum's number, as is the table in accessibleName(), so both must list the axes in
// the enum's order.
std::string_view rawValue(SkillLibraryFilterAxisKind kind) {
    static constexpr std::array<std::string_view, 4> names{"category", "execution_mode", "source",
                                                           "status"};
    return names[static_cast<std::size_t>(kind)];
}

std::string_view accessibleName(SkillLibraryFilterAxisKind kind) {
    static constexpr std::array<std::string_view, 4> names{
        "Filter skills by category", "Filter skills by execution mode", "Filter skills by source",
        "Filter skills by status"};
    return names[static_cast<std::size_t>(kind)];
}

}  // namespace skill_library_filter

// get_if gives null when the variant holds another alternative, so the last return serves the case
// without values. A single option titled "Built in" reads "Only one value exists today (Built in),
// so this is not a filter."
std::string SkillLibraryAxisAbsence::recordedReason() const {
    if (const auto* single = std::get_if<SingleValue>(&value))
        return "Only one value exists today (" + single->value + "), so this is not a filter.";
    if (const auto* fact = std::get_if<FactSourceUnavailable>(&value))
        return fact->fact + " has no authoritative source: " + fact->reason;
    return "No selectable values exist for this axis.";
}

// A choice needs at least two options. With none or one, the options are left empty and the
// absence is set instead; a single option survives only as its title inside the reason.
SkillLibraryFilterAxis SkillLibraryFilterAxis::resolve(
    SkillLibraryFilterAxisKind kind, std::vector<SkillLibraryFilterOption> options) {
    if (options.empty())
        return {kind, {}, SkillLibraryAxisAbsence{SkillLibraryAxisAbsence::NoValues{}}};
    if (options.size() == 1)
        return {kind,
                {},
                SkillLibraryAxisAbsence{SkillLibraryAxisAbsence::SingleValue{options[0].title}}};
    return {kind, std::move(options), std::nullopt};
}

SkillLibraryFilterAxis SkillLibraryFilterAxis::absentBecauseFactUnavailable(
    SkillLibraryFilterAxisKind kind, std::string fact, std::string reason) {
    return {kind,
            {},
            SkillLibraryAxisAbsence{SkillLibraryAxisAbsence::FactSourceUnavailable{
                std::move(fact), std::move(reason)}}};
}

// recordedReason() joins these texts as fact, " has no authoritative source: " and reason, which
// is why the reason starts in lower case and brings its own full stop.
SkillLibraryStatusAxisAvailability SkillLibraryStatusAxisAvailability::noStatusSourceToday() {
    return {Unavailable{"Skill status",
                        "no workspace assignment record and no effective-readiness resolver "
                        "exist, so every row would answer unavailable."}};
}

std::string_view skillExecutionKey(const SkillLibraryEntry& entry) {
    return entry.executionMode.isToolBound() ? "tool_bound" : "prompt_only";
}

// Appends the four axes in a fixed order: category, execution mode, source, status. An axis
// without a real choice is still added, carrying its reason, so that absent() can report it.
SkillLibraryFilterAxes SkillLibraryFilterAxes::resolve(
    const std::vector<SkillLibraryEntry>& entries,
    const SkillLibraryStatusAxisAvailability& status) {
    using AxisKind = SkillLibraryFilterAxisKind;
    SkillLibraryFilterAxes result;

    std::vector<SkillLibraryFilterOption> categories;
    // Walking the category list rather than the entries gives each category at most once and in a
    // fixed order, whatever the order of the entries.
    for (const auto category : allSkillCategories)
        if (std::any_of(entries.begin(), entries.end(),
                        [&](const auto& entry) { return entry.category == category; }))
            categories.push_back(
                {std::string(rawValue(category)), std::string(rawValue(category))});
    result.axes.push_back(SkillLibraryFilterAxis::resolve(AxisKind::category, categories));

    std::vector<SkillLibraryFilterOption> modes;
    using PresentationKind = SkillExecutionModePresentation::Kind;
    if (std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.executionMode.kind == PresentationKind::promptOnly;
        }))
        modes.push_back({"prompt_only", "Prompt-only"});
    if (std::any_of(entries.begin(), entries.end(),
                    [](const auto& entry) { return entry.executionMode.isToolBound(); }))
        modes.push_back({"tool_bound", "Tool-bound"});
    result.axes.push_back(SkillLibraryFilterAxis::resolve(AxisKind::executionMode, modes));

    // The set removes repeats and sorts the keys, so the option order is stable. If every entry
    // has the key "system", one option titled "Built in" remains and the axis resolves as absent.
    std::set<std::string> sourceKeys;
    for (const auto& entry : entries)
        sourceKeys.insert(entry.sourceKey());
    std::vector<SkillLibraryFilterOption> sources;
    for (const auto& key : sourceKeys)
        sources.push_back(
            {key, key == "system" ? std::string(SkillLibraryProjection::builtInSourceLabel) : key});
    result.axes.push_back(SkillLibraryFilterAxis::resolve(AxisKind::source, sources));

    if (const auto* available =
            std::get_if<SkillLibraryStatusAxisAvailability::Available>(&status.value))
        result.axes.push_back(
            SkillLibraryFilterAxis::resolve(AxisKind::status, available->options));
    else {
        // std::get throws when the variant holds something else, so a further alternative in the
        // status type would need its own branch here.
        const auto& unavailable =
            std::get<SkillLibraryStatusAxisAvailability::Unavailable>(status.value);
        result.axes.push_back(SkillLibraryFilterAxis::absentBecauseFactUnavailable(
            AxisKind::status, unavailable.fact, unavailable.reason));
    }
    return result;
}

std::vector<SkillLibraryFilterAxis> SkillLibraryFilterAxes::present() const {
    std::vector<SkillLibraryFilterAxis> result;
    for (const auto& axis : axes)
        if (axis.isPresent())
            result.push_back(axis);
    return result;
}

std::vector<SkillLibraryFilterAxis> SkillLibraryFilterAxes::absent() const {
    std::vector<SkillLibraryFilterAxis> result;
    for (const auto& axis : axes)
        if (!axis.isPresent())
            result.push_back(axis);
    return result;
}

// The pointer refers to an element of `axes` and is valid only while this object lives and that
// vector is unchanged. Null means no axis of this kind exists; an axis that is found may still be
// absent as a filter.
const SkillLibraryFilterAxis* SkillLibraryFilterAxes::axis(SkillLibraryFilterAxisKind kind) const {
    for (const auto& axis : axes)
        if (axis.kind == kind)
            return &axis;
    return nullptr;
}

// The chosen values are combined with "and", and an unset one restricts nothing.
bool SkillLibraryFilterSelection::matches(const SkillLibraryEntry& entry) const {
    if (category && *category != rawValue(entry.category))
        return false;
    if (executionMode && *executionMode != skillExecutionKey(entry))
        return false;
    if (source) {
        // The wire value is also what sourceKey() returns, so a source key offered by the axis
        // selects exactly the entries it was collected from.
        if (*source != entry.source.wireValue())
            return false;
    }
    return true;
}

std::vector<SkillLibraryEntry> SkillLibraryFilterSelection::apply(
    const std::vector<SkillLibraryEntry>& entries) const {
    if (!isActive())
        return entries;
    std::vector<SkillLibraryEntry> result;
    for (const auto& entry : entries)
        if (matches(entry))
            result.push_back(entry);
    return result;
}

// Returns a corrected copy and leaves this selection as it is. Each choice is checked on its own,
// so losing one does not clear the others.
SkillLibraryFilterSelection SkillLibraryFilterSelection::constrained(
    const SkillLibraryFilterAxes& axes) const {
    const auto keep = [&](const std::optional<std::string>& value,
                          SkillLibraryFilterAxisKind kind) -> std::optional<std::string> {
        if (!value)
            return std::nullopt;
        const auto* axis = axes.axis(kind);
        // A choice also goes when its axis shrinks to a single value, even that same value: with
        // "system" chosen and only system entries left, the source filter is cleared, since the
        // page no longer offers a control to undo it.
        if (!axis || !axis->isPresent())
            return std::nullopt;
        const bool offered =
            std::any_of(axis->options.begin(), axis->options.end(),
                        [&](const auto& option) { return option.rawValue == *value; });
        return offered ? value : std::nullopt;
    };
    return {keep(category, SkillLibraryFilterAxisKind::category),
            keep(executionMode, SkillLibraryFilterAxisKind::executionMode),
            keep(source, SkillLibraryFilterAxisKind::source)};
}

// Both id and version must match, so a selected 1.0.0 does not count as visible when the list
// holds only 1.1.0 of that skill.
SkillLibrarySelectionSurvival SkillLibrarySelectionSurvival::resolve(
    const std::optional<ExtensionSelection>& selection,
    const std::vector<SkillLibraryEntry>& visible) {
    if (!selection)
        return {NoSelection{}};
    if (const auto* skill = selection->asSkill())
        for (const auto& entry : visible)
            if (entry.skillID == skill->id && entry.version == skill->version)
                return {Unchanged{}};
    // The selection is carried along rather than dropped, so the caller can still restore it. A
    // selection that is not a skill ends here too, since there is nothing in the list to compare
    // it with.
    return {TemporarilyFiltered{*selection}};
}

}  // namespace velnor
