#pragma once

// A reader of XML property lists (<plist version="1.0"><dict><key>…</key><string>…</string>…),
// the format of the application's resource configuration files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/foundation/error.h"
#include "core/foundation/timestamp.h"

namespace velnor {

class PropertyListValue;

using PropertyListBytes = std::vector<std::uint8_t>;
using PropertyListArray = std::vector<PropertyListValue>;

// A dictionary that keeps its keys in document order; keys are unique.
class PropertyListDict {
  public:
    using Entry = std::pair<std::string, PropertyListValue>;

    PropertyListDict();
    PropertyListDict(const PropertyListDict&);
    PropertyListDict(PropertyListDict&&) noexcept;
    PropertyListDict& operator=(const PropertyListDict&);
    PropertyListDict& operator=(PropertyListDict&&) noexcept;
    ~PropertyListDict();

    // Adds the entry at the end; false (and nothing changed) when the key is already present.
    bool insert(std::string key, PropertyListValue value);
    // Adds or replaces; a replaced entry keeps its position.
    void set(std::string key, PropertyListValue value);

    const PropertyListValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Defined out of line: entries hold values, which are incomplete here.
    std::size_t size() const;
    bool empty() const;
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    // Typed look-ups: nothing when the key is absent or holds another type.
    const std::string* string(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    const PropertyListArray* array(std::string_view key) const;
    const PropertyListDict* dict(std::string_view key) const;

    bool operator==(const PropertyListDict& other) const;

  private:
    std::vector<Entry> entries_;
};

enum class PropertyListType { string, integer, real, boolean, date, data, array, dict };

constexpr auto enumNames(PropertyListType) {
    return std::array{std::pair{PropertyListType::string, "string"},
                      std::pair{PropertyListType::integer, "integer"},
                      std::pair{PropertyListType::real, "real"},
                      std::pair{PropertyListType::boolean, "boolean"},
                      std::pair{PropertyListType::date, "date"},
                      std::pair{PropertyListType::data, "data"},
                      std::pair{PropertyListType::array, "array"},
                      std::pair{PropertyListType::dict, "dict"}};
}

// One value of a property list. The alternatives are in the order of PropertyListType.
class PropertyListValue {
  public:
    using Storage = std::variant<std::string, std::int64_t, double, bool, Timestamp,
                                 PropertyListBytes, PropertyListArray, PropertyListDict>;

    PropertyListValue() : storage_(std::string()) {}
    PropertyListValue(std::string v) : storage_(std::move(v)) {}
    PropertyListValue(const char* v) : storage_(std::string(v)) {}
    PropertyListValue(std::int64_t v) : storage_(v) {}
    PropertyListValue(int v) : storage_(static_cast<std::int64_t>(v)) {}
    PropertyListValue(double v) : storage_(v) {}
    PropertyListValue(bool v) : storage_(v) {}
    PropertyListValue(Timestamp v) : storage_(v) {}
    PropertyListValue(PropertyListBytes v) : storage_(std::move(v)) {}
    PropertyListValue(PropertyListArray v) : storage_(std::move(v)) {}
    PropertyListValue(PropertyListDict v) : storage_(std::move(v)) {}

    PropertyListType type() const { return static_cast<PropertyListType>(storage_.index()); }
    const Storage& storage() const { return storage_; }

    // Typed accessors: nothing when the value is of another type (an integer is not a real).
    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
    std::optional<std::int64_t> asInteger() const { return get<std::int64_t>(); }
    std::optional<double> asReal() const { return get<double>(); }
    std::optional<bool> asBool() const { return get<bool>(); }
    std::optional<Timestamp> asDate() const { return get<Timestamp>(); }
    const PropertyListBytes* asData() const { return std::get_if<PropertyListBytes>(&storage_); }
    const PropertyListArray* asArray() const { return std::get_if<PropertyListArray>(&storage_); }
    const PropertyListDict* asDict() const { return std::get_if<PropertyListDict>(&storage_); }

    bool operator==(const PropertyListValue&) const = default;

  private:
    template <typename T>
    std::optional<T> get() const {
        if (const T* v = std::get_if<T>(&storage_))
            return *v;
        return std::nullopt;
    }
    Storage storage_;
};

class PropertyListError : public Error {
  public:
    enum class Reason {
        tooLarge,           // more bytes than the caller allows
        unreadable,         // the file could not be read
        malformedXml,       // not well-formed XML
        entityDeclaration,  // declares entities (refused, never expanded)
        notPropertyList,    // the root is not <plist> holding exactly one value
        unknownElement,     // an element that is not a property-list type
        duplicateKey,       // a dictionary key given twice
        missingValue,       // a dictionary key without a value, or a value without a key
        invalidValue,       // content that does not read as its type
        tooDeep,            // nesting beyond what any configuration needs
    };

    PropertyListError(Reason reason, std::string detail);
    Reason reason() const noexcept { return reason_; }
    // Where and why reading failed, for logs and tests; never shown to users.
    const std::string& detail() const noexcept { return detail_; }

  private:
    Reason reason_;
    std::string detail_;
};

constexpr auto enumNames(PropertyListError::Reason) {
    using R = PropertyListError::Reason;
    return std::array{std::pair{R::tooLarge, "tooLarge"},
                      std::pair{R::unreadable, "unreadable"},
                      std::pair{R::malformedXml, "malformedXml"},
                      std::pair{R::entityDeclaration, "entityDeclaration"},
                      std::pair{R::notPropertyList, "notPropertyList"},
                      std::pair{R::unknownElement, "unknownElement"},
                      std::pair{R::duplicateKey, "duplicateKey"},
                      std::pair{R::missingValue, "missingValue"},
                      std::pair{R::invalidValue, "invalidValue"},
                      std::pair{R::tooDeep, "tooDeep"}};
}

inline std::size_t PropertyListDict::size() const {
    return entries_.size();
}
inline bool PropertyListDict::empty() const {
    return entries_.empty();
}
inline std::vector<PropertyListDict::Entry>::const_iterator PropertyListDict::begin() const {
    return entries_.begin();
}
inline std::vector<PropertyListDict::Entry>::const_iterator PropertyListDict::end() const {
    return entries_.end();
}

// Reads an XML property list of at most `maximumBytes` bytes (a larger input is refused before it
// is parsed). Throws PropertyListError.
PropertyListValue parsePropertyList(std::string_view bytes, std::size_t maximumBytes);

// Reads a property-list file; a file larger than `maximumBytes` is refused without reading it.
PropertyListValue readPropertyListFile(const std::filesystem::path& path, std::size_t maximumBytes);

}  // namespace velnor
