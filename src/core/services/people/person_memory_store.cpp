/*
 * Keeps interactions and facts either in two JSON files or in two vectors, and picks between these
 * forms at start. Each operation holds one mutex from beginning to end, and the file form reads
 * and rewrites a whole list for every change. The mutex is not recursive, so a change callback
 * must not call back into the same store.
 */
#include "core/services/people/person_memory_store.h"

#include "core/foundation/log.h"
#include "core/services/people/file_lock_registry.h"
#include "core/services/people/person_store.h"

namespace velnor {

// The lock is looked up under the interactions path but guards both files. Any other code that
// takes a lock for the facts file has to use this same key to be excluded.
JSONFilePersonMemoryStore::JSONFilePersonMemoryStore(const std::filesystem::path& directory)
    : lock_(sharedFileLock(directory / "person-interactions.json")),
      interactions_(directory / "person-interactions.json"),
      facts_(directory / "person-facts.json") {}

std::vector<Interaction> JSONFilePersonMemoryStore::loadInteractions() {
    std::lock_guard guard(*lock_);
    return loadList<Interaction>(interactions_, decodeInteraction);
}

// Loading, trimming and writing share one lock, so two appends cannot overwrite each other. With
// 5001 entries the first is dropped; age here means position in the list, not occurredAt.
void JSONFilePersonMemoryStore::appendInteraction(const Interaction& interaction) {
    std::lock_guard guard(*lock_);
    auto interactions = loadList<Interaction>(interactions_, decodeInteraction);
    interactions.push_back(interaction);
    if (interactions.size() > maxInteractions)
        interactions.erase(interactions.begin(),
                           interactions.end() - static_cast<std::ptrdiff_t>(maxInteractions));
    interactions_.write(encodeInteractions(interactions));
}

std::vector<PersonFact> JSONFilePersonMemoryStore::loadFacts() {
    std::lock_guard guard(*lock_);
    return loadList<PersonFact>(facts_, decodePersonFact);
}

// Replaces the whole list, so facts added since the caller's own load are lost; updateFacts()
// avoids that.
void JSONFilePersonMemoryStore::saveFacts(const std::vector<PersonFact>& facts) {
    std::lock_guard guard(*lock_);
    facts_.write(encodePersonFacts(facts));
}

void JSONFilePersonMemoryStore::updateFacts(const FactsChange& change) {
    std::lock_guard guard(*lock_);
    auto facts = loadList<PersonFact>(facts_, decodePersonFact);
    // On false the file stays untouched and edits made to the loaded list are discarded.
    if (change(facts))
        facts_.write(encodePersonFacts(facts));
}

InMemoryPersonMemoryStore::InMemoryPersonMemoryStore(std::vector<Interaction> interactions,
                                                     std::vector<PersonFact> facts)
    : interactions_(std::move(interactions)), facts_(std::move(facts)) {}

// The copy is made before the guard is released, so the caller may read or move from it without
// the lock.
std::vector<Interaction> InMemoryPersonMemoryStore::loadInteractions() {
    std::lock_guard guard(lock_);
    return interactions_;
}

void InMemoryPersonMemoryStore::appendInteraction(const Interaction& interaction) {
    std::lock_guard guard(lock_);
    interactions_.push_back(interaction);
}

std::vector<PersonFact> InMemoryPersonMemoryStore::loadFacts() {
    std::lock_guard guard(lock_);
    return facts_;
}

void InMemoryPersonMemoryStore::saveFacts(const std::vector<PersonFact>& facts) {
    std::lock_guard guard(lock_);
    facts_ = facts;
}

void InMemoryPersonMemoryStore::updateFacts(const FactsChange& change) {
    std::lock_guard guard(lock_);
    // The change works on a copy, so an answer of false, or an exception from the callback, leaves
    // the stored facts as they were.
    auto facts = facts_;
    if (change(facts))
        facts_ = std::move(facts);
}

// Each call without a folder gives a new, empty store that shares nothing with earlier ones, so
// components meant to see the same memory must share the pointer.
std::shared_ptr<PersonMemoryStoring> makeDefaultPersonMemoryStore() {
    if (const auto directory = JSONFilePersonStore::defaultDirectory())
        return std::make_shared<JSONFilePersonMemoryStore>(*directory);
    log::warning("people", "no application-support folder; person memory is kept in memory only");
    return std::make_shared<InMemoryPersonMemoryStore>();
}

}  // namespace velnor
