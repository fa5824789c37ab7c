#pragma once

// Shared pieces of the JSON forms of the workspace records. Each record writes its fields once,
// into a "sink", and lists the fields it reads once, in its `decodeFields` (see "reading" below):
// the sinks come in two kinds, the nlohmann document (for records embedded in larger documents)
// and the direct text writer (for the hot paths of message lists), and the values read in three,
// the nlohmann document, the strict flat document and the one-pass stream, so that every form
// stays the same by construction. Dates are milliseconds since 1970 as a JSON number: the one
// form of every document that holds these records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/boxed_optional.h"
#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_members.h"
#include "core/platform/json/json_stream.h"
#include "core/platform/json/json_support.h"
#include "core/platform/json/json_writer.h"

namespace velnor {

// The ordered form of a UUID: its upper-case canonical text, as the sorted form writes it.
inline void to_json(OrderedJson& j, const Uuid& id) {
    j = id.uuidString();
}

}  // namespace velnor

namespace velnor::model_json {

template <typename J>
void putDate(J& j, std::string_view key, Timestamp t) {
    j[std::string(key)] = millisSinceEpoch(t);
}

template <typename J>
void putOptionalDate(J& j, std::string_view key, const std::optional<Timestamp>& t) {
    if (t)
        putDate(j, key, *t);
}

// ---- reading ----------------------------------------------------------------------------------
//
// Each record lists its fields once, in a `decodeFields(fields, record)` of its own:
//     fields.required("id", r.id);            fields.optional("author", r.author);
//     fields.date("timestamp", r.timestamp);  fields.optionalDate("verifiedAt", r.verifiedAt);
//     fields.check([&] { ... });              // a rule over fields read so far
// and `readObject` reads them from each kind of value. An nlohmann object and a strict document's
// object (its members gathered once, see JsonMembers) are asked for each field in that order, so
// the first bad field is the one reported. A stream's object hands its members over as they come,
// each to the field its name names, an unknown one checked and passed; missing fields and the
// checks follow. As everywhere, the last of repeated names counts.

template <typename Object>
class LookupFields {
  public:
    explicit LookupFields(const Object& object) : object_(object) {}
    template <typename T>
    void required(std::string_view key, T& out) {
        out = velnor::required<T>(object_, key);
    }
    template <typename T>
    void optional(std::string_view key, std::optional<T>& out) {
        out = velnor::optional<T>(object_, key);
    }
    template <typename T>
    void optional(std::string_view key, BoxedOptional<T>& out) {
        out = velnor::optional<T>(object_, key);
    }
    void date(std::string_view key, Timestamp& out) { out = requiredMillisDate(object_, key); }
    void optionalDate(std::string_view key, std::optional<Timestamp>& out) {
        out = optionalMillisDate(object_, key);
    }
    template <typename Check>
    void check(const Check& rule) {
        rule();
    }

  private:
    const Object& object_;
};

[[noreturn, gnu::cold, gnu::noinline]] inline void missingField(std::string_view key) {
    throw DecodingError(std::string(key) + ": missing");
}

// One pass of a record's field list over a stream's object: while the member at hand is the
// next field of the list, it is read into that field and the object moves on. Members in the
// order of the list, as this system writes them, all go in one pass; a member out of that order
// waits for a later pass, and one no field takes is unknown. A record has at most 64 fields.
class StreamFields {
  public:
    StreamFields(JsonStreamObject& object, JsonStreamValue& value, bool& atMember,
                 std::uint64_t& present)
        : object_(object), value_(value), atMember_(atMember), present_(present) {}
    // In line, so that each name compares as the constant it is.
    template <typename T>
    [[gnu::always_inline]] void required(std::string_view key, T& out) {
        if (take(key)) {
            readJson(present(key), out);
            moveOn();
        }
    }
    template <typename Optional>  // std::optional or BoxedOptional
    [[gnu::always_inline]] void optional(std::string_view key, Optional& out) {
        if (take(key)) {
            if (value_.isNull())
                out.reset();
            else
                readJson(value_, json_stream_detail::emplaceValue(out));
            moveOn();
        }
    }
    [[gnu::always_inline]] void date(std::string_view key, Timestamp& out) {
        if (take(key)) {
            out = present(key).millisDate();
            moveOn();
        }
    }
    [[gnu::always_inline]] void optionalDate(std::string_view key,
                                             std::optional<Timestamp>& out) {
        if (take(key)) {
            if (value_.isNull())
                out.reset();
            else
                out = value_.millisDate();
            moveOn();
        }
    }
    template <typename Check>
    void check(const Check&) {}

    bool tookAny() const { return tookAny_; }

  private:
    [[gnu::always_inline]] bool take(std::string_view key) {
        index_ = next_++;
        if (!atMember_ || !object_.nameIs(key))
            return false;
        if (index_ >= 64)
            throw DecodingError("more fields than a stream reads");
        return true;
    }
    // The value of a required field: null is as good as missing.
    [[gnu::always_inline]] JsonStreamValue& present(std::string_view key) {
        if (value_.isNull()) [[unlikely]]
            missingField(key);
        present_ |= std::uint64_t{1} << index_;
        return value_;
    }
    [[gnu::always_inline]] void moveOn() {
        tookAny_ = true;
        atMember_ = object_.next(value_);
    }

    JsonStreamObject& object_;
    JsonStreamValue& value_;
    bool& atMember_;
    std::uint64_t& present_;
    unsigned next_ = 0;
    unsigned index_ = 0;
    bool tookAny_ = false;
};

// After a stream's object: every required field was there, and the checks hold.
class StreamFieldsDone {
  public:
    explicit StreamFieldsDone(std::uint64_t present) : present_(present) {}
    template <typename T>
    void required(std::string_view key, T&) {
        need(key);
    }
    template <typename Optional>
    void optional(std::string_view, Optional&) {
        ++next_;
    }
    void date(std::string_view key, Timestamp&) { need(key); }
    void optionalDate(std::string_view, std::optional<Timestamp>&) { ++next_; }
    template <typename Check>
    void check(const Check& rule) {
        rule();
    }

  private:
    [[gnu::always_inline]] void need(std::string_view key) {
        if ((present_ >> next_++ & 1) == 0) [[unlikely]]
            missingField(key);
    }
    std::uint64_t present_;
    unsigned next_ = 0;
};

// `decode(fields, record)` calls the record's decodeFields; `what` names the record when the
// value is not an object.
template <typename Record, typename Decode>
void readObject(const Json& j, std::string_view what, Record& record, const Decode& decode) {
    LookupFields<Json> fields(requireObject(j, what));
    decode(fields, record);
}
template <typename Record, typename Decode>
void readObject(const JsonValue& j, std::string_view what, Record& record, const Decode& decode) {
    const JsonMembers members(requireObject(j, what));
    LookupFields<JsonMembers> fields(members);
    decode(fields, record);
}
template <typename Record, typename Decode>
void readObject(JsonStreamValue& v, std::string_view, Record& record, const Decode& decode) {
    JsonStreamObject object = v.object();
    JsonStreamValue value;
    bool atMember = object.next(value);
    std::uint64_t present = 0;
    while (atMember) {
        StreamFields pass(object, value, atMember, present);
        decode(pass, record);
        if (atMember && !pass.tookAny()) {
            object.skipUnknown(value);
            atMember = object.next(value);
        }
    }
    StreamFieldsDone done(present);
    decode(done, record);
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
template <CodedEnum E>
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
