#include "core/stores/workspace/workspace_account_identity.h"

#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor::account_identity {

std::string displayName(const WorkspacePeopleStore& store) {
    std::string profile = text::trimmed(store.state().accountProfileDisplayName);
    if (!profile.empty())
        return profile;
    if (const auto& member = store.signedInMember())
        return member->name;
    if (store.allowsFixtureContent())
        return demoPersonaName;
    return WorkspaceStore::unidentifiedAuthor().name;
}

Avatar avatar(const WorkspacePeopleStore& store) {
    Avatar result;
    result.themeIndex = store.state().backgroundSwatchIndex;
    if (const auto& member = store.signedInMember()) {
        result.kind = Avatar::Kind::signedInMember;
        result.member = *member;
    } else if (store.allowsFixtureContent()) {
        result.kind = Avatar::Kind::persona;
        result.member.name = demoPersonaName;
        result.member.avatarStyle = WorkspaceMember::AvatarStyle::teku;
    } else {
        result.kind = Avatar::Kind::placeholder;
        result.member = WorkspaceStore::unidentifiedAuthor();
    }
    return result;
}

}  // namespace velnor::account_identity
