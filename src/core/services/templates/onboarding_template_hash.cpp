// Hashing of the template value types, every field in declaration order. Kept out of
// onboarding_template.cpp, which the template script compiler links without the models it hashes.

#include "core/services/templates/onboarding_template.h"

#include "core/navigation/reduction_outcome.h"  // variantHash

namespace velnor {

std::size_t OnboardingSourceCardMeta::hashValue() const {
    return Hasher().combine(label).combine(value).value();
}

std::size_t OnboardingReaction::hashValue() const {
    return Hasher().combine(emoji).combine(names).value();
}

std::size_t OnboardingStructuredBody::hashValue() const {
    return Hasher().combine(lead).combine(lines).combine(links).combine(footnote).value();
}

std::size_t OnboardingTableBlock::hashValue() const {
    return Hasher().combine(heading).combine(rows).value();
}

std::size_t OnboardingSourceCard::hashValue() const {
    return Hasher()
        .combine(kicker)
        .combine(kickerSystemName)
        .combine(timestamp)
        .combine(title)
        .combine(provenance)
        .combine(headerLines)
        .combine(body)
        .combine(meta)
        .combine(tag)
        .value();
}

std::size_t OnboardingChatRow::HumanAuthor::hashValue() const {
    return Hasher().combine(name).combine(role).combine(avatar).value();
}

std::size_t OnboardingChatRow::AgentAuthor::hashValue() const {
    return Hasher().combine(name).combine(caption).value();
}

std::size_t OnboardingChatRow::Text::hashValue() const {
    return Hasher().combine(text).value();
}

std::size_t OnboardingChatRow::Event::hashValue() const {
    return Hasher().combine(text).combine(agentSeeds).value();
}

std::size_t OnboardingChatRow::TaskChip::hashValue() const {
    return Hasher().combine(state).combine(title).value();
}

std::size_t OnboardingChatRow::hashValue() const {
    std::optional<std::size_t> authorHash;
    if (author)
        authorHash = variantHash(*author);
    return Hasher()
        .combine(id)
        .combine(authorHash)
        .combine(variantHash(content))
        .combine(workedFor)
        .combine(agentChip)
        .combine(dayOffset)
        .combine(clockTime)
        .combine(reactions)
        .value();
}

std::size_t OnboardingChannel::hashValue() const {
    return Hasher()
        .combine(id)
        .combine(name)
        .combine(kind)
        .combine(chatTitle)
        .combine(children)
        .combine(rows)
        .value();
}

std::size_t OnboardingColor::hashValue() const {
    return Hasher().combine(red).combine(green).combine(blue).combine(opacity).value();
}

std::size_t OnboardingTemplateTint::hashValue() const {
    return Hasher().combine(base).combine(secondary).value();
}

std::size_t OnboardingConnectorGlyph::hashValue() const {
    return Hasher().combine(systemName).combine(label).combine(color).value();
}

std::size_t OnboardingTemplate::hashValue() const {
    return Hasher()
        .combine(id)
        .combine(tabTitle)
        .combine(displayTitle)
        .combine(summary)
        .combine(humanCount)
        .combine(humanAvatars)
        .combine(agentCount)
        .combine(agentSeeds)
        .combine(agentOverflow)
        .combine(connectorGlyphs)
        .combine(tint)
        .combine(channels)
        .combine(defaultChannelID)
        .value();
}

}  // namespace velnor
