#include <gtest/gtest.h>

#include <tuple>

#include "core/models/composer_triggers.h"

#include "core/agents/chief_of_staff_identity.h"

namespace velnor::composer_triggers {
namespace {

using Kind = Trigger::Kind;

TEST(ComposerTriggers, TheTriggerIsTheNearestSymbolAtAWordStartBeforeTheCaret) {
    const std::string letters39(39, 'a');
    struct Case {
        const char* name;
        std::string text;
        long caret;
        std::optional<Trigger> expected;
    };
    const std::vector<Case> cases{
        {"symbol alone", "@", 1, Trigger{Kind::mention, "", 0}},
        {"mention", "hi @ad", 6, Trigger{Kind::mention, "ad", 3}},
        {"slash", "hi /ad", 6, Trigger{Kind::slash, "ad", 3}},
        {"caret inside the query", "hi @ad", 5, Trigger{Kind::mention, "a", 3}},
        {"after a letter", "mail a@b", 8, std::nullopt},
        {"a space ends it", "@ann lee", 8, std::nullopt},
        {"a line break is whitespace", "note\n/sum", 9, Trigger{Kind::slash, "sum", 5}},
        {"39 characters", "@" + letters39, 40, Trigger{Kind::mention, letters39, 0}},
        {"40 characters", "@" + letters39 + "a", 41, std::nullopt},
        {"caret at 0", "@a", 0, std::nullopt},
        {"caret before the start", "@a", -1, std::nullopt},
        {"caret past the end", "@a", 3, std::nullopt},
        {"two symbols", "@@", 2, std::nullopt},
        // Offsets count characters: an emoji family and an accented letter are one each.
        {"characters, not bytes", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 @e\xCC\x81", 4,
         Trigger{Kind::mention, "e\xCC\x81", 2}},
        {"a symbol with a combining mark is no symbol", "@\xCC\x81x", 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(activeTrigger(c.text, c.caret), c.expected);
    }
}

TEST(ComposerTriggers, ReplacingATriggerKeepsWhatFollowsTheCaret) {
    EXPECT_EQ(replacingTrigger("hi @ad", 3, 6, "@Ann "), "hi @Ann ");
    EXPECT_EQ(replacingTrigger("hi @ad there", 3, 6, "@Ann"), "hi @Ann there");
    EXPECT_EQ(replacingTrigger("hi @ad", 3, 2, "x"), "hi @ad");
    EXPECT_EQ(replacingTrigger("hi @ad", 3, 7, "x"), "hi @ad");
    EXPECT_EQ(replacingTrigger("hi @ad", -1, 2, "x"), "hi @ad");
}

TEST(ComposerTriggers, ScoresRankPrefixesThenWordsThenCharactersInOrder) {
    const std::vector<std::pair<const char*, std::optional<int>>> cases{
        {"MAR", 100}, {"res", 80}, {"mrl", 40}, {"xyz", std::nullopt}, {"", 0}};
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(score("Market research lead", query), expected) << query;
    EXPECT_EQ(score("", ""), 0);
    EXPECT_EQ(score("", "a"), std::nullopt);
    EXPECT_EQ(best({}, "a"), std::nullopt);
    EXPECT_EQ(best({"x"}, ""), 0);
    EXPECT_EQ(best({"zed", "Ann"}, "an"), 100);
}

// By whole characters, canonically equivalent ones equal: a letter with a combining mark that
// has no precomposed form is not the bare letter.
TEST(ComposerTriggers, ScoresCompareWholeCharacters) {
    const std::vector<std::tuple<const char*, const char*, std::optional<int>>> cases{
        {"Q\u0303uinn", "q", std::nullopt},
        {"Ann Q\u0303uinn", "q", std::nullopt},
        {"Q\u0303uinn", "Q\u0303u", 100},
        {"Ann Q\u0303uinn", "q\u0303", 80},
        {"Jos\u00E9 Ruiz", "jose\u0301", 100},     // NFD query, NFC name
        {"Ruiz Jose\u0301", "jos\u00E9", 80},      // NFC query, NFD name
        {"Jos\u00E9", "jose", std::nullopt},
    };
    for (const auto& [candidate, query, expected] : cases)
        EXPECT_EQ(score(candidate, query), expected) << candidate << " / " << query;
}

TEST(ComposerTriggers, TheCoordinatorIsOfferedFirstUnderTheProductsName) {
    const auto coordinatorID = Uuid::random();
    const auto member = [](Uuid id, std::string name, std::string role, bool agent) {
        return WorkspaceMember{id, std::move(name), std::move(role), {}, {}, agent, std::nullopt};
    };
    const auto ann = member(Uuid::random(), "Ann Lee", "Designer", false);
    const auto scout = member(Uuid::random(), "Scout", "Research", true);
    const auto soline = member(coordinatorID, "Soline", "Workspace coordinator", true);
    const auto roster = projectedRoster({ann, scout, soline}, coordinatorID);
    ASSERT_EQ(roster.size(), 3u);
    EXPECT_EQ(roster[0].id, coordinatorID);
    EXPECT_EQ(roster[0].name, "Velnor");
    EXPECT_EQ(roster[0].role, "Main workspace agent");
    EXPECT_EQ(roster[1], ann);
    EXPECT_EQ(roster[2], scout);
    // Someone holding the coordinator's identifier who is no agent stays as they are.
    auto impostor = soline;
    impostor.isAgent = false;
    EXPECT_EQ(projectedRoster({ann, impostor}, coordinatorID),
              (std::vector<WorkspaceMember>{ann, impostor}));

    EXPECT_EQ(mentionCandidates(roster, "main", 6).front().id, coordinatorID);
    EXPECT_EQ(mentionCandidates(roster, "", 2),
              (std::vector<WorkspaceMember>{roster[0], roster[1]}));
    // Highest score first ("Research" begins with it; "workspace" holds r then e); equal scores
    // keep roster order; what does not match is left out.
    const auto found = mentionCandidates(roster, "re", 6);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], scout);
    EXPECT_EQ(found[1].id, coordinatorID);
    const auto all = mentionCandidates(roster, "e", 6);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], ann);
    EXPECT_TRUE(mentionCandidates(roster, "qqq", 6).empty());

    // Offered under the product's name only: the name its messages carry does not find it.
    const auto odhran = member(Uuid::random(), "Odhran", "Accessibility compliance", true);
    const auto withOdhran = projectedRoster({ann, odhran, soline}, coordinatorID);
    EXPECT_EQ(mentionCandidates(withOdhran, "Solin", 6), std::vector<WorkspaceMember>{odhran});
}

// Without an identifier given, the projection knows the coordinator by its own fixed one.
TEST(ComposerTriggers, TheProjectionKnowsTheCoordinatorByItsFixedIdentifier) {
    const auto id = Uuid::fromLiteral(kCoordinatorMemberID);
    EXPECT_EQ(id, ChiefOfStaffIdentity::stableID());
    const WorkspaceMember ann{Uuid::random(), "Ann Lee", "Designer", {}, {}, false, std::nullopt};
    const WorkspaceMember soline{id, "Soline", "Workspace coordinator", {}, {}, true, std::nullopt};
    const auto roster = projectedRoster({ann, soline});
    ASSERT_EQ(roster.size(), 2u);
    EXPECT_EQ(roster[0].id, id);
    EXPECT_EQ(roster[0].name, "Velnor");
    EXPECT_EQ(roster[1], ann);
}

TEST(ComposerTriggers, MentionChipsCoverWholeTokensInEditorPositions) {
    const MessageMention ann{Uuid::random(), "Ann"};
    const MessageMention annLee{Uuid::random(), "Ann Lee"};
    struct Case {
        const char* name;
        std::string text;
        std::vector<MessageMention> mentions;
        std::vector<ChipRange> expected;
    };
    const std::vector<Case> cases{
        {"a token mid-text", "hi @Ann, there", {ann}, {{3, 7}}},
        {"inside a longer word", "@Annabel", {ann}, {}},
        {"the longer name first", "@Ann Lee and @Ann", {ann, annLee}, {{0, 8}, {13, 17}}},
        // The emoji before the token is two UTF-16 units in the editor.
        {"after a non-BMP character", "\xF0\x9F\x98\x80 @Ann", {ann}, {{3, 7}}},
        {"markup stays text", "<b>@Ann</b>", {ann}, {{3, 7}}},
        // The text's own form counts: "e" and the combining acute are two units.
        {"another normal form", "@Jose\u0301 hi", {{Uuid::random(), "Jos\u00E9"}}, {{0, 6}}},
        {"no mentions", "@Ann", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mentionChipRanges(c.text, c.mentions), c.expected) << c.name;
}

}  // namespace
}  // namespace velnor::composer_triggers
