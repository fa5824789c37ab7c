// The template gallery as its view model decides it: each presentation starts afresh on the first
// room, pills and cards switch rooms, channels are picked (never a group), drags widen and
// narrow the room, and the three ways out reach the store: a template, Skip and Get started.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "core/services/templates/onboarding_template_catalog.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/onboarding/onboarding_view_model.h"

namespace velnor {
namespace {

using Row = OnboardingChatRow;
using Kind = OnboardingChannel::Kind;

Row text(std::string id, std::string body) {
    return {.id = std::move(id),
            .author = Row::AgentAuthor{"Digest Agent", std::nullopt},
            .content = Row::Text{std::move(body)},
            .dayOffset = 2,
            .clockTime = "9:00"};
}

// Two small rooms: "one" has a channel, a heading group with a surface under it, and a group
// that carries scenes of its own; "two" a single channel.
std::vector<OnboardingTemplate> fixtureRooms() {
    OnboardingChannel hq{.id = "hq",
                         .name = "hq",
                         .kind = Kind::channel,
                         .rows = {text("r1", "Hello *there* <b>x</b> 5% $9")}};
    OnboardingChannel order{.id = "po",
                            .name = "PO-1048",
                            .kind = Kind::surface,
                            .chatTitle = "Purchase order 1048",
                            .rows = {text("r2", "PO")}};
    OnboardingChannel heading{
        .id = "ops", .name = "Operations", .kind = Kind::group, .children = {order}};
    OnboardingChannel scenes{.id = "scenes",
                             .name = "Scenes",
                             .kind = Kind::group,
                             .rows = {text("r3", "a"), text("r4", "b")}};
    OnboardingTemplate one{
        .id = "one",
        .tabTitle = "One",
        .displayTitle = "One",
        .summary = "First.",
        .humanCount = 6,
        .humanAvatars = {WorkspaceMember::AvatarStyle::coral, WorkspaceMember::AvatarStyle::blue,
                         WorkspaceMember::AvatarStyle::pink, WorkspaceMember::AvatarStyle::orange,
                         WorkspaceMember::AvatarStyle::teku},
        .agentCount = 8,
        .agentSeeds = {"A", "B", "C", "D"},
        .agentOverflow = 3,
        .connectorGlyphs = {{"envelope.fill", "Gmail", {0.86, 0.27, 0.22}}},
        .channels = {hq, heading, scenes},
        .defaultChannelID = "hq"};
    OnboardingTemplate two{.id = "two",
                           .tabTitle = "Two",
                           .displayTitle = "Two",
                           .agentSeeds = {"E"},
                           .channels = {hq},
                           .defaultChannelID = "hq"};
    return {one, two};
}

struct OnboardingTest : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::vector<OnboardingTemplate> templates = fixtureRooms();

    std::unique_ptr<OnboardingViewModel> makeGallery() {
        const auto source = [this]() -> const std::vector<OnboardingTemplate>& {
            return templates;
        };
        auto gallery = std::make_unique<OnboardingViewModel>(
            OnboardingViewModel::Dependencies{WorkspaceOnboardingStore::over(store), source});
        // The testers go with the gallery whose lists they check.
        std::vector<QAbstractItemModel*> models{gallery->pills(), gallery->rooms(),
                                                gallery->chatRows(), gallery->connectors()};
        for (int room = 0; room < int(templates.size()); ++room)
            models.push_back(gallery->roomChannelTree(room));
        for (auto* model : models)
            new QAbstractItemModelTester(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal, gallery.get());
        return gallery;
    }

    static QStringList treeSelection(const OnboardingViewModel& gallery) {
        QStringList selected;
        for (const auto& row : gallery.treeRows())
            if (row.selected)
                selected << row.id;
        return selected;
    }
};

TEST_F(OnboardingTest, OpensOnTheFirstRoomAndItsDefaultChannel) {
    auto gallery = makeGallery();
    store->setOnboardingPresented(true);
    ASSERT_TRUE(gallery->presented());
    EXPECT_FALSE(gallery->showsFallback());
    EXPECT_EQ(gallery->selectedIndex(), 0);
    EXPECT_EQ(gallery->title(), "One");
    EXPECT_TRUE(gallery->pills()->data(gallery->pills()->index(0, 0), Qt::UserRole + 3).toBool());
    EXPECT_EQ(treeSelection(*gallery), QStringList{"hq"});
    EXPECT_EQ(gallery->conversationTitle(), "hq");
    ASSERT_EQ(gallery->chatRowItems().size(), 1u);
    // Shown as written: markup, "%" and "$" stay.
    EXPECT_EQ(gallery->chatRowItems()[0].text, "Hello *there* <b>x</b> 5% $9");
    EXPECT_EQ(gallery->chatRowItems()[0].kind, OnboardingKind::Row::Text);

    // The intro panel: stated counts, four faces, three seeds, the overflow.
    EXPECT_EQ(gallery->peopleText(), "6 Humans");
    EXPECT_EQ(gallery->agentsText(), "8 Agents");
    EXPECT_EQ(gallery->connectorsText(), "1 Connector");
    EXPECT_EQ(gallery->peopleAvatars(), (QStringList{"coral", "blue", "pink", "orange"}));
    EXPECT_EQ(gallery->agentSeeds(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(gallery->agentOverflowText(), "+3");
    EXPECT_EQ(gallery->connectors()->rowCount(), 1);

    // The tree is always expanded, each row at its depth.
    ASSERT_EQ(gallery->treeRows().size(), 4u);
    EXPECT_EQ(gallery->treeRows()[2].id, "po");
    EXPECT_EQ(gallery->treeRows()[2].depth, 1);
    EXPECT_TRUE(gallery->treeRows()[1].hasChildren);
    EXPECT_FALSE(gallery->treeRows()[1].pickable);  // a heading without rows
    EXPECT_FALSE(gallery->treeRows()[3].pickable);  // a group, though it carries scenes
}

// The pills say each stated number with a singular noun for one and a plural one otherwise.
TEST_F(OnboardingTest, CountPillsSayTheStatedNumberInTheNounsNumber) {
    struct Case {
        int humans, agents;
        std::size_t connectors;
        const char *people, *agentsText, *connectorsText;
    };
    for (const Case& c : {Case{1, 1, 1, "1 Human", "1 Agent", "1 Connector"},
                          Case{0, 0, 0, "0 Humans", "0 Agents", "0 Connectors"},
                          Case{4, 3, 3, "4 Humans", "3 Agents", "3 Connectors"}}) {
        templates[0].humanCount = c.humans;
        templates[0].agentCount = c.agents;
        templates[0].connectorGlyphs.assign(c.connectors, {"envelope.fill", "Gmail", {0, 0, 0}});
        auto gallery = makeGallery();
        store->setOnboardingPresented(true);
        EXPECT_EQ(gallery->peopleText(), c.people);
        EXPECT_EQ(gallery->agentsText(), c.agentsText);
        EXPECT_EQ(gallery->connectorsText(), c.connectorsText);
        store->setOnboardingPresented(false);
    }
    // The shipped hiring room states one person however many talk in its scenes, and five
    // agents beside its four seeds: the pills show what the catalogue states.
    templates = OnboardingTemplateCatalog::templates(testing_workspace::qaPolicy());
    auto gallery = makeGallery();
    store->setOnboardingPresented(true);
    const auto hiring = std::find_if(templates.begin(), templates.end(),
                                     [](const auto& t) { return t.id == "hiring"; });
    ASSERT_NE(hiring, templates.end());
    gallery->selectTemplate(static_cast<int>(hiring - templates.begin()));
    EXPECT_EQ(gallery->peopleText(), "1 Human");
    EXPECT_EQ(gallery->agentsText(), "5 Agents");
    EXPECT_EQ(gallery->connectorsText(), "3 Connectors");

    // Every template has its pill, the last two too, and choosing one marks its pill.
    auto* pills = gallery->pills();
    ASSERT_EQ(pills->rowCount(), static_cast<int>(templates.size()));
    const auto roleOf = [&](const char* name) { return pills->roleNames().key(name); };
    const int last = pills->rowCount() - 1;
    EXPECT_EQ(pills->data(pills->index(last - 1, 0), roleOf("title")).toString(), "Hospitals");
    EXPECT_EQ(pills->data(pills->index(last, 0), roleOf("title")).toString(), "Franchises");
    gallery->selectTemplate(last - 2);
    gallery->activateRoom(last - 1);  // a click on the card peeking in at the right
    EXPECT_EQ(gallery->selectedIndex(), last - 1);
    for (int i = 0; i <= last; ++i)
        EXPECT_EQ(pills->data(pills->index(i, 0), roleOf("selected")).toBool(), i == last - 1) << i;
}

TEST_F(OnboardingTest, PicksSwitchesAndDragsKeepEachRoomsState) {
    auto gallery = makeGallery();
    store->setOnboardingPresented(true);
    gallery->setViewport(1400, 900);
    QSignalSpy layout(gallery.get(), &OnboardingViewModel::layoutChanged);

    gallery->pickChannel("ops");  // inert
    EXPECT_FALSE(gallery->immersed());
    EXPECT_EQ(layout.count(), 0);
    gallery->pickChannel("hq");  // the default: the room stays narrow
    EXPECT_FALSE(gallery->immersed());

    // A group is a heading, whatever rows it carries: its pick changes nothing.
    const auto moves = layout.count();
    gallery->pickChannel("scenes");
    EXPECT_FALSE(gallery->immersed());
    EXPECT_EQ(treeSelection(*gallery), QStringList{"hq"});
    EXPECT_EQ(layout.count(), moves);

    gallery->pickChannel("po");
    EXPECT_TRUE(gallery->immersed());
    EXPECT_EQ(gallery->roomRows()[0].x, 65);
    EXPECT_EQ(gallery->introOpacity(), 0);
    EXPECT_EQ(gallery->conversationTitle(), "Purchase order 1048");

    // A press on the neighbouring card brings it in front; on the front card, nothing.
    gallery->activateRoom(1);
    EXPECT_EQ(gallery->selectedIndex(), 1);
    EXPECT_FALSE(gallery->immersed());
    EXPECT_EQ(gallery->agentOverflowText(), "");
    EXPECT_EQ(gallery->roomRows()[1].x, 420);
    EXPECT_EQ(gallery->roomRows()[0].x + gallery->roomRows()[0].width, 26);
    gallery->activateRoom(1);
    EXPECT_EQ(gallery->selectedIndex(), 1);

    gallery->endDrag(-40, 0);
    EXPECT_FALSE(gallery->immersed());
    gallery->endDrag(-41, 0);
    EXPECT_TRUE(gallery->immersed());
    gallery->endDrag(60, 70);  // vertical dominates
    EXPECT_TRUE(gallery->immersed());
    gallery->endDrag(41, 0);
    EXPECT_FALSE(gallery->immersed());

    // Back: the first room's channel and immersion are as they were.
    gallery->selectTemplate(0);
    EXPECT_TRUE(gallery->immersed());
    EXPECT_EQ(treeSelection(*gallery), QStringList{"po"});

    // Presented again: afresh.
    store->completeOnboarding();
    store->setOnboardingPresented(true);
    EXPECT_EQ(gallery->selectedIndex(), 0);
    EXPECT_FALSE(gallery->immersed());
    EXPECT_EQ(treeSelection(*gallery), QStringList{"hq"});
}

// A room is made when the rooms move; the shared conversation is empty then, so it lays out no
// rows of the room it replaces, and holds its own once the switch is done. Each room has its own
// channel tree, and the room leaving keeps its rows to fade them out.
TEST_F(OnboardingTest, ARoomComingToTheFrontIsMadeOverEmptyLists) {
    auto gallery = makeGallery();
    store->setOnboardingPresented(true);
    gallery->pickChannel("po");
    std::vector<std::pair<int, int>> whenRoomsMoved;  // front tree rows, conversation rows
    QObject::connect(gallery->rooms(), &QAbstractItemModel::dataChanged, gallery.get(), [&] {
        whenRoomsMoved.emplace_back(gallery->channelTree()->rowCount(),
                                    gallery->chatRows()->rowCount());
    });

    gallery->selectTemplate(1);
    ASSERT_FALSE(whenRoomsMoved.empty());
    for (const auto& [tree, rows] : whenRoomsMoved) {
        EXPECT_EQ(tree, 0);
        EXPECT_EQ(rows, 0);
    }
    EXPECT_EQ(gallery->treeRows().size(), 1u);
    EXPECT_EQ(gallery->roomChannelTree(0)->rowCount(), 4) << "the room leaving keeps its tree";
    ASSERT_EQ(gallery->chatRowItems().size(), 1u);
    EXPECT_EQ(gallery->chatRowItems()[0].id, "r1");
    EXPECT_TRUE(gallery->hasConversation());

    // Back: the first room's picked channel again, in full, over its own tree.
    whenRoomsMoved.clear();
    gallery->selectTemplate(0);
    ASSERT_FALSE(whenRoomsMoved.empty());
    EXPECT_EQ(whenRoomsMoved.front(), std::make_pair(4, 0));
    EXPECT_EQ(gallery->roomChannelTree(1)->rowCount(), 1);
    EXPECT_EQ(gallery->treeRows().size(), 4u);
    EXPECT_EQ(gallery->chatRowItems().size(), 1u);
    EXPECT_EQ(gallery->conversationKey(), "one/po");
}

// Presented as the workspace first shows, the gallery reads its templates and fills its lists
// only when something of it is first read (its view, made after that first frame), whether it was
// presented before or after the view model was made; that first fill announces nothing, no one
// having read anything before it. Once read, every later presentation starts afresh at once and
// says so.
TEST_F(OnboardingTest, TemplatesAreReadWhenTheGalleryIsFirstReadNotWhenPresented) {
    for (const bool presentedFirst : {false, true}) {
        SCOPED_TRACE(presentedFirst ? "presented before the view model" : "presented after");
        store = makeStore();
        int reads = 0;
        const auto source = [&]() -> const std::vector<OnboardingTemplate>& {
            ++reads;
            return templates;
        };
        if (presentedFirst)
            store->setOnboardingPresented(true);
        OnboardingViewModel gallery(
            OnboardingViewModel::Dependencies{WorkspaceOnboardingStore::over(store), source});
        QSignalSpy presented(&gallery, &OnboardingViewModel::presentedChanged);
        QSignalSpy selection(&gallery, &OnboardingViewModel::selectionChanged);
        if (!presentedFirst)
            store->setOnboardingPresented(true);
        EXPECT_TRUE(gallery.presented());
        EXPECT_EQ(presented.count(), presentedFirst ? 0 : 1);
        EXPECT_EQ(reads, 0);

        EXPECT_EQ(gallery.title(), "One");
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(gallery.pills()->rowCount(), 2);
        EXPECT_EQ(gallery.conversationTitle(), "hq");
        EXPECT_EQ(selection.count(), 0);

        gallery.selectTemplate(1);
        store->setOnboardingPresented(false);
        selection.clear();
        store->setOnboardingPresented(true);
        EXPECT_GE(selection.count(), 1);
        EXPECT_EQ(gallery.selectedIndex(), 0);
        EXPECT_EQ(gallery.title(), "One");
        EXPECT_EQ(reads, 1);
    }
}

TEST_F(OnboardingTest, StartingASpaceAddsItAndClosesTheGallery) {
    templates = {OnboardingTemplateCatalog::all().front()};
    auto gallery = makeGallery();
    store->setOnboardingPresented(true);
    QSignalSpy presented(gallery.get(), &OnboardingViewModel::presentedChanged);
    const auto spaces = store->orderedSpaces().size();
    gallery->startSpace();
    EXPECT_FALSE(gallery->presented());
    EXPECT_EQ(presented.count(), 1);
    EXPECT_EQ(store->orderedSpaces().size(), spaces + 1);
    EXPECT_EQ(store->activeSpace().name, "AI Startup");
    EXPECT_EQ(store->toastMessage(), "AI Startup space is ready");
}

TEST_F(OnboardingTest, SkipAndGetStartedWithAndWithoutEarlierCompletion) {
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "completed before" : "first run");
        store = makeStore();
        if (earlier)
            store->completeOnboarding();
        templates.clear();  // the plain welcome
        auto gallery = makeGallery();
        store->setOnboardingPresented(true);
        EXPECT_TRUE(gallery->showsFallback());
        gallery->getStarted();
        EXPECT_FALSE(gallery->presented());
        EXPECT_TRUE(store->state().hasCompletedOnboarding);
        EXPECT_EQ(store->toastMessage(),
                  earlier ? std::nullopt : std::optional<std::string>("Workspace ready"));

        store = makeStore();
        if (earlier)
            store->completeOnboarding();
        templates = fixtureRooms();
        auto skipping = makeGallery();
        store->setOnboardingPresented(true);
        skipping->skip();
        EXPECT_FALSE(skipping->presented());
        EXPECT_TRUE(store->state().hasCompletedOnboarding);
        EXPECT_EQ(store->toastMessage(), std::nullopt);  // Skip never toasts
    }
}

}  // namespace
}  // namespace velnor
