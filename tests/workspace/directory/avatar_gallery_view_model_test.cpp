// The avatar gallery as its view model decides it: 240 avatars, a family's 40 in palette order
// until Shuffle, the panel's tones and wearers, and a wearer's passport opened with the gallery
// as the place focus returns to.
// The core headers first, before Qt defines its keywords.
#include "tests/workspace/directory/agent_pages_fake_store.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "workspace/viewmodels/directory/avatar_gallery_view_model.h"

namespace velnor {
namespace {

using namespace testing_directory;

struct GalleryTest : ::testing::Test {
    std::shared_ptr<FakeAgentPagesStore> store = [] {
        auto s = std::make_shared<FakeAgentPagesStore>();
        s->directoryPresented = false;
        s->galleryPresented = true;
        return s;
    }();
    std::unique_ptr<AvatarGalleryViewModel> page() {
        auto made = std::make_unique<AvatarGalleryViewModel>(store);
        for (auto* model : {made->cells(), made->pills(), made->wearers()})
            new QAbstractItemModelTester(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal, made.get());
        return made;
    }
};

TEST_F(GalleryTest, FamiliesNarrowTheGridAndShuffleReordersIt) {
    auto vm = page();
    EXPECT_EQ(vm->cellRows().size(), 240u);
    EXPECT_EQ(vm->countText(), "240 avatars");
    EXPECT_FALSE(vm->descriptionShown());
    ASSERT_EQ(vm->pillRows().size(), 7u);
    EXPECT_EQ(vm->pillRows().at(1).label, "Bloom");  // the pills' own order
    const auto firstAll = vm->cellRows().front().id;

    vm->selectFamily(static_cast<int>(AvatarFamily::jade));
    EXPECT_EQ(vm->countText(), "40 avatars");
    EXPECT_EQ(vm->cellRows().front().id, "Jade\u00B7Rose Milk");
    EXPECT_TRUE(vm->descriptionShown());
    EXPECT_EQ(vm->descriptionText(), "Mint base with a pale lower glow.");
    QSignalSpy grid(vm.get(), &AvatarGalleryViewModel::gridChanged);
    vm->selectFamily(static_cast<int>(AvatarFamily::jade));
    EXPECT_EQ(grid.count(), 0);  // the selected pill changes nothing

    vm->shuffle();
    EXPECT_NE(vm->cellRows().front().id, "Jade\u00B7Rose Milk");
    vm->selectFamily(-1);
    EXPECT_EQ(vm->cellRows().size(), 240u);
    EXPECT_NE(vm->cellRows().front().id, firstAll);  // salt 1, not the salt-0 order

    // Presented anew: no filter, salt 0.
    store->galleryPresented = false;
    store->announce(FakeAgentPagesStore::K::presentation);
    store->galleryPresented = true;
    store->announce(FakeAgentPagesStore::K::presentation);
    EXPECT_EQ(vm->cellRows().front().id, firstAll);
}

TEST_F(GalleryTest, ThePanelListsWearersAndOpensTheirPassport) {
    auto person = agentNamed("Agent 0");
    person.isAgent = false;
    store->memberList = {agentNamed("Agent 0", "Scout"), person};
    auto vm = page();
    const auto family = ZaviAvatarView::familyForSeed("Agent 0");
    const auto palette = QString::fromUtf8(ZaviAvatarView::paletteNameForSeed("Agent 0"));
    vm->select(QString::fromUtf8(ZaviAvatarView::familyName(family)) + QStringLiteral("\u00B7") +
               palette);
    ASSERT_TRUE(vm->panelOpen());
    EXPECT_EQ(vm->panelPaletteName(), palette);
    EXPECT_TRUE(vm->panelFamilyLine().contains(QStringLiteral(" \u2014 ")));
    EXPECT_TRUE(vm->toneDeep().isValid());
    ASSERT_TRUE(vm->hasWearers());
    EXPECT_EQ(vm->wearerRows().front().name, "Agent 0");
    EXPECT_EQ(vm->wearerRows().front().accessibleName, "Open passport for Agent 0");

    vm->openWearer(vm->wearerRows().front().memberID);
    EXPECT_FALSE(vm->panelOpen());
    ASSERT_EQ(store->openedPassports.size(), 1u);
    EXPECT_EQ(store->openedPassports[0].second, "avatar-gallery:passport-open");

    // An avatar nobody wears says so.
    store->memberList.clear();
    vm->select(vm->cellRows().front().id);
    if (!vm->hasWearers()) {
        EXPECT_TRUE(vm->notAssignedText().startsWith("Not assigned to any agent yet"));
    }
    vm->closePanel();
    EXPECT_FALSE(vm->panelOpen());
    vm->showAgents();
    EXPECT_EQ(store->directoryShown, 1);
}

}  // namespace
}  // namespace velnor
