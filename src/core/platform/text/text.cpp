/*
 * Text operations on UTF-8 byte strings, with ICU supplying the Unicode data and algorithms. Code
 * points are read through one decoder that turns a malformed byte into U+FFFD; work that needs ICU
 * strings goes to UTF-16 and comes back as UTF-8, or as byte offsets through a table built on the
 * way. Break iterators and collators are kept per thread, while a compiled regular expression is
 * shared and gets a new matcher for each call. A missing ICU break iterator, root collator or
 * normalizer ends the process; a regular expression that fails while running throws.
 */
#include "core/platform/text/text.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <stdexcept>

namespace velnor::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at `i` and moves past it. A malformed byte reads as U+FFFD and is
// skipped alone, so every byte of the input belongs to exactly one code point.
char32_t decodeNext(std::string_view s, std::size_t& i) {
    // `i` must be below s.size(). For the cut-off sequence E2 82 the macro may step over both
    // bytes, but its index is dropped on failure: E2 gives one U+FFFD, and the next call gives
    // another for 82.
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data() + i);
    // Four bytes is the longest UTF-8 sequence. The cap also keeps the length within 32 bits
    // however long the text is.
    const auto available = static_cast<std::int32_t>(std::min<std::size_t>(s.size() - i, 4));
    std::int32_t j = 0;
    UChar32 c = 0;
    U8_NEXT(p, j, available, c);
    if (c < 0) {
        i += 1;
        return kReplacement;
    }
    i += static_cast<std::size_t>(j);
    return static_cast<char32_t>(c);
}

// Surrogates are code points but not scalar values, and UTF-8 has no valid encoding for them.
bool isScalar(char32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Writes one to four bytes and puts U+FFFD in place of anything that is not a scalar value, so the
// output stays valid UTF-8. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 |
// 0x2C give E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (!isScalar(c))
        c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// UTF-16 for ICU, optionally with the UTF-8 byte offset of every UTF-16 unit (plus one past the
// end) so positions found by ICU map back to the caller's bytes.
struct Utf16 {
    icu::UnicodeString text;
    // Empty unless offsets were asked for, so byteOffset() may be called only on a result built
    // with them. Valid indexes run from 0 to text.length(), the end included.
    std::vector<std::size_t> byteOffsets;

    std::size_t byteOffset(std::int32_t index) const {
        return byteOffsets[static_cast<std::size_t>(index)];
    }
};

// For "a", U+1F600 and "b" the offsets are 0, 1, 1, 5 and 6: the emoji takes two UTF-16 units but
// four bytes.
Utf16 toUtf16(std::string_view s, bool withOffsets) {
    Utf16 result;
    // ICU converts valid text in one go. Malformed text takes the loop below, so that it gets one
    // U+FFFD per bad byte, as everywhere else here.
    if (!withOffsets && isValidUtf8(s)) {
        result.text = icu::UnicodeString::fromUTF8(
            icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())));
        return result;
    }
    if (withOffsets)
        result.byteOffsets.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const char32_t c = decodeNext(s, i);
        result.text.append(static_cast<UChar32>(c));
        if (withOffsets) {
            result.byteOffsets.push_back(start);
            // Both halves of a surrogate pair map to the start of the same character, which keeps
            // the table as long as the UTF-16 text.
            if (c > 0xFFFF)
                result.byteOffsets.push_back(start);
        }
    }
    // The entry past the end lets a match or cluster that reaches the end of the text map to
    // s.size().
    if (withOffsets)
        result.byteOffsets.push_back(s.size());
    return result;
}

icu::UnicodeString unicode(std::string_view s) {
    return toUtf16(s, false).text;
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// True for empty text. Control characters are left out, CR and LF among them, so in a text that
// passes each byte is one grapheme cluster and callers can skip ICU. Bytes from 0x80 up fail
// whether char is signed or not.
bool isPrintableAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; });
}

// The root locale makes cluster boundaries the same for every user.
std::unique_ptr<icu::BreakIterator> makeCharacterBreaks() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        std::fprintf(stderr, "ICU character break iterator unavailable: %s\n", u_errorName(status));
        std::abort();
    }
    return it;
}

// Break iterators are costly to create and not thread-safe: one per thread. The first one is
// made once for all threads: ICU fills the cache behind it on first use and publishes that
// through atomics of its own, which ThreadSanitizer cannot see, while the guard of this static
// it does see, so every thread's own iterator is made after that fill, also in its eyes.
icu::BreakIterator& characterBreaks() {
    static const bool cacheFilled = makeCharacterBreaks() != nullptr;
    (void)cacheFilled;
    // The iterator is shared by all callers on the thread and keeps its text and position between
    // uses, so each caller sets its own text before reading boundaries.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = makeCharacterBreaks();
    return *iterator;
}

// Root-locale collation at primary strength ignores case and diacritics. Collators are not
// thread-safe for every use, so each thread keeps its own.
std::unique_ptr<icu::RuleBasedCollator> makePrimaryCollator(bool numeric) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> base(
        icu::Collator::createInstance(icu::Locale::getRoot(), status));
    // Strength and numeric ordering are set through the rule-based class, so a collator of another
    // kind counts as unavailable.
    auto* rules = dynamic_cast<icu::RuleBasedCollator*>(base.get());
    if (U_FAILURE(status) || !rules) {
        std::fprintf(stderr, "ICU root collator unavailable: %s\n", u_errorName(status));
        std::abort();
    }
    // `base` owns the collator up to here. It may let go only after the cast has succeeded, as
    // from now on `rules` is the sole pointer to it.
    base.release();
    rules->setStrength(icu::Collator::PRIMARY);
    if (numeric)
        rules->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return std::unique_ptr<icu::RuleBasedCollator>(rules);
}

// String search refuses numeric collation, so searching and ordering use separate collators.
icu::RuleBasedCollator& searchCollator() {
    thread_local std::unique_ptr<icu::RuleBasedCollator> collator = makePrimaryCollator(false);
    return *collator;
}

// Numeric ordering puts "item 2" before "item 10", as people expect in lists.
icu::RuleBasedCollator& orderingCollator() {
    thread_local std::unique_ptr<icu::RuleBasedCollator> collator = makePrimaryCollator(true);
    return *collator;
}

// Takes one of ICU's getters and returns the instance it gives. ICU owns these shared instances,
// so they are handed out by reference and never deleted here.
const icu::Normalizer2& normalizer(const icu::Normalizer2* (*get)(UErrorCode&)) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = get(status);
    if (U_FAILURE(status) || !n) {
        std::fprintf(stderr, "ICU normalizer unavailable: %s\n", u_errorName(status));
        std::abort();
    }
    return *n;
}

// If ICU fails, the text comes back unnormalized but still as valid UTF-8.
std::string normalized(std::string_view s, const icu::Normalizer2& n) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString out = n.normalize(unicode(s), status);
    if (U_FAILURE(status))
        return sanitized(s);
    return utf8(out);
}

}  // namespace

// ---- code points --------------------------------------------------------------------------------

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto byte = static_cast<unsigned char>(s[i]);
        // ASCII bytes are valid by themselves and skip the decoder.
        if (byte < 0x80) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        const char32_t c = decodeNext(s, i);
        // A real U+FFFD is three bytes; a one-byte step to U+FFFD is a malformed byte.
        if (c == kReplacement && i - start == 1)
            return false;
    }
    return true;
}

// Valid text is copied unchanged. Otherwise each malformed byte grows to the three bytes of
// U+FFFD, so a, FF, b goes from three bytes to five and offsets into the input no longer fit the
// result.
std::string sanitized(std::string_view s) {
    if (isValidUtf8(s))
        return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();)
        appendUtf8(out, decodeNext(s, i));
    return out;
}

// A malformed byte counts as one, which matches the length of toCodePoints().
std::size_t codePointCount(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count)
        decodeNext(s, i);
    return count;
}

// Returns a length in bytes, not code points: for "é1" and a count of 1 it is 2. A text with fewer
// code points gives its whole size.
std::size_t codePointPrefixLength(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < s.size(); ++n)
        decodeNext(s, i);
    return i;
}

std::u32string toCodePoints(std::string_view s) {
    std::u32string out;
    // Each code point takes at least one byte, so this reserve is enough for the whole text.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
        out.push_back(decodeNext(s, i));
    return out;
}

// Surrogates and values above U+10FFFF come out as U+FFFD. The reserve is exact for ASCII only;
// other text makes the string grow.
std::string fromCodePoints(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints)
        appendUtf8(out, c);
    return out;
}

// ---- graphemes ----------------------------------------------------------------------------------

std::vector<std::size_t> graphemeBoundaries(std::string_view s) {
    // The result starts with 0 and ends with the text's size, so n clusters give n + 1 entries:
    // "abc" gives 0, 1, 2, 3 and empty text gives just 0. Callers rely on there being at least one
    // entry.
    std::vector<std::size_t> bounds;
    if (isPrintableAscii(s)) {
        bounds.resize(s.size() + 1);
        std::iota(bounds.begin(), bounds.end(), std::size_t{0});
        return bounds;
    }
    // Nothing below U+0300, the first combining mark, joins the character before it, and CR LF is
    // the only pair there that forms one cluster: in such a text (most Western text) every code
    // point is a cluster of its own, with no break iterator.
    bounds.reserve(s.size() + 1);
    bool simple = true;
    for (std::size_t i = 0; i < s.size() && simple;) {
        bounds.push_back(i);
        const char32_t c = decodeNext(s, i);
        // A malformed byte decodes to U+FFFD, which is above the limit, so such text goes to the
        // break iterator too.
        simple = c < 0x300 && c != '\r';
    }
    if (simple) {
        bounds.push_back(s.size());
        return bounds;
    }
    // The quick scan may have stopped midway and left some offsets behind.
    bounds.clear();
    const Utf16 u = toUtf16(s, true);
    icu::BreakIterator& breaks = characterBreaks();
    breaks.setText(u.text);
    for (std::int32_t b = breaks.first(); b != icu::BreakIterator::DONE; b = breaks.next())
        bounds.push_back(u.byteOffset(b));
    if (bounds.empty())
        bounds.push_back(0);
    return bounds;
}

// Counts the boundaries after the first, one per cluster: "e" followed by U+0301 counts 1, and so
// does CR LF.
std::size_t graphemeCount(std::string_view s) {
    if (isPrintableAscii(s))
        return s.size();
    const icu::UnicodeString u = unicode(s);
    icu::BreakIterator& breaks = characterBreaks();
    breaks.setText(u);
    std::size_t count = 0;
    // setText() leaves the iterator at the start, so the first next() already gives the end of the
    // first cluster.
    for (std::int32_t b = breaks.next(); b != icu::BreakIterator::DONE; b = breaks.next())
        ++count;
    return count;
}

std::vector<std::string> graphemes(std::string_view s) {
    std::vector<std::string> out;
    if (isPrintableAscii(s)) {
        for (char ch : s)
            out.emplace_back(1, ch);
        return out;
    }
    const auto bounds = graphemeBoundaries(s);
    // Cluster k lies between boundaries k - 1 and k. Malformed bytes are replaced piece by piece,
    // so joining the pieces gives sanitized(s), not always `s`.
    for (std::size_t k = 1; k < bounds.size(); ++k)
        out.push_back(sanitized(s.substr(bounds[k - 1], bounds[k] - bounds[k - 1])));
    return out;
}

std::string prefixGraphemes(std::string_view s, std::size_t count) {
    if (isPrintableAscii(s))
        return std::string(s.substr(0, count));
    const auto bounds = graphemeBoundaries(s);
    // bounds[count] is the end of the first `count` clusters; for "éa" the boundaries are 0, 2, 3
    // and a count of 1 ends at 2. A count beyond the last cluster is capped to give the whole
    // text.
    const std::size_t end = bounds[std::min(count, bounds.size() - 1)];
    return sanitized(s.substr(0, end));
}

std::size_t boundedPrefixLength(std::string_view s, std::size_t maxCodePoints,
                                std::size_t lookBack) {
    // The hard limit in bytes, which the result never exceeds. Take "abe" followed by U+0301 and
    // "c" with three code points allowed: the limit is 3, inside the accented letter. The
    // boundaries up to the accent are 0, 1, 2, 5, so the cut moves back to 2 if `lookBack` is at
    // least 1 and stays at 3 if it is 0.
    const std::size_t limit = codePointPrefixLength(s, maxCodePoints);
    if (limit == s.size())
        return limit;
    // Whether a cluster ends at an offset depends on what comes before it and on the code point
    // after it only: the clusters of the text up to the code point at the limit tell.
    std::size_t next = limit;
    decodeNext(s, next);
    const auto bounds = graphemeBoundaries(s.substr(0, next));
    // The entry before the first boundary past the limit is the last one at or before it. If the
    // limit is itself a boundary, that is the limit and nothing moves.
    const auto after = std::upper_bound(bounds.begin(), bounds.end(), limit);
    const std::size_t boundary = after == bounds.begin() ? 0 : *std::prev(after);
    // One cluster runs from the start past the limit. Cutting at its start would keep nothing, so
    // it is split at the limit instead.
    if (boundary == 0)
        return limit;
    std::size_t at = boundary;
    std::size_t steps = 0;
    // Counts the code points between the boundary and the limit, and gives up one step after
    // `lookBack` so that a very long cluster isn't walked to its end.
    while (at < limit && steps <= lookBack) {
        decodeNext(s, at);
        ++steps;
    }
    return steps <= lookBack ? boundary : limit;
}

// ---- case ---------------------------------------------------------------------------------------

std::string lowercased(std::string_view s) {
    // The root locale keeps the result independent of the user's language: "I" becomes "i" under a
    // Turkish locale too.
    icu::UnicodeString u = unicode(s);
    return utf8(u.toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view s) {
    // The result can be longer than the input: "ß" becomes "SS".
    icu::UnicodeString u = unicode(s);
    return utf8(u.toUpper(icu::Locale::getRoot()));
}

// Full folding for comparing, not for display. One character may become several: "ß" folds to "ss"
// and so equals a folded "SS".
std::string caseFolded(std::string_view s) {
    icu::UnicodeString u = unicode(s);
    return utf8(u.foldCase(U_FOLD_CASE_DEFAULT));
}

// Folds each code point to exactly one other, so positions counted in code points still line up
// with the input. The price is that "ß" stays "ß" and does not equal "ss". Byte lengths may still
// change.
std::string simpleCaseFolded(std::string_view s) {
    std::u32string codePoints = toCodePoints(s);
    for (char32_t& c : codePoints)
        c = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
    return fromCodePoints(codePoints);
}

// ---- normalisation ------------------------------------------------------------------------------

std::string nfc(std::string_view s) {
    // Canonical composition: "e" followed by U+0301 becomes the single "é".
    return normalized(s, normalizer(&icu::Normalizer2::getNFCInstance));
}
// Also replaces compatibility forms, such as the ligature "ﬁ" by "fi", so the original spelling
// can't be recovered.
std::string nfkc(std::string_view s) {
    return normalized(s, normalizer(&icu::Normalizer2::getNFKCInstance));
}
// Canonical decomposition, the opposite of nfc(): "é" becomes "e" followed by U+0301.
std::string nfd(std::string_view s) {
    return normalized(s, normalizer(&icu::Normalizer2::getNFDInstance));
}

// ---- white space --------------------------------------------------------------------------------

bool isWhitespace(char32_t c) {
    // Follows Unicode's White_Space property: the no-break space U+00A0 counts, the zero-width
    // space U+200B does not.
    return isScalar(c) && u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool isNewline(char32_t c) {
    // LF, vertical tab, form feed and CR, then next line, line separator and paragraph separator.
    // CR LF is two newlines to a caller that tests one code point at a time.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string trimmed(std::string_view s) {
    // These starting values describe an empty range, so text that is empty or all white space ends
    // with begin >= end.
    std::size_t begin = s.size();
    std::size_t end = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const char32_t c = decodeNext(s, i);
        if (isWhitespace(c))
            continue;
        begin = std::min(begin, start);
        // `end` follows the last character that is not white space, so inner spaces stay: two
        // spaces, "a b" and one space give begin 2 and end 5.
        end = i;
    }
    if (begin >= end)
        return {};
    return sanitized(s.substr(begin, end - begin));
}

std::vector<std::string> splitOnWhitespace(std::string_view s) {
    std::vector<std::string> out;
    std::string piece;
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = decodeNext(s, i);
        if (isWhitespace(c)) {
            // A run of white space, or white space at either end, gives no empty pieces.
            if (!piece.empty())
                out.push_back(std::move(piece));
            // A moved-from string has an unspecified value, so it is emptied before the next piece
            // is gathered.
            piece.clear();
        } else {
            appendUtf8(piece, c);
        }
    }
    if (!piece.empty())
        out.push_back(std::move(piece));
    return out;
}

// ---- categories ---------------------------------------------------------------------------------

Category category(char32_t c) {
    // Checked before the cast, since a large char32_t would turn negative as ICU's signed type.
    // Unlike isScalar(), this lets surrogates through, and they have a category of their own.
    if (c > 0x10FFFF)
        return Category::unassigned;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
            return Category::letter;
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_COMBINING_SPACING_MARK:
            return Category::mark;
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER:
            return Category::number;
        case U_DASH_PUNCTUATION:
        case U_START_PUNCTUATION:
        case U_END_PUNCTUATION:
        case U_CONNECTOR_PUNCTUATION:
        case U_OTHER_PUNCTUATION:
        case U_INITIAL_PUNCTUATION:
        case U_FINAL_PUNCTUATION:
            return Category::punctuation;
        case U_MATH_SYMBOL:
        case U_CURRENCY_SYMBOL:
        case U_MODIFIER_SYMBOL:
        case U_OTHER_SYMBOL:
            return Category::symbol;
        case U_SPACE_SEPARATOR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return Category::separator;
        case U_CONTROL_CHAR:
            return Category::control;
        case U_FORMAT_CHAR:
            return Category::format;
        case U_SURROGATE:
            return Category::surrogate;
        case U_PRIVATE_USE_CHAR:
            return Category::privateUse;
        default:
            return Category::unassigned;
    }
}

bool isLetter(char32_t c) {
    return category(c) == Category::letter;
}
// Wider than isLetter(): the Roman numeral U+2163 is alphabetic, though its category is number.
bool isAlphabetic(char32_t c) {
    return c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}
// Wider than isDigit(): "½" has a numeric type but is no decimal digit, and the ideograph "五" has
// one though its category is letter.
bool hasNumericType(char32_t c) {
    return c <= 0x10FFFF &&
           u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}
// Decimal digits of every script, not just 0 to 9, so a caller can't get the value by subtracting
// '0'.
bool isDigit(char32_t c) {
    return c <= 0x10FFFF && u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}
bool isAlphanumeric(char32_t c) {
    const Category k = category(c);
    // Marks count, so a decomposed "é" is alphanumeric in both of its code points.
    return k == Category::letter || k == Category::mark || k == Category::number;
}
// By Unicode category, which differs from C's ispunct: "_" is punctuation, but "$" and "+" are
// symbols.
bool isPunctuation(char32_t c) {
    return category(c) == Category::punctuation;
}
bool isSymbol(char32_t c) {
    return category(c) == Category::symbol;
}
bool isControl(char32_t c) {
    return category(c) == Category::control;
}
// True only for characters shown as emoji by default: U+1F600 is, while the digits and U+2764 are
// not, though they can take part in emoji sequences.
bool isEmojiPresentation(char32_t c) {
    return c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION);
}

// ---- collation ----------------------------------------------------------------------------------

bool localizedContains(std::string_view haystack, std::string_view needle) {
    // ICU's string search refuses empty text, so this case is answered first. An empty needle is
    // found in nothing.
    if (needle.empty() || haystack.empty())
        return false;
    const icu::UnicodeString pattern = unicode(needle);
    const icu::UnicodeString target = unicode(haystack);
    UErrorCode status = U_ZERO_ERROR;
    // No break iterator is passed, so a match may begin and end inside a word. At primary strength
    // "cafe" is found in "Café".
    icu::StringSearch search(pattern, target, &searchCollator(), nullptr, status);
    if (U_FAILURE(status))
        return false;
    const std::int32_t found = search.first(status);
    // Compared with USEARCH_DONE and not with zero, because 0 is a match at the very start.
    return U_SUCCESS(status) && found != USEARCH_DONE;
}

// Returns -1, 0 or 1. Zero means equal at primary strength, not identical: "Résumé" and "resume"
// compare equal, so a caller that needs a fixed order for such texts must break the tie itself.
int localizedCompare(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = orderingCollator().compare(unicode(a), unicode(b), status);
    // Byte order keeps the result defined if ICU can't compare.
    if (U_FAILURE(status))
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
}

// ---- regular expressions ------------------------------------------------------------------------

struct Regex::Impl {
    std::string pattern;
    std::unique_ptr<icu::RegexPattern> compiled;

    std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString& input) const;
};

namespace {

// Reports a failure while matching, such as ICU's backtracking stack running full on a long input.
// Throwing keeps it distinct from "no match".
[[noreturn]] void engineGaveUp(const std::string& pattern, UErrorCode status) {
    throw RegexLimitError("/" + pattern + "/: " + u_errorName(status));
}

// ICU patterns are thread-safe; matchers are not, so every call makes its own.
std::unique_ptr<icu::RegexMatcher> makeMatcher(const icu::RegexPattern& compiled,
                                               const std::string& pattern,
                                               const icu::UnicodeString& input) {
    // The matcher refers to `input` without copying it, so the string must outlive the matcher.
    // That is why callers hold the converted text in a local variable declared before it.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(compiled.matcher(input, status));
    if (U_FAILURE(status) || !m)
        engineGaveUp(pattern, status);
    return m;
}

// `compiled` is null when `status` holds a failure; `where` gives the line and offset ICU reports
// for a syntax error.
struct CompileOutcome {
    std::unique_ptr<icu::RegexPattern> compiled;
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
};

CompileOutcome compilePattern(std::string_view pattern, unsigned flags) {
    // Translates the class's own flag bits to ICU's; bits other than these three have no effect.
    std::uint32_t icuFlags = 0;
    if (flags & Regex::caseInsensitive)
        icuFlags |= UREGEX_CASE_INSENSITIVE;
    if (flags & Regex::multiline)
        icuFlags |= UREGEX_MULTILINE;
    if (flags & Regex::dotAll)
        icuFlags |= UREGEX_DOTALL;
    CompileOutcome outcome;
    // unicode() would replace malformed bytes with U+FFFD and compile a pattern other than the one
    // given, so such input is refused first. `where` stays zero in that case.
    if (!isValidUtf8(pattern)) {
        outcome.status = U_INVALID_CHAR_FOUND;
        return outcome;
    }
    outcome.compiled.reset(
        icu::RegexPattern::compile(unicode(pattern), icuFlags, outcome.where, outcome.status));
    // Dropping whatever ICU returned lets callers test the pointer alone.
    if (U_FAILURE(outcome.status))
        outcome.compiled.reset();
    return outcome;
}

}  // namespace

std::unique_ptr<icu::RegexMatcher> Regex::Impl::matcher(const icu::UnicodeString& input) const {
    return makeMatcher(*compiled, pattern, input);
}

Regex::Regex(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
// Copies share the compiled pattern, so copying a Regex compiles nothing. A moved-from one has no
// pattern left and may only be assigned to or destroyed.
Regex::Regex(const Regex&) = default;
Regex& Regex::operator=(const Regex&) = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

// Never returns without a compiled pattern: one that doesn't compile ends the process with a
// message. compile() is the variant for patterns that may be wrong.
Regex Regex::compileOrDie(std::string_view pattern, unsigned flags) {
    CompileOutcome outcome = compilePattern(pattern, flags);
    if (!outcome.compiled) {
        // A string_view need not end in a null byte, so the length is printed with it.
        std::fprintf(stderr, "Regex failed to compile: /%.*s/ (%s at line %d, offset %d)\n",
                     static_cast<int>(pattern.size()), pattern.data(), u_errorName(outcome.status),
                     outcome.where.line, outcome.where.offset);
        // abort() need not write out buffered output, so the message is flushed first.
        std::fflush(stderr);
        std::abort();
    }
    return Regex(
        std::make_shared<const Impl>(Impl{std::string(pattern), std::move(outcome.compiled)}));
}

// A pattern that doesn't compile gives nullopt; the reason and position are dropped.
std::optional<Regex> Regex::compile(std::string_view pattern, unsigned flags) {
    CompileOutcome outcome = compilePattern(pattern, flags);
    if (!outcome.compiled)
        return std::nullopt;
    return Regex(
        std::make_shared<const Impl>(Impl{std::string(pattern), std::move(outcome.compiled)}));
}

const std::string& Regex::pattern() const {
    return impl_->pattern;
}

// The whole text has to match, while search() accepts a match anywhere: for /a+/ and "baa" this is
// false and search() is true.
bool Regex::matches(std::string_view text) const {
    const icu::UnicodeString input = unicode(text);
    const auto m = impl_->matcher(input);
    UErrorCode status = U_ZERO_ERROR;
    const bool result = m->matches(status);
    if (U_FAILURE(status))
        engineGaveUp(impl_->pattern, status);
    return result;
}

bool Regex::search(std::string_view text) const {
    const icu::UnicodeString input = unicode(text);
    const auto m = impl_->matcher(input);
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m->find(0, status);
    if (U_FAILURE(status))
        engineGaveUp(impl_->pattern, status);
    return found;
}

namespace {

// Gathers up to `limit` matches from left to right, with offsets and lengths in bytes of `text`.
// For /(\d)/ on "é1" ICU reports units 1 to 2, and the table 0, 2, 3 turns that into offset 2,
// length 1.
std::vector<Regex::Match> collectMatches(const icu::RegexPattern& compiled,
                                         const std::string& pattern, std::string_view text,
                                         std::size_t limit) {
    std::vector<Regex::Match> out;
    const Utf16 input = toUtf16(text, true);
    const auto m = makeMatcher(compiled, pattern, input.text);
    const std::int32_t groupCount = m->groupCount();
    UErrorCode status = U_ZERO_ERROR;
    while (out.size() < limit) {
        const bool found = m->find(status);
        if (U_FAILURE(status))
            engineGaveUp(pattern, status);
        if (!found)
            break;
        Regex::Match match;
        const std::size_t begin = input.byteOffset(m->start(status));
        const std::size_t end = input.byteOffset(m->end(status));
        match.offset = begin;
        match.length = end - begin;
        match.groups.reserve(static_cast<std::size_t>(groupCount));
        // Group 0 is the whole match and is already covered by offset and length, so groups[0]
        // holds the pattern's group 1.
        for (std::int32_t g = 1; g <= groupCount; ++g) {
            const std::int32_t gs = m->start(g, status);
            const std::int32_t ge = m->end(g, status);
            // A negative start means the group took no part, which is kept apart from a group that
            // matched empty text. For /(a)|(b)/ on "b" the first entry is nullopt and the second
            // is "b".
            if (gs < 0) {
                match.groups.emplace_back(std::nullopt);
                continue;
            }
            const std::size_t b = input.byteOffset(gs);
            // Cut from the caller's bytes and not from the UTF-16 copy, so malformed bytes come
            // back as they were.
            match.groups.emplace_back(std::string(text.substr(b, input.byteOffset(ge) - b)));
        }
        if (U_FAILURE(status))
            engineGaveUp(pattern, status);
        out.push_back(std::move(match));
    }
    return out;
}

}  // namespace

std::optional<Regex::Match> Regex::firstMatch(std::string_view text) const {
    // A limit of 1 stops the engine after the first match instead of scanning the rest.
    auto found = collectMatches(*impl_->compiled, impl_->pattern, text, 1);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

std::vector<Regex::Match> Regex::allMatches(std::string_view text) const {
    // -1 becomes the largest size_t, which means no limit.
    return collectMatches(*impl_->compiled, impl_->pattern, text, static_cast<std::size_t>(-1));
}

// The replacement follows ICU's syntax: $1 inserts the first group and a backslash makes the next
// character literal. The text goes through UTF-16, so malformed bytes become U+FFFD even where
// nothing matches.
std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const {
    const icu::UnicodeString input = unicode(text);
    const icu::UnicodeString replacementText = unicode(replacement);
    const auto m = impl_->matcher(input);
    // ICU's own replaceAll drops an engine failure and hands back the text unreplaced, so the
    // loop is spelled out to see every status.
    icu::UnicodeString result;
    UErrorCode status = U_ZERO_ERROR;
    while (true) {
        const bool found = m->find(status);
        if (U_FAILURE(status))
            engineGaveUp(impl_->pattern, status);
        if (!found)
            break;
        // Appends the text since the previous match and then the replacement. For /a/ with "b" on
        // "cac" this gives "cb", and appendTail() adds the last "c".
        m->appendReplacement(result, replacementText, status);
        // A failure here points to the replacement, such as a reference to a group the pattern
        // lacks, so it throws another exception type than a failed match. It shows only once
        // something has matched.
        if (U_FAILURE(status)) {
            throw std::invalid_argument("Regex replacement '" + std::string(replacement) +
                                        "' is not usable with /" + impl_->pattern +
                                        "/: " + u_errorName(status));
        }
    }
    // Without any match this copies the whole text.
    m->appendTail(result);
    return utf8(result);
}

}  // namespace velnor::text
