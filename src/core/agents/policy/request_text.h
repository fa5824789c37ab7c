#pragma once

// The normal form in which requests are read: white space collapsed to single spaces and
// trimmed, canonical composition, locale-independent lower case. Positions and lengths count
// user-perceived characters (grapheme clusters) from 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

std::string requestNormalForm(std::string_view text);

class RequestText {
  public:
    explicit RequestText(std::string_view raw);
    // For text already in normal form.
    static RequestText fromNormalForm(std::string normalForm);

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
    RequestText() = default;
    void index();
    // Finds `needle` at character boundaries from `fromByte`: its start character and length.
    std::optional<std::pair<std::size_t, std::size_t>> find(std::string_view needle,
                                                            std::size_t fromByte) const;

    std::string text_;
    std::vector<std::uint32_t> starts_;  // byte offset of every character, then text_.size()
    std::vector<bool> wordy_;            // the character's first code point: letter or number
    std::vector<std::int32_t> atByte_;   // character index per byte offset, -1 inside one
};

}  // namespace velnor
