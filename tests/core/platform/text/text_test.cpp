/*
 * Pins down the Unicode text functions, the folds used for searching and the regular-expression
 * wrapper. Text goes in and comes out as UTF-8, and the tables mix plain ASCII with accents,
 * joined emoji and malformed bytes, because a malformed byte is mostly replaced by U+FFFD rather
 * than refused. The regex tests compile a pattern once and use it for several calls, with offsets
 * and lengths counted in bytes of the caller's text. The last test runs the regex and some text
 * functions on eight threads at once.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/platform/text/ascii.h"
#include "core/platform/text/folded_match.h"
#include "core/platform/text/search_fold.h"
#include "core/platform/text/text.h"

namespace velnor::text {
namespace {

TEST(Text, Utf8ValidityAndCodePoints) {
    struct Case {
        const char* text;
        bool valid;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", true},
             {"abc", true},
             {"é😀", true},
             {"\xEF\xBF\xBD", true},       // a real U+FFFD
             {"\xC3", false},              // truncated
             {"\xC0\x80", false},          // overlong NUL
             {"\xED\xA0\x80", false},      // a surrogate
             {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
             {"a\x80z", false},            // stray continuation byte
         }) {
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
    }
    // 0xFF and 0xFE can start no sequence, so each becomes a U+FFFD of its own and decoding picks
    // up again at the emoji: seven bytes give four code points.
    EXPECT_EQ(toCodePoints("a\xFF\xFE😀"), (std::u32string{U'a', 0xFFFD, 0xFFFD, 0x1F600}));
    // Encoding replaces too. A surrogate and a value above U+10FFFF have no UTF-8 form, so writing
    // their bits out would make text that isValidUtf8 rejects.
    EXPECT_EQ(fromCodePoints(std::u32string{0xD800, 0x110000, U'a', 0xE9}), "\uFFFD\uFFFDaé");
}

TEST(Text, GraphemeClusters) {
    struct Case {
        const char* text;
        std::size_t count;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", 0},
             {"abc", 3},
             {"👨‍👩‍👧‍👦", 1},  // family: four people joined by ZWJ
             {"👍🏽", 1},                   // skin-tone modifier
             {"🏳️‍🌈", 1},             // flag with variation selector and ZWJ
             {"🇩🇪🇫🇷", 2},                       // two regional-indicator pairs
             {"🇩🇪🇫", 2},                        // an unpaired indicator stands alone
             {"e\u0301", 1},                    // combining acute
             {"e\u0301\u0323x", 2},             // two marks on one base
             {"\u1100\u1161\u11A8", 1},         // Hangul jamo syllable
             {"\r\n", 1},
             {"Caf\u00e9 \u0141\u00f3d\u017a\t!", 11},  // no character here joins another
             {"\u00e9\r\n\u00e9\u0301", 3},
             {"a\xFF"
              "b",
              3},  // a malformed byte counts as one character
         }) {
        // Counting and splitting are held to the same number, so a change to where one of them
        // sees a boundary has to reach the other.
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
        EXPECT_EQ(graphemes(c.text).size(), c.count) << c.text;
    }
    EXPECT_EQ(graphemes("e\u0301🇩🇪x"), (std::vector<std::string>{"e\u0301", "🇩🇪", "x"}));
    // The split hands back the replacement character, not the raw byte. That is three bytes for
    // one, so the pieces joined again can be longer than the input.
    EXPECT_EQ(graphemes("a\xFF"), (std::vector<std::string>{"a", "\uFFFD"}));
}

TEST(Text, PrefixGraphemesNeverSplitsACluster) {
    EXPECT_EQ(prefixGraphemes("🇩🇪🇫🇷x", 1), "🇩🇪");
    // The family is seven code points, four people and three joiners, yet uses up only one of the
    // two clusters asked for, which leaves room for the "o".
    EXPECT_EQ(prefixGraphemes("👨‍👩‍👧‍👦ok", 2), "👨‍👩‍👧‍👦o");
    EXPECT_EQ(prefixGraphemes("e\u0301tude", 1), "e\u0301");
    EXPECT_EQ(prefixGraphemes("hello", 3), "hel");
    // A limit beyond the end is no error and gives the whole text.
    EXPECT_EQ(prefixGraphemes("hé", 10), "hé");
    EXPECT_EQ(prefixGraphemes("hé", 0), "");
}

// A cut to at most some code points: the text whole when it fits; else back to where a
// character ends within the look-back (here 3 code points), else at the limit itself, even
// inside a character; the start of the text is never where it backs up to.
TEST(Text, ABoundedPrefixHoldsAtMostItsCodePointsAndEndsACharacterWhenOneEndsNear) {
    const struct {
        const char* name;
        std::string text;
        // Counted in code points, neither bytes nor clusters: "🇩🇪🇫🇷x" with 3 reaches into the
        // second flag, and the cut goes back by one to the end of the first.
        std::size_t maxCodePoints;
        std::string kept;
    } cases[] = {
        {"fits", "he\u0301", 3, "he\u0301"},
        {"on a boundary", "hello", 3, "hel"},
        {"inside a marked letter", "abe\u0301", 3, "ab"},
        {"inside a family", "ab👨‍👩‍👧", 4, "ab"},
        {"between flags", "🇩🇪🇫🇷x", 3, "🇩🇪"},
        {"back by the whole look-back", "ab" + std::string("e\u0301\u0301\u0301"), 5, "ab"},
        {"past the look-back", "ab" + std::string("e\u0301\u0301\u0301\u0301\u0301"), 6,
         "abe\u0301\u0301\u0301"},
        {"only the start ends a character", "a\u0301\u0301\u0301", 2, "a\u0301"},
        {"malformed bytes count one each", "ab\xFF\xFE", 3, "ab\xFF"},
        {"nothing", "abc", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is a length in bytes, ready for substr. With 5 code points of "abe" and three
        // accents, the boundary after "b" lies 3 back and is taken. With five accents and a limit
        // of 6 it lies 4 back, out of reach, so the cut stays at 6 and splits the letter from its
        // last two accents.
        EXPECT_EQ(c.text.substr(0, boundedPrefixLength(c.text, c.maxCodePoints, 3)), c.kept);
    }
}

TEST(Text, CaseMappingIsFullAndLocaleIndependent) {
    struct Case {
        // A plain function pointer lets one table drive uppercasing, lowercasing and folding, so
        // the three must keep this same signature.
        std::string (*map)(std::string_view);
        const char* input;
        const char* expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {uppercased, "straße", "STRASSE"},
             {uppercased, "ﬁx", "FIX"},
             {lowercased, "İ", "i\u0307"},        // dotted capital I keeps its dot as a mark
             {lowercased, "I", "i"},              // no Turkish dotless i without a locale
             {lowercased, "ΟΔΟΣ ΣΑ", "οδος σα"},  // final sigma at the end of a word only
             {caseFolded, "ΟΔΟΣ", "οδοσ"},        // folding ignores word position
             {caseFolded, "Straße", "strasse"},
             {caseFolded, "İ", "i\u0307"},
             {lowercased, "A\xFF", "a\uFFFD"},
         }) {
        // The byte length can change either way: "İ" grows from two bytes to three, and the "ﬁ"
        // ligature shrinks from three to two. Offsets into the input therefore do not carry over
        // to the result.
        EXPECT_EQ(c.map(c.input), c.expected) << c.input;
    }
}

TEST(Text, NormalisationForms) {
    const std::string composed = "\u00E9";
    const std::string decomposed = "e\u0301";
    EXPECT_EQ(nfc(decomposed), composed);
    EXPECT_EQ(nfc(composed), composed);
    EXPECT_EQ(nfd(composed), decomposed);
    EXPECT_EQ(nfkc(decomposed), composed);
    // Compatibility characters change only under NFKC.
    EXPECT_EQ(nfc("ﬁ①"), "ﬁ①");
    // The ligature turns into two letters and the circled one into a bare digit. NFKC thus loses
    // distinctions that cannot be restored from its result.
    EXPECT_EQ(nfkc("ﬁ①"), "fi1");
    EXPECT_EQ(nfkc("Ａ"), "A");
    EXPECT_EQ(nfc("x\xFF"), "x\uFFFD");
}

TEST(Text, WhiteSpaceAndNewlines) {
    struct Case {
        char32_t c;
        bool whitespace;
        bool newline;
    };
    // In this table a newline is also white space, but not the reverse: tab, no-break space and
    // ideographic space end no line. U+200B and U+FEFF are neither, despite being invisible, and a
    // value beyond the Unicode range answers false to both.
    for (const Case& c : std::initializer_list<Case>{
             {U' ', true, false},
             {U'\t', true, false},
             {U'\n', true, true},
             {U'\r', true, true},
             {0x0B, true, true},
             {0x0C, true, true},
             {0x85, true, true},
             {0xA0, true, false},
             {0x2028, true, true},
             {0x2029, true, true},
             {0x3000, true, false},
             {0x202F, true, false},
             {0x200B, false, false},
             {0xFEFF, false, false},
             {U'a', false, false},
             {0x110000, false, false},
         }) {
        EXPECT_EQ(isWhitespace(c.c), c.whitespace) << std::hex << static_cast<std::uint32_t>(c.c);
        EXPECT_EQ(isNewline(c.c), c.newline) << std::hex << static_cast<std::uint32_t>(c.c);
    }
    // Only the ends are cut, so the ideographic space between the words stays, while the no-break
    // space and the line separator outside them go.
    EXPECT_EQ(trimmed("\u00A0 hi\u3000there\u2028\n"), "hi\u3000there");
    EXPECT_EQ(trimmed("\u0085\r\n\t"), "");
    EXPECT_EQ(trimmed(""), "");
    EXPECT_EQ(trimmed("\u200Bx\u200B"), "\u200Bx\u200B");  // zero-width space is not white space
    // A run of white space separates once, and white space at either end adds no empty word.
    EXPECT_EQ(splitOnWhitespace("  a\u0085b \u00A0\u3000c\n"),
              (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(splitOnWhitespace(" \n ").empty());
}

TEST(Text, Categories) {
    struct Case {
        char32_t c;
        Category category;
    };
    // The categories are coarser than Unicode's own: titlecase and ideographic letters are both
    // just letter, and decimal digits share number with ①. A lone surrogate and a value out of
    // range get a category as well, so callers need not check the range first.
    for (const Case& c : std::initializer_list<Case>{
             {U'a', Category::letter},         {0x01C5, Category::letter},  // titlecase Dž
             {0x4E2D, Category::letter},       {0x0301, Category::mark},
             {0x0903, Category::mark},         {U'7', Category::number},
             {0x0663, Category::number},       {0x2460, Category::number},  // ①
             {U'-', Category::punctuation},    {0x00AB, Category::punctuation},
             {U'+', Category::symbol},         {U'€', Category::symbol},
             {0x1F600, Category::symbol},      {U' ', Category::separator},
             {0x2028, Category::separator},    {0x07, Category::control},
             {0x200D, Category::format},       {0xD800, Category::surrogate},
             {0xE000, Category::privateUse},   {0x0378, Category::unassigned},
             {0x110000, Category::unassigned},
         }) {
        EXPECT_EQ(category(c.c), c.category) << std::hex << static_cast<std::uint32_t>(c.c);
    }
    EXPECT_TRUE(isDigit(0x0663));   // Arabic-Indic three
    EXPECT_FALSE(isDigit(0x2460));  // ① is a number but not a decimal digit
    // A combining mark counts as alphanumeric although isLetter refuses it below, so the two tests
    // are not interchangeable for decomposed text.
    EXPECT_TRUE(isAlphanumeric(0x0301));
    EXPECT_TRUE(isAlphanumeric(0x2460));
    EXPECT_FALSE(isAlphanumeric(U'_'));
    EXPECT_FALSE(isLetter(0x0301));
    // Alphabetic reaches past category L: circled letters and vowel signs are alphabetic.
    for (const char32_t c : {U'a', U'\u24D0', U'\u0945', U'\u2160'})
        EXPECT_TRUE(isAlphabetic(c)) << std::hex << static_cast<std::uint32_t>(c);
    for (const char32_t c : {U'7', U'\u0301', U'_', char32_t{0x110000}})
        EXPECT_FALSE(isAlphabetic(c)) << std::hex << static_cast<std::uint32_t>(c);
    // U+4E09 is the ideograph for three: a letter by category, yet it has a numeric type. The
    // answer therefore cannot be derived from category() alone.
    for (const char32_t c : {U'7', U'\u00BD', U'\u2460', U'\u4E09'})
        EXPECT_TRUE(hasNumericType(c)) << std::hex << static_cast<std::uint32_t>(c);
    for (const char32_t c : {U'a', U'\u24D0', U'-', char32_t{0x110000}})
        EXPECT_FALSE(hasNumericType(c)) << std::hex << static_cast<std::uint32_t>(c);
    EXPECT_TRUE(isControl(0x85));
    EXPECT_FALSE(isControl(0x200D));
    EXPECT_TRUE(isEmojiPresentation(0x1F600));
    // Having an emoji form is not enough: the character must be shown as emoji by default. The
    // heart and '#' are drawn as text unless a variation selector follows.
    EXPECT_FALSE(isEmojiPresentation(0x2764));  // heart needs a variation selector
    EXPECT_FALSE(isEmojiPresentation(U'#'));
}

TEST(Text, LocalizedContainsIgnoresCaseAndDiacritics) {
    struct Case {
        const char* haystack;
        const char* needle;
        bool contained;
    };
    // An empty needle is contained in nothing, unlike with std::string::find, which finds it at 0.
    // A caller for whom an empty search means everything has to handle that before calling.
    for (const Case& c : std::initializer_list<Case>{
             {"the CAFÉ", "cafe", true},
             {"the cafe\u0301", "CAFÉ", true},  // decomposed haystack
             {"Zürich office", "zurich", true},
             {"general", "GEN", true},
             {"general", "", false},
             {"", "a", false},
             {"general", "generals", false},
             {"naïve", "naive", true},
             {"design", "sign", true},
             {"design", "x", false},
         }) {
        EXPECT_EQ(localizedContains(c.haystack, c.needle), c.contained)
            << c.haystack << " / " << c.needle;
    }
}

// Case only: ASCII takes a path of its own, so both kinds of text are in the table.
TEST(Text, CaseOnlyFoldingKeepsAccentsAndWidths) {
    struct Case {
        // A view carries its length, which lets one row hold a NUL in the middle. As a const char*
        // that text would end after the "A".
        std::string_view text;
        std::string_view folded;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"Quarterly REPORT 12.PDF", "quarterly report 12.pdf"},
             {"already lower [~@`{]", "already lower [~@`{]"},
             {"", ""},
             {std::string_view("A\0B", 3), std::string_view("a\0b", 3)},
             {"CAFÉ", "café"},
             {"Cafe\u0301", "café"},  // composed after folding
             {"Straße", "strasse"},
             {"\uFF21\uFF22", "\uFF41\uFF42"},  // full-width letters stay full-width
             {"AB\xFF", "ab\uFFFD"},            // malformed bytes are replaced
         }) {
        EXPECT_EQ(caseOnlyFolded(c.text), c.folded) << c.text;
    }
}

// Every road that folds ASCII by itself, at the edges of the two letter ranges: 'A' and 'Z' fold,
// and their neighbours '@' and '[' stand, as do 'a', 'z', '`' and '{'. Each character and the
// one 0x20 away (its other case, for a letter) are one only for letters.
TEST(Text, EveryAsciiFoldTurnsExactlyTheLettersAToZ) {
    for (const char c : {'A', 'Z', '@', '[', 'a', 'z', '`', '{'}) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
        const std::string text = std::string("x") + c + "y";
        const std::string folded = std::string("x") + lower + "y";
        // Flipping the bit 0x20 turns 'A' (0x41) into 'a' (0x61), but also '@' (0x40) into '`'
        // (0x60) and '[' (0x5B) into '{' (0x7B). A fold that sets this bit without checking the
        // range would join those pairs, and the rows for the neighbours would fail.
        const std::string other = std::string("x") + static_cast<char>(c ^ 0x20) + "y";
        SCOPED_TRACE(std::string("'") + c + "'");
        EXPECT_EQ(asciiLowercased(text), folded);
        EXPECT_EQ(equalsIgnoringAsciiCase(text, other), letter);
        EXPECT_EQ(caseOnlyFolded(text), folded);
        EXPECT_EQ(localeCaseFolded(text), folded);
        EXPECT_EQ(searchFolded(text), folded);
        EXPECT_EQ(foldedForMatching(text), folded);
        EXPECT_EQ(fold(text).text, folded);
        // The brackets make the needle lie inside a longer text, so this is a search and not a
        // comparison of wholes. Swapping the two texts covers folding on the needle's side and on
        // the searched side.
        EXPECT_EQ(LocaleCaseNeedle(text).foundIn("<" + other + ">"), letter);
        EXPECT_EQ(LocaleCaseNeedle(other).foundIn("<" + text + ">"), letter);
        EXPECT_EQ(FoldedMatcher(text).matches("<" + other + ">"), letter);
        EXPECT_EQ(FoldedMatcher(other).matches("<" + text + ">"), letter);
    }
}

TEST(Text, LocalizedCompareOrdersForPeople) {
    // Zero does not mean identical bytes: case and accents are not even used to break a tie. A
    // sorted container ordered by this alone would take the two spellings for one key.
    EXPECT_EQ(localizedCompare("cafe", "CAFÉ"), 0);
    EXPECT_LT(localizedCompare("apple", "Banana"), 0);
    EXPECT_GT(localizedCompare("zebra", "Äpfel"), 0);
    // Runs of digits compare by their value, 2 before 10. Byte order would put "item 10" first,
    // since '1' comes before '2'.
    EXPECT_LT(localizedCompare("item 2", "item 10"), 0);
}

TEST(Regex, GroupsAndByteOffsets) {
    const Regex r = Regex::compileOrDie(R"((\w+)@(\w+))");
    const auto m = r.firstMatch("é 😀 ann@example!");
    ASSERT_TRUE(m);
    // The two spaces make up the rest: 2 + 1 + 4 + 1 = 8. An offset in UTF-16 units or code points
    // would be smaller and would cut the caller's string in the wrong place.
    EXPECT_EQ(m->offset, 8u);  // é is 2 bytes, 😀 is 4
    EXPECT_EQ(m->length, 11u);
    // The whole match is not among the groups, so groups[0] is what a replacement calls $1.
    ASSERT_EQ(m->groups.size(), 2u);
    EXPECT_EQ(m->groups[0], "ann");
    EXPECT_EQ(m->groups[1], "example");

    const auto alt = Regex::compileOrDie("(a)|(b)").firstMatch("xb");
    ASSERT_TRUE(alt);
    // A group that took no part is nullopt, which keeps it apart from one that matched the empty
    // string.
    EXPECT_EQ(alt->groups, (std::vector<std::optional<std::string>>{std::nullopt, "b"}));

    EXPECT_FALSE(r.firstMatch("no address here"));
    EXPECT_TRUE(r.search("x a@b y"));
    // matches() demands that the pattern cover the whole text, whereas search() is content with a
    // part of it.
    EXPECT_FALSE(r.matches("x a@b y"));
    EXPECT_TRUE(r.matches("a@b"));
}

TEST(Regex, AllMatchesIncludingEmptyOnes) {
    const auto words = Regex::compileOrDie(R"(\p{L}+)").allMatches("Grüße, 世界!");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].offset, 0u);
    // "Grüße" takes 7 bytes because ü and ß are two each. The comma and space bring the next word
    // to 9, where two ideographs of three bytes make 6.
    EXPECT_EQ(words[0].length, 7u);
    EXPECT_EQ(words[1].offset, 9u);
    EXPECT_EQ(words[1].length, 6u);

    const auto empties = Regex::compileOrDie("a*").allMatches("baa");
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const auto& m : empties)
        spans.emplace_back(m.offset, m.length);
    // On "baa" the pattern matches nothing at 0, then "aa" at 1, then nothing again at the end, 3.
    // After an empty match the search must still move forward, or it would find the same one for
    // ever.
    EXPECT_EQ(spans, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {1, 2}, {3, 0}}));
}

TEST(Regex, Flags) {
    EXPECT_TRUE(Regex::compileOrDie("café", Regex::caseInsensitive).matches("CAFÉ"));
    EXPECT_FALSE(Regex::compileOrDie("café").matches("CAFÉ"));
    EXPECT_TRUE(Regex::compileOrDie("^b$", Regex::multiline).search("a\nb\nc"));
    // Without multiline, ^ holds only at the start of the text, so the second line is never tried
    // as a beginning.
    EXPECT_FALSE(Regex::compileOrDie("^b$").search("a\nb\nc"));
    EXPECT_TRUE(Regex::compileOrDie("a.b", Regex::dotAll).matches("a\nb"));
    EXPECT_FALSE(Regex::compileOrDie("a.b").matches("a\nb"));
    const unsigned both = Regex::caseInsensitive | Regex::multiline;
    // The lines "X" and "x" match, the first thanks to one flag and the second thanks to the
    // other. The x in "ax" does not begin its line.
    EXPECT_EQ(Regex::compileOrDie("^x", both).allMatches("X\nx\nax").size(), 2u);
}

TEST(Regex, ReplaceAll) {
    const Regex r = Regex::compileOrDie(R"((\w+)@(\w+))");
    EXPECT_EQ(r.replaceAll("mail ann@ex or bo@yo", "$2 at $1"), "mail ex at ann or yo at bo");
    EXPECT_EQ(r.replaceAll("nothing", "$1"), "nothing");
    // The replacement is a backslash and a dollar sign, which stands for a literal dollar instead
    // of opening a group reference. The no-break space counts for \s, so the whole run is replaced
    // once.
    EXPECT_EQ(Regex::compileOrDie(R"(\s+)").replaceAll("a \u00A0 b", "\\$"), "a$b");
    // The pattern has two groups, so $3 is a mistake in the call and throws instead of inserting
    // nothing.
    EXPECT_THROW((void)r.replaceAll("ann@ex", "$3"), std::invalid_argument);
}

TEST(Regex, InvalidUtf8InputIsSearchedWithoutHarm) {
    const std::string text =
        "a\xFF\xFE"
        "b\xC3";
    const auto b = Regex::compileOrDie("b").firstMatch(text);
    ASSERT_TRUE(b);
    // The offset counts the caller's own bytes. In a repaired copy, where each bad byte becomes
    // three, "b" would sit at 7.
    EXPECT_EQ(b->offset, 3u);
    // Each malformed byte is one replacement character, so "." steps byte by byte over them.
    const auto any = Regex::compileOrDie("(.)").allMatches(text);
    ASSERT_EQ(any.size(), 5u);
    EXPECT_EQ(any[1].offset, 1u);
    // A group returns the original byte, so its text may itself be malformed UTF-8.
    EXPECT_EQ(any[1].groups[0], "\xFF");
    EXPECT_EQ(any[4].offset, 4u);
    EXPECT_TRUE(Regex::compileOrDie("\uFFFD").search(text));
    // Unlike the groups, the replaced text comes out repaired, even in the stretches that the
    // pattern did not match.
    EXPECT_EQ(Regex::compileOrDie("b").replaceAll(text, "c"), "a\uFFFD\uFFFDc\uFFFD");
}

TEST(Regex, BadPatterns) {
    EXPECT_FALSE(Regex::compile("(unclosed"));
    EXPECT_FALSE(Regex::compile("[z-a]"));
    // Malformed UTF-8 is tolerated in the searched text but not in the pattern, which fails to
    // compile.
    EXPECT_FALSE(Regex::compile("a\xFF"));
    const auto good = Regex::compile("ok+", Regex::caseInsensitive);
    ASSERT_TRUE(good);
    // The pattern comes back as it was given, with no trace of the flags.
    EXPECT_EQ(good->pattern(), "ok+");
    EXPECT_TRUE(good->matches("OKK"));
}

TEST(RegexDeathTest, CompileOrDieNamesThePatternAndTheError) {
    // The threadsafe style starts the test program afresh for the dying child instead of carrying
    // on from a bare fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expression is matched against what the child writes to stderr, and so fixes the order:
    // the pattern first, then ICU's name for the error.
    EXPECT_DEATH((void)Regex::compileOrDie("(unclosed"), "\\(unclosed.*U_REGEX_MISMATCHED_PAREN");
}

TEST(Regex, EngineLimitIsAnErrorNotAMiss) {
    // A capture inside a long repetition exhausts the backtracking stack.
    const Regex r = Regex::compileOrDie("(?:(a)|b)*c");
    // The text holds no "c", so the true answer would be no match. Returning that after giving up
    // would look the same as a finished search, hence the exception.
    const std::string text(1'000'000, 'a');
    EXPECT_THROW((void)r.search(text), RegexLimitError);
    EXPECT_THROW((void)r.matches(text), RegexLimitError);
    EXPECT_THROW((void)r.firstMatch(text), RegexLimitError);
    EXPECT_THROW((void)r.allMatches(text), RegexLimitError);
    // This call is caught by hand so that the error's code and detail can be read, which
    // EXPECT_THROW does not offer.
    try {
        (void)r.replaceAll(text, "x");
        FAIL() << "expected RegexLimitError";
    } catch (const RegexLimitError& e) {
        EXPECT_EQ(e.code(), "matchLimitExceeded");
        EXPECT_NE(e.detail().find("U_REGEX_STACK_OVERFLOW"), std::string::npos);
    }
    // The same object still answers after the failed calls, so an exhausted stack leaves nothing
    // behind in it.
    EXPECT_TRUE(r.matches("abac"));
}

TEST(Regex, SharedBetweenThreads) {
    const Regex r = Regex::compileOrDie(R"((\d+)-(\d+))");
    Regex copy = r;  // copies share the compiled pattern
    std::vector<std::thread> threads;
    // One slot for each thread, sized before they start and not resized afterwards, so they count
    // without a lock.
    std::vector<int> hits(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The loop goes on changing t, so each thread needs its own copy. The references hold
        // because the threads are joined before the captured objects go out of scope.
        threads.emplace_back([&, t] {
            const Regex& mine = (t % 2) ? r : copy;
            for (int i = 0; i < 200; ++i) {
                const std::string text = "range " + std::to_string(i) + "-" + std::to_string(t);
                const auto m = mine.firstMatch(text);
                // Each thread searches for its own numbers, so matching state shared between
                // threads would show up as another thread's groups and a missing hit.
                if (m && m->groups[0] == std::to_string(i) && m->groups[1] == std::to_string(t))
                    ++hits[static_cast<std::size_t>(t)];
                (void)graphemeCount("👨‍👩‍👧‍👦 " + text);
                (void)localizedContains(text, "RANGE");
            }
        });
    }
    // Joining comes before the counts are read: it ends the writes and makes them visible here.
    for (auto& th : threads)
        th.join();
    for (int h : hits)
        EXPECT_EQ(h, 200);
}

}  // namespace
}  // namespace velnor::text
