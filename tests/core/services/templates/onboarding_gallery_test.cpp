#include "core/services/templates/onboarding_gallery.h"

#include <gtest/gtest.h>

#include "core/services/templates/onboarding_row_presentation.h"

namespace velnor {
namespace {

// A gallery of 1,400 x 900 with five rooms and the second in front.
TEST(OnboardingGalleryLayout, PlacesCardsPanelAndPillForBothStates) {
    struct Case {
        bool immersed;
        std::vector<OnboardingCardFrame> cards;
        double introX;
        double introOpacity;
    };
    const Case cases[] = {
        {false,
         {{-1244, 1270, 1}, {420, 906, 1}, {1350, 1270, 1}, {2644, 1270, 0}, {3938, 1270, 0}},
         54,
         1},
        {true,
         {{-1244, 1270, 1}, {65, 1270, 1}, {1359, 1270, 1}, {2653, 1270, 0}, {3947, 1270, 0}},
         -301,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.immersed ? "immersed" : "not immersed");
        const auto layout = onboardingGalleryLayout(1400, 900, 5, 1, c.immersed);
        EXPECT_EQ(layout.cards, c.cards);
        EXPECT_EQ(layout.cardTop, 80);
        EXPECT_EQ(layout.cardHeight, 806);  // the band ends at 886
        EXPECT_EQ(layout.introX, c.introX);
        EXPECT_EQ(layout.introOpacity, c.introOpacity);
        EXPECT_EQ(layout.startPillY, 842);
        // The previous card's right edge stays 26 points into the window.
        EXPECT_EQ(layout.cards[0].x + layout.cards[0].width, 26);
    }
    // Cards further back lie one step further left each, and stay unseen.
    const auto last = onboardingGalleryLayout(1400, 900, 4, 3, false);
    EXPECT_EQ(last.cards[0], (OnboardingCardFrame{-1244 - 2 * 1294, 1270, 0}));
    EXPECT_EQ(onboardingGalleryLayout(1400, 900, 0, 0, false).cards.size(), 0u);
}

TEST(OnboardingGalleryDrag, OnlyASidewaysDragBeyondFortyPointsCounts) {
    using O = OnboardingDragOutcome;
    const struct {
        double dx, dy;
        O outcome;
    } cases[] = {
        {-40, 0, O::none},   {-41, 0, O::immerse},  {41, 0, O::leave},
        {40, 0, O::none},    {-60, 70, O::none},                        // vertical dominates
        {-50, -50, O::none}, {-50, 49, O::immerse}, {-20, 0, O::none},  // under the minimum
    };
    for (const auto& c : cases)
        EXPECT_EQ(onboardingDragOutcome(c.dx, c.dy), c.outcome) << c.dx << "," << c.dy;
}

// Skip stands beside the centred pills only with more than 84 points free on each side.
TEST(OnboardingGalleryLayout, SkipNeedsMoreThan84PointsOnEachSideOfThePills) {
    const struct {
        double width, pills;
        bool shows;
    } cases[] = {{1400, 1232, false}, {1400, 1231.9, true}, {1400, 0, true},
                 {1000, 1200, false}, {168, 0, false},      {168.5, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(onboardingShowsSkip(c.width, c.pills), c.shows) << c.width << " " << c.pills;
}

OnboardingChatRow textRow(std::string id) {
    return {.id = std::move(id), .content = OnboardingChatRow::Text{"hello"}};
}

// Two rooms; the first has a channel tree with a group that carries rows and one that does not.
std::vector<OnboardingTemplate> rooms() {
    using K = OnboardingChannel::Kind;
    OnboardingChannel hq{.id = "hq", .name = "hq", .kind = K::channel, .rows = {textRow("a")}};
    OnboardingChannel other{.id = "other", .name = "other", .kind = K::surface};
    OnboardingChannel heading{.id = "heading", .name = "Heading", .kind = K::group};
    OnboardingChannel carrying{
        .id = "scenes", .name = "Scenes", .kind = K::group, .rows = {textRow("b")}};
    heading.children = {other};
    OnboardingTemplate first{
        .id = "one", .channels = {hq, heading, carrying}, .defaultChannelID = "hq"};
    OnboardingTemplate second{.id = "two", .channels = {hq}, .defaultChannelID = "hq"};
    return {first, second};
}

TEST(OnboardingGalleryState, PickingChannelsImmersesExceptForTheDefault) {
    const auto list = rooms();
    const auto& room = list[0];
    OnboardingGalleryState state;
    EXPECT_EQ(state.selectedTemplate(list), &room);
    EXPECT_EQ(state.shownChannel(room)->id, "hq");

    // A heading without rows is inert.
    EXPECT_FALSE(isPickableOnboardingNode(*room.channel("heading")));
    EXPECT_FALSE(state.pick(room, *room.channel("heading")));
    EXPECT_EQ(state.shownChannel(room)->id, "hq");
    EXPECT_FALSE(state.isImmersed(room));

    // The default again changes nothing of the immersion.
    state.pick(room, *room.channel("hq"));
    EXPECT_FALSE(state.isImmersed(room));

    // A group is a heading too, whatever rows it carries.
    EXPECT_FALSE(isPickableOnboardingNode(*room.channel("scenes")));
    EXPECT_FALSE(state.pick(room, *room.channel("scenes")));
    EXPECT_EQ(state.shownChannel(room)->id, "hq");
    EXPECT_FALSE(state.isImmersed(list));

    state.pick(room, *room.channel("other"));
    EXPECT_EQ(state.shownChannel(room)->id, "other");
    EXPECT_TRUE(state.isImmersed(list));

    // Back to the default keeps the room wide.
    state.pick(room, *room.channel("hq"));
    EXPECT_TRUE(state.isImmersed(room));
}

TEST(OnboardingGalleryState, RoomsKeepTheirChannelAndImmersionAcrossSwitches) {
    const auto list = rooms();
    OnboardingGalleryState state;
    state.pick(list[0], *list[0].channel("other"));
    EXPECT_TRUE(state.select(1, list.size()));
    EXPECT_FALSE(state.isImmersed(list));
    EXPECT_FALSE(state.select(1, list.size()));
    EXPECT_FALSE(state.select(7, list.size()));

    // A drag works on the room in front only, and never changes the selection.
    EXPECT_FALSE(state.endDrag(list, 60, 0));
    EXPECT_TRUE(state.endDrag(list, -60, 0));
    EXPECT_TRUE(state.isImmersed(list[1]));
    EXPECT_TRUE(state.endDrag(list, 60, 10));
    EXPECT_FALSE(state.isImmersed(list[1]));
    EXPECT_EQ(state.selectedIndex(), 1u);

    state.select(0, list.size());
    EXPECT_TRUE(state.isImmersed(list));
    EXPECT_EQ(state.shownChannel(list[0])->id, "other");
    EXPECT_EQ(state.selectedTemplate({}), nullptr);
    EXPECT_FALSE(state.endDrag({}, -60, 0));
}

TEST(OnboardingGalleryState, AnUnknownDefaultShowsNoConversation) {
    auto list = rooms();
    list[1].defaultChannelID = "HQ";
    OnboardingGalleryState state;
    EXPECT_EQ(state.shownChannel(list[1]), nullptr);
}

// ---- rows ----------------------------------------------------------------------------------

using Row = OnboardingChatRow;
using K = OnboardingRowKind;

TEST(OnboardingRowPresentation, DispatchesByContent) {
    const Row::HumanAuthor human{"Maya", "", WorkspaceMember::AvatarStyle::pink};
    const Row::AgentAuthor agent{"Digest Agent", "Daily digest"};
    const struct {
        Row row;
        K kind;
        bool authored;
        std::optional<std::string> state;
        std::string title;
    } cases[] = {
        {{.id = "1", .author = human, .content = Row::Text{"*hi* [x](https://a.b) 5% $3"}},
         K::text,
         true,
         {},
         ""},
        {{.id = "2", .content = OnboardingStructuredBody{.lines = {"- a"}}},
         K::structured,
         false,
         {},
         ""},
        {{.id = "3", .author = agent, .content = OnboardingTableBlock{"h", {{"a"}}}},
         K::table,
         true,
         {},
         ""},
        {{.id = "4",
          .author = agent,
          .content = Row::Event{"joined", {"A", "B"}},
          .workedFor = "5m"},
         K::event,
         false,
         {},
         ""},
        {{.id = "5", .content = Row::TaskChip{std::nullopt, "Ship it"}},
         K::taskChip,
         false,
         {},
         "Ship it"},
        {{.id = "6", .content = OnboardingSourceCard{.kicker = "Inbound"}},
         K::sourceCard,
         false,
         {},
         ""},
        {{.id = "7",
          .author = human,
          .content = WorkspaceAuthorization{"Gmail", "Email Agent", "e", "r",
                                            WorkspaceAuthorization::Status::required}},
         K::taskChip,
         false,
         "Needs access",
         "Email Agent \u00B7 Gmail"},
        {{.id = "8",
          .content = WorkspaceAuthorization{"Drive", "Research Agent", "", "",
                                            WorkspaceAuthorization::Status::authorized}},
         K::taskChip,
         false,
         "Authorized",
         "Research Agent \u00B7 Drive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.id);
        const auto shown = presentOnboardingRow(c.row);
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.hasAuthor, c.authored);
        EXPECT_EQ(shown.chipState, c.state);
        EXPECT_EQ(shown.chipTitle, c.title);
        if (!shown.isAuthored()) {  // bare rows carry nothing of the author line
            EXPECT_FALSE(shown.workedFor || shown.agentChip || shown.hasAuthor);
        }
    }
}

TEST(OnboardingRowPresentation, AuthorLineAndEventSeed) {
    const Row withRole{.id = "a",
                       .author = Row::HumanAuthor{"Maya", "", WorkspaceMember::AvatarStyle::pink},
                       .content = Row::Text{"x"},
                       .workedFor = "Worked for 4m",
                       .agentChip = "Digest Agent"};
    const auto human = presentOnboardingRow(withRole);
    EXPECT_FALSE(human.authorDetail);  // an empty role shows the name alone
    EXPECT_EQ(human.authorAvatar, WorkspaceMember::AvatarStyle::pink);
    EXPECT_EQ(human.workedFor, "Worked for 4m");
    EXPECT_EQ(human.agentChip, "Digest Agent");

    const auto agent = presentOnboardingRow(
        {.id = "b", .author = Row::AgentAuthor{"Ops", "Caption"}, .content = Row::Text{"x"}});
    EXPECT_TRUE(agent.authorIsAgent);
    EXPECT_EQ(agent.authorDetail, "Caption");

    const auto event = presentOnboardingRow({.id = "c", .content = Row::Event{"t", {"A", "B"}}});
    EXPECT_EQ(event.eventSeed, "A");  // the first seed only
    EXPECT_FALSE(presentOnboardingRow({.id = "d", .content = Row::Event{"t", {}}}).eventSeed);
}

TEST(OnboardingRowPresentation, MetaLabelsInCapitalsAndFixedCardInksRead) {
    EXPECT_EQ(onboardingMetaLabel("Due date"), "DUE DATE");
    EXPECT_EQ(onboardingMetaLabel("straße"), "STRASSE");
    using C = OnboardingSourceCardColors;
    for (const auto ink : {C::ink, C::secondaryInk, C::mutedInk})
        EXPECT_GE(Color::contrastRatio(ink, C::fill), 4.5);
    EXPECT_GE(Color::contrastRatio(C::kicker, C::fill), 3.0);
}

}  // namespace
}  // namespace velnor
