#include "core/services/people/person_memory_records.h"

#include <cmath>

#include "core/platform/text/text.h"
#include "core/services/people/json_list_file.h"

namespace velnor {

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

std::string dumpList(const Json& array) {
    return array.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string encodeInteractions(const std::vector<Interaction>& interactions) {
    Json array = Json::array();
    for (const auto& i : interactions) {
        Json& out = array.emplace_back(Json::object());
        out["id"] = i.id.uuidString();
        out["personID"] = i.personID.uuidString();
        out["direction"] = std::string(enumName(i.direction));
        out["kind"] = std::string(enumName(i.kind));
        out["channel"] = i.channel;
        out["occurredAt"] = storedSeconds(i.occurredAt);
        out["characterCount"] = i.characterCount;
    }
    return dumpList(array);
}

std::string encodePersonFacts(const std::vector<PersonFact>& facts) {
    Json array = Json::array();
    for (const auto& f : facts) {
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
