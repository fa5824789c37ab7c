/*
 * Checks how contact details are derived from an agent's name, and that a card's hash covers its
 * fields. The expected values are fixed strings, so a change to the derivation shows up here.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/agents/agent_contact.h"
#include "tests/support/value_hashing.h"

namespace velnor {
namespace {

// Outer dashes are dropped, a name with no usable character falls back to "agent", and a letter
// outside ASCII such as ë is kept.
TEST(AgentContactDirectory, HandlesAreLowerCaseDashedWords) {
    EXPECT_EQ(AgentContactDirectory::handle(""), "agent");
    EXPECT_EQ(AgentContactDirectory::handle("Night Owl"), "night-owl");
    EXPECT_EQ(AgentContactDirectory::handle("--X--"), "x");
    EXPECT_EQ(AgentContactDirectory::handle("!!!"), "agent");
    EXPECT_EQ(AgentContactDirectory::handle("Zoë 2"), "zoë-2");
}

// regex_match needs the whole number to fit: a listed area code, then 555-01 and two digits. The
// empty name must yield a valid number too.
TEST(AgentContactDirectory, PhoneNumbersAreFictionalAndStable) {
    EXPECT_EQ(AgentContactDirectory::phone("abc"), "+1 (404) 555-0108");
    const std::regex shape(
        R"(\+1 \((212|206|303|312|404|415|424|503|512|617|615|646|720|737|828|917|919|971)\) 555-01\d\d)");
    for (const char* name : {"Oskel", "Maren", "", "Night Owl"}) {
        EXPECT_TRUE(std::regex_match(AgentContactDirectory::phone(name), shape)) << name;
        EXPECT_EQ(AgentContactDirectory::phone(name), AgentContactDirectory::phone(name));
    }
    const auto card = AgentContactDirectory::contact("Night Owl");
    EXPECT_EQ(card.iMessage, card.email);
    EXPECT_EQ(card.email, "night-owl@agents.velnor.app");
}

TEST(AgentContact, HashesEveryField) {
    const auto card = AgentContactDirectory::contact("Night Owl");
    const auto with = [&](std::string AgentContact::*field, std::string value) {
        auto v = card;
        v.*field = std::move(value);
        return v;
    };
    // Each variant changes one field, so its value must differ from the card's own.
    testing::expectEveryFieldHashed<AgentContact>(
        card, {{"phone", with(&AgentContact::phone, "+1 (404) 555-0108")},
               {"iMessage", with(&AgentContact::iMessage, "owl@agents.velnor.app")},
               {"email", with(&AgentContact::email, "owl@agents.velnor.app")}});
}

}  // namespace
}  // namespace velnor
