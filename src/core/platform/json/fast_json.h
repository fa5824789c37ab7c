#pragma once

// A small, fast JSON reader for the hot events of the stream parsers (text deltas arrive by the
// ten thousand). It parses into a reusable tape of nodes that point into the source text and
// decodes strings only when asked. It is deliberately narrow: anything it does not handle (a
// number that is not a plain 64-bit integer, an escaped key, invalid input) makes `parse` return
// false, and the caller reads the payload with the full JSON parser instead. It never accepts
// text that the full parser would reject, and never reads a value differently.
//
// Kept beside simdjson for these payloads of a hundred bytes or so: the fixed-shape reader below
// reads a vendor's commonest event several times faster than simdjson's on-demand reader, which
// must first copy each payload into a padded buffer and, to be as strict, walk all of it
// (bench_stream_parsers measures both).

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

class FastJson {
  public:
    enum class Kind : std::uint8_t { object, array, string, integer, boolean, null };

    struct Node {
        Kind kind = Kind::null;
        bool escaped = false;          // a string whose raw text holds escapes
        std::string_view key;          // member name inside an object
        std::string_view raw;          // string contents between the quotes
        std::int64_t integer = 0;      // integer value, or boolean as 0/1
        std::uint32_t firstChild = 0;  // 0: none (node 0 is always the root)
        std::uint32_t nextSibling = 0;
    };

    // Parses a whole document; false when it is not handled here.
    bool parse(std::string_view text);

    const Node& root() const { return nodes_.front(); }
    // The last member named `key` of an object node (the full parser keeps the last duplicate).
    const Node* member(const Node& object, std::string_view key) const;
    const Node* child(const Node& parent, std::size_t index) const;
    std::size_t childCount(const Node& parent) const;

    const Node* text(const Node& object, std::string_view key) const;
    std::optional<std::int64_t> integer(const Node& object, std::string_view key) const;
    // True when `key` holds text equal to `expected` (compared without decoding when unescaped).
    bool textEquals(const Node& object, std::string_view key, std::string_view expected) const;
    static std::string decoded(const Node& stringNode);

  private:
    std::vector<Node> nodes_;  // node 0 is the root; reused from parse to parse
};

// Reads a payload laid out exactly as a vendor writes its commonest event, without building a
// tape: fixed text with a few string and integer values between. Any difference at all (other
// members, another order, whitespace) makes a step return false and the caller reads the payload
// the general way; a full match means the payload is valid JSON with exactly those members.
//
//   FixedShape shape(payload);
//   if (shape.literal(R"({"n":)") && shape.integer(n) && shape.literal("}") && shape.atEnd()) ...
class FixedShape {
  public:
    explicit FixedShape(std::string_view text) : p_(text.data()), end_(p_ + text.size()) {}

    bool literal(std::string_view expected) {
        if (static_cast<std::size_t>(end_ - p_) < expected.size() ||
            std::memcmp(p_, expected.data(), expected.size()) != 0)
            return false;
        p_ += expected.size();
        return true;
    }
    // A JSON string, checked as strictly as FastJson checks one; `out` becomes its node.
    bool string(FastJson::Node& out);
    // A plain 64-bit integer, as FastJson reads one.
    bool integer(std::int64_t& out);
    bool atEnd() const { return p_ == end_; }

  private:
    const char* p_;
    const char* end_;
};

}  // namespace velnor
