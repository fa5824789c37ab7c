#pragma once

// Design-QA capture: a launch that renders the reference workspace scenes (or one image per
// background theme, or a sheet of every avatar) to PNG files and quits. Only builds other than
// production offer it. This file holds the plan of a run, without Qt: which scenes, which
// appearances, which files where.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::qa_capture {

enum class Appearance { light, dark };

enum class SceneSetUp {
    none,
    tab,
    search,
    searchWithQuery,
    newMessage,
    agentProfile,
    agentPassport,
    templateGallery,
    agentDirectory,
    avatarGallery,
    avatarPassportPanel,
    issueBoard,  // the channel tab on the workspace's board channel
    people,
    invite,  // the invite window over the people page, with chips typed
    invitationReview,
    invitationMismatch,  // an invitation for another account than the signed-in one
};

struct Scene {
    std::string_view file;
    SceneSetUp setUp = SceneSetUp::none;
    int tabIndex = 0;  // for SceneSetUp::tab: the position among the workspace tabs
};

// The reference scenes, in capture order. There is no file 02 nor 08 to 16; 17 is the avatar
// sheet.
const std::vector<Scene>& scenes();
// The pages reviewed beyond the reference scenes, written only by "--review-scenes".
const std::vector<Scene>& reviewScenes();
inline constexpr std::string_view searchQuery = "delivery";
inline constexpr std::string_view avatarSheetFile = "17-avatar-grid.png";
inline constexpr std::string_view defaultFolder = "planning/design-qa/current";

bool isRequested(const std::vector<std::string>& arguments);
// "dark" after the first "--appearance": dark only; "both": light then dark; otherwise light.
std::vector<Appearance> requestedAppearances(const std::vector<std::string>& arguments);
// The argument after "--qa-capture" unless it is missing or another flag; else the default
// folder under `currentDirectory`.
std::filesystem::path outputFolder(const std::vector<std::string>& arguments,
                                   const std::filesystem::path& currentDirectory);
// A dark image's name: the light name with "-dark" before ".png".
std::string named(std::string_view file, Appearance appearance);
// "theme-03-two-words.png": position with at least two digits, the name lower-cased with spaces
// made dashes.
std::string themeFile(int position, std::string_view themeName);

// One row of the avatar sheet: a named palette and a seed for each of the six families, in the
// order silk, flare, jade, bloom, void, nova; each seed draws exactly that family and palette.
struct AvatarRow {
    std::string paletteName;
    std::vector<std::string> seeds;
};
std::vector<AvatarRow> avatarSheet();

}  // namespace velnor::qa_capture
