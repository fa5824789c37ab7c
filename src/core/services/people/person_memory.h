#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/text/gregorian_calendar.h"
#include "core/services/people/person_memory_store.h"

namespace velnor {

// What the agent remembers about the persons of the person directory, keyed by person id. Holds
// no state of its own: every operation reads the store afresh.
class PersonMemory {
  public:
    static constexpr std::size_t maxFactsInContext = 12;

    struct ActivityPattern {
        std::set<int> activeHours;  // hours of day (0-23) at which the person has written
        std::optional<std::int64_t> medianReplySeconds;
        std::int64_t inboundCount = 0;
        std::optional<Timestamp> lastInboundAt;

        // Only with three inbound contacts or more: whether `time` falls in an active hour.
        bool isGoodTimeToReach(Timestamp time, const GregorianCalendar& calendar) const;
        bool operator==(const ActivityPattern&) const = default;
    };

    explicit PersonMemory(std::shared_ptr<PersonMemoryStoring> store);

    const std::shared_ptr<PersonMemoryStoring>& store() const { return store_; }

    // Appends the fact; a fact with a subject first retires the person's live facts on that
    // subject (whatever their kind) as of the new fact's creation. One step of the store.
    void remember(const PersonFact& fact) const;
    // Retires every live fact of the person as of `at`.
    void forget(const Uuid& personID, Timestamp at) const;
    // The person's live facts: boundaries first, then by confidence (higher first), then newer
    // first, then in store order; facts and preferences are compared like two facts of one kind.
    std::vector<PersonFact> liveFacts(const Uuid& personID) const;
    // The text put into the agent's prompt; empty when there is nothing to say.
    std::string contextBlock(const Uuid& personID) const;
    void record(const Interaction& interaction) const;
    ActivityPattern pattern(const Uuid& personID, const GregorianCalendar& calendar) const;

  private:
    std::shared_ptr<PersonMemoryStoring> store_;
};

}  // namespace velnor
