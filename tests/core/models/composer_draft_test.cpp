#include <gtest/gtest.h>

#include "core/models/composer_draft.h"
#include "core/models/mention_spans.h"

namespace velnor {
namespace {

MessageMention mention(std::string name) { return {Uuid{}, std::move(name)}; }

using Chips = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(ComposerDraft, KeepsStandingMentionsAndPlacesChipsInCharacters) {
    const MessageMention ann = mention("Ann");
    const MessageMention annLee = mention("Ann Lee");
    const MessageMention bob = mention("Bob");
    struct Case {
        std::string text;
        std::vector<MessageMention> given;
        std::vector<MessageMention> kept;
        Chips chips;
    };
    const Case cases[] = {
        {"hi @Ann and @Annabel", {ann, bob}, {ann}, {{3, 7}}},
        {"@Ann Lee, @Ann", {ann, annLee}, {ann, annLee}, {{0, 8}, {10, 14}}},
        // A skin-toned emoji is one character, however many bytes and code points it takes.
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD @Ann", {ann}, {ann}, {{2, 6}}},
        // A combining accent on the name's last letter makes it another word.
        {"@Ann\xCC\x81 x", {ann}, {}, {}},
        // Canonically equivalent names match, in either normal form.
        {"hi @Jose\u0301!", {mention("Jos\u00E9")}, {mention("Jos\u00E9")}, {{3, 8}}},
        {"@Jos\u00E9", {mention("Jose\u0301")}, {mention("Jose\u0301")}, {{0, 5}}},
        // Malformed bytes are repaired to one replacement character each.
        {"\xFF@Ann", {ann}, {ann}, {{1, 5}}},
    };
    for (const auto& c : cases) {
        const auto result = normalizeDraft(c.text, c.given, std::nullopt);
        EXPECT_EQ(result.mentions, c.kept) << c.text;
        EXPECT_EQ(result.chipRanges, c.chips) << c.text;
    }
}

TEST(ComposerDraft, DismissedTriggerStaysOnlyWhileItsCharacterIsATrigger) {
    struct Case {
        std::string text;
        std::size_t offset;
        bool kept;
    };
    const Case cases[] = {
        {"a @", 2, true},          {"a /", 2, true},  {"a b", 2, false},
        {"a @", 3, false},         {"", 0, false},    {"\xC3\xA9@", 1, true},
        {"e\xCC\x81@", 1, true},  // the accent joins the "e": the "@" is the second character
    };
    for (const auto& c : cases) {
        const auto result = normalizeDraft(c.text, {}, c.offset);
        EXPECT_EQ(result.dismissedTriggerOffset.has_value(), c.kept) << c.text << " @" << c.offset;
    }
}

// A token cut off inside a character made the chips count more characters than the text has,
// and the trigger lookup past the end threw.
TEST(ComposerDraft, ANameCutInsideACharacterNeitherThrowsNorOverrunsTheText) {
    const std::string text = "G@Ann\xCC\x81 x";  // 7 characters: G @ A n n+accent blank x
    DraftNormalization result;
    ASSERT_NO_THROW(result = normalizeDraft(text, {mention("Ann")}, 7));
    EXPECT_TRUE(result.chipRanges.empty());
    EXPECT_FALSE(result.dismissedTriggerOffset);
    // The spans still cover the whole text, so nothing is lost when drawing it.
    std::string joined;
    for (const auto& span : mentionSpans(text, {mention("Ann")})) {
        EXPECT_FALSE(span.isMention);
        joined += span.text;
    }
    EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace velnor
