/*
 * Answers who is behind an address by joining two lists of the store: identifiers match on the
 * normalised address, and their person id leads to the person. Lookups go over copies that the
 * store hands out, while changes run inside the store's update callbacks, whose bool answer
 * decides whether the list is saved. The lists are changed in separate steps, so the order of
 * those steps matters to concurrent readers.
 */
#include "core/services/people/person_directory.h"

#include <algorithm>

#include "core/services/messaging/sender_address_normalizer.h"

namespace velnor {

// Keeps only the address of the clock, so the clock must outlive the directory.
PersonDirectory::PersonDirectory(std::shared_ptr<PersonStoring> store, const Clock& clock)
    : store_(std::move(store)), clock_(&clock) {}

std::optional<ResolvedPerson> PersonDirectory::resolve(std::string_view address) const {
    const std::string value = SenderAddressNormalizer::normalize(address);
    const auto identifiers = store_->loadIdentifiers();
    const PersonIdentifier* chosen = nullptr;
    // The strict comparison keeps the earlier entry on a tie: with connector (2), verified (3),
    // verified (3) in store order, the second entry is chosen. `chosen` points into `identifiers`,
    // so that list must stay unchanged while the pointer is in use.
    for (const auto& identifier : identifiers)
        if (identifier.value == value && isEffective(identifier.trust) &&
            (!chosen || rank(identifier.trust) > rank(chosen->trust)))
            chosen = &identifier;
    if (!chosen)
        return std::nullopt;

    const auto people = store_->loadPeople();
    const auto person = std::ranges::find(people, chosen->personID, &Person::id);
    // An identifier's person id is not checked when it is linked, so its person can be absent
    // here. A match of lower rank is not tried in that case.
    if (person == people.end())
        return std::nullopt;
    ResolvedPerson resolved{*person, {}};
    for (const auto& identifier : identifiers)
        if (identifier.personID == person->id)
            resolved.identifiers.push_back(identifier);
    return resolved;
}

// Stores the person before the identifier. As resolve() loads identifiers first and people second,
// it does not meet a new identifier whose person is still to be written.
ResolvedPerson PersonDirectory::createPerson(std::string displayName, std::string_view address,
                                             IdentifierKind kind, IdentityTrust trust,
                                             std::string source,
                                             std::optional<std::string> note) const {
    const Person person{Uuid::random(), std::move(displayName), std::move(note), clock_->now()};
    store_->updatePeople([&](std::vector<Person>& people) {
        people.push_back(person);
        return true;
    });
    const PersonIdentifier identifier(Uuid::random(), person.id, kind, address, trust,
                                      std::move(source), clock_->now());
    store_->updateIdentifiers([&](std::vector<PersonIdentifier>& identifiers) {
        identifiers.push_back(identifier);
        return true;
    });
    return ResolvedPerson{person, {identifier}};
}

PersonIdentifier PersonDirectory::link(std::string_view address, IdentifierKind kind,
                                       const Uuid& personID, IdentityTrust trust,
                                       std::string source) const {
    const std::string value = SenderAddressNormalizer::normalize(address);
    PersonIdentifier result;
    store_->updateIdentifiers([&](std::vector<PersonIdentifier>& identifiers) {
        // Address, kind and person together form the key, so one address may be linked to several
        // persons, or twice to one person under different kinds.
        const auto found = std::ranges::find_if(identifiers, [&](const PersonIdentifier& i) {
            return i.value == value && i.kind == kind && i.personID == personID;
        });
        if (found != identifiers.end()) {
            // A connector entry (2) linked again as verified (3) is raised and saved; a declared
            // one (4) keeps both trust and source, and the answer false skips the save.
            const bool raise = rank(found->trust) < rank(trust);
            if (raise) {
                found->trust = trust;
                found->source = source;
            }
            // Copied while still inside the callback, since the list belongs to the store's update
            // step and `found` is of no use after it.
            result = *found;
            return raise;
        }
        result =
            PersonIdentifier(Uuid::random(), personID, kind, value, trust, source, clock_->now());
        identifiers.push_back(result);
        return true;
    });
    return result;
}

std::vector<PersonIdentifier> PersonDirectory::candidates(const Uuid& personID) const {
    std::vector<PersonIdentifier> out;
    for (auto& identifier : store_->loadIdentifiers())
        if (identifier.personID == personID && identifier.trust == IdentityTrust::inferred)
            out.push_back(std::move(identifier));
    return out;
}

std::optional<PersonIdentifier> PersonDirectory::confirmCandidate(std::string_view address,
                                                                  const Uuid& personID) const {
    const std::string value = SenderAddressNormalizer::normalize(address);
    std::optional<PersonIdentifier> result;
    store_->updateIdentifiers([&](std::vector<PersonIdentifier>& identifiers) {
        // The kind is not compared, and entries already effective do not match. Confirming the
        // same single candidate twice therefore gives nothing the second time and saves nothing.
        const auto found = std::ranges::find_if(identifiers, [&](const PersonIdentifier& i) {
            return i.value == value && i.personID == personID && i.trust == IdentityTrust::inferred;
        });
        if (found == identifiers.end())
            return false;
        found->trust = IdentityTrust::declared;
        found->source = "confirmed-by-user";
        result = *found;
        return true;
    });
    return result;
}

void PersonDirectory::rejectCandidate(std::string_view address, const Uuid& personID) const {
    const std::string value = SenderAddressNormalizer::normalize(address);
    store_->updateIdentifiers([&](std::vector<PersonIdentifier>& identifiers) {
        // The trust test keeps effective identifiers with the same address on file; only the
        // candidates go.
        std::erase_if(identifiers, [&](const PersonIdentifier& i) {
            return i.value == value && i.personID == personID && i.trust == IdentityTrust::inferred;
        });
        return true;
    });
}

}  // namespace velnor
