/*
 * Checks the built-in skill catalogue and the generated table that repeats it. The first test
 * covers the catalogue's size, the grouping by category and the lookups by id. The second walks
 * both lists side by side, so they must agree in order as well as in content, and then checks
 * rules between the columns of a generated row. It gathers the tool bindings on the way and
 * compares them with the generated binding map.
 */
#include "core/models/skill_catalog.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "core/generated/capability_catalog_generated.h"

namespace velnor {
namespace {

TEST(SkillCatalog, FiftySkillsInContiguousCategoriesWithAnExactLookup) {
    const auto& all = SkillCatalog::all();
    ASSERT_EQ(all.size(), 50u);
    // A set drops duplicates, so 50 ids left over from 50 skills means that no id repeats.
    std::set<std::string> ids;
    for (const auto& skill : all)
        ids.insert(skill.id);
    EXPECT_EQ(ids.size(), 50u);

    std::vector<std::size_t> counts;
    for (const auto category : allSkillCategories) {
        // Finds the first unbroken run of the category, from its first skill to the next skill of
        // another category.
        const auto first = std::find_if(all.begin(), all.end(),
                                        [&](const auto& s) { return s.category == category; });
        const auto last =
            std::find_if(first, all.end(), [&](const auto& s) { return s.category != category; });
        // The total count must equal the length of that run. In an order such as A A B A the count
        // for A would be 3 but the run 2, so a split category fails.
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [&](const auto& s) { return s.category == category; }),
                  last - first)
            << rawValue(category);
        counts.push_back(static_cast<std::size_t>(last - first));
    }
    // Listed in the order of allSkillCategories. The numbers add up to 50, so no skill lies
    // outside these categories.
    EXPECT_EQ(counts, (std::vector<std::size_t>{10, 8, 8, 6, 6, 6, 6}));

    const auto* recap = SkillCatalog::skill("summarize-channel");
    ASSERT_TRUE(recap);
    EXPECT_EQ(recap->name, "Channel Recap");
    EXPECT_EQ(recap->systemImage, "doc.text");
    EXPECT_EQ(recap->category, SkillCategory::messaging);
    // The id must match exactly: a capital letter or a leading space is enough to miss.
    for (const auto* miss : {"Summarize-Channel", " summarize-channel", ""})
        EXPECT_FALSE(SkillCatalog::skill(miss)) << miss;

    std::vector<std::string> names;
    // The result follows the order of the request, keeps the repeated id and leaves out the
    // unknown one, so four ids give three names.
    for (const auto& s : SkillCatalog::skills({"pr-summary", "nope", "catch-me-up", "pr-summary"}))
        names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"PR Summary", "Catch Me Up", "PR Summary"}));

    // The raw value is the full label, case included, and not the name of the enumerator.
    EXPECT_EQ(skillCategoryFromRawValue("Channel & messaging"), SkillCategory::messaging);
    EXPECT_FALSE(skillCategoryFromRawValue("messaging"));
    EXPECT_FALSE(skillCategoryFromRawValue("channel & messaging"));
}

TEST(CapabilityCatalogGenerated, RepeatsTheBuiltInCatalogueAndStatesItsContracts) {
    using Generated = CapabilityCatalogGenerated;
    const auto& rows = Generated::skills();
    // Must be an ASSERT, because the loop uses one index for both lists.
    ASSERT_EQ(rows.size(), SkillCatalog::all().size());
    // An unset value passes, and a set one must be in the list. Whether a value may be unset is
    // checked separately further down.
    const auto in = [](const auto& set, const std::optional<std::string>& value) {
        return !value || std::find(set.begin(), set.end(), *value) != set.end();
    };
    std::map<std::string, std::string, std::less<>> bound;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const auto& skill = SkillCatalog::all()[i];
        EXPECT_EQ(std::tie(row.id, row.name, row.systemImage, row.blurb),
                  std::tie(skill.id, skill.name, skill.systemImage, skill.blurb));
        EXPECT_EQ(row.category, rawValue(skill.category)) << row.id;
        EXPECT_TRUE(in(Generated::skillCategories, row.category));
        EXPECT_EQ(row.version, "1.0.0");
        EXPECT_TRUE(in(Generated::sources, row.source));
        EXPECT_TRUE(in(Generated::lifecycles, row.lifecycle));
        EXPECT_TRUE(in(Generated::executionModes, row.executionMode));
        EXPECT_TRUE(in(Generated::effectClasses, row.effectClass));
        EXPECT_TRUE(in(Generated::egressClasses, row.egressClass));
        EXPECT_TRUE(in(Generated::dataClasses, row.dataClass));
        // The execution mode decides whether a tool binding and a contract status exist: both are
        // set for "tool_bound" and both are unset otherwise.
        const bool toolBound = row.executionMode == "tool_bound";
        EXPECT_EQ(row.toolBinding.has_value(), toolBound) << row.id;
        EXPECT_EQ(row.toolContractStatus.has_value(), toolBound) << row.id;
        // The agent runtime runs a skill through the same tool.
        EXPECT_EQ(row.toolBinding, SkillToolBinding::toolName(row.id)) << row.id;
        if (toolBound)
            bound.emplace(row.id, *row.toolBinding);
        // An unset status does not equal "undeclared", so skills without a tool take the else
        // branch and must state their effect, egress and data classes. Under "undeclared" none of
        // the three may be set.
        if (row.toolContractStatus == "undeclared")
            EXPECT_FALSE(row.effectClass || row.egressClass || row.dataClass) << row.id;
        else
            EXPECT_TRUE(row.effectClass && row.egressClass && row.dataClass) << row.id;
    }
    EXPECT_EQ(bound.size(), 14u);
    // Compares keys and values, so a binding found in just one of the two places fails even if the
    // count is right.
    EXPECT_EQ(bound, Generated::skillToolBindings());
    EXPECT_EQ(Generated::skillToolBindings().at("find-time"), "calendar_free_slots");
    EXPECT_EQ(Generated::skillToolBindings().at("lead-enrich"), "web_search");
    EXPECT_EQ(Generated::catalogRevision, 1);
}

}  // namespace
}  // namespace velnor
