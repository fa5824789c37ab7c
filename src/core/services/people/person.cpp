/*
 * Turns people and their identifiers into JSON objects and back, and picks which addresses of a
 * resolved person may be used. Address lookups pass over identifiers whose trust is not effective,
 * and either collect the values of one kind in their existing order or choose a single best one.
 * Writers and decoders depend on the same key names, so they must change together: in a list read
 * through loadList(), one record that throws DecodingError sets the whole file aside.
 */
#include "core/services/people/person.h"

#include "core/services/messaging/sender_address_normalizer.h"
#include "core/services/people/json_list_file.h"

namespace velnor {

// Normalises the value on the way in, so identifiers built here from different spellings of an
// address can compare equal.
PersonIdentifier::PersonIdentifier(Uuid id, Uuid personID, IdentifierKind kind,
                                   std::string_view value, IdentityTrust trust, std::string source,
                                   Timestamp createdAt)
    : id(id),
      personID(personID),
      kind(kind),
      value(SenderAddressNormalizer::normalize(value)),
      trust(trust),
      source(std::move(source)),
      createdAt(createdAt) {}

std::vector<std::string> ResolvedPerson::addresses(IdentifierKind kind) const {
    std::vector<std::string> out;
    for (const auto& identifier : identifiers)
        if (identifier.kind == kind && isEffective(identifier.trust))
            out.push_back(identifier.value);
    return out;
}

namespace {

// The strict comparison keeps the earliest identifier among equals: with effective ranks 1, 3 and
// 3 the second one wins. The order of the list therefore matters. Nothing is returned when no
// effective identifier has the kind.
std::optional<std::string> primary(const std::vector<PersonIdentifier>& identifiers,
                                   IdentifierKind kind) {
    const PersonIdentifier* best = nullptr;
    for (const auto& identifier : identifiers)
        if (identifier.kind == kind && isEffective(identifier.trust) &&
            (!best || rank(identifier.trust) > rank(best->trust)))
            best = &identifier;
    if (!best)
        return std::nullopt;
    return best->value;
}

}  // namespace

std::optional<std::string> ResolvedPerson::primaryEmail() const {
    return primary(identifiers, IdentifierKind::email);
}

std::optional<std::string> ResolvedPerson::primaryPhone() const {
    return primary(identifiers, IdentifierKind::phone);
}

void writePersonJson(Json& out, const Person& person) {
    out = Json::object();
    out["id"] = person.id.uuidString();
    out["displayName"] = person.displayName;
    // The key is left out rather than written as null when there is no note.
    if (person.note)
        out["note"] = *person.note;
    out["createdAt"] = storedSeconds(person.createdAt);
}

void writePersonIdentifierJson(Json& out, const PersonIdentifier& identifier) {
    out = Json::object();
    out["id"] = identifier.id.uuidString();
    out["personID"] = identifier.personID.uuidString();
    out["kind"] = std::string(enumName(identifier.kind));
    out["value"] = identifier.value;
    out["trust"] = std::string(enumName(identifier.trust));
    out["source"] = identifier.source;
    out["createdAt"] = storedSeconds(identifier.createdAt);
}

Person decodePerson(const JsonValue& record) {
    Person person;
    person.id = required<Uuid>(record, "id");
    person.displayName = required<std::string>(record, "displayName");
    person.note = optional<std::string>(record, "note");
    person.createdAt = requiredStoredDate(record, "createdAt");
    return person;
}

// Fields are assigned one by one, which bypasses the normalising constructor: the value is taken
// exactly as stored. A change to the normaliser therefore does not reach records already on disk
// through this function.
PersonIdentifier decodePersonIdentifier(const JsonValue& record) {
    PersonIdentifier identifier;
    identifier.id = required<Uuid>(record, "id");
    identifier.personID = required<Uuid>(record, "personID");
    identifier.kind = required<IdentifierKind>(record, "kind");
    identifier.value = required<std::string>(record, "value");
    identifier.trust = required<IdentityTrust>(record, "trust");
    identifier.source = required<std::string>(record, "source");
    identifier.createdAt = requiredStoredDate(record, "createdAt");
    return identifier;
}

}  // namespace velnor
