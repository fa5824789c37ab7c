// The e-commerce template hangs six of its conversations on nodes that sit among the department
// groups of its sidebar. Those nodes are channels: a group would open only as a heading in a
// workspace made from the template, and its rows would reach nobody there.

#include <gtest/gtest.h>

#include "core/services/templates/onboarding_gallery.h"
#include "core/services/templates/onboarding_template_catalog.h"
#include "core/services/templates/template_workspace_cloner.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor {
namespace {

using testing_workspace::WorkspaceStoreFixture;

struct ECommerceTemplateTest : WorkspaceStoreFixture {};

TEST_F(ECommerceTemplateTest, EveryNodeThatCarriesAConversationIsAdoptedAsAnOpenableChannel) {
    const auto* shop = OnboardingTemplateCatalog::find("e-commerce");
    ASSERT_NE(shop, nullptr);

    std::vector<const OnboardingChannel*> nodes;
    for (const auto& top : shop->channels)
        for (const auto* node : top.flattened())
            nodes.push_back(node);
    ASSERT_EQ(nodes.size(), 15u);

    const auto materialized =
        TemplateWorkspaceCloner::materialize(*shop, "E-Commerce", Timestamp{});
    auto store = makeStore();
    const auto space = store->adoptTemplate(*shop);

    std::vector<std::string> channels;
    int conversations = 0;
    std::size_t rows = 0;
    for (const auto* node : nodes) {
        SCOPED_TRACE(node->id);
        const auto id = materialized.channelIDsByTemplateID.at(node->id);
        const auto channel = std::ranges::find(materialized.channels, id, &WorkspaceChannel::id);
        ASSERT_NE(channel, materialized.channels.end());
        EXPECT_EQ(materialized.messagesByChannel.at(id).size(), node->rows.size());
        rows += node->rows.size();
        if (node->kind == OnboardingChannel::Kind::channel)
            channels.push_back(node->id);
        if (node->rows.empty()) {
            // The departments without a conversation of their own stay groups.
            EXPECT_EQ(node->kind, OnboardingChannel::Kind::group);
            continue;
        }
        ++conversations;
        EXPECT_TRUE(node->isSelectable());

        // The gallery shows the node's conversation when it is picked.
        OnboardingGalleryState gallery;
        gallery.pick(*shop, *node);
        EXPECT_EQ(gallery.shownChannel(*shop), node);

        ASSERT_TRUE(channel->identity);
        EXPECT_EQ(channel->identity->systemKindRawValue, "channel");
        // Adopted, it sits in the new space under the name the sidebar shows, and the people
        // who speak in it are members of the workspace.
        const auto adopted =
            std::ranges::find_if(store->channels(), [&](const WorkspaceChannel& c) {
                return c.spaceID == space.id && c.name == node->chatTitle.value_or(node->name);
            });
        ASSERT_NE(adopted, store->channels().end());
        ASSERT_TRUE(adopted->identity);
        EXPECT_EQ(adopted->identity->systemKindRawValue, "channel");
        for (const auto& message : materialized.messagesByChannel.at(id)) {
            if (!message.author)
                continue;
            EXPECT_NE(
                std::ranges::find(store->members(), message.author->name, &WorkspaceMember::name),
                store->members().end())
                << message.author->name;
        }
    }
    EXPECT_EQ(channels, (std::vector<std::string>{"shop-all-hands", "shop-cx", "shop-demand",
                                                  "shop-inventory", "shop-warehouse",
                                                  "shop-shipping", "shop-finance"}));
    EXPECT_EQ(conversations, 10);
    EXPECT_EQ(rows, 881u);
    // The purchase order the template opens on is a surface two levels down.
    const auto* po = shop->channel("shop-po-1048");
    ASSERT_NE(po, nullptr);
    EXPECT_EQ(po->kind, OnboardingChannel::Kind::surface);
    ASSERT_NE(store->selectedChannel(), nullptr);
    EXPECT_EQ(store->selectedChannel()->name, "PO-1048 — Travel Cases");
}

}  // namespace
}  // namespace velnor
