#pragma once

// The normal form in which requests are read: white space collapsed to single spaces and
// trimmed, canonical composition, locale-independent lower case. Positions and lengths count
// user-perceived characters (grapheme clusters) from 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velnor {

std::string requestNormalForm(std::string_view text);
// User-perceived characters of a text.
std::size_t characterCount(std::string_view text);

class RequestText {
  public:
    explicit RequestText(std::string_view raw);
    // The word index points into the text.
    RequestText(const RequestText&) = delete;
    RequestText& operator=(const RequestText&) = delete;

    const std::string& text() const { return text_; }
    std::size_t count() const { return starts_.size() - 1; }
    // The characters [from, to) as text.
    std::string_view slice(std::size_t from, std::size_t to) const;

    // The leftmost occurrence of `needle` (a normal form) at or after character `from` whose
    // neighbouring characters are neither letters nor numbers.
    std::optional<std::size_t> boundedOccurrence(std::string_view needle,
                                                 std::size_t from = 0) const;
    // The leftmost occurrence that starts and ends on character boundaries.
    std::optional<std::size_t> literalOccurrence(std::string_view needle) const;
    // The character at a byte offset that starts one; nothing inside a character.
    std::optional<std::size_t> characterAtByte(std::size_t byteOffset) const;

  private:
    void index();
    void indexWords();
    // Finds `needle` at character boundaries from `fromByte`: its start character and length.
    std::optional<std::pair<std::size_t, std::size_t>> find(std::string_view needle,
                                                            std::size_t fromByte) const;

    std::string text_;
    std::vector<std::uint32_t> starts_;  // byte offset of every character, then text_.size()
    std::vector<bool> wordy_;            // the character's first code point: letter or number
    std::vector<std::int32_t> atByte_;   // character index per byte offset, -1 inside one
    // Where each word (a maximal run of letters and numbers) starts, by its text: a bounded
    // occurrence of a needle that starts with a letter or number starts a word equal to the
    // needle's first word, so one lookup replaces a search of the whole text.
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> wordStarts_;
};

}  // namespace velnor
