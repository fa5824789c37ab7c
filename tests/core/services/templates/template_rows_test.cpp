/*
 * Checks the data and helpers that onboarding templates are built from: the cast, the script row
 * builders, the channel tree and the hashing of the value types. A person row takes its role and
 * avatar from the cast when the name is found there and otherwise falls back, so the builder tests
 * read the catalog too. The hashing tests build a filled value, change one field in a copy and
 * hand both to a shared check.
 */
#include <gtest/gtest.h>

#include "core/services/templates/human_cast_catalog.h"
#include "core/services/templates/script_rows.h"
#include "tests/support/value_hashing.h"

namespace velnor {
namespace {

using Row = OnboardingChatRow;

// The totals depend on one another: five styles with 12 people and one with 6 make 66. Adding a
// person means changing the size, the distinct counts and a style count together.
TEST(HumanCastCatalogTest, HoldsSixtySixDistinctPeopleWithTheStatedStyles) {
    const auto& cast = HumanCastCatalog::all();
    ASSERT_EQ(cast.size(), 66u);
    std::set<std::string> names, roles;
    std::map<WorkspaceMember::AvatarStyle, int> styles;
    int doctors = 0;
    std::set<Uuid> ids;
    for (const auto& m : cast) {
        names.insert(m.name);
        roles.insert(m.role);
        ++styles[m.avatarStyle];
        doctors += m.name.starts_with("Dr. ");
        ids.insert(HumanCastCatalog::workspaceMember(m).id);
    }
    EXPECT_EQ(names.size(), 66u);
    // Roles must be distinct as well as names, because script placeholders look a person up by
    // role and a repeated role would be ambiguous.
    EXPECT_EQ(roles.size(), 66u);
    EXPECT_EQ(ids.size(), 66u);
    EXPECT_EQ(doctors, 7);
    using A = WorkspaceMember::AvatarStyle;
    // Indexing the map with a missing style inserts 0, so a style that nobody has fails as 0
    // against 12 instead of throwing.
    for (auto style : {A::pink, A::blue, A::orange, A::coral, A::yellow})
        EXPECT_EQ(styles[style], 12);
    EXPECT_EQ(styles[A::teku], 6);
    // Fixed positions catch a reordering that the counts above would miss. Index 65 is the last of
    // the 66.
    EXPECT_EQ(cast[0].role, "Cofounder & CEO");
    EXPECT_EQ(cast[29].avatarStyle, A::yellow);
    EXPECT_EQ(cast[65].role, "Franchisor field rep");
}

TEST(HumanCastCatalogTest, AMemberHashesAllThreeFields) {
    const HumanCastMember base{"Maya Chen", "Cofounder & CEO", WorkspaceMember::AvatarStyle::pink};
    auto named = base, cast = base, styled = base;
    named.name = "Maya Chan";
    cast.role = "Cofounder & CTO";
    styled.avatarStyle = WorkspaceMember::AvatarStyle::blue;
    testing::expectEveryFieldHashed(base, {{"name", named}, {"role", cast}, {"avatarStyle", styled}});
}

TEST(HumanCastCatalogTest, LooksNamesUpExactly) {
    const auto& first = HumanCastCatalog::all().front();
    // This compares addresses: the lookup has to return the catalog's own element, not an equal
    // copy.
    EXPECT_EQ(HumanCastCatalog::member(first.name), &first);
    // The probes are the empty string, the name with a space before or after it, and the first
    // name alone. Their misses rule out trimming and prefix matching.
    for (std::string probe : {std::string(""), " " + first.name, first.name + " ",
                              HumanCastCatalog::firstName(first.name)}) {
        EXPECT_EQ(HumanCastCatalog::member(probe), nullptr) << probe;
    }
    std::string upper = first.name;
    // std::toupper is undefined for negative values other than EOF, so the byte goes through
    // unsigned char first.
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(HumanCastCatalog::member(upper), nullptr);

    // The second argument is a role offered by the caller. For a person in the cast it changes
    // nothing, and the catalog role stays.
    const auto a = HumanCastCatalog::workspaceMember(first, "Something else");
    EXPECT_EQ(a, HumanCastCatalog::workspaceMember(first));
    EXPECT_EQ(a.role, first.role);
    EXPECT_EQ(a.presence, WorkspaceMember::Presence::online);
    EXPECT_FALSE(a.isAgent);
    EXPECT_FALSE(a.avatarURL);
    // A leading "Dr." is skipped, so the second word is returned; a name of one word comes back
    // whole.
    EXPECT_EQ(HumanCastCatalog::firstName("Dr. Priya Ramanathan"), "Priya");
    EXPECT_EQ(HumanCastCatalog::firstName("Cher"), "Cher");
}

// One builder call with the shape its row should have. contentIndex is the position of the held
// alternative in the content variant: 0 text, 1 structured body, 2 table, 3 event, 4 task, 5 card,
// 6 authorization. Reordering the alternatives breaks these numbers.
struct BuilderCase {
    const char* name;
    Row row;
    bool hasAuthor;
    std::size_t contentIndex;
};

TEST(ScriptBuildersTest, StoreExactlyWhatTheyAreGiven) {
    const auto& cast = HumanCastCatalog::all()[4];
    // The checks after the loop pick entries by position, such as cases[6] for the card, so a new
    // case belongs at the end or those indexes must move with it.
    const std::vector<BuilderCase> cases{
        {"event", Script::event("s-001", 0, "8:14", "Ana created this channel.", {"Oskel"}), false,
         3},
        {"person", Script::person("s-002", cast.name, 1, "9:05", "Hi", "Ignored role"), true, 0},
        {"agent", Script::agent("s-003", "GTM", 2, "10:00", "Done", "Worked for 1 minute", "cap"),
         true, 0},
        {"packet", Script::packet("s-004", "GTM", 3, "7:00", "Lead", {"a", "b"}, "Foot"), true, 1},
        {"table", Script::table("s-005", "GTM", 3, "7:01", "H", {{"x", "y"}, {"1"}}), true, 2},
        {"task", Script::task("s-006", 4, "7:02", "Ship", "Done"), false, 4},
        {"card",
         Script::card("s-007", 4, "9:30", "EMAIL", "envelope", "T", std::nullopt, {}, "B",
                      {{"k", "v"}, {"k", "v"}}, "tag", "8:47 AM"),
         false, 5},
        {"authorization",
         Script::authorization("s-008", 5, "9:00", "Drive", "Oskel", "Folder", "Needs read access",
                               false),
         false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.row.author.has_value(), c.hasAuthor);
        EXPECT_EQ(c.row.content.index(), c.contentIndex);
        EXPECT_FALSE(c.row.agentChip);
        EXPECT_TRUE(c.row.dayOffset);
        EXPECT_TRUE(c.row.clockTime);
        // Authored rows are left out of these two checks because they can carry a working time, as
        // the agent row does.
        if (!c.hasAuthor) {
            EXPECT_FALSE(c.row.workedFor);
            EXPECT_TRUE(c.row.reactions.empty());
        }
    }
    // The cast role and avatar win over the role the scene passes.
    const auto& human = std::get<Row::HumanAuthor>(*cases[1].row.author);
    EXPECT_EQ(human.role, cast.role);
    EXPECT_EQ(human.avatar, cast.avatarStyle);
    EXPECT_EQ(human.name, cast.name);
    // A day offset of 0 is present, not absent.
    EXPECT_EQ(cases[0].row.dayOffset, 0);
    EXPECT_EQ(std::get<Row::Event>(cases[0].row.content).agentSeeds,
              std::vector<std::string>{"Oskel"});
    // Agents keep their caption; packets and tables never carry one; packets have no links.
    EXPECT_EQ(std::get<Row::AgentAuthor>(*cases[2].row.author).caption, "cap");
    EXPECT_EQ(cases[2].row.workedFor, "Worked for 1 minute");
    EXPECT_FALSE(std::get<Row::AgentAuthor>(*cases[3].row.author).caption);
    EXPECT_TRUE(std::get<OnboardingStructuredBody>(cases[3].row.content).links.empty());
    // Rows of unequal length stay as written, header included.
    EXPECT_EQ(std::get<OnboardingTableBlock>(cases[4].row.content).rows,
              (std::vector<std::vector<std::string>>{{"x", "y"}, {"1"}}));
    const auto& card = std::get<OnboardingSourceCard>(cases[6].row.content);
    EXPECT_EQ(card.timestamp, "8:47 AM");
    EXPECT_EQ(cases[6].row.clockTime, "9:30");
    EXPECT_EQ(card.kickerSystemName, "envelope");
    EXPECT_TRUE(card.headerLines.empty());
    ASSERT_EQ(card.meta.size(), 2u);
    // A pair's id is its key followed by its value, "k" and "v" here. Both equal pairs are kept,
    // so ids need not be unique within a card.
    EXPECT_EQ(card.meta[0].id(), "kv");
    // The last argument picks the status: false gives required, true gives authorized.
    EXPECT_EQ(std::get<WorkspaceAuthorization>(cases[7].row.content).status,
              WorkspaceAuthorization::Status::required);
    EXPECT_EQ(std::get<WorkspaceAuthorization>(
                  Script::authorization("x", 0, "9:00", "p", "a", "r", "e", true).content)
                  .status,
              WorkspaceAuthorization::Status::authorized);
}

// For a name outside the cast the role passed by the scene is used, or "Teammate" when none is
// passed. A first name taken from the cast is no full match either, so it falls back in the same
// way.
TEST(ScriptBuildersTest, PeopleOutsideTheCastFallBack) {
    const auto named = Script::person("r", "Nobody Known", 0, "9:00", "x", "Guest");
    const auto bare = Script::person("r", "Nobody Known", 0, "9:00", "x");
    const auto firstOnly = Script::person(
        "r", HumanCastCatalog::firstName(HumanCastCatalog::all()[0].name), 0, "9:00", "x");
    EXPECT_EQ(std::get<Row::HumanAuthor>(*named.author).role, "Guest");
    EXPECT_EQ(std::get<Row::HumanAuthor>(*bare.author).role, "Teammate");
    EXPECT_EQ(std::get<Row::HumanAuthor>(*bare.author).avatar, WorkspaceMember::AvatarStyle::blue);
    EXPECT_EQ(std::get<Row::HumanAuthor>(*firstOnly.author).role, "Teammate");
    EXPECT_EQ(Script::react("👍", "Ana, Ben").names, "Ana, Ben");
}

TEST(OnboardingChannelTest, FlattensInPreOrderAndFindsTheFirstMatch) {
    OnboardingChannel top{"top", "top", OnboardingChannel::Kind::channel, std::nullopt, {}, {}};
    OnboardingChannel c1{"c1", "c1", OnboardingChannel::Kind::group, std::nullopt, {}, {}};
    OnboardingChannel c2{"c2", "c2", OnboardingChannel::Kind::surface, std::nullopt, {}, {}};
    c1.children.push_back({"g1", "g1", OnboardingChannel::Kind::channel, std::nullopt, {}, {}});
    c2.children.push_back({"dup", "first", OnboardingChannel::Kind::channel, std::nullopt, {}, {}});
    // The children are copied here, so c1 and c2 need their own children before this line; a later
    // push_back on them would not reach top.
    top.children = {c1, c2};
    std::vector<std::string> order;
    for (const auto* node : top.flattened())
        order.push_back(node->id);
    // A whole branch comes before the next sibling, hence g1 ahead of c2.
    EXPECT_EQ(order, (std::vector<std::string>{"top", "c1", "g1", "c2", "dup"}));

    OnboardingTemplate t;
    // The id "dup" exists twice: nested under c2 in the first channel and as the second top-level
    // channel. Finding "first" shows that the search finishes a subtree before it moves to the
    // next top-level channel.
    t.channels = {top, {"dup", "second", OnboardingChannel::Kind::channel, std::nullopt, {}, {}}};
    EXPECT_EQ(t.channel("dup")->name, "first");
    EXPECT_EQ(t.channel("c1")->kind, OnboardingChannel::Kind::group);
    EXPECT_FALSE(t.channel("c1")->isSelectable());
    // An empty id, a different case and an empty template all give null, so callers have to check
    // before they dereference.
    EXPECT_EQ(t.channel(""), nullptr);
    EXPECT_EQ(t.channel("TOP"), nullptr);
    EXPECT_EQ(OnboardingTemplate{}.channel("top"), nullptr);
}

// Each value type hashes every field it compares: one variant per field, each hashing apart.
TEST(OnboardingTemplateTest, HashesEveryStoredField) {
    // The value is taken by copy and changed by reference, so the base stays untouched for the
    // next variant.
    const auto with = [](auto value, auto change) {
        change(value);
        return value;
    };
    using Kind = OnboardingChannel::Kind;
    using A = WorkspaceMember::AvatarStyle;

    // The initializer is positional and must follow the declared field order. The optional fields
    // are filled except agentChip, so the variants can clear or change a value in the others and
    // set one in agentChip.
    const Row row{"ai/launch-001",
                  Row::HumanAuthor{"Ana", "CEO", A::blue},
                  Row::Text{"Ship it"},
                  "Worked for 2 minutes",
                  std::nullopt,
                  1,
                  "9:05",
                  {{"👍", "Ben"}}};
    testing::expectEveryFieldHashed<Row>(
        row, {{"id", with(row, [](Row& v) { v.id = "ai/launch-002"; })},
              {"author", with(row, [](Row& v) { v.author.reset(); })},
              {"author case", with(row,
                                   [](Row& v) {
                                       // The strings stay the same while the author moves to
                                       // another alternative, so the kind of author has to count
                                       // in the hash.
                                       v.author = Row::AgentAuthor{"Ana", "CEO"};
                                   })},
              {"author avatar", with(row,
                                     [](Row& v) {
                                         v.author = Row::HumanAuthor{"Ana", "CEO", A::pink};
                                     })},
              {"content", with(row, [](Row& v) { v.content = Row::Text{"Ship it now"}; })},
              {"content case", with(row,
                                    [](Row& v) {
                                        // The text matches the base, so hashing the words without
                                        // the held alternative could miss this change.
                                        v.content = Row::Event{"Ship it", {}};
                                    })},
              {"workedFor", with(row, [](Row& v) { v.workedFor.reset(); })},
              {"agentChip", with(row, [](Row& v) { v.agentChip = "Agent"; })},
              {"dayOffset", with(row, [](Row& v) { v.dayOffset = 2; })},
              {"clockTime", with(row, [](Row& v) { v.clockTime = "9:06"; })},
              {"reactions", with(row, [](Row& v) { v.reactions[0].names = "Ben, Cy"; })}});

    const OnboardingTemplateTint tint{{0.93, 0.36, 0.2, 1}, {0.2, 0.4, 0.9, 1}};
    using T = OnboardingTemplateTint;
    testing::expectEveryFieldHashed<T>(
        tint, {{"base.red", with(tint, [](T& v) { v.base.red = 0.39; })},
               {"base.green", with(tint, [](T& v) { v.base.green = 0.5; })},
               {"base.blue", with(tint, [](T& v) { v.base.blue = 0.5; })},
               {"base.opacity", with(tint, [](T& v) { v.base.opacity = 0.5; })},
               {"secondary", with(tint, [](T& v) { v.secondary.red = 0.3; })}});

    const OnboardingConnectorGlyph glyph{"envelope.fill", "Gmail", {0.9, 0.2, 0.2, 1}};
    using G = OnboardingConnectorGlyph;
    testing::expectEveryFieldHashed<G>(
        glyph, {{"systemName", with(glyph, [](G& v) { v.systemName = "envelope"; })},
                {"label", with(glyph, [](G& v) { v.label = "Mail"; })},
                {"color", with(glyph, [](G& v) { v.color.green = 0.3; })}});

    const OnboardingChannel channel{"startup-all-hands",
                                    "all-hands",
                                    Kind::channel,
                                    "All hands",
                                    {{"c", "c", Kind::surface, std::nullopt, {}, {}}},
                                    {row}};
    using C = OnboardingChannel;
    // The children and rows variants keep the list lengths and alter a field inside the single
    // element, so hashing just the count would not pass.
    testing::expectEveryFieldHashed<C>(
        channel, {{"id", with(channel, [](C& v) { v.id = "startup-hq"; })},
                  {"name", with(channel, [](C& v) { v.name = "hq"; })},
                  {"kind", with(channel, [](C& v) { v.kind = Kind::group; })},
                  {"chatTitle", with(channel, [](C& v) { v.chatTitle.reset(); })},
                  {"children", with(channel, [](C& v) { v.children[0].kind = Kind::channel; })},
                  {"rows", with(channel, [](C& v) { v.rows[0].clockTime = "10:00"; })}});

    // The stored counts do not follow from the lists: humanCount is 4 beside two avatars, and
    // agentCount is 3 beside one seed. Both therefore need their own variant.
    const OnboardingTemplate base{"ai-startup",
                                  "AI Startup",
                                  "AI Startup",
                                  "A startup.",
                                  4,
                                  {A::teku, A::pink},
                                  3,
                                  {"Engineering Agent"},
                                  0,
                                  {glyph},
                                  tint,
                                  {channel},
                                  "startup-all-hands"};
    using O = OnboardingTemplate;
    // agentSeeds grows by an element while the other list variants alter one in place, so length
    // and element content are both covered.
    testing::expectEveryFieldHashed<O>(
        base, {{"id", with(base, [](O& v) { v.id = "product"; })},
               {"tabTitle", with(base, [](O& v) { v.tabTitle = "Product"; })},
               {"displayTitle", with(base, [](O& v) { v.displayTitle = "Product"; })},
               {"summary", with(base, [](O& v) { v.summary = "A product."; })},
               {"humanCount", with(base, [](O& v) { v.humanCount = 5; })},
               {"humanAvatars", with(base, [](O& v) { v.humanAvatars[1] = A::blue; })},
               {"agentCount", with(base, [](O& v) { v.agentCount = 4; })},
               {"agentSeeds", with(base, [](O& v) { v.agentSeeds.push_back("Digest Agent"); })},
               {"agentOverflow", with(base, [](O& v) { v.agentOverflow = 1; })},
               {"connectorGlyphs", with(base, [](O& v) { v.connectorGlyphs[0].label = "Mail"; })},
               {"tint", with(base, [](O& v) { v.tint.secondary.blue = 0.1; })},
               {"channels", with(base, [](O& v) { v.channels[0].name = "general"; })},
               {"defaultChannelID", with(base, [](O& v) { v.defaultChannelID = "c"; })}});
}

}  // namespace
}  // namespace velnor
