/*
 * Reads XML property lists strictly into a tree of typed values; input that does not fit throws
 * PropertyListError with a reason and a detail. The text passes the size and entity checks, then
 * pugixml parses it, and the one value inside <plist> goes to readValue. That function picks a
 * reader by element name, and readArray and readDict call it back for their children with a
 * growing depth. Dictionaries are vectors searched from the front, which keeps document order at
 * the price of linear look-ups.
 */
#include "core/platform/storage/property_list.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/platform/json/iso8601.h"
#include "core/platform/json/json_support.h"
#include "core/platform/storage/regular_file.h"
#include "core/platform/text/text.h"

namespace velnor {

// ---- PropertyListDict ---------------------------------------------------------------------------

PropertyListDict::PropertyListDict() = default;
PropertyListDict::PropertyListDict(const PropertyListDict&) = default;
PropertyListDict::PropertyListDict(PropertyListDict&&) noexcept = default;
PropertyListDict& PropertyListDict::operator=(const PropertyListDict&) = default;
PropertyListDict& PropertyListDict::operator=(PropertyListDict&&) noexcept = default;
PropertyListDict::~PropertyListDict() = default;

// readDict relies on the false result to report a repeated key. Each call searches all earlier
// entries, so building a dictionary takes time quadratic in its size.
bool PropertyListDict::insert(std::string key, PropertyListValue value) {
    if (contains(key))
        return false;
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
}

void PropertyListDict::set(std::string key, PropertyListValue value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into entries_, so a later insert or set can leave it dangling when the vector
// grows. The pointers that string, array and dict return have the same limit.
const PropertyListValue* PropertyListDict::find(std::string_view key) const {
    for (const auto& entry : entries_)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

const std::string* PropertyListDict::string(std::string_view key) const {
    const PropertyListValue* v = find(key);
    return v ? v->asString() : nullptr;
}
std::optional<std::int64_t> PropertyListDict::integer(std::string_view key) const {
    const PropertyListValue* v = find(key);
    return v ? v->asInteger() : std::nullopt;
}
std::optional<bool> PropertyListDict::boolean(std::string_view key) const {
    const PropertyListValue* v = find(key);
    return v ? v->asBool() : std::nullopt;
}
const PropertyListArray* PropertyListDict::array(std::string_view key) const {
    const PropertyListValue* v = find(key);
    return v ? v->asArray() : nullptr;
}
const PropertyListDict* PropertyListDict::dict(std::string_view key) const {
    const PropertyListValue* v = find(key);
    return v ? v->asDict() : nullptr;
}

// Compares entry by entry, so order counts: the same pairs in another order are not equal.
bool PropertyListDict::operator==(const PropertyListDict& other) const {
    return entries_ == other.entries_;
}

PropertyListError::PropertyListError(Reason reason, std::string detail)
    : Error(std::string(enumName(reason)), "The property list could not be read."),
      reason_(reason),
      detail_(std::move(detail)) {}

// ---- reading ------------------------------------------------------------------------------------

namespace {

using Reason = PropertyListError::Reason;

// Configuration files are a few levels deep; the cap keeps hostile nesting off the stack.
constexpr int kMaximumDepth = 128;

// Being noreturn lets callers end on a call to it without a return statement, as readValue does.
[[noreturn]] void fail(Reason reason, std::string detail) {
    throw PropertyListError(reason, std::move(detail));
}

// The four characters XML counts as white space, whatever the locale, unlike std::isspace.
bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The result is a view into the argument, so callers keep the string in a local of their own while
// they use it.
std::string_view trimXmlSpace(std::string_view s) {
    while (!s.empty() && isXmlSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isXmlSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isXmlSpace);
}

std::string where(const pugi::xml_node& node) {
    return "<" + std::string(node.name()) + "> at offset " + std::to_string(node.offset_debug());
}

// The character content of a leaf element; a nested element is an error.
std::string leafText(const pugi::xml_node& node) {
    // Text may be split over several children, so the parts are joined: ab<![CDATA[cd]]> reads as
    // abcd.
    std::string text;
    for (const pugi::xml_node& child : node.children()) {
        switch (child.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata:
                text += child.value();
                break;
            case pugi::node_element:
                fail(Reason::invalidValue, where(node) + " holds an element");
            default:
                break;  // comments and processing instructions carry no content
        }
    }
    return text;
}

// Used for strings and dictionary keys. Unlike numbers and dates they are not trimmed, so white
// space around the text is part of the value.
std::string checkedText(const pugi::xml_node& node) {
    std::string text = leafText(node);
    if (!text::isValidUtf8(text))
        fail(Reason::invalidValue, where(node) + " is not valid UTF-8");
    return text;
}

std::int64_t parseInteger(const pugi::xml_node& node) {
    const std::string raw = leafText(node);
    std::string_view s = trimXmlSpace(raw);
    // from_chars accepts a leading minus but no plus, so one plus is taken off first.
    const bool plus = !s.empty() && s.front() == '+';
    if (plus)
        s.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Reading must stop exactly at the end, which refuses "12a", and a value outside 64 bits fails
    // through ec. The last test refuses "+-5", which would read as -5 once its plus is gone.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || (plus && s.front() == '-'))
        fail(Reason::invalidValue, where(node) + " is not a 64-bit integer");
    return value;
}

double parseReal(const pugi::xml_node& node) {
    const std::string raw = leafText(node);
    std::string_view s = trimXmlSpace(raw);
    // The sign is taken off here and applied at the end, so "-0" still gives negative zero. A
    // second sign is refused: from_chars rejects a plus, and the test on the front character
    // catches a minus.
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || s.front() == '-')
        fail(Reason::invalidValue, where(node) + " is not a number");
    return negative ? -value : value;
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Standard base64 with padding; white space between the characters is allowed, as property
// lists wrap long data over lines.
PropertyListBytes decodeBase64(const pugi::xml_node& node) {
    const std::string raw = leafText(node);
    std::string packed;
    packed.reserve(raw.size());
    for (char c : raw)
        if (!isXmlSpace(c))
            packed.push_back(c);
    // It never returns, but its declared type lets the function write `return bad(...)`.
    const auto bad = [&](const char* why) -> PropertyListBytes {
        fail(Reason::invalidValue, where(node) + " is not base64: " + why);
    };
    if (packed.size() % 4 != 0)
        return bad("length is not a multiple of four");
    // Counts at most two trailing '='. A third is left for the loop to refuse as an unexpected
    // character, so "A===" fails.
    std::size_t padding = 0;
    while (padding < 2 && padding < packed.size() && packed[packed.size() - 1 - padding] == '=')
        ++padding;
    PropertyListBytes out;
    out.reserve(packed.size() / 4 * 3);
    for (std::size_t i = 0; i < packed.size(); i += 4) {
        const bool last = i + 4 == packed.size();
        // Four digits of six bits make 24 bits, or three bytes. "TWE=" has the digits 19, 22, 4
        // and a padding 0, giving 0x4D6100: the bytes 0x4D and 0x61 are kept and the zero byte is
        // dropped. "TWF=" gives 0x4D6140, whose low byte is not zero, so it is refused.
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = packed[i + k];
            int d = base64Digit(c);
            if (d < 0) {
                // '=' passes only in the final group and only in its last `padding` places; there
                // it counts as zero bits.
                if (c != '=' || !last || k < 4 - padding)
                    return bad("unexpected character");
                d = 0;
            }
            group = (group << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (!last || padding < 2)
            out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (!last || padding < 1)
            out.push_back(static_cast<std::uint8_t>(group));
        // Bits beyond the encoded bytes must be zero, so each byte string has one spelling.
        if (last && ((padding == 1 && (group & 0xFF)) || (padding == 2 && (group & 0xFFFF))))
            return bad("non-zero padding bits");
    }
    return out;
}

bool isValueNode(const pugi::xml_node& node) {
    return node.type() == pugi::node_element;
}

// Text between the elements of a container, or around the root value, must be white space.
void checkContainerChild(const pugi::xml_node& parent, const pugi::xml_node& child) {
    if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
        !isBlank(child.value()))
        fail(Reason::invalidValue, where(parent) + " holds text outside its elements");
}

// Declared ahead because the container readers and readValue call each other.
PropertyListValue readValue(const pugi::xml_node& node, int depth);

PropertyListArray readArray(const pugi::xml_node& node, int depth) {
    PropertyListArray out;
    for (const pugi::xml_node& child : node.children()) {
        checkContainerChild(node, child);
        if (isValueNode(child))
            out.push_back(readValue(child, depth + 1));
    }
    return out;
}

PropertyListDict readDict(const pugi::xml_node& node, int depth) {
    PropertyListDict out;
    // Holds a key from its <key> element until the value that follows. Whether it is set decides
    // how the next element is read.
    std::optional<std::string> pendingKey;
    for (const pugi::xml_node& child : node.children()) {
        checkContainerChild(node, child);
        if (!isValueNode(child))
            continue;
        const std::string_view name = child.name();
        if (!pendingKey) {
            if (name != "key")
                fail(Reason::missingValue, where(child) + " has no key");
            pendingKey = checkedText(child);
            continue;
        }
        // Caught here so that two keys in a row are reported as a missing value; readValue would
        // call <key> an unknown element.
        if (name == "key")
            fail(Reason::missingValue, "key '" + *pendingKey + "' has no value");
        // A moved-from optional still holds a value, so without the reset the next <key> would be
        // taken for a second key in a row.
        std::string key = std::move(*pendingKey);
        pendingKey.reset();
        PropertyListValue value = readValue(child, depth + 1);
        // The key is copied in, as the error message still needs it. The value has been read by
        // now, so an error inside a repeated key's value is reported before the repetition.
        if (!out.insert(key, std::move(value)))
            fail(Reason::duplicateKey, "key '" + key + "' appears twice in " + where(node));
    }
    if (pendingKey)
        fail(Reason::missingValue, "key '" + *pendingKey + "' has no value");
    return out;
}

// White space is let through, so <true> </true> is accepted; a nested element is refused by
// leafText.
void requireEmpty(const pugi::xml_node& node) {
    if (!isBlank(leafText(node)))
        fail(Reason::invalidValue, where(node) + " must be empty");
}

// The value inside <plist> is at depth 1, so 128 levels are read and the 129th is refused. The
// check comes before the recursion, which bounds the stack used. Names are matched exactly, case
// included, and attributes are not looked at.
PropertyListValue readValue(const pugi::xml_node& node, int depth) {
    if (depth > kMaximumDepth)
        fail(Reason::tooDeep, where(node) + " is nested too deeply");
    const std::string_view name = node.name();
    if (name == "string")
        return checkedText(node);
    if (name == "integer")
        return parseInteger(node);
    if (name == "real")
        return parseReal(node);
    if (name == "true" || name == "false") {
        requireEmpty(node);
        return name == "true";
    }
    if (name == "date") {
        // Kept in a local because the trimmed view passed to the parser points into it.
        const std::string raw = leafText(node);
        const auto date = iso8601::parse(trimXmlSpace(raw));
        if (!date)
            fail(Reason::invalidValue, where(node) + " is not an ISO 8601 date");
        return *date;
    }
    if (name == "data")
        return decodeBase64(node);
    if (name == "array")
        return readArray(node, depth);
    if (name == "dict")
        return readDict(node, depth);
    fail(Reason::unknownElement, where(node) + " is not a property-list type");
}

}  // namespace

PropertyListValue parsePropertyList(std::string_view bytes, std::size_t maximumBytes) {
    if (bytes.size() > maximumBytes) {
        fail(Reason::tooLarge, std::to_string(bytes.size()) + " bytes exceed the limit of " +
                                   std::to_string(maximumBytes));
    }
    // Entities are never expanded; a document that declares any is refused outright rather than
    // read with its references left as they stand.
    if (bytes.find("<!ENTITY") != std::string_view::npos)
        fail(Reason::entityDeclaration, "the document declares entities");

    // The nodes used below are handles into this document, so it must live until readValue has
    // copied everything into the result.
    pugi::xml_document document;
    // By default pugixml drops text made only of white space, and a <string> of blanks would read
    // as empty. Keeping it is why the container checks have to let blank text through.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    // Naming the encoding turns off pugixml's detection, so the input is taken as UTF-8. It does
    // not prove the bytes valid; checkedText does that for strings and keys.
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        fail(Reason::malformedXml,
             std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset));
    }

    // An empty node tests false, so it also serves as "none found yet". Nodes that are neither
    // text nor elements are passed over.
    pugi::xml_node root;
    for (const pugi::xml_node& child : document.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            if (!isBlank(child.value()))
                fail(Reason::notPropertyList, "text outside the root");
        } else if (child.type() == pugi::node_element) {
            if (root)
                fail(Reason::notPropertyList, "more than one root element");
            root = child;
        }
    }
    if (!root || std::string_view(root.name()) != "plist")
        fail(Reason::notPropertyList, "the root element is not <plist>");

    // The same scan one level down: exactly one element, with only blank text around it.
    pugi::xml_node value;
    for (const pugi::xml_node& child : root.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            if (!isBlank(child.value()))
                fail(Reason::notPropertyList, "<plist> holds text");
        } else if (child.type() == pugi::node_element) {
            if (value)
                fail(Reason::notPropertyList, "<plist> holds more than one value");
            value = child;
        }
    }
    if (!value)
        fail(Reason::notPropertyList, "<plist> holds no value");
    return readValue(value, 1);
}

PropertyListValue readPropertyListFile(const std::filesystem::path& path,
                                       std::size_t maximumBytes) {
    std::string bytes;
    // Only the file read is inside the try. Its errors become property-list errors with the path
    // in front, and every kind but tooLarge turns into unreadable. Errors from the parse below
    // pass through without the path.
    try {
        bytes = readRegularFile(path, maximumBytes);
    } catch (const RegularFileError& e) {
        fail(e.kind() == RegularFileErrorKind::tooLarge ? Reason::tooLarge : Reason::unreadable,
             path.string() + ": " + e.detail());
    }
    return parsePropertyList(bytes, maximumBytes);
}

}  // namespace velnor
