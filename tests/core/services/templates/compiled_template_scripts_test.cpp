// The template scripts are compiled into the program. The catalogue built from the compiled
// tables must hold exactly what the loader reads from each script file, and must need no file.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/platform/storage/resource_bundle.h"
#include "core/services/templates/compiled_template_script.h"
#include "core/services/templates/onboarding_template_catalog.h"
#include "core/services/templates/template_script_loader.h"
#include "tests/support/temp_dir.h"
#include "velnor/source_paths.h"

namespace velnor {

// tests/fixtures/template_scripts/odd-texts.json, compiled by the build like the application's
// scripts (tests/CMakeLists.txt).
namespace compiled_template_scripts {
extern const CompiledTemplateScript oddTexts;
}

namespace {

std::vector<const OnboardingChannel*> flatten(const std::vector<OnboardingChannel>& channels) {
    std::vector<const OnboardingChannel*> out;
    for (const auto& top : channels)
        for (const auto* node : top.flattened())
            out.push_back(node);
    return out;
}

TEST(CompiledTemplateScriptsTest, EveryTemplateHoldsExactlyWhatItsScriptFileReads) {
    const auto& all = OnboardingTemplateCatalog::all();
    ASSERT_EQ(all.size(), 15u);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(VELNOR_RESOURCES_DIR) / "templates"))
        files += entry.path().extension() == ".json";
    EXPECT_EQ(files, all.size()) << "a script file that no template is compiled from";

    std::size_t rows = 0;
    for (const auto& templ : all) {
        SCOPED_TRACE(templ.id);
        const auto read = TemplateScriptLoader::load(
            TemplateScriptLoader::scriptPath(VELNOR_RESOURCES_DIR, templ.id), templ.id);
        // Node by node and row by row first, so that a difference names where it is.
        const auto expected = flatten(read);
        const auto compiled = flatten(templ.channels);
        ASSERT_EQ(compiled.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i]->id);
            EXPECT_EQ(compiled[i]->id, expected[i]->id);
            EXPECT_EQ(compiled[i]->name, expected[i]->name);
            EXPECT_EQ(compiled[i]->kind, expected[i]->kind);
            EXPECT_EQ(compiled[i]->chatTitle, expected[i]->chatTitle);
            EXPECT_EQ(compiled[i]->children.size(), expected[i]->children.size());
            ASSERT_EQ(compiled[i]->rows.size(), expected[i]->rows.size());
            for (std::size_t j = 0; j < expected[i]->rows.size(); ++j)
                EXPECT_TRUE(compiled[i]->rows[j] == expected[i]->rows[j])
                    << expected[i]->rows[j].id;
            rows += expected[i]->rows.size();
        }
        EXPECT_TRUE(templ.channels == read);
        EXPECT_TRUE(OnboardingTemplateCatalog::isAdoptable(templ));
    }
    EXPECT_GT(rows, 8000u);
}

// Texts a C++ literal must escape (a NUL before a digit, DEL, a trigraph, quotes, backslashes,
// line breaks) and every builder, an empty channel and an empty table row come back byte for byte.
TEST(CompiledTemplateScriptsTest, TheCompiledFormKeepsEveryTextByteForByte) {
    const auto script = std::filesystem::path(VELNOR_RESOURCES_DIR).parent_path() / "tests" /
                        "fixtures" / "template_scripts" / "odd-texts.json";
    const auto read = TemplateScriptLoader::load(script, "odd-texts");
    const auto compiled = compiled_template_scripts::oddTexts.channelTree();
    ASSERT_EQ(flatten(compiled).size(), 3u);
    const auto& rows = flatten(compiled)[1]->rows;
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(std::get<OnboardingChatRow::Text>(rows[0].content).text,
              std::string("nul \0 then 7, del \x7f, cr \r, bell \a 1", 35));
    EXPECT_EQ(rows[0].reactions.at(0).names, "Tab\there \"quoted\" back\\slash");
    EXPECT_EQ(flatten(compiled)[1]->chatTitle, "Trigraph ?\?= and ?\?/ stay");
    for (std::size_t i = 0; i < flatten(read).size(); ++i)
        for (std::size_t j = 0; j < flatten(read)[i]->rows.size(); ++j)
            EXPECT_TRUE(flatten(compiled)[i]->rows[j] == flatten(read)[i]->rows[j])
                << flatten(read)[i]->rows[j].id;
    EXPECT_TRUE(compiled == read);
}

// A fresh process whose resources folder has no templates folder still has every template with
// every scene: nothing is read at run time.
TEST(CompiledTemplateScriptsDeathTest, TheCatalogueNeedsNoFileAtRunTime) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::TempDir resources;
    const char* before = std::getenv(ResourceBundle::kResourcesDirectoryVariable);
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv(ResourceBundle::kResourcesDirectoryVariable, resources.path().c_str(), 1);
    EXPECT_EXIT(
        {
            const auto& all = OnboardingTemplateCatalog::all();
            std::size_t withoutRows = 0;
            for (const auto& templ : all) {
                std::size_t rows = 0;
                for (const auto* node : flatten(templ.channels))
                    rows += node->rows.size();
                withoutRows += rows == 0 || !OnboardingTemplateCatalog::isAdoptable(templ);
            }
            std::fprintf(stderr, "templates %zu, without rows %zu, resources %s\n", all.size(),
                         withoutRows,
                         ResourceBundle::application().resourcesDirectory() == resources.path()
                             ? "empty"
                             : "elsewhere");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "templates 15, without rows 0, resources empty");
    if (saved)
        ::setenv(ResourceBundle::kResourcesDirectoryVariable, saved->c_str(), 1);
    else
        ::unsetenv(ResourceBundle::kResourcesDirectoryVariable);
}

}  // namespace
}  // namespace velnor
