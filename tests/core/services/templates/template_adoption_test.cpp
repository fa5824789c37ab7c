/*
 * Adopts onboarding templates into a workspace store and checks the space, channels, members and
 * selection that come out, along with the sync stamps and the persisted record. The fixture
 * supplies the store, the repository and the executor whose clock the stamps are compared with. A
 * small template built by hand covers naming, fallback and repeated adoption, a hand-made
 * workspace fed to adoptCast() covers who joins, and the last two tests use catalogue entries. The
 * clock has to move before a repeated call, or a fresh stamp would look the same as the old one.
 */
#include <gtest/gtest.h>

#include "core/agents/agent_identity_catalog.h"
#include "core/services/templates/human_cast_catalog.h"
#include "core/services/templates/onboarding_template_catalog.h"
#include "core/services/templates/script_rows.h"
#include "core/services/templates/template_workspace_cloner.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor {
namespace {

using testing_workspace::WorkspaceStoreFixture;

struct TemplateAdoptionTest : WorkspaceStoreFixture {
    // The default names the second channel, so a store that simply selected the first would fail.
    // An ID that no channel has, such as "missing" below, exercises the fallback to the home
    // channel.
    OnboardingTemplate sample(std::string defaultChannel = "b") {
        const std::string coordinator(AgentIdentityCatalog::coordinatorRosterName);
        OnboardingTemplate t;
        t.id = "sample";
        // The padding is part of the test: the adopted space has to be called "Sample", and the
        // second adoption counts on from that trimmed name to "Sample 2".
        t.displayTitle = "  Sample  ";
        t.humanCount = 1;
        t.agentCount = 1;
        t.defaultChannelID = std::move(defaultChannel);
        const auto& person = HumanCastCatalog::all()[3];
        t.channels = {
            {"a",
             "a",
             OnboardingChannel::Kind::channel,
             std::nullopt,
             {},
             {Script::person("1", person.name, 1, "9:00", "hi"),
              Script::agent("2", coordinator, 1, "9:05", "hello"),
              Script::agent("3", "GTM", 1, "9:06", "nobody")}},
            {"b",
             "b",
             OnboardingChannel::Kind::channel,
             std::nullopt,
             {},
             {Script::person("4", person.name, 0, "9:00", "again")}},
        };
        return t;
    }
};

TEST_F(TemplateAdoptionTest, MakesANewSpaceWithItsChannelsAndCast) {
    auto store = makeStore();
    const auto membersBefore = store->members().size();
    const auto t = sample();
    const auto space = store->adoptTemplate(t);

    EXPECT_EQ(space.name, "Sample");
    EXPECT_EQ(space.templateID, "sample");
    EXPECT_EQ(store->state().activeSpaceID, space.id);
    std::vector<WorkspaceChannel> added;
    for (const auto& c : store->channels())
        if (c.spaceID == space.id)
            added.push_back(c);
    // Has to stop the test on a mismatch, because added[1] is read below. That entry is expected
    // to be channel "b", so the store must keep the template's channel order.
    ASSERT_EQ(added.size(), 2u);
    for (const auto& c : added)
        EXPECT_TRUE(store->messages(c.id).empty());  // the scripted conversation is a preview
    EXPECT_EQ(store->selectedChannelID(), added[1].id);
    EXPECT_EQ(store->selectedChannel()->unreadCount, 0);
    // The person and the coordinator join (when not members already); "GTM" resolves to no one.
    EXPECT_LE(store->members().size(), membersBefore + 2);
    EXPECT_TRUE(std::ranges::any_of(store->members(), [&](const WorkspaceMember& m) {
        return m.name == HumanCastCatalog::all()[3].name;
    }));
    EXPECT_FALSE(std::ranges::any_of(store->members(),
                                     [](const WorkspaceMember& m) { return m.name == "GTM"; }));
    EXPECT_TRUE(store->state().hasCompletedOnboarding);
    EXPECT_FALSE(store->state().isOnboardingPresented);
    EXPECT_EQ(store->toastMessage(), "Sample space is ready");

    // Again: a second space, numbered, with new channels; no member added twice, and onboarding
    // is not completed a second time.
    const auto members = store->members();
    ASSERT_TRUE(store->syncKeyStamps().contains("hasCompletedOnboarding"));
    const auto completedAt = store->syncKeyStamps().at("hasCompletedOnboarding");
    // Without this step a second stamping would carry the same time as the first: the check on
    // hasCompletedOnboarding would prove nothing, and the one on customChannels would fail.
    executor.clock().advance(std::chrono::minutes(5));
    const auto second = store->adoptTemplate(sample("missing"));
    EXPECT_EQ(second.name, "Sample 2");
    EXPECT_EQ(store->members(), members);
    EXPECT_EQ(store->syncKeyStamps().at("hasCompletedOnboarding"), completedAt);
    EXPECT_NE(store->syncKeyStamps().at("customChannels"), completedAt);
    // A default that names no channel leaves the space's home channel selected.
    EXPECT_EQ(store->selectedChannelID(), store->homeChannelID(second.id));
}

TEST_F(TemplateAdoptionTest, TheCastJoinsOnceByIDAndByName) {
    auto store = makeStore();
    const auto before = store->members();
    ASSERT_FALSE(before.empty());
    // A random ID is used unless one is passed, which lets the messages below pair a known name
    // with a new ID, or a known ID with a new name.
    const auto member = [](std::string name, bool isAgent, Uuid id = Uuid::random()) {
        WorkspaceMember m;
        m.id = id;
        m.name = std::move(name);
        m.role = "Cast";
        m.isAgent = isAgent;
        m.avatarStyle = WorkspaceMember::AvatarStyle::pink;
        return m;
    };
    const auto ava = member("Ava Cast", false);
    const auto bolt = member("Bolt", true);
    const auto spoken = [](std::optional<WorkspaceMember> author) {
        WorkspaceMessage m;
        m.id = Uuid::random();
        m.author = std::move(author);
        m.text = "line";
        return m;
    };
    MaterializedTemplateWorkspace workspace;
    WorkspaceChannel first, silent, last;
    for (auto* channel : {&first, &silent, &last}) {
        channel->id = Uuid::random();
        workspace.channels.push_back(*channel);
    }
    // Only one author in this channel may join. The ones sharing a name or an ID with before[0]
    // count as present, and the two after ava repeat her name or her ID. In the last channel bolt
    // is new and ava is not, so the members grow by ava and then bolt, in channel order.
    workspace.messagesByChannel[first.id] = {
        spoken(std::nullopt),
        spoken(member(before[0].name, false)),           // a member's name under a new ID
        spoken(member("Renamed", false, before[0].id)),  // a member's ID under a new name
        spoken(ava),
        spoken(member("Ava Cast", true)),  // a second cast member of the same name
        spoken(member("Ava Again", false, ava.id)),
    };
    // `silent` has no entry at all.
    workspace.messagesByChannel[last.id] = {spoken(bolt), spoken(ava)};

    int changes = 0;
    const auto token = store->observe([&](WorkspaceStoreAspect aspect) {
        // The comparison adds 1 for a change of the members and 0 for any other aspect, so two
        // people joining in one call must still be announced once.
        changes += aspect.kind == WorkspaceStoreAspect::Kind::members;
    });
    executor.clock().advance(std::chrono::minutes(1));
    store->adoptCast(workspace);
    auto expected = before;
    expected.push_back(ava);  // whole, as the message carries it
    expected.push_back(bolt);
    EXPECT_EQ(store->members(), expected);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(store->syncKeyStamps().contains("members"));
    EXPECT_EQ(store->syncKeyStamps().at("members"), executor.clock().now());

    // Nothing new: no change and no fresh stamp.
    const auto stamped = store->syncKeyStamps().at("members");
    executor.clock().advance(std::chrono::minutes(1));
    store->adoptCast(workspace);
    EXPECT_EQ(store->members(), expected);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store->syncKeyStamps().at("members"), stamped);
}

TEST_F(TemplateAdoptionTest, TheMarketingAgencyTemplateAdoptsAndPersists) {
    const auto* agency = OnboardingTemplateCatalog::find("marketing-agency");
    ASSERT_NE(agency, nullptr);
    ASSERT_TRUE(OnboardingTemplateCatalog::isAdoptable(*agency));
    auto store = makeStore();
    const auto space = store->adoptTemplate(*agency);
    EXPECT_EQ(space.name, "Marketing Agency");
    const auto* selected = store->selectedChannel();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->name, "marketing-command-center");
    EXPECT_EQ(selected->spaceID, space.id);
    ASSERT_TRUE(store->persist().succeeded());
    settle(*store);
    // Reads the repository's record and not the store, which shows that the new space and its
    // channels were handed on for saving.
    const auto record = repository->record();
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->workspaceSpaces);
    EXPECT_TRUE(std::ranges::any_of(*record->workspaceSpaces,
                                    [&](const WorkspaceSpace& s) { return s.id == space.id; }));
    EXPECT_EQ(
        std::ranges::count_if(record->customChannels,
                              [&](const WorkspaceChannel& c) { return c.spaceID == space.id; }),
        7);
}

TEST_F(TemplateAdoptionTest, EveryScriptedTemplateAdoptsIntoItsDefaultChannel) {
    // One store takes all the templates in turn, so every count below has to be narrowed to the
    // space just made.
    auto store = makeStore();
    int adopted = 0;
    for (const auto& templ : OnboardingTemplateCatalog::all()) {
        SCOPED_TRACE(templ.id);
        ASSERT_TRUE(OnboardingTemplateCatalog::isAdoptable(templ));
        const auto space = store->adoptTemplate(templ);
        // Counts every node of the tree, groups as well as channels, since each is expected to
        // become one workspace channel.
        std::size_t nodes = 0;
        for (const auto& top : templ.channels)
            nodes += top.flattened().size();
        EXPECT_EQ(
            std::ranges::count_if(store->channels(),
                                  [&](const WorkspaceChannel& c) { return c.spaceID == space.id; }),
            static_cast<std::ptrdiff_t>(nodes));
        const auto* node = templ.channel(templ.defaultChannelID);
        ASSERT_NE(node, nullptr);
        const auto* selected = store->selectedChannel();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->spaceID, space.id);
        // A node's chat title, where it has one, becomes the channel's name; otherwise the node's
        // own name does.
        EXPECT_EQ(selected->name, node->chatTitle.value_or(node->name));
        ++adopted;
    }
    // Keeps the test from passing on an empty or shortened catalogue, where the loop would have
    // little or nothing to check.
    EXPECT_EQ(adopted, 15);
}

}  // namespace
}  // namespace velnor
