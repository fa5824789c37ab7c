// The link from a library skill to an agent's passport, and the skills page's filter and words.

#include "core/services/skills/skill_passport_entry.h"

#include <gtest/gtest.h>

#include "core/services/skills/skill_library_page.h"

namespace velnor {
namespace {

using Boundary = SkillPassportEntryBoundary;
using Visibility = SkillAssignedAgentVisibility;

// The version is fixed, so two selections made here differ by identifier alone. The identifier
// must be well formed, as the parse result is dereferenced unchecked.
ExtensionSelection skill(const char* id) {
    return ExtensionSelection::skill(*SkillID::parse(id), *SemanticVersion::parse("1.0.0"));
}

ExtensionSelection plugin() {
    return ExtensionSelection::plugin(*PluginID::parse("p"), *SemanticVersion::parse("1.0.0"));
}

const AgentInstallationID agent(Uuid::fromLiteral("11111111-2222-4333-8444-555555555555"));
const SecondaryNavigationTenant tenant{
    TenantID<WorkspaceScope>(Uuid::fromLiteral("aaaaaaaa-2222-4333-8444-555555555555")), 3};

// The tenant goes into both the return token and its focus token, so the two agree with each
// other. A mismatch can then arise only against the tenant handed to canRestore().
SecondaryReturnToken tokenTo(SecondaryNavigationOrigin origin,
                             SecondaryNavigationTenant t = tenant) {
    return {t, std::move(origin),
            SecondaryFocusOriginToken{t, SecondaryRouteGeneration::initial(),
                                      *SecondaryFocusControlID::parse("skills:row")}};
}

SecondaryNavigationOrigin skillsTab(std::optional<ExtensionSelection> selection) {
    return SecondaryNavigationOrigin::secondary(
        SecondaryDestination::extensions(*ExtensionsDestination::skills(std::move(selection))));
}

// The first row meets all three conditions and each later row breaks exactly one of them, apart
// from the boundary, which is tried in two ways: a boundary with no recorded decision counts the
// same as a declined one.
TEST(SkillPassportEntry, OfferedOnlyForAVisibleAgentAnApprovedBoundaryAndASkill) {
    const struct {
        Visibility visibility;
        Boundary boundary;
        bool isSkill;
        bool offered;
    } rows[] = {
        {Visibility::visible, Boundary::approvedRootReplacement, true, true},
        {Visibility::visible, Boundary::declined, true, false},
        {Visibility::visible, Boundary::unrecorded, true, false},
        {Visibility::notVisible, Boundary::approvedRootReplacement, true, false},
        {Visibility::visible, Boundary::approvedRootReplacement, false, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(
            SkillAssignmentControls::passportEntry(
                agent, "Ada", row.isSkill ? skill("s") : plugin(), row.visibility, row.boundary)
                .has_value(),
            row.offered);

    // Raw words are matched in exact case, and an unknown word gives no value instead of a
    // default, so a misspelt boundary cannot turn into an approval.
    EXPECT_EQ(skillPassportEntryBoundaryFromRaw("declined"), Boundary::declined);
    EXPECT_FALSE(skillPassportEntryBoundaryFromRaw("Declined").has_value());
    EXPECT_EQ(skillAssignedAgentVisibilityFromRaw("notVisible"), Visibility::notVisible);
    EXPECT_FALSE(skillAssignedAgentVisibilityFromRaw("hidden").has_value());
}

TEST(SkillPassportEntry, LeadsToThePassportSkillsTabAndBackToTheSelectedSkill) {
    // Dereferenced directly, since these arguments are the combination for which an entry is
    // offered.
    const auto entry = *SkillAssignmentControls::passportEntry(
        agent, "Ada", skill("s"), Visibility::visible, Boundary::approvedRootReplacement);
    const auto passport = SecondaryDestination::agentPassport(
        agent, AgentPassportPage::overview(AgentPassportTab::skills));
    EXPECT_EQ(entry.destination(), passport);
    // The way back includes the selected skill, not just the skills tab. canRestore() later
    // compares a token against such a selection.
    EXPECT_EQ(entry.expectedLibraryRoute(),
              SecondaryDestination::extensions(*ExtensionsDestination::skills(skill("s"))));
    const auto opener = *SecondaryFocusControlID::parse("skills:row");
    // The action carries the caller's primary destination and the opening control along unchanged,
    // next to the passport as its destination.
    EXPECT_EQ(entry.openAction(SecondaryPrimaryDestination::agents(), opener),
              SecondaryNavigationAction::openRoot(passport, SecondaryPrimaryDestination::agents(),
                                                  opener));
    // The memberwise value takes any origin; a plugin origin has no way back to the skills tab.
    EXPECT_FALSE((SkillPassportEntry{agent, "Ada", plugin()}).expectedLibraryRoute().has_value());

    EXPECT_EQ(SkillPassportEntryCopy::entryLabel("Ada"), "Open Ada Passport, Skills");
    EXPECT_EQ(SkillPassportEntryCopy::entryLabel(""), "Open  Passport, Skills");
    EXPECT_EQ(SkillPassportEntryCopy::backLabel("Summaries"), "Back to Summaries");
}

// The first row is the match, and the others each depart from it in one respect. The stored place
// must agree in full: tenant, kind of origin, tab and selected skill, and the skill must still be
// visible.
TEST(SkillPassportEntry, RestoresOnlyTheSameMountsSkillsTabWithTheExpectedSelection) {
    const auto expected = skill("s");
    // Same workspace with the second number raised from 3 to 4, so a token from one mount is
    // refused in another even though the workspace and selection are equal.
    const auto laterMount = SecondaryNavigationTenant{tenant.workspaceID, 4};
    // The text names the row in a failure message, as the booleans alone would not tell which case
    // broke.
    const struct {
        const char* what;
        std::optional<SecondaryReturnToken> token;
        bool stillVisible;
        bool restores;
    } rows[] = {
        {"match", tokenTo(skillsTab(expected)), true, true},
        {"no longer visible", tokenTo(skillsTab(expected)), false, false},
        {"no token", std::nullopt, true, false},
        {"later mount", tokenTo(skillsTab(expected), laterMount), true, false},
        {"primary origin",
         tokenTo(SecondaryNavigationOrigin::primary(SecondaryPrimaryDestination::files())), true,
         false},
        {"connectors",
         tokenTo(SecondaryNavigationOrigin::secondary(SecondaryDestination::connectors())), true,
         false},
        {"no selection", tokenTo(skillsTab(std::nullopt)), true, false},
        {"plugins tab",
         tokenTo(SecondaryNavigationOrigin::secondary(SecondaryDestination::extensions(
             *ExtensionsDestination::make(ExtensionsTab::plugins, std::nullopt)))),
         true, false},
        {"other skill", tokenTo(skillsTab(skill("t"))), true, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(
            SkillAssignmentControls::canRestore(row.token, tenant, expected, row.stillVisible),
            row.restores)
            << row.what;
}

TEST(SkillLibraryPage, FiltersByNameBlurbOrCategoryIgnoringCase) {
    // The filter returns pointers to elements of the vector it is given, so that vector must
    // outlive the results. The find calls below therefore compare addresses, not entry values.
    const auto& all = SkillLibraryProjection::entries();
    ASSERT_FALSE(all.empty());
    // A query of spaces filters nothing out.
    EXPECT_EQ(SkillLibraryPage::filtered(all, "  ").size(), all.size());

    // A word of a category's name lists every skill of that category, whatever its name.
    const auto reporting = SkillLibraryPage::filtered(all, "REPORTING");
    std::size_t analysis = 0;
    for (const auto& entry : all)
        analysis += entry.category == SkillCategory::analysis;
    // Without at least one entry in this category the checks below would pass without testing
    // anything.
    ASSERT_GT(analysis, 0u);
    // At least, not exactly: an entry of another category may have the word in its name or blurb.
    EXPECT_GE(reporting.size(), analysis);
    for (const auto& entry : all) {
        if (entry.category == SkillCategory::analysis) {
            EXPECT_NE(std::find(reporting.begin(), reporting.end(), &entry), reporting.end());
        }
    }

    // Using the entry's own name as the query keeps this check independent of the catalogue's
    // wording.
    const auto& first = all.front();
    const auto byName = SkillLibraryPage::filtered(all, first.displayName);
    EXPECT_NE(std::find(byName.begin(), byName.end(), &first), byName.end());
    EXPECT_TRUE(SkillLibraryPage::filtered(all, "zzzz-no-such-skill").empty());

    EXPECT_EQ(SkillLibraryPage::title(ExtensionsTab::plugins), "Plugins");
    EXPECT_EQ(SkillLibraryPage::searchPrompt(ExtensionsTab::skills), "Search skills");
}

TEST(SkillLibraryPage, AnIdTheCatalogueLacksGetsSparkles) {
    auto entry = SkillLibraryProjection::entries().front();
    // Shows first that the unchanged entry has another symbol, or the check after it would prove
    // nothing. Just the identifier is then replaced, so it is the identifier that picks the
    // symbol; name and category are the same both times.
    EXPECT_NE(SkillLibraryPage::symbol(entry), "sparkles");
    entry.skillID = *SkillID::parse("not-a-built-in-skill");
    EXPECT_EQ(SkillLibraryPage::symbol(entry), "sparkles");
}

}  // namespace
}  // namespace velnor
