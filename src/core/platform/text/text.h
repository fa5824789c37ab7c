#pragma once

// Unicode text facilities over ICU. All strings are UTF-8. Invalid UTF-8 input is treated as if
// each malformed byte were U+FFFD; nothing here throws on bad text. Every string returned is valid
// UTF-8 (malformed bytes come back as U+FFFD), except the capture groups of a Regex match, which
// are the caller's own bytes at the match's offsets.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/error.h"

namespace velnor::text {

bool isValidUtf8(std::string_view text);
// The text as valid UTF-8: unchanged when it already is, else with U+FFFD for each malformed byte.
std::string sanitized(std::string_view text);
std::u32string toCodePoints(std::string_view text);
std::string fromCodePoints(std::u32string_view codePoints);
// Code points, a malformed byte counting as one.
std::size_t codePointCount(std::string_view text);
// The bytes of the text's first `count` code points (all of it when it has no more).
std::size_t codePointPrefixLength(std::string_view text, std::size_t count);

// User-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);
std::vector<std::string> graphemes(std::string_view text);
// Where the grapheme clusters start, as byte offsets, then the text's size: one more entry than
// there are clusters. A malformed UTF-8 sequence counts as one U+FFFD.
std::vector<std::size_t> graphemeBoundaries(std::string_view text);
// The first `count` grapheme clusters.
std::string prefixGraphemes(std::string_view text, std::size_t count);
// The bytes of the text to keep so that it holds at most `maxCodePoints` code points, and so at
// most as many clusters however long each one is: all of it when it is no longer; else up to the
// last cluster boundary (after the start) at most `lookBack` code points before that limit, or to
// the limit itself when no cluster ends that near.
std::size_t boundedPrefixLength(std::string_view text, std::size_t maxCodePoints,
                                std::size_t lookBack);

// Locale-independent full case mapping and folding.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
std::string caseFolded(std::string_view text);
// Case folding one code point at a time (simple folding): letter case only, no expansions such
// as "ß" to "ss", so a text and its folded form hold the same characters in the same order.
std::string simpleCaseFolded(std::string_view text);

std::string nfc(std::string_view text);
std::string nfkc(std::string_view text);
std::string nfd(std::string_view text);

// Unicode White_Space (which includes the newlines and U+00A0) and the newline characters
// (LF, VT, FF, CR, NEL, LS, PS).
bool isWhitespace(char32_t c);
bool isNewline(char32_t c);
// Removes leading and trailing white space and newlines.
std::string trimmed(std::string_view text);
// Splits on runs of white space and newlines, dropping empty pieces.
std::vector<std::string> splitOnWhitespace(std::string_view text);

enum class Category {
    letter,
    mark,
    number,
    punctuation,
    symbol,
    separator,
    control,
    format,
    surrogate,
    privateUse,
    unassigned,
};
Category category(char32_t c);
bool isLetter(char32_t c);        // category L
bool isAlphabetic(char32_t c);    // the Alphabetic property: category L, Nl and Other_Alphabetic
bool hasNumericType(char32_t c);  // a Numeric_Type other than None
bool isDigit(char32_t c);         // decimal digits of any script
bool isAlphanumeric(char32_t c);  // letters, marks and numbers (categories L, M and N)
bool isPunctuation(char32_t c);
bool isSymbol(char32_t c);
bool isControl(char32_t c);  // category Cc
bool isEmojiPresentation(char32_t c);

// Case- and diacritic-insensitive containment with the root locale's rules ("Cafe" is found in
// "the CAFÉ"), as a search field expects. An empty needle is contained in nothing.
bool localizedContains(std::string_view haystack, std::string_view needle);
// Case- and diacritic-insensitive ordering for lists people read, with runs of digits compared by
// value ("item 2" before "item 10"): negative, zero or positive.
int localizedCompare(std::string_view a, std::string_view b);

// The regular-expression engine gave up on a text (its backtracking stack ran out). Thrown rather
// than answering "no match", so a scan for secrets never passes a text it could not search.
class RegexLimitError : public Error {
  public:
    explicit RegexLimitError(std::string detail)
        : Error("matchLimitExceeded", "The text is too complex to search."),
          detail_(std::move(detail)) {}
    const std::string& detail() const noexcept { return detail_; }

  private:
    std::string detail_;
};

// A compiled ICU regular expression, safe to share between threads. The matching functions throw
// RegexLimitError when the engine gives up.
class Regex {
  public:
    enum Flags : unsigned { none = 0, caseInsensitive = 1, multiline = 2, dotAll = 4 };

    // For patterns written in the program: a pattern that fails to compile is a programming
    // error and terminates the process with a message naming it.
    static Regex compileOrDie(std::string_view pattern, unsigned flags = none);
    // For patterns that come from data: nothing when the pattern does not compile.
    static std::optional<Regex> compile(std::string_view pattern, unsigned flags = none);

    struct Match {
        std::size_t offset = 0;                          // byte offset into the searched UTF-8 text
        std::size_t length = 0;                          // byte length
        std::vector<std::optional<std::string>> groups;  // capture groups 1...n
    };

    bool matches(std::string_view text) const;  // the whole text matches
    bool search(std::string_view text) const;   // some part of the text matches
    std::optional<Match> firstMatch(std::string_view text) const;
    std::vector<Match> allMatches(std::string_view text) const;
    // Replaces every match; `replacement` uses ICU's "$1" group syntax ("\\$" for a dollar). A
    // replacement naming a group the pattern lacks is a programming error: std::invalid_argument.
    std::string replaceAll(std::string_view text, std::string_view replacement) const;

    const std::string& pattern() const;

    Regex(const Regex&);
    Regex& operator=(const Regex&);
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

  private:
    struct Impl;
    explicit Regex(std::shared_ptr<const Impl> impl);
    std::shared_ptr<const Impl> impl_;
};

}  // namespace velnor::text
