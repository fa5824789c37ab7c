// One person or agent has one avatar: the files table's owner and the conversation's author
// resolve to the same identity when they are the same member of the fixture workspace (Soline,
// the QA Agent, ...), because both views take it from the member record.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <map>

#include "core/design/member_avatar_identity.h"
#include "core/foundation/enum_names.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/conversation/conversation_rows.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/files/files_tab_view_model.h"

namespace velnor {
namespace {

MemberAvatarIdentity identity(const QString& name, bool isAgent, const QString& style,
                              const QString& url) {
    const auto parsed =
        enumFromName<WorkspaceMember::AvatarStyle>(style.toStdString())
            .value_or(WorkspaceMember::AvatarStyle::neutral);
    return MemberAvatarIdentity::resolve(
        name.toStdString(), isAgent, parsed,
        url.isEmpty() ? std::nullopt : std::optional<std::string>(url.toStdString()));
}

struct OwnerAvatarIdentity : testing_workspace::WorkspaceStoreFixture {};

TEST_F(OwnerAvatarIdentity, TheFilesOwnerAndTheConversationAuthorAreDrawnAlike) {
    auto store = makeStore();  // the fixture workspace, its demo files allowed
    FilesTabViewModel files(FilesTabViewModel::Dependencies{WorkspaceFilesStore::over(store), [](const std::string&) {}});
    files.appear();
    ConversationViewModel conversation(store);

    // Each author of the conversation, as its rows draw them.
    std::map<QString, MemberAvatarIdentity> authors;
    auto* messages = conversation.messages();
    for (int i = 0; i < messages->rowCount(); ++i) {
        const ConversationRow row = messages->at(i);
        if (!row.authorName.isEmpty())
            authors.emplace(row.authorName, identity(row.authorName, row.authorIsAgent,
                                                     row.avatarStyle, row.avatarURL));
    }
    int compared = 0;
    for (const auto& row : files.tableRows()) {
        const auto author = authors.find(row.ownerName);
        if (author == authors.end())
            continue;
        ++compared;
        EXPECT_EQ(identity(row.ownerName, row.ownerIsAgent, row.ownerAvatar, row.ownerAvatarURL),
                  author->second)
            << row.ownerName.toStdString();
    }
    EXPECT_GE(compared, 2) << "the fixture shares files by people who also talk";

    // A sharer who is no member of the workspace keeps the style the file row names.
    for (const auto& row : files.tableRows())
        if (!authors.count(row.ownerName) && row.ownerName != QStringLiteral("You")) {
            bool member = false;
            for (const auto& m : store->members())
                member = member || QString::fromStdString(m.name) == row.ownerName;
            if (!member) {
                EXPECT_FALSE(row.ownerIsAgent) << row.ownerName.toStdString();
            }
        }
}

}  // namespace
}  // namespace velnor
