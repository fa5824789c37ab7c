/*
 * Checks the two directions between a channel membership event and its sentence: `text()` writes
 * it, and `ChannelMembershipEvent::inferred` reads it back against a list of known members. The
 * parser tests share one fixture roster, whose entries must come back whole, identifiers included.
 * Names the roster lacks come back as newly made members, and a sentence without the expected form
 * gives no event. A last test covers the mention token and the JSON coding of mentions, reactions
 * and events.
 */
#include <gtest/gtest.h>

#include "core/models/channel_membership_event.h"
#include "core/models/message_mention.h"
#include "core/models/message_reaction.h"
#include "tests/core/models/decoding_expectations.h"

namespace velnor {
namespace {

using Action = ChannelMembershipEvent::Action;

// The identifier is random, so two calls with the same name give unequal members. A test must keep
// the returned value to compare against it later.
WorkspaceMember person(std::string name) {
    return {Uuid::random(),
            std::move(name),
            "Lead",
            WorkspaceMember::AvatarStyle::orange,
            WorkspaceMember::Presence::online,
            false,
            std::nullopt};
}
// Role "Research" and presence `working` differ from what the parser gives an agent it makes up
// ("Agent", `online`), so a roster entry can be told from a new one.
WorkspaceMember agent(std::string name) {
    return {Uuid::random(),
            std::move(name),
            "Research",
            WorkspaceMember::AvatarStyle::neutral,
            WorkspaceMember::Presence::working,
            true,
            std::nullopt};
}

std::vector<std::string> names(const std::vector<WorkspaceMember>& members) {
    std::vector<std::string> out;
    for (const auto& m : members)
        out.push_back(m.name);
    return out;
}

class MembershipParsing : public ::testing::Test {
  protected:
    WorkspaceMember ada = person("Ada");
    WorkspaceMember scout = agent("Scout");
    WorkspaceMember atlas = agent("Atlas");
    WorkspaceMember nova = agent("Nova");
    // Declared last because members initialise in declaration order and this list copies the four
    // above. The copies carry the same identifiers, which is why a parsed event can equal one
    // built from `ada` or `scout` directly.
    std::vector<WorkspaceMember> known{ada, scout, atlas, nova};
};

TEST(ChannelMembershipEvent, RendersNameListsAndPhrases) {
    const auto actor = person("Ada");
    struct Case {
        Action action;
        std::vector<std::string> agents;
        const char* text;
    };
    // The joining rule depends on the count: none leaves two blanks in a row, two names take a
    // plain "and", and three or more take commas with one before "and" as well.
    const Case cases[] = {
        {Action::added, {}, "Ada added  to the channel"},
        {Action::added, {"Scout"}, "Ada added Scout to the channel"},
        {Action::removed, {"Scout", "Atlas"}, "Ada removed Scout and Atlas from the channel"},
        {Action::added,
         {"Scout", "Atlas", "Nova"},
         "Ada added Scout, Atlas, and Nova to the channel"},
        {Action::added, {"A", "B", "C", "D"}, "Ada added A, B, C, and D to the channel"},
    };
    for (const auto& c : cases) {
        ChannelMembershipEvent event{c.action, actor, {}};
        for (const auto& n : c.agents)
            event.agents.push_back(agent(n));
        EXPECT_EQ(event.text(), c.text);
    }
}

TEST_F(MembershipParsing, ReadsBackItsOwnTextWithKnownMembers) {
    for (auto action : {Action::added, Action::removed}) {
        // One, two and three names cover each way of joining. `{nova, scout, atlas}` is not in
        // roster order, so the parser has to take the order from the text.
        for (const auto& agents : std::vector<std::vector<WorkspaceMember>>{
                 {scout}, {atlas, scout}, {nova, scout, atlas}}) {
            const ChannelMembershipEvent event{action, ada, agents};
            EXPECT_EQ(ChannelMembershipEvent::inferred(event.text(), known), event) << event.text();
        }
    }
    // An agent may be the actor as well.
    const ChannelMembershipEvent byAgent{Action::added, scout, {atlas}};
    // The actor lookup considers agents too: "Scout" resolves to the roster's agent rather than to
    // a new person.
    EXPECT_EQ(ChannelMembershipEvent::inferred(byAgent.text(), known), byAgent);
}

TEST_F(MembershipParsing, TextsWithoutTheFormGiveNoEvent) {
    // Where these texts name members, they name ones on the roster, so it is the sentence's form
    // that rules them out and not an unknown name.
    for (const char* text : {
             "Ada renamed the channel to Design",
             "added Scout to the channel",        // marker at the very start
             "   added Scout to the channel",     // only blanks before the marker
             "Ada added Scout from the channel",  // phrase does not fit the action
             "Ada removed Scout to the channel",
             "Ada added to the channel",  // nothing between marker and phrase
             "Ada added   to the channel",
             "Ada added Scout",  // no phrase
         }) {
        EXPECT_EQ(ChannelMembershipEvent::inferred(text, known), std::nullopt) << text;
    }
}

TEST_F(MembershipParsing, CaseIsIgnoredAndTrailingTextDropped) {
    const auto event = ChannelMembershipEvent::inferred("ada ADDED scout To The Channel.", known);
    // Stops the test here when there is no event, since the lines below dereference the optional.
    ASSERT_TRUE(event);
    EXPECT_EQ(event->action, Action::added);
    // The actor is the roster entry itself, so its name is "Ada" again although the text spells it
    // "ada".
    EXPECT_EQ(event->actor, ada);
    EXPECT_EQ(event->agents, std::vector{scout});

    // Letter case beyond ASCII is ignored too; diacritics are not.
    const auto asa = person("Åsa");
    const auto elodie = agent("Élodie");
    // "Elodie" without the accent is listed as well, so folding accents away would bring back two
    // agents instead of one.
    const std::vector<WorkspaceMember> nordic{asa, elodie, agent("Elodie")};
    const auto accented =
        ChannelMembershipEvent::inferred("ÅSA removed ÉLODIE from the channel", nordic);
    ASSERT_TRUE(accented);
    EXPECT_EQ(accented->actor, asa);
    EXPECT_EQ(accented->agents, std::vector{elodie});

    // " added " wins even when it stands after " removed ".
    const auto both =
        ChannelMembershipEvent::inferred("Ada removed Nova and added Scout to the channel", known);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->action, Action::added);
    // Everything before " added " is taken as the actor's name. No known member is called that, so
    // the whole phrase becomes a new person's name.
    EXPECT_EQ(both->actor.name, "Ada removed Nova and");
}

TEST_F(MembershipParsing, KnownAgentsAreFoundAsSubstrings) {
    // Each known agent counts by the first occurrence of its name anywhere in the list, ordered
    // by where it starts; equal starts keep the known members' order.
    const auto al = agent("Al");
    const auto alice = agent("Alice");
    const auto ops = agent("Ops");
    const auto opsLead = agent("Ops Lead");
    const std::vector<WorkspaceMember> roster{ada, al, alice, ops, opsLead};
    const std::vector<WorkspaceMember> leadFirst{ada, opsLead, ops};

    auto parseWith = [](const std::vector<WorkspaceMember>& members, const char* text) {
        const auto event = ChannelMembershipEvent::inferred(text, members);
        // "(none)" keeps a failed parse distinct from an event with an empty agent list.
        return event ? names(event->agents) : std::vector<std::string>{"(none)"};
    };
    using Names = std::vector<std::string>;
    // Both names start at offset 0 of "Ops Lead", so the roster decides: "Ops" comes first here,
    // and second with `leadFirst`.
    EXPECT_EQ(parseWith(roster, "Ada added Ops Lead to the channel"), (Names{"Ops", "Ops Lead"}));
    EXPECT_EQ(parseWith(leadFirst, "Ada added Ops Lead to the channel"),
              (Names{"Ops Lead", "Ops"}));
    EXPECT_EQ(parseWith(roster, "Ada added Alice to the channel"), (Names{"Al", "Alice"}));
    // Only a name's first occurrence places it: "Al" first stands inside "Alice".
    EXPECT_EQ(parseWith(roster, "Ada added Ops, Alice and Al to the channel"),
              (Names{"Ops", "Al", "Alice"}));
    // Offsets in "OPS LEAD,al" are 0 for both "Ops" and "Ops Lead" and 9 for "Al", so "Al" comes
    // last although the roster lists it first. The comma needs no blank after it.
    EXPECT_EQ(parseWith(roster, "Ada added OPS LEAD,al to the channel"),
              (Names{"Ops", "Ops Lead", "Al"}));
}

TEST_F(MembershipParsing, NamesIgnoreLetterCaseOnly) {
    // Case folds one character at a time: "ß" is not "ss", an accent still counts.
    const auto strasse = agent("Straße");
    const auto ecole = agent("École");
    const std::vector<WorkspaceMember> roster{person("Ärger"), strasse, ecole};
    const auto folded =
        ChannelMembershipEvent::inferred("ärger added STRAßE to the channel", roster);
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->actor, roster[0]);
    EXPECT_EQ(folded->agents, std::vector{strasse});

    // Neither "Strasse" nor "Ecole" matches a roster agent, so the parser falls back to making new
    // agents spelled as in the text.
    const auto expanded =
        ChannelMembershipEvent::inferred("Ärger added Strasse and Ecole to the channel", roster);
    ASSERT_TRUE(expanded);
    EXPECT_EQ(names(expanded->agents), (std::vector<std::string>{"Strasse", "Ecole"}));
    // The matching list of names can't show where the agents came from; the differing identifier
    // shows that this one is not the roster's "Straße".
    EXPECT_FALSE(expanded->agents[0].id == strasse.id);
}

TEST_F(MembershipParsing, KnownAndUnknownNames) {
    // One known, one unknown: only the known one is kept.
    const auto mixed =
        ChannelMembershipEvent::inferred("Ada added Scout and Zed to the channel", known);
    ASSERT_TRUE(mixed);
    // A single known name turns off the making of new agents, so "Zed" vanishes without a trace in
    // the event.
    EXPECT_EQ(mixed->agents, std::vector{scout});

    // None known: every listed name becomes a new agent, in text order.
    const auto fresh =
        ChannelMembershipEvent::inferred("Bea added Ix, Yo, and Zed to the channel", known);
    ASSERT_TRUE(fresh);
    // The comma and "and" before "Zed" count as one gap and leave no empty name between them.
    EXPECT_EQ(names(fresh->agents), (std::vector<std::string>{"Ix", "Yo", "Zed"}));
    for (const auto& a : fresh->agents) {
        EXPECT_TRUE(a.isAgent);
        EXPECT_EQ(a.role, "Agent");
        EXPECT_EQ(a.avatarStyle, WorkspaceMember::AvatarStyle::neutral);
        EXPECT_EQ(a.presence, WorkspaceMember::Presence::online);
        EXPECT_EQ(a.avatarURL, std::nullopt);
    }
    // An unknown actor becomes a new person with an empty role.
    EXPECT_EQ(fresh->actor.name, "Bea");
    EXPECT_FALSE(fresh->actor.isAgent);
    EXPECT_EQ(fresh->actor.role, "");

    // The word "and" separates names in any letter case.
    const auto two =
        ChannelMembershipEvent::inferred("Bea removed Ix AND Yo from the channel", known);
    ASSERT_TRUE(two);
    EXPECT_EQ(names(two->agents), (std::vector<std::string>{"Ix", "Yo"}));
    // A name given twice yields two members; fresh identifiers make repeated parses unequal.
    const auto twice =
        ChannelMembershipEvent::inferred("Bea added Ix and Ix to the channel", known);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->agents.size(), 2u);
    EXPECT_NE(twice->agents[0].id, twice->agents[1].id);
    // Two empty optionals would compare equal, so this also proves that at least one of the parses
    // gave an event.
    EXPECT_NE(ChannelMembershipEvent::inferred("Bea added Ix to the channel", known),
              ChannelMembershipEvent::inferred("Bea added Ix to the channel", known));
    // Only separators between names: nothing remains.
    EXPECT_EQ(ChannelMembershipEvent::inferred("Bea added , , to the channel", known),
              std::nullopt);
}

TEST_F(MembershipParsing, AnEmptyKnownNameMatchesNothing) {
    const std::vector<WorkspaceMember> roster{ada, agent("")};
    // An empty string can be found at offset 0 of any text. If it counted as a hit, the nameless
    // agent would be returned and "Ix" would never be made.
    const auto event = ChannelMembershipEvent::inferred("Ada added Ix to the channel", roster);
    ASSERT_TRUE(event);
    EXPECT_EQ(names(event->agents), (std::vector<std::string>{"Ix"}));
    EXPECT_NE(event->agents[0].id, roster[1].id);
}

TEST_F(MembershipParsing, DuplicateKnownEntriesKeepTheFirst) {
    const std::vector<WorkspaceMember> roster{ada, scout, scout, atlas};
    const auto event =
        ChannelMembershipEvent::inferred("Ada added Atlas and Scout to the channel", roster);
    ASSERT_TRUE(event);
    // Atlas starts at 0 and Scout at 10 in the name list, hence this order. Scout stands twice in
    // the roster under one identifier but is returned once.
    EXPECT_EQ(event->agents, (std::vector{atlas, scout}));
}

TEST(MessageMentionAndReaction, TokensAndJson) {
    const MessageMention mention{Uuid::random(), "Ada Lovelace"};
    EXPECT_EQ(mention.token(), "@Ada Lovelace");
    EXPECT_EQ(testing::roundTripped(mention), mention);
    // The names of a reaction are one ready-made display text, not a list, which is why the JSON
    // array further down is refused.
    const MessageReaction reaction{"🎉", "Ada, Lin and 3 others"};
    EXPECT_EQ(testing::roundTripped(reaction), reaction);

    // In these three cases the last string is the key at fault in the JSON before it: absent in
    // the first and third, of the wrong type in the second.
    testing::expectDecodingFails<MessageMention>(
        {"no name", R"({"memberID":"0F8E3C55-8E0B-4E43-A1B5-3B7C2B2A9D01"})", "name"});
    testing::expectDecodingFails<MessageReaction>(
        {"names not text", R"({"emoji":"x","names":["a"]})", "names"});
    testing::expectDecodingFails<ChannelMembershipEvent>(
        {"no agents",
         R"({"action":"added","actor":{"id":"0F8E3C55-8E0B-4E43-A1B5-3B7C2B2A9D01","name":"A","role":"","avatarStyle":"blue","presence":"online","isAgent":false}})",
         "agents"});
}

}  // namespace
}  // namespace velnor
