#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/services/people/person_store.h"

namespace velnor {

// The local address book of the texting road: who is behind an outside address. Holds no state
// of its own; every operation reads the store afresh, and every change is one read-change-write
// of the store, so changes made at the same moment are all kept.
class PersonDirectory {
  public:
    explicit PersonDirectory(std::shared_ptr<PersonStoring> store,
                             const Clock& clock = SystemClock::shared());

    const std::shared_ptr<PersonStoring>& store() const { return store_; }

    // The person whose effective identifier for the normalised address ranks highest (the first
    // in store order among equals), with all of that person's identifiers; nothing when no
    // effective identifier matches or its person is not on file.
    std::optional<ResolvedPerson> resolve(std::string_view address) const;

    // A new person with one identifier; no check for an existing one.
    ResolvedPerson createPerson(std::string displayName, std::string_view address,
                                IdentifierKind kind, IdentityTrust trust, std::string source,
                                std::optional<std::string> note = std::nullopt) const;

    // The identifier on file for that address, kind and person, its trust raised (never
    // lowered) to `trust`; created when there is none.
    PersonIdentifier link(std::string_view address, IdentifierKind kind, const Uuid& personID,
                          IdentityTrust trust, std::string source) const;

    // The person's inferred identifiers, in store order.
    std::vector<PersonIdentifier> candidates(const Uuid& personID) const;
    // Raises the first inferred identifier of that address and person to declared.
    std::optional<PersonIdentifier> confirmCandidate(std::string_view address,
                                                     const Uuid& personID) const;
    // Drops every inferred identifier of that address and person.
    void rejectCandidate(std::string_view address, const Uuid& personID) const;

  private:
    std::shared_ptr<PersonStoring> store_;
    const Clock* clock_;
};

}  // namespace velnor
