/*
 * Turns the stored facts and interactions of a person into prompt text and contact habits. Facts
 * are added or retired through the store's update step, then filtered and ordered by liveFacts(),
 * whose order contextBlock() relies on when it shortens the list. Interactions are only appended,
 * and pattern() works its figures out from the full list on each call.
 */
#include "core/services/people/person_memory.h"

#include <algorithm>

namespace velnor {

PersonMemory::PersonMemory(std::shared_ptr<PersonMemoryStoring> store) : store_(std::move(store)) {}

void PersonMemory::remember(const PersonFact& fact) const {
    store_->updateFacts([&](std::vector<PersonFact>& facts) {
        // Retiring comes before the append, or the new fact would retire itself. A live fact on
        // "diet" gets retiredAt 200 when another on "diet" created at 200 arrives; a fact without
        // a subject retires nothing.
        if (fact.subject)
            for (auto& existing : facts)
                if (existing.personID == fact.personID && existing.subject == fact.subject &&
                    existing.isLive())
                    existing.retiredAt = fact.createdAt;
        facts.push_back(fact);
        return true;
    });
}

void PersonMemory::forget(const Uuid& personID, Timestamp at) const {
    store_->updateFacts([&](std::vector<PersonFact>& facts) {
        // Facts retired earlier are skipped and so keep their first retirement time.
        for (auto& fact : facts)
            if (fact.personID == personID && fact.isLive())
                fact.retiredAt = at;
        return true;
    });
}

std::vector<PersonFact> PersonMemory::liveFacts(const Uuid& personID) const {
    std::vector<PersonFact> live;
    for (auto& fact : store_->loadFacts())
        if (fact.personID == personID && fact.isLive())
            live.push_back(std::move(fact));
    // A boundary of confidence 0.2 comes before a fact of 0.9, and of two facts at 0.9 the newer
    // leads. The sort must be stable for full ties to stay in store order.
    std::ranges::stable_sort(live, [](const PersonFact& a, const PersonFact& b) {
        const bool aBoundary = a.kind == PersonFact::Kind::boundary;
        const bool bBoundary = b.kind == PersonFact::Kind::boundary;
        if (aBoundary != bBoundary)
            return aBoundary;
        if (a.confidence != b.confidence)
            return a.confidence > b.confidence;
        return a.createdAt > b.createdAt;
    });
    return live;
}

std::string PersonMemory::contextBlock(const Uuid& personID) const {
    auto facts = liveFacts(personID);
    // Cutting the tail is right only because of the order from liveFacts(): of 14 facts with 2
    // boundaries, both boundaries and the 10 best others remain. More than 12 boundaries would
    // leave no room for anything else.
    if (facts.size() > maxFactsInContext)
        facts.resize(maxFactsInContext);
    if (facts.empty())
        return {};

    // Picks one kind out of the shortened list and keeps its order, so each section of the text
    // still runs from the strongest claim down.
    auto claimsOf = [&](PersonFact::Kind kind) {
        std::vector<std::string> lines;
        for (const auto& fact : facts)
            if (fact.kind == kind)
                lines.push_back("- " + fact.claim);
        return lines;
    };
    std::vector<std::string> lines{"What you know about them (from past conversations):"};
    for (auto& line : claimsOf(PersonFact::Kind::fact))
        lines.push_back(std::move(line));
    if (auto preferences = claimsOf(PersonFact::Kind::preference); !preferences.empty()) {
        lines.emplace_back("How they like to be dealt with:");
        for (auto& line : preferences)
            lines.push_back(std::move(line));
    }
    if (auto boundaries = claimsOf(PersonFact::Kind::boundary); !boundaries.empty()) {
        lines.emplace_back("Hard rules they have set \u2014 always honour these:");
        for (auto& line : boundaries)
            lines.push_back(std::move(line));
    }
    lines.emplace_back(
        "Use this to be useful, not to perform familiarity. Don't recite it back at them.");

    std::string block;
    for (const auto& line : lines) {
        if (!block.empty())
            block += '\n';
        block += line;
    }
    return block;
}

void PersonMemory::record(const Interaction& interaction) const {
    store_->appendInteraction(interaction);
}

PersonMemory::ActivityPattern PersonMemory::pattern(const Uuid& personID,
                                                    const GregorianCalendar& calendar) const {
    std::vector<Interaction> sorted;
    for (auto& interaction : store_->loadInteractions())
        if (interaction.personID == personID)
            sorted.push_back(std::move(interaction));
    // The store keeps the order of appending, which need not be the order of time; both loops
    // below depend on ascending times.
    std::ranges::stable_sort(sorted, {}, &Interaction::occurredAt);

    ActivityPattern pattern;
    std::vector<std::int64_t> delays;
    // Walking back, the first inbound contact after each outbound one is the latest seen.
    const Interaction* nextInbound = nullptr;
    // Each outbound contact is measured to the next inbound one, so several can share a reply:
    // sent at 10:00 and 10:05, answered at 10:20, gives 900 and 1200 seconds. Outbound contacts
    // after the last inbound one add no delay.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (it->direction == Interaction::Direction::inbound) {
            nextInbound = &*it;
        } else if (nextInbound) {
            delays.push_back(std::chrono::duration_cast<std::chrono::seconds>(
                                 nextInbound->occurredAt - it->occurredAt)
                                 .count());
        }
    }
    for (const auto& interaction : sorted) {
        if (interaction.direction != Interaction::Direction::inbound)
            continue;
        pattern.activeHours.insert(calendar.hourOfDay(interaction.occurredAt));
        ++pattern.inboundCount;
        // Overwritten on each pass; with ascending times the last value left is the latest.
        pattern.lastInboundAt = interaction.occurredAt;
    }
    if (!delays.empty()) {
        std::ranges::sort(delays);
        // An even count takes the upper of the two middle values, not their mean: 900 and 1200
        // give 1200. The check for an empty list keeps index 0 in range.
        pattern.medianReplySeconds = delays[delays.size() / 2];
    }
    return pattern;
}

bool PersonMemory::ActivityPattern::isGoodTimeToReach(Timestamp time,
                                                      const GregorianCalendar& calendar) const {
    // With contacts at hours 9, 9 and 20, any time within hour 20 passes and hour 10 does not. The
    // calendar should be the one given to pattern(), or the hours are not comparable.
    return inboundCount >= 3 && activeHours.contains(calendar.hourOfDay(time));
}

}  // namespace velnor
