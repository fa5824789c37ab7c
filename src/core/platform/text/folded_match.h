#pragma once

// The matching rule of search hits: letter case, diacritical marks and width are ignored ("cafe"
// finds "Café", "CAF" finds "café"), with no locale-specific rules, as a collator at primary
// strength compares them. (The overlay marks and excerpts its rows by ClusterMatcher's stricter
// rules.) Each character folds as searchFolded() folds
// it, the rule of the sidebar's channel filter. The query is folded once; each text is folded as
// it is searched, with an ASCII fast path.
//
// Ranges are byte offsets into the original UTF-8 text and always fall on code point boundaries.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velnor::text {

struct MatchRange {
    std::size_t begin = 0;  // byte offset, inclusive
    std::size_t end = 0;    // byte offset, exclusive

    bool operator==(const MatchRange&) const = default;
};

class FoldedMatcher {
  public:
    // `query` as given; an empty query (after folding) matches nothing.
    explicit FoldedMatcher(std::string_view query);

    bool isEmpty() const { return folded_.empty(); }
    // The folded query, which matches() looks for in foldedForMatching(text).
    const std::string& folded() const { return folded_; }
    // Whether `text` contains the query.
    bool matches(std::string_view text) const;
    // The first match, or none.
    std::vector<MatchRange> first(std::string_view text) const { return find(text, 1); }
    // Every match, left to right, never overlapping: after a match the search resumes at its end.
    std::vector<MatchRange> all(std::string_view text) const { return find(text, 0); }

  private:
    std::vector<MatchRange> find(std::string_view text, std::size_t limit) const;

    std::string folded_;
};

// The folded form of `text`, and for each of its bytes the byte range of the original character
// it came from.
struct FoldedText {
    std::string text;
    std::vector<MatchRange> origin;
};
FoldedText fold(std::string_view text);
// fold(text).text, without the origins.
std::string foldedForMatching(std::string_view text);

}  // namespace velnor::text
