#pragma once

// Shared pieces of the JSON forms of the workspace records. Each record writes its fields once,
// into a "sink", and reads them once, from a value: the sinks and values come in two kinds, the
// nlohmann document (for records embedded in larger documents) and the direct text writer and
// flat document (for the hot paths of message lists), so both forms stay the same by
// construction. Dates are milliseconds since 1970 as a JSON number: the one form of every
// document that holds these records.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_members.h"
#include "core/platform/json/json_support.h"
#include "core/platform/json/json_writer.h"

namespace velnor::model_json {

inline void putDate(Json& j, std::string_view key, Timestamp t) {
    j[std::string(key)] = millisSinceEpoch(t);
}

inline void putOptionalDate(Json& j, std::string_view key, const std::optional<Timestamp>& t) {
    if (t)
        putDate(j, key, *t);
}

// The fields a record decoder reads: an nlohmann object as it is, a flat document's object with
// its members gathered once (see JsonMembers). Either way `what` names the record when the value
// is not an object.
inline const Json& fieldsOf(const Json& j, std::string_view what) {
    return requireObject(j, what);
}
inline JsonMembers fieldsOf(const JsonValue& j, std::string_view what) {
    return JsonMembers(requireObject(j, what));
}

// ---- text -------------------------------------------------------------------------------------

inline void writeValue(JsonWriter& w, const std::string& v) {
    w.string(v);
}
inline void writeValue(JsonWriter& w, bool v) {
    w.boolean(v);
}
inline void writeValue(JsonWriter& w, std::int64_t v) {
    w.integer(v);
}
inline void writeValue(JsonWriter& w, const Uuid& v) {
    // Upper-case canonical text, formatted in place to spare an allocation per identifier.
    static constexpr char kHex[] = "0123456789ABCDEF";
    char text[36];
    std::size_t at = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[at++] = '-';
        text[at++] = kHex[v.bytes()[i] >> 4];
        text[at++] = kHex[v.bytes()[i] & 0xF];
    }
    w.string(std::string_view(text, sizeof text));
}
template <NamedEnum E>
void writeValue(JsonWriter& w, E v) {
    w.string(enumName(v));
}
template <typename Record>
requires std::is_class_v<Record>
void writeValue(JsonWriter& w, const Record& v) {
    writeJson(w, v);  // the record's own writer, found by argument-dependent lookup
}
template <typename T>
void writeValue(JsonWriter& w, const std::vector<T>& values) {
    w.beginArray();
    for (const auto& v : values)
        writeValue(w, v);
    w.endArray();
}

class TextSink {
  public:
    explicit TextSink(JsonWriter& w) : w_(w) {}
    template <typename T>
    void field(std::string_view key, const T& v) {
        w_.key(key);
        writeValue(w_, v);
    }
    template <typename Optional>  // std::optional or BoxedOptional
    void optionalField(std::string_view key, const Optional& v) {
        if (v)
            field(key, *v);
    }
    void date(std::string_view key, Timestamp t) {
        w_.key(key);
        w_.integer(millisSinceEpoch(t));
    }

  private:
    JsonWriter& w_;
};

// ---- document ---------------------------------------------------------------------------------

class DomSink {
  public:
    explicit DomSink(Json& j) : j_(j) { j_ = Json::object(); }
    template <typename T>
    void field(std::string_view key, const T& v) {
        j_[std::string(key)] = v;
    }
    template <typename Optional>  // std::optional or BoxedOptional
    void optionalField(std::string_view key, const Optional& v) {
        if (v)
            field(key, *v);
    }
    void date(std::string_view key, Timestamp t) { putDate(j_, key, t); }

  private:
    Json& j_;
};

// Writes `record` as one object through its `encodeFields(sink, record)`.
template <typename Record, typename Encode>
void writeObject(JsonWriter& w, const Record& record, Encode encode) {
    w.beginObject();
    TextSink sink(w);
    encode(sink, record);
    w.endObject();
}

}  // namespace velnor::model_json
