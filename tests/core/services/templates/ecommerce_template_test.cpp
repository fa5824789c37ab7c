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

// The case order's figures add up: 12,000 cases at $27.90 are $334,800, a third of it the
// $111,600 deposit, and the $223,200 balance follows at the bill of lading. Each finance row that
// names them says exactly these figures.
TEST_F(ECommerceTemplateTest, TheCaseOrdersFiguresAddUpInEveryFinanceRow) {
    const auto* shop = OnboardingTemplateCatalog::find("e-commerce");
    ASSERT_NE(shop, nullptr);
    const auto* finance = shop->channel("shop-finance");
    ASSERT_NE(finance, nullptr);
    const auto textOf = [&](const std::string& id) -> std::string {
        for (const auto& row : finance->rows)
            if (row.id == id)
                if (const auto* text = std::get_if<OnboardingChatRow::Text>(&row.content))
                    return text->text;
        ADD_FAILURE() << "no text row " << id;
        return {};
    };
    const struct {
        const char* id;
        std::vector<std::string> figures;
    } rows[] = {
        {"ecm/fin-017", {"$111,600", "$223,200"}},
        {"ecm/fin-018", {"$334,800", "$111,600"}},
        {"ecm/fin-025", {"$111,600"}},
        {"ecm/fin-030", {"$111,600"}},
        {"ecm/fin-031", {"$111,600"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const auto text = textOf(row.id);
        for (const auto& figure : row.figures)
            EXPECT_NE(text.find(figure), std::string::npos) << text;
        for (const char* wrong : {"$2,790,000", "$8,370,000"})
            EXPECT_EQ(text.find(wrong), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace velnor
