#include "core/design/identity_avatar.h"

#include "core/design/member_avatar_identity.h"
#include "core/platform/http/url.h"
#include "core/platform/text/text.h"

namespace velnor {

std::string IdentityAvatarView::initials(std::string_view name) {
    std::string result;
    int pieces = 0;
    std::size_t start = 0;
    while (pieces < 2 && start <= name.size()) {
        const std::size_t end = std::min(name.find(' ', start), name.size());
        if (end > start) {
            const auto piece = name.substr(start, end - start);
            result += text::uppercased(text::prefixGraphemes(piece, 1));
            ++pieces;
        }
        start = end + 1;
    }
    return result.empty() ? "?" : result;
}

double IdentityAvatarView::initialsFontScale(std::string_view initials) {
    return text::graphemeCount(initials) < 2 ? 0.48 : 0.38;
}

Color IdentityAvatarView::fill(std::span<const Color> themePreviewBottoms) const {
    if (themeIndex && *themeIndex >= 0 &&
        static_cast<std::size_t>(*themeIndex) < themePreviewBottoms.size())
        return themePreviewBottoms[static_cast<std::size_t>(*themeIndex)];
    return neutralFill;
}

std::optional<std::string> RemoteAvatarImage::loadableURL(
    const std::optional<std::string>& urlString) {
    if (!urlString || urlString->empty() ||
        MemberAvatarIdentity::isLegacyPortraitAddress(*urlString))
        return std::nullopt;
    const auto url = Url::parse(*urlString);
    // A member's address comes from other people: load pictures over https only, never in the
    // clear, from a local file or through another scheme an image loader happens to understand.
    if (!url || url->scheme != "https" || !url->host || url->host->empty())
        return std::nullopt;
    return *urlString;
}

}  // namespace velnor
