/*
 * Checks text search, filter axes and the fate of a selection over the built-in skill library. A
 * query or a filter selection is applied to a list of entries and gives back the matching ones in
 * catalogue order. Axes are resolved from the entries first, and a selection is then constrained
 * by those axes before it is applied. Entries are copied or built afresh where a test needs an odd
 * one, so the shared library is not changed.
 */
#include "core/services/skills/skill_library_search.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using Field = SkillLibrarySearchField;
using AxisKind = SkillLibraryFilterAxisKind;

std::vector<std::string> ids(const std::vector<SkillLibraryEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries)
        result.push_back(entry.id());
    return result;
}

const std::vector<SkillLibraryEntry>& library() {
    return SkillLibraryProjection::entries();
}

TEST(SkillLibrarySearch, QueriesMatchIdentifierNameOrDescriptionIgnoringCase) {
    // Whitespace, a newline included, is trimmed away, which leaves the query inactive; an
    // inactive query returns the whole list, not an empty one.
    const SkillLibraryQuery blank(" \n ");
    EXPECT_FALSE(blank.isActive());
    EXPECT_EQ(blank.apply(library()), library());

    // Three queries lead to the same skill. "summarize-" is part of its identifier, but "recap"
    // and "five-bullet" are not, so those must be found in the name or description.
    EXPECT_EQ(ids(SkillLibraryQuery("  RECAP ").apply(library())),
              (std::vector<std::string>{"summarize-channel"}));
    EXPECT_EQ(ids(SkillLibraryQuery("summarize-").apply(library())),
              (std::vector<std::string>{"summarize-channel"}));
    EXPECT_EQ(ids(SkillLibraryQuery("five-bullet").apply(library())),
              (std::vector<std::string>{"summarize-channel"}));
    const auto calendar = SkillLibraryQuery("cal").apply(library());
    EXPECT_GT(calendar.size(), 1u);
    // The results are copies, so their own addresses say nothing. Each is looked up again by
    // identifier and the returned pointers are compared, which stands for catalogue order as long
    // as entry() points into one contiguous array.
    EXPECT_TRUE(std::is_sorted(calendar.begin(), calendar.end(), [](const auto& a, const auto& b) {
        return SkillLibraryProjection::entry(a.id()) < SkillLibraryProjection::entry(b.id());
    }));
    EXPECT_TRUE(SkillLibraryQuery("\xC3\x89T\xC3\x89").isActive());
    EXPECT_TRUE(SkillLibraryQuery("zzz-nothing").apply(library()).empty());

    EXPECT_EQ(skill_library_search::list({}), "any searched field");
    EXPECT_EQ(skill_library_search::list({Field::name}), "name");
    EXPECT_EQ(skill_library_search::list({Field::stableID, Field::description}),
              "identifier or description");
    EXPECT_EQ(skill_library_search::list({Field::stableID, Field::name, Field::description}),
              "identifier, name, or description");
}

// The query's ASCII road folds the letters 'A' to 'Z' and nothing beside them: a character and the
// one 0x20 away (its other case, for a letter) find each other only for letters.
TEST(SkillLibrarySearch, AnAsciiQueryFoldsExactlyTheLettersAToZ) {
    // The characters sit on the edges of the two letter ranges: '@' and '[' enclose A to Z, '`'
    // and '{' enclose a to z. Flipping 0x20 turns '@' into '`' and '[' into '{', so a fold that
    // ignored that bit for every character would match them wrongly.
    for (const char c : {'A', 'Z', '@', '[', 'a', 'z', '`', '{'}) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const std::string text = std::string("x") + c + "y";
        const std::string other = std::string("x") + static_cast<char>(c ^ 0x20) + "y";
        SCOPED_TRACE(std::string("'") + c + "'");
        auto entry = library().front();
        // Neither the identifier nor the blurb contains an x, so a match can come from the display
        // name alone.
        entry.skillID = *SkillID::parse("plain-id");
        entry.blurb = "plain";
        entry.displayName = "<" + other + ">";
        EXPECT_EQ(SkillLibraryQuery(text).matches(entry), letter);
        entry.displayName = "<" + text + ">";
        EXPECT_EQ(SkillLibraryQuery(other).matches(entry), letter);
        EXPECT_TRUE(SkillLibraryQuery(text).matches(entry));
    }
}

TEST(SkillLibrarySearch, AxesOfTheBuiltInLibrary) {
    const auto axes = SkillLibraryFilterAxes::resolve(
        library(), SkillLibraryStatusAxisAvailability::noStatusSourceToday());
    ASSERT_EQ(axes.axes.size(), 4u);
    EXPECT_EQ(axes.axis(AxisKind::category)->options.size(), 7u);
    EXPECT_EQ(axes.axis(AxisKind::executionMode)->options,
              (std::vector<SkillLibraryFilterOption>{{"prompt_only", "Prompt-only"},
                                                     {"tool_bound", "Tool-bound"}}));
    // An axis with a single value is absent and carries a sentence saying why, so the four axes
    // split into two present and two absent.
    EXPECT_EQ(axes.axis(AxisKind::source)->absence->recordedReason(),
              "Only one value exists today (Built in), so this is not a filter.");
    EXPECT_EQ(axes.axis(AxisKind::status)->absence->recordedReason(),
              "Skill status has no authoritative source: no workspace assignment record and no "
              "effective-readiness resolver exist, so every row would answer unavailable.");
    EXPECT_EQ(axes.present().size(), 2u);
    EXPECT_EQ(axes.absent().size(), 2u);

    const auto none = SkillLibraryFilterAxes::resolve(
        {}, SkillLibraryStatusAxisAvailability::noStatusSourceToday());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(none.axes[i].absence->recordedReason(),
                  "No selectable values exist for this axis.");

    // The source axis is absent, so constrained() drops "system" and keeps the other two choices.
    // Those are combined: an entry must be in the category and be tool-bound.
    const SkillLibraryFilterSelection selection{"Channel & messaging", "tool_bound", "system"};
    EXPECT_EQ(selection.constrained(axes),
              (SkillLibraryFilterSelection{"Channel & messaging", "tool_bound", std::nullopt}));
    EXPECT_EQ(ids(selection.constrained(axes).apply(library())),
              (std::vector<std::string>{"summarize-channel", "catch-me-up", "thread-summary",
                                        "daily-digest"}));
    EXPECT_EQ(SkillLibraryFilterSelection::none().apply(library()), library());
}

TEST(SkillLibrarySearch, PromptOnlyFilterIncludesUnsupportedModesAndSelectionsSurvive) {
    auto row = CapabilityCatalogGenerated::skills()[3];
    row.executionMode = "streaming";
    const auto odd = SkillLibraryProjection::build({row}, 1).entries;
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments. An entry with the mode "streaming" is found under "prompt_only";
    // the axis offers just two options, so it would otherwise be listed under neither.
    EXPECT_TRUE(
        (SkillLibraryFilterSelection{std::nullopt, "prompt_only", std::nullopt}.matches(odd[0])));

    const auto* recap = SkillLibraryProjection::entry("summarize-channel");
    using Survival = SkillLibrarySelectionSurvival;
    EXPECT_EQ(Survival::resolve(recap->selection(), library()), (Survival{Survival::Unchanged{}}));
    // A selection names an identifier and an exact version. The same skill at 2.0.0 is not in the
    // list, but the selection is kept inside the result and not discarded; a plugin selection is
    // treated the same way.
    const auto otherVersion =
        ExtensionSelection::skill(recap->skillID, *SemanticVersion::parse("2.0.0"));
    EXPECT_EQ(Survival::resolve(otherVersion, library()),
              (Survival{Survival::TemporarilyFiltered{otherVersion}}));
    const auto plugin = ExtensionSelection::plugin(*PluginID::parse("p"), recap->version);
    EXPECT_EQ(Survival::resolve(plugin, library()),
              (Survival{Survival::TemporarilyFiltered{plugin}}));
    EXPECT_EQ(Survival::resolve(std::nullopt, {}), (Survival{Survival::NoSelection{}}));
}

}  // namespace
}  // namespace velnor
