/*
 * Checks the activation gate from its set-up to its matching, then the limit on failed attempts
 * and the deactivation text. A gate holds an activation phrase, a deactivation phrase and a flag
 * for strict matching. The build's defaults give a strict gate and the environment variable a
 * lenient one, and the matching tests build each kind directly.
 */
#include <gtest/gtest.h>

#include "core/platform/concurrency/manual_clock.h"
#include "core/services/messaging/activation_phrase_gate.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using Environment = std::map<std::string, std::string>;

TEST(ActivationPhraseGate, ResolvesFromTheEnvironmentOrTheBuildDefaults) {
    EXPECT_EQ(ActivationPhraseGate::resolve({}, "QZV", "QZVK"),
              (ActivationPhraseGate{"QZV", "QZVK", true}));
    // The build's defaults stand as given; only the variable's value is trimmed.
    EXPECT_EQ(ActivationPhraseGate::resolve({}, " QZV", "QZVK\n"),
              (ActivationPhraseGate{" QZV", "QZVK\n", true}));
    // Empty defaults still make a gate, and it matches nothing, not even an empty text.
    const auto empty = ActivationPhraseGate::resolve({}, "", "");
    // Has to be an ASSERT, as the loop below dereferences the optional.
    ASSERT_EQ(empty, (ActivationPhraseGate{"", "", true}));
    for (const char* text : {"", " ", "hi", "QZV"}) {
        EXPECT_FALSE(empty->matches(text)) << text;
        EXPECT_FALSE(empty->matchesDeactivation(text)) << text;
    }
    // A set variable replaces both defaults: its phrase is trimmed, the deactivation phrase
    // becomes empty and matching is no longer strict.
    EXPECT_EQ(ActivationPhraseGate::resolve({{"VELNOR_ACTIVATION_PHRASE", " open sesame\n"}}, "QZV",
                                            "QZVK"),
              (ActivationPhraseGate{"open sesame", "", false}));
    // A variable that is set but blank gives no gate at all, rather than falling back to the
    // defaults.
    EXPECT_EQ(ActivationPhraseGate::resolve({{"VELNOR_ACTIVATION_PHRASE", " \n"}}, "QZV", "QZVK"),
              std::nullopt);
}

TEST(ActivationPhraseGate, StrictPhrasesAreWholeTokensInTheirCase) {
    const ActivationPhraseGate gate{"QZV", "QZVK", true};
    EXPECT_TRUE(gate.matches("hi, my code is QZV!"));
    EXPECT_FALSE(gate.matches("qzv"));
    EXPECT_FALSE(gate.matches("QZVX"));
    EXPECT_FALSE(gate.matches("xQZV"));
    // QZVK begins with QZV, so comparing whole tokens is what keeps the two phrases apart.
    EXPECT_TRUE(gate.matchesDeactivation("QZVK please"));
    // Both phrases in one text: a deactivation, never an activation.
    EXPECT_FALSE(gate.matches("QZV QZVK"));
    EXPECT_TRUE(gate.matchesDeactivation("QZV QZVK"));
    EXPECT_FALSE(gate.matches("  ...  "));
}

TEST(ActivationPhraseGate, ConfiguredOneWordPhrasesMatchSpacedPunctuatedOrInsideAWord) {
    const ActivationPhraseGate oneWord{"Bluebird", "", false};
    // Spaces and punctuation are ignored and the phrase may sit inside a longer word:
    // "B.L.U.E.B.I.R.D!" comes down to "bluebird", and "mybluebirdcode" contains it.
    for (const char* text : {"it's BLUEBIRD.", "bluebird", "b l u e b i r d", "blue-bird",
                             "mybluebirdcode", "B.L.U.E.B.I.R.D!"})
        EXPECT_TRUE(oneWord.matches(text)) << text;
    for (const char* text : {"blue bard", "bird blue", "  ...  ", ""})
        EXPECT_FALSE(oneWord.matches(text)) << text;
    EXPECT_FALSE(oneWord.matchesDeactivation("bluebird"));
}

TEST(ActivationPhraseGate, ConfiguredPhrasesOfSeveralWordsMatchOnlyAsThoseWordsInOrder) {
    const ActivationPhraseGate twoWords{"open sesame", "", false};
    EXPECT_TRUE(twoWords.matches("OPEN... sesame!"));
    EXPECT_TRUE(twoWords.matches("please open   sesame now"));
    EXPECT_FALSE(twoWords.matches("opensesame"));
    EXPECT_FALSE(twoWords.matches("o p e n s e s a m e"));
    EXPECT_FALSE(twoWords.matches("sesame open"));
    // "reopen" ends in "open" but is another word, so a plain substring search would wrongly match
    // here.
    EXPECT_FALSE(twoWords.matches("reopen sesame"));
}

TEST(ActivationPhraseGate, SquashedKeepsLowerCasedLettersAndNumbersOfAnyScript) {
    EXPECT_EQ(ActivationPhraseGate::squashed(" B-l.u e\u00A03! "), "blue3");
    EXPECT_EQ(ActivationPhraseGate::squashed("\u00C9t\u00E9 \u0662"), "\u00E9t\u00E9\u0662");
    EXPECT_EQ(ActivationPhraseGate::squashed("?! ..."), "");
}

TEST(ActivationAttemptLimiter, FiveFailuresInADayLockAnAddressOut) {
    ManualClock clock;
    ActivationAttemptLimiter limiter(clock);
    // Four failures at hour 0 in one spelling and a fifth at hour 1 in another add up to five only
    // if both spellings count as one address.
    for (int i = 0; i < 4; ++i)
        limiter.recordFailure("+1 (555) 123-4567");
    EXPECT_FALSE(limiter.isLockedOut("5551234567"));
    clock.advance(1h);
    limiter.recordFailure("5551234567");
    EXPECT_TRUE(limiter.isLockedOut("+15551234567"));
    EXPECT_FALSE(limiter.isLockedOut("5550000000"));
    // The first four age out a day after they were made.
    clock.advance(23h);
    // At hour 24 the four failures from hour 0 have just expired; the one from hour 1 is left,
    // well under five.
    EXPECT_FALSE(limiter.isLockedOut("5551234567"));
}

TEST(DeactivationMessage, NamesTheActivationPhrase) {
    EXPECT_EQ(DeactivationMessage::text("QZV"),
              "you're switched off \xE2\x80\x94 i won't reply to anything here until you text QZV. "
              "all good.");
}

}  // namespace
}  // namespace velnor
