/*
 * Keeps the people and their identifiers as two separate lists, in JSON files or in memory, and
 * encodes them to JSON text. One mutex covers both lists, but only for the length of a single
 * call, so loading people and then identifiers is not one consistent snapshot. Update calls hold
 * it across load, callback and save; as it is not recursive, the callback must not use the store
 * again.
 */
#include "core/services/people/person_store.h"

#include "core/foundation/log.h"
#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/atomic_file.h"
#include "core/services/people/file_lock_registry.h"

namespace velnor {

namespace {

// Adds a null element for each record and lets `write` fill it in place, so the array keeps the
// list's order. An empty list gives "[]", not null, because the array is created explicitly.
template <typename T, typename Write>
std::string encodeList(const std::vector<T>& list, Write write) {
    Json array = Json::array();
    for (const auto& element : list)
        write(array.emplace_back(), element);
    // Text that is not valid UTF-8 is written as U+FFFD rather than losing the whole list.
    return array.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string encodePeople(const std::vector<Person>& people) {
    return encodeList(people, writePersonJson);
}

std::string encodePersonIdentifiers(const std::vector<PersonIdentifier>& identifiers) {
    return encodeList(identifiers, writePersonIdentifierJson);
}

// Both files are guarded by the one lock registered for people.json, so stores over the same
// folder also exclude each other on the identifiers.
JSONFilePersonStore::JSONFilePersonStore(const std::filesystem::path& directory)
    : lock_(sharedFileLock(directory / "people.json")),
      people_(directory / "people.json"),
      identifiers_(directory / "person-identifiers.json") {}

// Turns a FileError into an empty result so that the factories can fall back to memory; other
// exceptions pass through.
std::optional<std::filesystem::path> JSONFilePersonStore::defaultDirectory() {
    try {
        return AppPaths::fromEnvironment().applicationSupportFolder();
    } catch (const FileError&) {
        return std::nullopt;
    }
}

std::vector<Person> JSONFilePersonStore::loadPeople() {
    std::lock_guard guard(*lock_);
    return loadList<Person>(people_, decodePerson);
}

// Overwrites the file with exactly this list. A caller that loads, edits and saves in separate
// calls can lose another's change in between, which is what updatePeople() prevents.
void JSONFilePersonStore::savePeople(const std::vector<Person>& people) {
    std::lock_guard guard(*lock_);
    people_.write(encodePeople(people));
}

std::vector<PersonIdentifier> JSONFilePersonStore::loadIdentifiers() {
    std::lock_guard guard(*lock_);
    return loadList<PersonIdentifier>(identifiers_, decodePersonIdentifier);
}

void JSONFilePersonStore::saveIdentifiers(const std::vector<PersonIdentifier>& identifiers) {
    std::lock_guard guard(*lock_);
    identifiers_.write(encodePersonIdentifiers(identifiers));
}

void JSONFilePersonStore::updatePeople(const Change<Person>& change) {
    std::lock_guard guard(*lock_);
    auto people = loadList<Person>(people_, decodePerson);
    // The callback edits the loaded list directly, and only the answer true brings it to the file.
    if (change(people))
        people_.write(encodePeople(people));
}

void JSONFilePersonStore::updateIdentifiers(const Change<PersonIdentifier>& change) {
    std::lock_guard guard(*lock_);
    auto identifiers = loadList<PersonIdentifier>(identifiers_, decodePersonIdentifier);
    // PersonDirectory::link() answers false when the entry already has an equal or higher trust,
    // which spares a rewrite of the file.
    if (change(identifiers))
        identifiers_.write(encodePersonIdentifiers(identifiers));
}

InMemoryPersonStore::InMemoryPersonStore(std::vector<Person> people,
                                         std::vector<PersonIdentifier> identifiers)
    : people_(std::move(people)), identifiers_(std::move(identifiers)) {}

// Hands out a copy taken under the lock, so later changes to the store do not show in it.
std::vector<Person> InMemoryPersonStore::loadPeople() {
    std::lock_guard guard(lock_);
    return people_;
}

void InMemoryPersonStore::savePeople(const std::vector<Person>& people) {
    std::lock_guard guard(lock_);
    people_ = people;
}

std::vector<PersonIdentifier> InMemoryPersonStore::loadIdentifiers() {
    std::lock_guard guard(lock_);
    return identifiers_;
}

void InMemoryPersonStore::saveIdentifiers(const std::vector<PersonIdentifier>& identifiers) {
    std::lock_guard guard(lock_);
    identifiers_ = identifiers;
}

void InMemoryPersonStore::updatePeople(const Change<Person>& change) {
    std::lock_guard guard(lock_);
    // Edits go to a copy that replaces the list only on true. Without it, a callback that changes
    // entries and then answers false would still alter the stored people, unlike in the file
    // store.
    auto people = people_;
    if (change(people))
        people_ = std::move(people);
}

void InMemoryPersonStore::updateIdentifiers(const Change<PersonIdentifier>& change) {
    std::lock_guard guard(lock_);
    // As with people, a callback that throws halfway leaves the stored identifiers whole.
    auto identifiers = identifiers_;
    if (change(identifiers))
        identifiers_ = std::move(identifiers);
}

// Falls back to memory when no folder can be determined, so callers get a usable store either way.
// In that case the contacts last only as long as the returned object, and a second call starts
// with empty lists.
std::shared_ptr<PersonStoring> makeDefaultPersonStore() {
    if (const auto directory = JSONFilePersonStore::defaultDirectory())
        return std::make_shared<JSONFilePersonStore>(*directory);
    log::warning("people", "no application-support folder; contacts are kept in memory only");
    return std::make_shared<InMemoryPersonStore>();
}

}  // namespace velnor
