/*
 * Converts interactions and facts between their structs and the JSON text kept on file. Each
 * decoder must use the same keys and value forms as the encoder of its type, so a change to one
 * side needs the same change on the other. New facts are tidied by the constructor, whereas
 * decoding fills a default object field by field and so bypasses that.
 */
#include "core/services/people/person_memory_records.h"

#include <charconv>
#include <cmath>

#include "core/platform/text/text.h"
#include "core/services/people/json_list_file.h"

namespace velnor {

// The lower-cased subject lets PersonMemory::remember() match topics by plain equality, so "Diet"
// supersedes "diet". A confidence of 1.7 becomes 1.0 and -0.2 becomes 0.0; NaN is tested
// separately because std::clamp would hand it back unchanged.
PersonFact::PersonFact(Uuid id, Uuid personID, Kind kind, std::string claim,
                       std::optional<std::string> subject, double confidence, std::string source,
                       Timestamp createdAt, std::optional<Timestamp> retiredAt)
    : id(id),
      personID(personID),
      kind(kind),
      subject(subject ? std::optional(text::lowercased(*subject)) : std::nullopt),
      claim(std::move(claim)),
      // A NaN would leave the facts without an order to sort them by.
      confidence(std::isnan(confidence) ? 0.0 : std::clamp(confidence, 0.0, 1.0)),
      source(std::move(source)),
      createdAt(createdAt),
      retiredAt(retiredAt) {}

Interaction decodeInteraction(const JsonValue& record) {
    Interaction interaction;
    interaction.id = required<Uuid>(record, "id");
    interaction.personID = required<Uuid>(record, "personID");
    interaction.direction = required<Interaction::Direction>(record, "direction");
    interaction.kind = required<Interaction::Kind>(record, "kind");
    interaction.channel = required<std::string>(record, "channel");
    interaction.occurredAt = requiredStoredDate(record, "occurredAt");
    interaction.characterCount = required<std::int64_t>(record, "characterCount");
    return interaction;
}

// Subject and retiredAt are read as optional because encodePersonFacts() leaves their keys out
// when they are unset. A missing retiredAt therefore reads back as a live fact.
PersonFact decodePersonFact(const JsonValue& record) {
    PersonFact fact;
    fact.id = required<Uuid>(record, "id");
    fact.personID = required<Uuid>(record, "personID");
    fact.kind = required<PersonFact::Kind>(record, "kind");
    fact.subject = optional<std::string>(record, "subject");
    fact.claim = required<std::string>(record, "claim");
    fact.confidence = required<double>(record, "confidence");
    fact.source = required<std::string>(record, "source");
    fact.createdAt = requiredStoredDate(record, "createdAt");
    fact.retiredAt = optionalStoredDate(record, "retiredAt");
    return fact;
}

namespace {

// The indent of -1 gives one compact line, and `replace` turns invalid UTF-8 into U+FFFD where the
// default handler would throw.
std::string dumpList(const Json& array) {
    return array.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Written directly rather than through a document: every inbound text rewrites the whole list,
// and building 5,000 objects first took most of that time.
std::string encodeInteractions(const std::vector<Interaction>& interactions) {
    std::string out;
    // A size estimate plus the two brackets; longer records merely make the string grow.
    out.reserve(interactions.size() * 230 + 2);
    out += '[';
    // Large enough for either kind of number: a 64-bit integer takes at most 20 characters and the
    // shortest form of a double at most 24. to_chars adds no terminating zero, hence the append by
    // range.
    char number[32];
    auto appendNumber = [&](auto value) {
        const auto end = std::to_chars(number, number + sizeof number, value).ptr;
        out.append(number, end);
    };
    for (const auto& i : interactions) {
        // More than the opening bracket means that an object precedes this one, so the first
        // object gets no comma and an empty list ends up as "[]".
        if (out.size() > 1)
            out += ',';
        out += R"({"id":")";
        out += i.id.uuidString();
        out += R"(","personID":")";
        out += i.personID.uuidString();
        out += R"(","direction":")";
        out += enumName(i.direction);
        out += R"(","kind":")";
        out += enumName(i.kind);
        out += R"(","channel":)";
        // The channel is free text, so the JSON library quotes and escapes it: a"b is written as
        // "a\"b". That is why the literal before it ends without a quote, unlike those before the
        // ids and enum names.
        out += Json(i.channel).dump(-1, ' ', false, Json::error_handler_t::replace);
        out += R"(,"occurredAt":)";
        appendNumber(storedSeconds(i.occurredAt));
        out += R"(,"characterCount":)";
        appendNumber(i.characterCount);
        out += '}';
    }
    out += ']';
    return out;
}

std::string encodePersonFacts(const std::vector<PersonFact>& facts) {
    Json array = Json::array();
    for (const auto& f : facts) {
        // The reference points into the array and holds only until the next element is added, so
        // it must not be kept beyond this pass.
        Json& out = array.emplace_back(Json::object());
        out["id"] = f.id.uuidString();
        out["personID"] = f.personID.uuidString();
        out["kind"] = std::string(enumName(f.kind));
        if (f.subject)
            out["subject"] = *f.subject;
        out["claim"] = f.claim;
        out["confidence"] = f.confidence;
        out["source"] = f.source;
        out["createdAt"] = storedSeconds(f.createdAt);
        if (f.retiredAt)
            out["retiredAt"] = storedSeconds(*f.retiredAt);
    }
    return dumpList(array);
}

}  // namespace velnor
