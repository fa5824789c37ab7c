#include "workspace/app/qa_capture.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/design/generated_avatar.h"

namespace velnor::qa_capture {

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all{
        {"01-golden-scene-channel.png", SceneSetUp::none},
        {"03-files-tab.png", SceneSetUp::tab, 1},
        {"04-calendar-tab.png", SceneSetUp::tab, 2},
        {"05-signals-tab.png", SceneSetUp::tab, 3},
        {"06-search-overlay.png", SceneSetUp::search},
        {"06b-search-overlay-query.png", SceneSetUp::searchWithQuery},
        {"07-new-message.png", SceneSetUp::newMessage},
    };
    return all;
}

const std::vector<Scene>& reviewScenes() {
    static const std::vector<Scene> all{
        {"02-issue-board.png", SceneSetUp::issueBoard},
        {"18-agent-profile-card.png", SceneSetUp::agentProfile},
        {"19-agent-passport.png", SceneSetUp::agentPassport},
        {"20-template-gallery.png", SceneSetUp::templateGallery},
        {"21-agent-directory.png", SceneSetUp::agentDirectory},
        {"22-avatar-gallery.png", SceneSetUp::avatarGallery},
        {"23-avatar-passport-panel.png", SceneSetUp::avatarPassportPanel},
        {"24-people-page.png", SceneSetUp::people},
        {"25-invite-window.png", SceneSetUp::invite},
        {"26-invitation-review.png", SceneSetUp::invitationReview},
        {"27-invitation-mismatch.png", SceneSetUp::invitationMismatch},
    };
    return all;
}

bool isRequested(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), "--qa-capture") != arguments.end();
}

std::vector<Appearance> requestedAppearances(const std::vector<std::string>& arguments) {
    const auto found = std::find(arguments.begin(), arguments.end(), "--appearance");
    if (found != arguments.end() && std::next(found) != arguments.end()) {
        if (*std::next(found) == "dark")
            return {Appearance::dark};
        if (*std::next(found) == "both")
            return {Appearance::light, Appearance::dark};
    }
    return {Appearance::light};
}

std::filesystem::path outputFolder(const std::vector<std::string>& arguments,
                                   const std::filesystem::path& currentDirectory) {
    const auto found = std::find(arguments.begin(), arguments.end(), "--qa-capture");
    if (found != arguments.end() && std::next(found) != arguments.end() &&
        !std::next(found)->starts_with("--"))
        return std::filesystem::path(*std::next(found));
    return currentDirectory / defaultFolder;
}

std::string named(std::string_view file, Appearance appearance) {
    std::string name(file);
    if (appearance == Appearance::light)
        return name;
    if (name.ends_with(".png"))
        name.resize(name.size() - 4);
    return name + "-dark.png";
}

std::string themeFile(int position, std::string_view themeName) {
    std::string slug;
    for (char c : themeName)
        slug += c == ' ' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    char number[16];
    std::snprintf(number, sizeof number, "%02d", position);
    return "theme-" + std::string(number) + "-" + slug + ".png";
}

std::vector<AvatarRow> avatarSheet() {
    const auto& families = ZaviAvatarView::allFamilies;
    std::map<std::pair<std::size_t, std::size_t>, std::string> seeds;  // (palette, family)
    const std::size_t wanted = ZaviAvatarView::namedPaletteCount * families.size();
    // The generator picks family and palette from a hash of the seed, so a seed for each pair is
    // found by trying numbered ones; a few thousand cover all 240 pairs.
    for (int n = 0; seeds.size() < wanted && n < 1'000'000; ++n) {
        const std::string seed = "qa-avatar-" + std::to_string(n);
        const auto family =
            std::find(families.begin(), families.end(), ZaviAvatarView::familyForSeed(seed)) -
            families.begin();
        seeds.try_emplace(
            {ZaviAvatarView::paletteIndexForSeed(seed), static_cast<std::size_t>(family)}, seed);
    }
    std::vector<AvatarRow> rows;
    for (std::size_t p = 0; p < ZaviAvatarView::namedPaletteCount; ++p) {
        AvatarRow row{std::string(ZaviAvatarView::namedPalettes[p].name), {}};
        for (std::size_t f = 0; f < families.size(); ++f)
            row.seeds.push_back(seeds[{p, f}]);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace velnor::qa_capture
