/*
 * Pins down which texts the identifier types of secondary navigation accept, and how the values
 * built on them compare. Most tests walk a table of texts and expected verdicts through a type's
 * parse, which gives an empty optional on refusal, and stream the text so that a failing row names
 * itself. The last ones cover raw-value lookups, selections tied to a tab, and tenants and fences.
 */
#include "core/navigation/secondary_navigation_identifiers.h"

#include <gtest/gtest.h>

#include <string>

namespace velnor {
namespace {

struct Case {
    std::string text;
    bool valid;
};

// The count is in characters, but each adds three bytes. 100 characters would pass a limit of 256
// characters but make 300 bytes, so the row using this shows that bytes are counted.
std::string threeByteText(std::size_t characters) {
    std::string s;
    for (std::size_t i = 0; i < characters; ++i)
        s += "\xE2\x82\xAC";  // EURO SIGN
    return s;
}

TEST(OpaqueIdentifierRule, JudgesPluginAndSkillTexts) {
    // Texts with a scheme prefix are refused, so "x-y:z" fails, while "1a:b" and ":x" pass because
    // no letter comes first. The split literals are needed because a hex escape takes in every hex
    // digit that follows, and "b" is one.
    const Case cases[] = {
        {"plugin.name/x2", true},
        {"1password", true},
        {"1a:b", true},
        {":x", true},
        {std::string(256, 'a'), true},
        {std::string(257, 'a'), false},
        {threeByteText(100), false},  // 300 bytes in 100 characters
        {"", false},
        {"a b", false},
        {"a\tb", false},
        {"ab\n", false},
        {" ab", false},
        {"a\xE2\x80\x8B"
         "b",
         false},  // ZERO WIDTH SPACE, a format character
        {"a\x07", false},
        {"a\xC2\xA0"
         "b",
         false},  // NO-BREAK SPACE (Zs)
        {"rail:x", false},
        {"x-y:z", false},
        {"web+app:q", false},
        {"\xFF\xFE", false},  // not UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PluginID::parse(c.text).has_value(), c.valid) << c.text;
        EXPECT_EQ(SkillID::parse(c.text).has_value(), c.valid) << c.text;
    }
    EXPECT_EQ(PluginID::parse("plugin.name/x2")->rawValue(), "plugin.name/x2");
}

TEST(OpaqueIdentifierRule, SchemePrefixNeedsALetterFirstAndSchemeCharacters) {
    using secondary_identifier_rules::hasSchemePrefix;
    // A colon with nothing after it is enough, as in "a.b:".
    EXPECT_TRUE(hasSchemePrefix("x-y:z"));
    EXPECT_TRUE(hasSchemePrefix("web+app:q"));
    EXPECT_TRUE(hasSchemePrefix("a.b:"));
    EXPECT_FALSE(hasSchemePrefix("1a:b"));
    EXPECT_FALSE(hasSchemePrefix(":x"));
    EXPECT_FALSE(hasSchemePrefix("a b:x"));
    EXPECT_FALSE(hasSchemePrefix("\xC3\xA9:x"));
    EXPECT_FALSE(hasSchemePrefix("nocolon"));
}

TEST(ConnectorIdentifierRule, LowercaseLettersDigitsAndUnderscore) {
    // The first character must be a lowercase letter, so "a1_" passes while "_x" and "1abc" fail.
    // The limit is 64 here, not the 256 of plugin and skill texts.
    const Case cases[] = {
        {"gmail", true},
        {"google_sheets", true},
        {"a1_", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"Gmail", false},
        {"google-sheets", false},
        {"_x", false},
        {"1abc", false},
        {"", false},
        {"a.b", false},
        {"caf\xC3\xA9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectorID::parse(c.text).has_value(), c.valid) << c.text;
}

TEST(FocusControlRule, AllowsColonsAndRefusesSpacesAndNonAscii) {
    // A colon is part of the name here: "rail:connectors" is accepted, though the plugin and skill
    // rule refuses "rail:x".
    const Case cases[] = {
        {"rail:connectors", true},
        {"files:connectors:browse", true},
        {"a.b_c-D9", true},
        {std::string(256, 'x'), true},
        {std::string(257, 'x'), false},
        {"", false},
        {"a b", false},
        {"caf\xC3\xA9", false},
        {"a/b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecondaryFocusControlID::parse(c.text).has_value(), c.valid) << c.text;
}

TEST(SemanticVersionRule, FollowsSemVerSyntax) {
    // Leading zeros are refused in the version numbers and in a numeric pre-release part, but
    // allowed in build data ("+001"). The 30-digit major number must pass, so parsing cannot
    // depend on it fitting a 64-bit integer. The last row is well formed, with 6 + 251 = 257
    // bytes, so its length alone refuses it.
    const Case cases[] = {
        {"1.0.0", true},
        {"0.0.0", true},
        {"1.2.3-alpha.1", true},
        {"1.2.3-0", true},
        {"1.2.3+001", true},
        {"1.2.3-rc.1+build.7", true},
        {"1.0.0-alpha-1", true},
        {"123456789012345678901234567890.0.0", true},
        {"1.0", false},
        {"01.0.0", false},
        {"1.0.0-01", false},
        {"1.0.0-", false},
        {"1.0.0+", false},
        {"1.0.0+a+b", false},
        {"1.0.0-a..b", false},
        {" 1.0.0", false},
        {"1.0.0\n", false},
        {"v1.0.0", false},
        {"1.0.0-\xC3\xA9", false},
        {"+build", false},
        {"1.0.0.0", false},
        {"", false},
        {"1.0.0-" + std::string(251, 'a'), false},  // 257 bytes
    };
    for (const auto& c : cases) {
        // The yes-or-no check and the parser must agree, so each text goes through both.
        EXPECT_EQ(SemanticVersion::isValid(c.text), c.valid) << c.text;
        EXPECT_EQ(SemanticVersion::parse(c.text).has_value(), c.valid) << c.text;
    }
}

TEST(PassportAndExtensionVocabulary, RawValuesMatchExactly) {
    EXPECT_EQ(agentPassportTabFromRaw("authorizations"), AgentPassportTab::authorizations);
    EXPECT_FALSE(agentPassportTabFromRaw("Overview"));
    EXPECT_EQ(agentUsageRangeFromRaw(30), AgentUsageRange::days30);
    EXPECT_FALSE(agentUsageRangeFromRaw(7));
    EXPECT_EQ(extensionsTabFromRaw("skills"), ExtensionsTab::skills);
    EXPECT_FALSE(extensionsTabFromRaw("Skills"));
}

// A focus-control identifier is built only by its failable parse, and a destination of the
// extensions page only by its tab-and-selection initialiser and their two shorthands.
template <typename T>
concept BuiltFromALiteral = requires { T::literal("a"); };
template <typename T>
concept BuiltFromATab = requires { T::onTab(ExtensionsTab::plugins); };
// Each concept holds when the named factory can be called, so giving a type that factory stops
// this test from compiling.
static_assert(!BuiltFromALiteral<SecondaryFocusControlID> &&
              !BuiltFromATab<ExtensionsDestination>);

TEST(ExtensionsDestination, RefusesASelectionOfTheOtherTab) {
    const auto version = *SemanticVersion::parse("1.0.0");
    const auto skill = ExtensionSelection::skill(*SkillID::parse("s"), version);
    const auto plugin = ExtensionSelection::plugin(*PluginID::parse("p"), version);
    // A selection knows its own tab, and a mismatch gives an empty optional. Having no selection
    // fits both tabs.
    EXPECT_FALSE(ExtensionsDestination::make(ExtensionsTab::plugins, skill));
    EXPECT_FALSE(ExtensionsDestination::skills(plugin));
    EXPECT_TRUE(ExtensionsDestination::make(ExtensionsTab::plugins, std::nullopt));
    EXPECT_TRUE(ExtensionsDestination::make(ExtensionsTab::skills, std::nullopt));
    EXPECT_EQ(ExtensionsDestination::plugins(plugin)->selection(), plugin);
    EXPECT_EQ(skill.tab(), ExtensionsTab::skills);
    // Same text, different kind: different selections.
    EXPECT_NE(ExtensionSelection::skill(*SkillID::parse("x"), version),
              ExtensionSelection::plugin(*PluginID::parse("x"), version));
}

TEST(SecondaryNavigationTenant, BothFieldsDecide) {
    const TenantID<WorkspaceScope> w(Uuid::random());
    const SecondaryNavigationTenant a{w, 1}, b{w, 2};
    EXPECT_NE(a, b);
    EXPECT_EQ(a, (SecondaryNavigationTenant{w, 1}));
    EXPECT_NE((SecondaryNavigationFence{a, {4}}), (SecondaryNavigationFence{a, {5}}));
    // Equal tenants must hash alike, or an unordered container could miss a key it holds.
    EXPECT_EQ(std::hash<SecondaryNavigationTenant>{}(a),
              std::hash<SecondaryNavigationTenant>{}(SecondaryNavigationTenant{w, 1}));
}

}  // namespace
}  // namespace velnor
