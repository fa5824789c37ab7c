// A demo file's owner is drawn as a person made for the row: the row's own avatar style, no
// agent look and no picture, even where a member of the fixture workspace has the same name (the
// QA Agent, Teku, ...). No real member is looked up.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include "core/foundation/enum_names.h"
#include "core/stores/workspace/demo_fixtures.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/files/files_tab_view_model.h"

namespace velnor {
namespace {

struct OwnerAvatarIdentity : testing_workspace::WorkspaceStoreFixture {};

TEST_F(OwnerAvatarIdentity, ADemoFilesOwnerTakesTheRowsStyleNotTheMembers) {
    auto store = makeStore();  // the fixture workspace, its demo files allowed
    FilesTabViewModel files(FilesTabViewModel::Dependencies{WorkspaceFilesStore::over(store),
                                                            [](const std::string&) {}});
    files.appear();
    const auto& demo = WorkspaceFilesDemo::rows(store->environmentPolicy());
    ASSERT_FALSE(demo.empty());
    int namesakes = 0;  // sharers whose workspace member is drawn otherwise
    for (const auto& row : demo) {
        const auto id = QStringLiteral("demo-") + QString::fromStdString(row.id);
        const auto shown = std::ranges::find(files.tableRows(), id, &FileListRow::id);
        ASSERT_NE(shown, files.tableRows().end()) << row.id;
        EXPECT_EQ(shown->ownerName.toStdString(), row.sharedByName);
        EXPECT_EQ(shown->ownerAvatar.toStdString(), enumName(row.sharedByAvatar)) << row.id;
        for (const auto& m : store->members())
            if (m.name == row.sharedByName &&
                (m.avatarStyle != row.sharedByAvatar || m.isAgent || m.avatarURL))
                ++namesakes;
        files.select(id);
        EXPECT_EQ(files.detailOwnerAvatar().toStdString(), enumName(row.sharedByAvatar));
    }
    EXPECT_GE(namesakes, 1) << "the fixture has a sharer whom the workspace draws otherwise";
}

}  // namespace
}  // namespace velnor
