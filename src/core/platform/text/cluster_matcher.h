#pragma once

// A query looked for in whole user-perceived characters: a match starts and ends where grapheme
// clusters do, so a letter is never found inside a letter that carries a mark the query lacks.
// No locale-specific rules ("I" folds to "i", never to the dotless "ı"). Two rules:
//
// - letterCase: letter case only. Marks, widths and compatibility forms count: "cafe" is not
//   found in "café", "q" not in "q" with an acute (which has no precomposed form), "a" not in a
//   full-width "Ａ", "fi" not in the ligature "ﬁ". Canonically equal spellings are equal.
// - letterCaseAndMarks: letter case and diacritical marks (every nonspacing mark, and those
//   isCombiningDiacritic() names): "cafe" finds "Café", "café" finds "CAFE", "i" finds "İ",
//   "α" finds "ᾳ", "か" finds "が". Marks go before letter case is folded, so the iota subscript
//   is a mark, not the letter "ι". Widths and compatibility forms still count.
//
// Letter case folds by Unicode's full case folding ("ß" is "ss"), except that a compatibility
// form (ligature, full-width, superscript or circled form) folds by the simple mapping only and
// so stays the character it is.
//
// Ranges are byte offsets into the original UTF-8 text and fall on cluster boundaries.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/text/folded_match.h"

namespace velnor::text {

class ClusterMatcher {
  public:
    enum class Ignoring { letterCase, letterCaseAndMarks };

    // `query` as given; a query that folds to nothing matches nothing.
    ClusterMatcher(std::string_view query, Ignoring ignoring);

    bool isEmpty() const { return folded_.empty(); }
    // The first match, or none. `clusters` are graphemeBoundaries(text), for a caller that
    // already has them.
    std::optional<MatchRange> first(std::string_view text) const;
    std::optional<MatchRange> first(std::string_view text,
                                    const std::vector<std::size_t>& clusters) const;
    // Every match, left to right, never overlapping: after a match the search resumes at its end.
    std::vector<MatchRange> all(std::string_view text) const;

  private:
    std::vector<MatchRange> find(std::string_view text, const std::vector<std::size_t>* clusters,
                                 std::size_t limit) const;

    Ignoring ignoring_;
    std::string folded_;
    std::vector<std::size_t> border_;  // for a search in linear time
    bool asciiQuery_ = true;
};

}  // namespace velnor::text
